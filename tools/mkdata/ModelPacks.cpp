#include "ModelPacks.h"

#include "FieldModels.h"
#include "RoomSetModels.h"
#include "SkillNotes.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "data/DataFileTables.h"
#include "data/Md5.h"
#include "loader/LoadList.h"
#include "loader/ModelDirectory.h"
#include "platform/ByteReader.h"
#include "qms/Qms.h"

namespace {

struct PackModel {
    std::string name;
    std::vector<uint8_t> stored;
    uint32_t offset = 0;
    uint32_t unpacked = 0;
};

bool ReadText(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// One gzip member; zlib's own header has mtime 0 and no name, so the bytes depend on the input only.
bool Gzip(const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    z_stream s{};
    if (deflateInit2(&s, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.resize(deflateBound(&s, uLong(in.size())) + 64);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = uInt(in.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    const int rc = deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return rc == Z_STREAM_END;
}

std::string PackBaseName(int32_t type)
{
    std::string path = ModelPackPath(type);  // "./data/cmn.bin"
    return path.substr(7, path.size() - 7 - 4);
}

int32_t PackType(const std::string& base)
{
    for (int32_t t = 0; t < kModelPackCount; ++t)
        if (PackBaseName(t) == base)
            return t;
    return -1;
}

std::string Hex16(const uint8_t* d)
{
    std::string s;
    char b[8];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(b, sizeof b, "%s0x%02X", i ? ", " : "", d[i]);
        s += b;
    }
    return s;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path + ".tmp", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    return out && std::rename((path + ".tmp").c_str(), path.c_str()) == 0;
}

} // namespace

std::string StoredModelName(const std::string& packName)
{
    static const std::string kExtension = ".QMS";
    if (packName.size() <= kExtension.size() ||
        packName.compare(packName.size() - kExtension.size(), kExtension.size(), kExtension) != 0)
        return std::string();
    std::string bare = packName.substr(0, packName.size() - kExtension.size());
    if (bare.find('.') != std::string::npos)
        return std::string();
    for (char& c : bare)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return bare;
}

bool ReadStoredModelName(const std::vector<uint8_t>& image, std::string& name)
{
    // The header's 32-byte name follows the file's three leading words.
    plat::ByteReader in(image);
    for (int i = 0; i < 3; ++i)
        in.GetU32();
    char field[32] = {};
    if (!in.GetBytes(field, sizeof field) || !in.Ok()) {
        name.clear();
        return false;
    }
    name.assign(field, strnlen(field, sizeof field));
    return true;
}

namespace {

// A model's text description: generated for a field's terrain ("@field:TYPE", from the field object
// table) and for a dungeon room set ("@roomset", from the room tables and data-src/rooms), otherwise
// read from data-src/models.
bool DescribeModel(const std::string& source, const std::string& stored, const std::string& modelsDir,
                   std::string& description, std::string& error)
{
    if (source.rfind("@field:", 0) == 0)
        return FieldModelDescription(modelsDir + "/../area/field_objects.csv", std::atoi(source.c_str() + 7),
                                     description, error);
    if (source == "@skillnotes") {
        description = SkillNoteModelDescription();
        return true;
    }
    if (source == "@roomset")
        return DescribeRoomSet(stored, modelsDir + "/../rooms", description, error);
    if (!ReadText(modelsDir + "/" + source, description)) {
        error = modelsDir + "/" + source + ": cannot be read";
        return false;
    }
    return true;
}

} // namespace

bool BuildModelPacks(const std::string& modelsDir, const std::string& outDir, const std::string& generatedCpp,
                     std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    const std::string manifestPath = modelsDir + "/manifest.txt";
    std::string manifest;
    if (!ReadText(manifestPath, manifest)) {
        error = manifestPath + ": cannot be read";
        return false;
    }
    std::vector<PackModel> packs[kModelPackCount];
    std::istringstream lines(manifest);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string where = manifestPath + ":" + std::to_string(number) + ": ";
        std::istringstream fields(line);
        std::string pack, name, source, extra;
        if (!(fields >> pack) || pack[0] == '#')
            continue;
        if (!(fields >> name >> source) || (fields >> extra)) {
            error = where + "expected PACK MODEL SOURCE";
            return false;
        }
        const int32_t type = PackType(pack);
        if (type < 0) {
            error = where + "no pack named " + pack;
            return false;
        }
        char normal[kModelNameSize];
        const std::string stored = StoredModelName(name);
        if (stored.empty() || !NormaliseModelName(name.c_str(), normal) || normal != name) {
            error = where + name + ": a model name is upper case and ends in .QMS, at most 31 characters";
            return false;
        }
        for (const auto& p : packs)
            for (const PackModel& m : p)
                if (m.name == name) {
                    error = where + name + " is listed twice";
                    return false;
                }
        std::string description;
        if (!DescribeModel(source, stored, modelsDir, description, error)) {
            error = where + error;
            return false;
        }
        for (size_t at; (at = description.find("$NAME")) != std::string::npos;)
            description.replace(at, 5, stored);
        // $CODE: the model code, the stored name's first four characters ("e1x1" of E1X1.QMS); the
        // shared enemy description names its animations with it.
        const std::string code = stored.substr(0, 4);
        for (size_t at; (at = description.find("$CODE")) != std::string::npos;)
            description.replace(at, 5, code);
        std::vector<uint8_t> image;
        std::string qmsError;
        if (!qms::WriteQms(description, image, qmsError)) {
            error = where + source + ": " + qmsError;
            return false;
        }
        // A description may spell its name out instead of using $NAME: what the file holds counts.
        std::string held;
        if (!ReadStoredModelName(image, held) || held != stored) {
            error = where + source + ": the model stores the name \"" + held + "\"; " + name +
                    " must store \"" + stored + "\", without an extension";
            return false;
        }
        PackModel model;
        model.name = name;
        model.unpacked = uint32_t(image.size());
        if (!Gzip(image, model.stored)) {
            error = where + name + ": cannot be compressed";
            return false;
        }
        packs[type].push_back(std::move(model));
    }

    std::string generated =
        "// Generated by mkdata from data-src/models: the directories of the model data packs and the\n"
        "// digests of the checked data files, installed when the program starts. Do not edit.\n"
        "#include \"data/DataFileTables.h\"\n#include \"loader/ModelDirectory.h\"\n\nnamespace {\n\n";
    uint8_t digests[kModelPackCount][16];
    for (int32_t type = 0; type < kModelPackCount; ++type) {
        std::vector<uint8_t> bytes;
        for (PackModel& m : packs[type]) {
            bytes.resize((bytes.size() + 2047) & ~size_t(2047), 0);
            m.offset = uint32_t(bytes.size());
            bytes.insert(bytes.end(), m.stored.begin(), m.stored.end());
        }
        const std::string path = outDir + "/" + PackBaseName(type) + ".bin";
        if (!WriteBytes(path, bytes)) {
            error = path + ": cannot be written";
            return false;
        }
        CMd5::Compute(bytes.data(), bytes.size(), digests[type]);
        generated += "const ModelDirectoryRecord kPack" + std::to_string(type) + "[] = {  // " +
                     PackBaseName(type) + ".bin\n";
        for (const PackModel& m : packs[type])
            generated += "    {\"" + m.name + "\", " + std::to_string(m.offset) + "u, " +
                         std::to_string(m.stored.size()) + "u, " + std::to_string(m.unpacked) + "u},\n";
        generated += "    {\"\", 0u, 0u, 0u},\n};\n";
    }
    generated += "\nconst ModelPackDirectory kPacks[kModelPackCount] = {\n";
    for (int32_t type = 0; type < kModelPackCount; ++type)
        generated += "    {\"" + std::string(ModelPackPath(type)) + "\", kPack" + std::to_string(type) + ", " +
                     std::to_string(packs[type].size()) + "u},\n";
    generated += "};\n\nconst DataFileDigest kDigests[kCheckedDataFileCount] = {\n";
    for (const char* checked : kCheckedDataFileNames) {
        std::string base(checked);
        base.resize(base.size() - 4);
        const int32_t type = PackType(base);
        if (type < 0) {
            error = std::string(checked) + ": a checked data file that is not a model pack";
            return false;
        }
        generated += "    {\"" + std::string(checked) + "\", {" + Hex16(digests[type]) + "}},\n";
    }
    generated += "};\n\nstruct Installer {\n    Installer()\n    {\n"
                 "        InstallModelDirectories(kPacks);\n"
                 "        InstallDataFileDigests(kDigests, kCheckedDataFileCount);\n    }\n} g_installer;\n\n"
                 "} // namespace\n";

    std::vector<uint8_t> bytes(generated.begin(), generated.end());
    if (!WriteBytes(generatedCpp, bytes)) {
        error = generatedCpp + ": cannot be written";
        return false;
    }
    return true;
}
