/*
 * Holds what the program saves for itself and moves it between memory and the checked files
 * system.dat and gamekif.dat. Load reads system.dat at fixed offsets, then reads gamekif.dat if it
 * opens. Save writes system.dat, then gamekif.dat, each atomically. Both paths come from GetPath,
 * so SetDirectory must come before either. No method here takes the lock member; callers hold it.
 */
#include "data/SystemSettings.h"

#include "data/CheckedFile.h"
#include "data/ReadFailures.h"
#include "platform/ByteReader.h"
#include "platform/Cp932.h"
#include "platform/File.h"

#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace {

// Slots run from 0 to 99; the per-slot setters ignore any other number, and MatchAreaDataDigest
// gives 0 for it.
bool ValidSlot(int slot)
{
    return slot >= 0 && slot < CSystemSettings::kSlotCount;
}

// Reads the whole plain body of a checked file of at least `size` bytes beginning with `magic`.
bool ReadBody(const std::string& path, const char* magic, size_t size, std::vector<uint8_t>& body)
{
    // A body shorter than size fails the exact-length read. Only the first four bytes are compared
    // with magic, and the file's digest is not tested.
    CCheckedFile file;
    if (!file.Open(path, 0))
        return false;
    body.assign(size, 0);
    if (file.ReadAt(0, body.data(), size) != static_cast<int64_t>(size))
        return false;
    return std::memcmp(body.data(), magic, 4) == 0;
}

} // namespace

CSystemSettings& GetSystemSettings()
{
    static CSystemSettings settings;
    return settings;
}

std::string CSystemSettings::GetPath(const char* fileName) const
{
    return m_directory.empty() ? std::string(fileName) : m_directory + "/" + fileName;
}

void CSystemSettings::Reset()
{
    width = 800;
    height = 600;
    refresh = 0;
    format = 23;
    fullScreen = 0;
    vsync = 0;
    std::memset(serverName, 0, sizeof serverName);
    std::memset(areaDataDigests, 0, sizeof areaDataDigests);
    std::memset(areaKifDigests, 0, sizeof areaKifDigests);
    kifWritten = 0;
}

int CSystemSettings::Exists() const
{
    return plat::ResolvePath(GetPath("system.dat")).empty() ? 0 : 1;
}

int CSystemSettings::Load()
{
    std::vector<uint8_t> body;
    // A truncated file would fill the display block with zeros; it is refused like a foreign one.
    if (!ReadBody(GetPath("system.dat"), "SYSD", kSystemBodySize, body))
        return 0;
    // The name fills bytes 4 to 67 and the 100 x 16 digests start at 68, so the six display values
    // sit at 1668, 1672 and so on up to 1688.
    std::memcpy(serverName, body.data() + 4, kNameSize);
    // The stored name need not end in a NUL, so the extra byte ends the string.
    serverName[kNameSize] = '\0';
    std::memcpy(areaDataDigests, body.data() + 68, sizeof areaDataDigests);
    width = static_cast<int32_t>(plat::LoadLe32(body.data() + 1668));
    height = static_cast<int32_t>(plat::LoadLe32(body.data() + 1672));
    refresh = static_cast<int32_t>(plat::LoadLe32(body.data() + 1676));
    format = static_cast<int32_t>(plat::LoadLe32(body.data() + 1680));
    fullScreen = static_cast<int32_t>(plat::LoadLe32(body.data() + 1684));
    vsync = static_cast<int32_t>(plat::LoadLe32(body.data() + 1688));
    // LoadKif's result is dropped. A gamekif.dat that opens but is short or lacks "SYSL" keeps the
    // previous areaKifDigests and kifWritten.
    if (CCheckedFile().Open(GetPath("gamekif.dat"), 0))
        LoadKif();
    return 1;
}

int CSystemSettings::LoadKif()
{
    std::vector<uint8_t> body;
    if (!ReadBody(GetPath("gamekif.dat"), "SYSL", kKifBodySize, body))
        return 0;
    kifWritten = body[4];
    std::memcpy(areaKifDigests, body.data() + 5, sizeof areaKifDigests);
    return 1;
}

