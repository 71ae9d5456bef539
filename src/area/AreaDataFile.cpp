// The save files of an area record: the AreaData and Areakif files of a slot and the online-event
// file. Every body is built in memory and written through WriteCheckedFileAtomic, and every body is
// read whole and checked before a field of it is believed.
#include "area/AreaData.h"

#include "area/SaveFiles.h"
#include "area/WorldData.h"
#include "data/SaveFailures.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "platform/File.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// The reasons a load or save gives up, kept for the logs and not shown to players. Like every text
// the program holds they are code page 932 bytes; whoever shows one converts it once, at the edge.
constexpr char kOpenFailed[] =  // ファイルオープンに失敗しました。
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC9\x8E\xB8\x94\x73\x82\xB5"
    "\x82\xDC\x82\xB5\x82\xBD\x81\x42\n";
constexpr char kDamaged[] =  // ファイルが壊れています
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n";
constexpr char kBadMagic[] =  // 識別子が不正です。
    "\x8E\xAF\x95\xCA\x8E\x71\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7\x81\x42\n";
constexpr char kBadWords[] =  // ワードデータの読み込みに失敗しました。
    "\x83\x8F\x81\x5B\x83\x68\x83\x66\x81\x5B\x83\x5E\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9"
    "\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\n";
constexpr char kBadRankings[] =  // ランキングデータの読み込みに失敗しました。
    "\x83\x89\x83\x93\x83\x4C\x83\x93\x83\x4F\x83\x66\x81\x5B\x83\x5E\x82\xCC\x93\xC7\x82\xDD\x8D\x9E"
    "\x82\xDD\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\n";
constexpr char kBadWorld[] =  // ワールドデータの読み込みに失敗しました。
    "\x83\x8F\x81\x5B\x83\x8B\x83\x68\x83\x66\x81\x5B\x83\x5E\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD"
    "\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\n";
constexpr char kBodyTooLarge[] = "area data does not fit its file\n";

constexpr int32_t kKifDamagedText = 606;
constexpr int32_t kKifBadMagicText = 607;

constexpr uint8_t kAreakifVersion = 1;

bool ValidSlot(int32_t slot)
{
    return slot >= 0 && slot < kSaveSlotCount;
}

std::string TextOrNumber(int32_t n)
{
    const char* text = GetText(n);
    return text && *text ? std::string(text) : "text " + std::to_string(n);
}

void PutShortText(ByteWriter& out, const std::string& text)
{
    out.PutU8(static_cast<uint8_t>(text.size()));
    out.PutBytes(text.data(), text.size() & 0xFF);
}

bool GetShortText(ByteReader& in, std::string& text)
{
    const uint8_t n = in.GetU8();
    return in.Ok() && in.GetString(text, n);
}

// 0 when the file may be replaced by a save (the rule every save follows), 1 when it is
// write-protected or not a regular file.
int32_t CheckFileWritable(const std::string& path)
{
    return plat::WhyNotReplaceable(path).empty() ? 0 : 1;
}

// The visitor file's body; false, with the failure reported, when the data does not fit its format.
bool MakeAreakifBody(const CAreaData& area, int32_t slot, ByteWriter& out)
{
    if (area.WriteAreakifBody(out))
        return true;
    ReportSaveFailure(GetAreakifPath(slot), "the visitor data does not fit its file format");
    return false;
}

// The visitor file of the slot written, and its digest noted for gamekif.dat.
int32_t WriteAreakifFile(int32_t slot, const std::vector<uint8_t>& body)
{
    uint8_t digest[16];
    if (!WriteCheckedFileAtomic(GetAreakifPath(slot), body, digest))
        return 0;
    GetSystemSettings().SetAreaKifDigest(slot, digest);
    return 1;
}

} // namespace

