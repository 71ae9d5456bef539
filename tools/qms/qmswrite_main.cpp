// qmswrite DESCRIPTION OUT.qms: builds a model file from its text description.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qms/Qms.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qmswrite DESCRIPTION OUT.qms\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qmswrite: cannot open %s\n", argv[1]);
        return 2;
    }
    // Binary mode passes the description through without newline translation.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> bytes;
    std::string error;
    if (!qms::WriteQms(text, bytes, error)) {
        std::fprintf(stderr, "qmswrite: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The output is opened only after WriteQms succeeds, so a description that fails to build
    // never creates or truncates OUT.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream state after the write turns a failed write into exit code 1.
    return out ? 0 : 1;
}