int CSystemSettings::Save()
{
    // Written in the order Load reads: 4 + 64 + 1600 + 6 x 4 = 1692 bytes. A new field must change
    // both sides and kSystemBodySize.
    plat::ByteWriter body;
    body.Bytes().reserve(kSystemBodySize);
    body.PutBytes("SYSD", 4);
    body.PutBytes(serverName, kNameSize);
    body.PutBytes(areaDataDigests, sizeof areaDataDigests);
    body.PutI32(width);
    body.PutI32(height);
    body.PutI32(refresh);
    body.PutI32(format);
    body.PutI32(fullScreen);
    body.PutI32(vsync);
    if (!WriteCheckedFileAtomic(GetPath("system.dat"), body.Bytes()))
        return 0;
    // Reached only when system.dat was written; a gamekif.dat failure does not change the result.
    SaveKif();
    return 1;
}

int CSystemSettings::SaveKif()
{
    kifWritten = 1;
    plat::ByteWriter body;
    body.Bytes().reserve(kKifBodySize);
    body.PutBytes("SYSL", 4);
    body.PutU8(kifWritten);
    body.PutBytes(areaKifDigests, sizeof areaKifDigests);
    return WriteCheckedFileAtomic(GetPath("gamekif.dat"), body.Bytes());
}

void CSystemSettings::SetServerName(const char* text)
{
    // Zeroing all 65 bytes first leaves no tail of a longer old name, and a null text leaves an
    // empty name.
    std::memset(serverName, 0, sizeof serverName);
    if (!text)
        return;
    // Longer names are cut on a character boundary so the field never ends in half a character.
    size_t n = plat::FitOnCharBoundary(std::string_view(text), kNameSize);
    std::memcpy(serverName, text, n);
}

int CSystemSettings::HasServerName() const
{
    for (int i = 0; i < kNameSize; ++i)
        if (serverName[i] != '\0')
            return 1;
    return 0;
}

void CSystemSettings::SetAreaDataDigest(int slot, const uint8_t digest[16])
{
    if (ValidSlot(slot))
        std::memcpy(areaDataDigests[slot], digest, 16);
}

void CSystemSettings::SetAreaKifDigest(int slot, const uint8_t digest[16])
{
    if (ValidSlot(slot))
        std::memcpy(areaKifDigests[slot], digest, 16);
}

void CSystemSettings::ClearSlotDigests(int slot)
{
    if (!ValidSlot(slot))
        return;
    std::memset(areaDataDigests[slot], 0, 16);
    std::memset(areaKifDigests[slot], 0, 16);
}

int CSystemSettings::MatchAreaDataDigest(int slot, const uint8_t digest[16]) const
{
    if (!ValidSlot(slot))
        return 0;
    return std::memcmp(areaDataDigests[slot], digest, 16) == 0 ? 1 : 0;
}

int IsSystemDataValid()
{
    // Unlike Load, this tests the checked file's digest, and it finds the file through the
    // process-wide settings' directory.
    const std::string path = GetSystemSettings().GetPath("system.dat");
    CCheckedFile file;
    if (!file.Open(path, 0) || !file.VerifyDigest())
        return 0;
    uint8_t magic[4];
    if (file.ReadAt(0, magic, 4) != 4 || std::memcmp(magic, "SYSD", 4) != 0)
        return 0;
    struct stat st;
    const std::string onDisk = plat::ResolvePath(path);
    return !onDisk.empty() && stat(onDisk.c_str(), &st) == 0 ? 1 : 0;
}

std::string CSystemSettings::FindUnreadableFile() const
{
    for (const char* name : { "system.dat", "gamekif.dat" }) {
        const std::string path = GetPath(name);
        CCheckedFile file;
        // Files that open or are missing are passed over. system.dat is tried first, so when both
        // fail only its line comes back.
        if (file.Open(path, 0) != 1 && !file.GetOpenRefusal().missing)
            return DescribeReadFailure(path, file.GetOpenRefusal().reason);
    }
    return {};
}