int32_t CAreaData::WriteAreaDataBody(ByteWriter& out)
{
    if (m_worlds.size() > kMaxWorldCount || m_name.size() > kMaxAreaNameBytes || m_comment.size() > 255)
        return 0;
    if (AreAllWorldsPlayable())
        flags = static_cast<uint8_t>(flags | 2);
    else
        flags = static_cast<uint8_t>(flags & ~2);
    out.PutBytes("AREA", 4);
    out.PutU32(identifier[0]);
    out.PutU32(identifier[1]);
    PutShortText(out, m_name);
    out.PutBytes(level, sizeof level);
    for (uint32_t v : experience)
        out.PutU32(v);
    out.PutU8(flags);
    out.PutBytes(entryPassword, sizeof entryPassword);
    PutShortText(out, m_comment);
    out.PutU8(static_cast<uint8_t>(homeTown));
    out.PutU32(playCount);
    out.PutU32(playTotal);
    out.PutU8(editorByte);
    out.PutU8(static_cast<uint8_t>(m_worlds.size()));
    if (!m_words.Write(out) || !m_rankings.Write(out))
        return 0;
    for (const CWorldData* w : m_worlds)
        if (!w->Write(out))
            return 0;
    return 1;
}

bool CAreaData::ReadWorld(ByteReader& in)
{
    auto* world = new CWorldData(this);
    if (!world->Read(in)) {
        world->Release();
        delete world;
        return false;
    }
    m_worlds.push_back(world);
    return true;
}

int32_t CAreaData::ReadAreaDataBody(ByteReader& in)
{
    char magic[4] = {};
    in.GetBytes(magic, 4);
    if (!in.Ok() || std::memcmp(magic, "AREA", 4) != 0) {
        m_failure = kBadMagic;
        return 0;
    }
    m_failure = kDamaged;
    identifier[0] = in.GetU32();
    identifier[1] = in.GetU32();
    if (!GetShortText(in, m_name))
        return 0;
    in.GetBytes(level, sizeof level);
    for (uint32_t& v : experience)
        v = in.GetU32();
    flags = in.GetU8();
    in.GetBytes(entryPassword, sizeof entryPassword);
    // The password field always holds its terminator; without one the field is damaged.
    if (!in.Ok() || std::memchr(entryPassword, '\0', sizeof entryPassword) == nullptr)
        return 0;
    if (!GetShortText(in, m_comment))
        return 0;
    homeTown = in.GetU8();
    playCount = in.GetU32();
    playTotal = in.GetU32();
    editorByte = in.GetU8();
    const uint8_t worldCount = in.GetU8();
    if (!in.Ok())
        return 0;
    if (!m_words.Read(in)) {
        m_failure = kBadWords;
        return 0;
    }
    if (!m_rankings.Read(in)) {
        m_failure = kBadRankings;
        return 0;
    }
    for (uint8_t i = 0; i < worldCount; ++i) {
        if (!ReadWorld(in)) {
            m_failure = kBadWorld;
            return 0;
        }
    }
    m_failure.clear();
    return 1;
}

int32_t CAreaData::WriteAreakifBody(ByteWriter& out) const
{
    if (m_greeting.size() > 0xFFFF)
        return 0;
    out.PutBytes("AREL", 4);
    out.PutU8(kAreakifVersion);
    out.PutU32(identifier[0]);
    out.PutU32(identifier[1]);
    out.PutU8(kifByte);
    if (!m_visitors1.Write(out) || !m_visitors2.Write(out) || !m_milestones.Write(out))
        return 0;
    out.PutU16(static_cast<uint16_t>(m_greeting.size()));
    out.PutBytes(m_greeting.data(), m_greeting.size());
    const uint8_t zeros[16] = {};
    out.PutBytes(zeros, sizeof zeros);
    return 1;
}

int32_t CAreaData::ReadAreakifBody(ByteReader& in)
{
    char magic[4] = {};
    in.GetBytes(magic, 4);
    if (!in.Ok() || std::memcmp(magic, "AREL", 4) != 0) {
        m_failure = TextOrNumber(kKifBadMagicText);
        return 0;
    }
    m_failure = TextOrNumber(kKifDamagedText);
    in.GetU8(); // version, not checked
    const uint32_t id0 = in.GetU32();
    const uint32_t id1 = in.GetU32();
    // A visitor file of another area is as good as a damaged one.
    if (!in.Ok() || id0 != identifier[0] || id1 != identifier[1])
        return 0;
    kifByte = in.GetU8();
    if (!in.Ok() || !m_visitors1.Read(in) || !m_visitors2.Read(in) || !m_milestones.Read(in))
        return 0;
    const uint16_t greetingLength = in.GetU16();
    if (!in.Ok())
        return 0;
    if (greetingLength > 0 && !in.GetString(m_greeting, greetingLength))
        return 0;
    // The 16 closing bytes are reserved and skipped.
    m_failure.clear();
    return 1;
}

