// mkrooms <room description folder> <output folder>: writes "<name>.att" and "<name>.gim" of every
// room model loose into the output folder, for inspection and for packing.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "RoomBuilder.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkrooms <data-src/rooms> <output folder>\n");
        return 2;
    }
    std::vector<RoomFileEntry> files;
    std::string error;
    if (!BuildRoomFiles(argv[1], files, error)) {
        std::fprintf(stderr, "mkrooms: %s\n", error.c_str());
        return 1;
    }
    std::filesystem::create_directories(argv[2]);
    for (const RoomFileEntry& f : files) {
        std::ofstream out(std::filesystem::path(argv[2]) / f.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(f.data.data()), static_cast<std::streamsize>(f.data.size()));
        if (!out) {
            std::fprintf(stderr, "mkrooms: cannot write %s\n", f.name.c_str());
            return 1;
        }
    }
    std::printf("mkrooms: %zu room files\n", files.size());
    return 0;
}
