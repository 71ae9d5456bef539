// mkdata: builds the data set from data-src/ and inspects the program's own file formats.
#include "ModelPacks.h"
#include "PackManifest.h"
#include "RecordChecks.h"
#include "RoomBuilder.h"
#include "SaveData.h"
#include "TextSource.h"
#include "data/CheckedFile.h"
#include "data/PackArchive.h"
#include "data/TextTable.h"
#include "qms/Qms.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Returns exit code 2. Runtime failures use 1, and a bad digest from decode uses 3.
int Usage()
{
    std::fputs("usage:\n"
               "  mkdata build DATA_SRC OUT_DIR        build text.bin and pack.bin into OUT_DIR\n"
               "  mkdata list PACK                     list the entries of a pack archive\n"
               "  mkdata extract PACK OUT_DIR [NAME..] write entries (all when none named) as files\n"
               "  mkdata decode CHECKED OUT            write the plain body of a checked file\n"
               "  mkdata encode PLAIN OUT              write a checked file holding PLAIN as its body\n"
               "  mkdata dump-text TEXT_BIN [OUT]      write a text table as UTF-8 source lines\n"
               "  mkdata demo-area OUT_DIR PACK        write the demo area (save slot 0) and system files,\n"
               "                                       with the room files of the pack archive PACK\n"
               "  mkdata online-events OUT PACK [SRC]  write the online-event worlds file, likewise, from\n"
               "                                       SRC (data-src/events/online_events.txt by default)\n"
               "  mkdata dump-save FILE [OUT]          describe a save, online-event or system file\n"
               "  mkdata models MODELS_SRC OUT_DIR CPP build the model packs and their compiled-in tables\n"
               "  mkdata describe-model QMS            describe a model file as text\n",
        stderr);
    return 2;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "mkdata: %s\n", message.c_str());
    return 1;
}

// The stream is opened in binary mode so bytes come back unchanged. Only a hard stream error (bad)
// counts as a failure once the file has opened.
bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteFile(const std::string& path, const void* data, size_t n)
{
    // Errors are checked after close(), so a failed flush of buffered data is also reported.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
    out.close();
    return static_cast<bool>(out);
}

// Writes through a temporary name and renames, so an interrupted build leaves no half file behind.
template <class Writer> bool WriteReplacing(const std::string& path, Writer write)
{
    // The temporary file sits next to the target, so the rename stays within one directory. A
    // failed writer has its partial temporary file removed. A failed rename returns false and
    // leaves the temporary file in place.
    std::string temp = path + ".tmp";
    if (!write(temp)) {
        std::error_code ec;
        fs::remove(temp, ec);
        return false;
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    return !ec;
}

// The text table is written before the pack archive. A failure while building the pack leaves an
// already-written text.bin in OUT_DIR.
int Build(const std::string& src, const std::string& out)
{
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec)
        return Fail(out + ": " + ec.message());

    const std::string textPath = src + "/text/texts.txt";
    std::string textSource, error;
    if (!ReadFile(textPath, textSource))
        return Fail(textPath + ": cannot be read");
    std::vector<std::string> texts;
    if (!ParseTextSource(textSource, textPath, texts, error))
        return Fail(error);
    if (!WriteReplacing(
            out + "/text.bin", [&](const std::string& p) { return WriteTextTable(p, texts) == 1; }))
        return Fail(out + "/text.bin: cannot be written");

    std::vector<PackSource> entries;
    if (!BuildPackSources(src + "/pack", entries, error))
        return Fail(error);
    // This checks the listed entries against the game records before any room files are added.
    // Errors are reported against manifest.txt.
    if (!CheckListsAgainstRecords(entries, error))
        return Fail(src + "/pack/manifest.txt: " + error);
    // The room files of every room model the dungeon tables name, after the listed entries.
    std::vector<RoomFileEntry> rooms;
    if (!BuildRoomFiles(src + "/rooms", rooms, error))
        return Fail(error);
    // Room files are appended after the listed entries, so their position in the archive follows
    // the manifest entries.
    for (RoomFileEntry& room : rooms)
        entries.push_back({room.name, std::move(room.data)});
    if (!WriteReplacing(
            out + "/pack.bin", [&](const std::string& p) { return WritePackArchive(p, entries) == 1; }))
        return Fail(out + "/pack.bin: cannot be written");
    return 0;
}

bool OpenPack(CPackArchive& pack, const std::string& path, std::string& error)
{
    // Each open result maps to its own message. Any result not named here is reported as a
    // malformed archive.
    switch (pack.Open(path)) {
    case CPackArchive::kOpenOk:
        return true;
    case CPackArchive::kOpenMissing:
        error = path + ": cannot be opened";
        return false;
    case CPackArchive::kOpenBadDigest:
        error = path + ": the digest does not match the body";
        return false;
    default:
        error = path + ": not a pack archive, or its directory does not fit the body";
        return false;
    }
}

int List(const std::string& path)
{
    CPackArchive pack;
    std::string error;
    if (!OpenPack(pack, path, error))
        return Fail(error);
    std::printf("%u entries\n", pack.GetEntryCount());
    for (const PackEntry& e : pack.GetEntries())
        std::printf("%10u %10u %s\n", e.offset, e.size, e.name.c_str());
    return 0;
}