int32_t CAreaData::SaveAreaData(int32_t slot)
{
    if (!ValidSlot(slot))
        return 0;
    CSystemSettings& settings = GetSystemSettings();
    plat::LockGuard guard(settings.lock);
    ByteWriter data;
    if (!WriteAreaDataBody(data)) {
        m_failure = kBodyTooLarge;
        ReportSaveFailure(GetAreaDataPath(slot), "the area does not fit its file format");
        return 0;
    }
    ByteWriter visitors;
    if (!MakeAreakifBody(*this, slot, visitors)) {
        m_failure = kBodyTooLarge;
        return 0;
    }
    // The slot's two files and system.dat, which records the slot file's digest, are one set: a slot
    // file replaced while system.dat keeps its old digest no longer matches its record, and the slot
    // lists and the hall of fame would pass over it. So none is written unless all may be.
    // gamekif.dat is no part of it: nothing reads the visitor digests it keeps (a load checks the
    // visitor file's own digest and identifier), so one that must be kept holds back no slot; the
    // settings' save names it as unsaved.
    if (!CheckSaveSet({ GetAreaDataPath(slot), GetAreakifPath(slot), settings.GetPath("system.dat") })) {
        m_failure = kOpenFailed;
        return 0;
    }
    uint8_t digest[16];
    if (!WriteCheckedFileAtomic(GetAreaDataPath(slot), data.Bytes(), digest)) {
        m_failure = kOpenFailed;
        return 0;
    }
    // A write may still fail past the check (a full disk). The new file is in place: its digest is
    // recorded even when what follows fails, so the slot stays valid; the failure is still reported
    // and the caller saves again later.
    settings.SetAreaDataDigest(slot, digest);
    const int32_t kif = WriteAreakifFile(slot, visitors.Bytes());
    if (!kif)
        m_failure = kOpenFailed;
    const int32_t saved = settings.Save();
    return kif && saved ? 1 : 0;
}

int32_t CAreaData::SaveAreakif(int32_t slot)
{
    if (!ValidSlot(slot))
        return 0;
    ByteWriter out;
    if (!MakeAreakifBody(*this, slot, out)) {
        m_failure = kBodyTooLarge;
        return 0;
    }
    if (!WriteAreakifFile(slot, out.Bytes())) {
        m_failure = kOpenFailed;
        return 0;
    }
    return 1;
}

int32_t CAreaData::LoadAreaData(int32_t slot)
{
    Clear();
    m_readFailure = {};
    if (!ValidSlot(slot)) {
        m_failure = kOpenFailed;
        return 0;
    }
    CSystemSettings& settings = GetSystemSettings();
    plat::LockGuard guard(settings.lock);
    const std::string path = GetAreaDataPath(slot);
    std::vector<uint8_t> body;
    uint8_t digest[16];
    plat::FileRefusal why;
    switch (ReadCheckedFileBody(path, body, digest, &why)) {
    case CheckedReadResult::OpenFailed:
        m_failure = kOpenFailed;
        m_readFailure = { path, why.reason };
        return 0;
    case CheckedReadResult::Damaged:
        m_failure = kDamaged;
        m_readFailure = { path, why.reason };
        return 0;
    case CheckedReadResult::Ok:
        break;
    }
    ByteReader in(body);
    if (!ReadAreaDataBody(in)) {
        m_readFailure = { path, "its contents cannot be read as an area" };
        return 0;
    }
    StoreContentDigest();
    return LoadAreakif(slot);
}

int32_t CAreaData::LoadAreakif(int32_t slot)
{
    CSystemSettings& settings = GetSystemSettings();
    plat::LockGuard guard(settings.lock);
    // Before gamekif.dat was ever written no visitor file can belong to this installation.
    if (!settings.kifWritten)
        return 1;
    if (!ValidSlot(slot))
        return 0;
    const std::string path = GetAreakifPath(slot);
    std::vector<uint8_t> body;
    uint8_t digest[16];
    plat::FileRefusal why;
    switch (ReadCheckedFileBody(path, body, digest, &why)) {
    case CheckedReadResult::OpenFailed:
        if (why.missing)
            return 1; // no visitor data yet
        // One that stands there but cannot be read is not "none": the next save would lose it.
        m_failure = kOpenFailed;
        m_readFailure = { path, why.reason };
        return 0;
    case CheckedReadResult::Damaged:
        m_failure = TextOrNumber(kKifDamagedText);
        m_readFailure = { path, why.reason };
        return 0;
    case CheckedReadResult::Ok:
        break;
    }
    ByteReader in(body);
    if (!ReadAreakifBody(in)) {
        m_readFailure = { path, "its contents cannot be read as this area's visitor data" };
        return 0;
    }
    return 1;
}

void COnlineEventArea::Reset()
{
    SetName(nullptr);
    SetComment(nullptr);
    homeTown = 0;
    Rankings().Clear();
    ClearWorlds();
    std::fill(std::begin(level), std::end(level), uint8_t { 99 });
    std::fill(std::begin(experience), std::end(experience), 0u);
}

int32_t COnlineEventArea::WriteBody(ByteWriter& out) const
{
    out.PutBytes("EVNT", 4);
    out.PutU32(static_cast<uint32_t>(Worlds().size()));
    if (!Words().Write(out))
        return 0;
    for (const CWorldData* w : Worlds())
        if (!w->Write(out))
            return 0;
    return 1;
}

int32_t COnlineEventArea::ReadBody(ByteReader& in)
{
    char magic[4] = {};
    in.GetBytes(magic, 4);
    if (!in.Ok() || std::memcmp(magic, "EVNT", 4) != 0)
        return 0;
    const uint32_t worldCount = in.GetU32();
    if (!in.Ok())
        return 0;
    // A damaged word block shows in the worlds that follow it.
    Words().Read(in);
    for (uint32_t i = 0; i < worldCount; ++i) {
        // The worlds share the record's limit; a file cannot push it past what an area holds.
        if (Worlds().size() >= kMaxWorldCount || !ReadWorld(in))
            return 0;
    }
    return 1;
}

int32_t COnlineEventArea::Save(const std::string& path)
{
    ByteWriter out;
    if (!WriteBody(out))
        return 0;
    uint8_t digest[16];
    return WriteCheckedFileAtomic(path, out.Bytes(), digest);
}

int32_t COnlineEventArea::Load(const std::string& path)
{
    std::vector<uint8_t> body;
    uint8_t digest[16];
    if (ReadCheckedFileBody(path, body, digest) != CheckedReadResult::Ok)
        return 0;
    ByteReader in(body);
    return ReadBody(in);
}

bool IsAreaDataFileValid(int32_t slot)
{
    if (!ValidSlot(slot))
        return false;
    std::vector<uint8_t> body;
    uint8_t digest[16];
    if (ReadCheckedFileBody(GetAreaDataPath(slot), body, digest) != CheckedReadResult::Ok)
        return false;
    return body.size() >= 4 && std::memcmp(body.data(), "AREA", 4) == 0;
}

int32_t CheckAreakifSlotWritable(int32_t slot)
{
    CSystemSettings& settings = GetSystemSettings();
    plat::LockGuard guard(settings.lock);
    if (!IsSystemDataValid())
        return 2;
    struct stat st;
    if (::stat(GetSaveDirectory().c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 3;
    return ValidSlot(slot) ? CheckFileWritable(GetAreakifPath(slot)) : 1;
}

int32_t CheckAreaSlotWritable(int32_t slot)
{
    CSystemSettings& settings = GetSystemSettings();
    plat::LockGuard guard(settings.lock);
    if (!IsSystemDataValid())
        return 2;
    struct stat st;
    if (::stat(GetSaveDirectory().c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 3;
    if (!ValidSlot(slot) || CheckFileWritable(GetAreaDataPath(slot)))
        return 1;
    return CheckAreakifSlotWritable(slot);
}