int Extract(const std::string& path, const std::string& out, const std::vector<std::string>& names)
{
    CPackArchive pack;
    std::string error;
    if (!OpenPack(pack, path, error))
        return Fail(error);
    std::error_code ec;
    // An error from create_directories is ignored here. If the folder is missing, it shows up as a
    // failed write below.
    fs::create_directories(out, ec);
    std::vector<const PackEntry*> chosen;
    // With no names given, every entry is extracted. Named entries are looked up first, and an
    // unknown name fails before anything is written.
    if (names.empty()) {
        for (const PackEntry& e : pack.GetEntries())
            chosen.push_back(&e);
    } else {
        for (const std::string& n : names) {
            const PackEntry* e = pack.FindEntry(n.c_str());
            if (!e)
                return Fail(n + ": not in " + path);
            chosen.push_back(e);
        }
    }
    for (const PackEntry* e : chosen) {
        // Entry names come from the file: refuse any that would leave the output folder.
        if (e->name.empty() || e->name.find('/') != std::string::npos || e->name == "." || e->name == ".."
            || e->name.find('\0') != std::string::npos)
            return Fail("entry name \"" + e->name + "\" is not a plain file name");
        // The buffer is sized from the entry's own size field. ReadEntry fills it before the file
        // is written.
        std::vector<uint8_t> data(e->size);
        if (!pack.ReadEntry(*e, data.data()))
            return Fail(e->name + ": cannot be read");
        if (!WriteFile(out + "/" + e->name, data.data(), data.size()))
            return Fail(out + "/" + e->name + ": cannot be written");
    }
    return 0;
}

int Decode(const std::string& path, const std::string& out)
{
    CCheckedFile file;
    if (!file.Open(path, 0))
        return Fail(path + ": cannot be opened");
    // An empty body skips ReadAt and still writes an empty output file.
    std::vector<uint8_t> body(static_cast<size_t>(file.GetBodySize()));
    if (!body.empty() && file.ReadAt(0, body.data(), body.size()) != static_cast<int64_t>(body.size()))
        return Fail(path + ": cannot be read");
    if (!WriteFile(out, body.data(), body.size()))
        return Fail(out + ": cannot be written");
    // The digest is checked only after the body has been written. A mismatch keeps the output and
    // exits with 3, so the caller can tell it apart from a plain failure.
    if (!file.VerifyDigest()) {
        std::fprintf(
            stderr, "mkdata: %s: the digest does not match the body (body written anyway)\n", path.c_str());
        return 3;
    }
    return 0;
}

int Encode(const std::string& path, const std::string& out)
{
    std::string plain;
    if (!ReadFile(path, plain))
        return Fail(path + ": cannot be read");
    // The size is limited because Write takes an int32_t count.
    if (plain.size() > INT32_MAX)
        return Fail(path + ": too large");
    CCheckedFile file;
    if (!file.Open(out, 1))
        return Fail(out + ": cannot be created");
    file.Write(plain.data(), static_cast<int32_t>(plain.size()));
    // Failures are reported only at Close, after the body has been handed to Write.
    if (!file.Close())
        return Fail(out + ": cannot be written");
    return 0;
}

int DumpText(const std::string& path, const std::string& out)
{
    CTextTable table;
    if (!table.Load(path))
        return Fail(path + ": cannot be opened, or not a text table");
    std::vector<std::string> texts;
    // Entries are copied in index order. Empty entries stay in place, so FormatTextSource sees the
    // table's true count.
    for (int32_t i = 0; i < table.GetCount(); ++i)
        texts.emplace_back(table.Get(i));
    std::string source = FormatTextSource(texts);
    if (out.empty()) {
        std::fwrite(source.data(), 1, source.size(), stdout);
        return 0;
    }
    return WriteFile(out, source.data(), source.size()) ? 0 : Fail(out + ": cannot be written");
}

int DescribeModel(const std::string& path)
{
    std::string bytes;
    if (!ReadFile(path, bytes))
        return Fail(path + ": cannot be read");
    std::string text, error;
    bool ok = qms::DescribeQms(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text, error);
    // What could be read is shown even when the file breaks the format further on.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return ok ? 0 : Fail(path + ": " + error);
}

} // namespace

int main(int argc, char** argv)
{
    // With no command given, the usage text is printed and 2 is returned.
    if (argc < 2)
        return Usage();
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    // Each command is taken only with the argument count it expects. Any other count, or an
    // unknown command, falls through to Usage at the end.
    if (command == "build" && args.size() == 2)
        return Build(args[0], args[1]);
    if (command == "list" && args.size() == 1)
        return List(args[0]);
    if (command == "extract" && args.size() >= 2)
        return Extract(args[0], args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    if (command == "decode" && args.size() == 2)
        return Decode(args[0], args[1]);
    if (command == "encode" && args.size() == 2)
        return Encode(args[0], args[1]);
    if (command == "models" && args.size() == 3) {
        std::string error;
        return BuildModelPacks(args[0], args[1], args[2], error) ? 0 : Fail(error);
    }
    if (command == "describe-model" && args.size() == 1)
        return DescribeModel(args[0]);
    if (command == "dump-text" && (args.size() == 1 || args.size() == 2))
        return DumpText(args[0], args.size() == 2 ? args[1] : std::string());
    if (command == "demo-area" && args.size() == 2)
        return WriteDemoArea(args[0], args[1]);
    // When SRC is left out, the source path defaults to the compiled-in event-worlds macro.
    if (command == "online-events" && (args.size() == 2 || args.size() == 3))
        return WriteOnlineEvents(args[0], args[1], args.size() == 3 ? args[2] : VELDRAN_EVENT_WORLDS);
    if (command == "dump-save" && (args.size() == 1 || args.size() == 2))
        return DumpSaveFile(args[0], args.size() == 2 ? args[1] : std::string());
    return Usage();
}
