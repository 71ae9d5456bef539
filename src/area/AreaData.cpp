/*
 * Manages an area record's life apart from its files: resetting and clearing it, making its
 * identifier, fitting its texts to their length fields, holding its worlds and computing the
 * digests that show whether its content changed. The record holds each world pointer in its list
 * and frees a world only by Release followed by delete, whether the whole list is cleared or one
 * world is deleted. Reset prepares a new record with the built-in words, while Clear empties even
 * the words and the visitor data before a load or destruction.
 */
#include "area/AreaData.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string_view>

#include "data/Md5.h"
#include "area/CheckedBlock.h"
#include "area/FieldLayout.h"
#include "platform/Cp932.h"
#include "platform/Time.h"

#include "area/WorldData.h"

CAreaData::~CAreaData() { Clear(); }

namespace {

// A null text gives an empty string; any other is cut so that no character is split at maxBytes.
std::string FitText(const char* text, size_t maxBytes)
{
    if (!text)
        return std::string();
    std::string_view view(text);
    return std::string(text, plat::FitOnCharBoundary(view, maxBytes));
}

} // namespace

// Unlike Clear, this leaves the visitor logs, milestones and greeting untouched, and the words go
// back to the built-in set rather than being emptied.
void CAreaData::Reset()
{
    identifier[0] = identifier[1] = 0;
    m_name.clear();
    m_comment.clear();
    homeTown = 0;
    flags = 0;
    std::memset(entryPassword, 0, sizeof entryPassword);
    playCount = 0;
    playTotal = 0;
    editorByte = 3;
    kifByte = 0;
    m_words.ResetToBuiltIn();
    // On a new record there is nothing to free; a reused one does not leak what it held.
    m_rankings.Clear();
    ClearWorlds();
    std::fill(std::begin(level), std::end(level), uint8_t{1});
    std::fill(std::begin(experience), std::end(experience), 0u);
}

void CAreaData::ClearWorlds()
{
    for (CWorldData* w : m_worlds) {
        w->Release();
        delete w;
    }
    m_worlds.clear();
}

void CAreaData::Clear()
{
    m_name.clear();
    m_comment.clear();
    homeTown = 0;
    m_words.Clear();
    m_rankings.Clear();
    ClearWorlds();
    m_visitors1.Reset();
    m_visitors2.Reset();
    m_milestones.Clear();
    m_greeting.clear();
}

// Each byte b of the calendar time becomes ((b + g) & 0xFF) ^ k, where g is the clock's low byte
// and k = 2g & 0xFF. word1 keeps k in its low byte and mixes the clock's upper three bytes. For
// example, g = 0x10 gives k = 0x20, and a byte 0x05 becomes 0x15 ^ 0x20 = 0x35.
void CAreaData::MakeIdentifier()
{
    const uint32_t t = static_cast<uint32_t>(std::time(nullptr));
    const uint32_t m = plat::timeGetTime();
    const uint32_t g = m & 0xFF;
    const uint32_t k = (2 * g) & 0xFF;
    auto mix = [g, k](uint32_t b) { return ((b + g) & 0xFF) ^ k; };
    uint32_t word0 = 0;
    for (int shift = 0; shift < 32; shift += 8)
        word0 |= mix((t >> shift) & 0xFF) << shift;
    uint32_t word1 = k;
    for (int shift = 8; shift < 32; shift += 8)
        word1 |= mix((m >> shift) & 0xFF) << shift;
    identifier[0] = word0;
    identifier[1] = word1;
}

void CAreaData::SetName(const char* text)
{
    m_name = FitText(text, kMaxAreaNameBytes);
}

void CAreaData::SetComment(const char* text)
{
    m_comment = FitText(text, 255);
}

void CAreaData::SetGreeting(const char* text)
{
    m_greeting = FitText(text, 0xFFFF);
}

// The whole buffer is zeroed first, so a shorter password leaves no bytes of an older one. At most
// 8 bytes are copied, so the last byte stays 0.
void CAreaData::SetEntryPassword(const char* text)
{
    std::memset(entryPassword, 0, sizeof entryPassword);
    const std::string fitted = FitText(text, kEntryPasswordSize - 1);
    std::memcpy(entryPassword, fitted.data(), fitted.size());
}

CWorldData* CAreaData::AddWorld(int32_t id1, int32_t id2, int32_t id3)
{
    // The 256th world could not be counted in the file; it is refused rather than wrapping to 0.
    if (m_worlds.size() >= kMaxWorldCount)
        return nullptr;
    auto* world = new CWorldData(this);
    world->Generate(id1, id2, id3);
    m_worlds.push_back(world);
    return world;
}

// The first world with all three ids wins; index is written only on a match.
CWorldData* CAreaData::FindWorld(int32_t id1, int32_t id2, int32_t id3, int32_t* index) const
{
    for (size_t i = 0; i < m_worlds.size(); ++i) {
        CWorldData* w = m_worlds[i];
        if (w->Id1() == id1 && w->Id2() == id2 && w->Id3() == id3) {
            if (index)
                *index = static_cast<int32_t>(i);
            return w;
        }
    }
    return nullptr;
}

// A pointer that is not in the list is neither removed nor freed.
void CAreaData::DeleteWorld(CWorldData* world)
{
    auto it = std::find(m_worlds.begin(), m_worlds.end(), world);
    if (it == m_worlds.end())
        return;
    m_worlds.erase(it);
    world->Release();
    delete world;
}

// A null field never matches, not even a world whose field is null.
bool CAreaData::FindWorldByField(const CFieldLayout* field, int32_t* index) const
{
    for (size_t i = 0; i < m_worlds.size(); ++i) {
        if (field && m_worlds[i]->Field() == field) {
            if (index)
                *index = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

bool CAreaData::FindWorldByDungeon(const CDungeonLayout* dungeon, int32_t* index) const
{
    for (size_t i = 0; i < m_worlds.size(); ++i) {
        if (dungeon && (m_worlds[i]->Dungeon1() == dungeon || m_worlds[i]->Dungeon2() == dungeon)) {
            if (index)
                *index = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

bool CAreaData::AreAllWorldsPlayable() const
{
    for (const CWorldData* w : m_worlds)
        if (!w->IsPlayable())
            return false;
    return true;
}

// For example, eleven levels of 1 and one of 13 sum to 24, which gives 2.
int32_t CAreaData::GetAverageLevel() const
{
    int32_t sum = 0;
    for (uint8_t v : level)
        sum += v;
    return sum / kFieldTypeCount;
}

void CAreaData::AddPlayResult(uint32_t value)
{
    // Unsigned wrap reveals the overflow: a total of 0xFFFFFFF0 plus 0x20 wraps to 0x10, which is
    // less than the total, so neither the count nor the total changes.
    if (playTotal + value < playTotal)
        return;
    ++playCount;
    playTotal += value;
}

void CAreaData::ComputeContentDigest(uint8_t out[16]) const
{
    // Only the low byte of homeTown is fed, and the worlds are fed in list order, so reordering
    // the worlds changes the digest.
    ComputeFeedDigest(
        [this](IDigestSink& sink) {
            sink.Update(m_name.data(), m_name.size());
            sink.Update(m_comment.data(), m_comment.size());
            const uint8_t bytes[2] = { static_cast<uint8_t>(homeTown), editorByte };
            sink.Update(bytes, 2);
            m_words.FeedContentDigest(sink);
            for (const CWorldData* w : m_worlds)
                w->FeedFullDigest(sink);
        },
        out);
}

void CAreaData::StoreContentDigest()
{
    ComputeContentDigest(m_contentDigest);
}

bool CAreaData::IsContentChanged() const
{
    uint8_t now[16];
    ComputeContentDigest(now);
    return std::memcmp(now, m_contentDigest, 16) != 0;
}

// True while every stored byte is zero, as after construction and before any store.
bool CAreaData::IsContentDigestEmpty() const
{
    for (uint8_t b : m_contentDigest)
        if (b != 0)
            return false;
    return true;
}

void CAreaData::StampDigests()
{
    m_words.StampDigest();
    for (CWorldData* w : m_worlds)
        w->StampFullDigest();
}

bool CAreaData::VerifyDigests() const
{
    // A world added after the stamps were made has no stamp and does not match.
    if (!m_words.VerifyDigest())
        return false;
    for (const CWorldData* w : m_worlds)
        if (!w->VerifyFullDigest())
            return false;
    return true;
}

uint8_t CAreaData::LevelOf(int32_t fieldType) const
{
    return IsFieldType(fieldType) ? level[fieldType] : uint8_t{1};
}

const AreaWord* CAreaData::FindWorldWord(int32_t list, int32_t id) const
{
    switch (list) {
    case 0: return m_words.FindFirstWord(id);
    case 1: return m_words.FindSecondWord(id);
    case 2: return m_words.FindThirdWord(id);
    default: return nullptr;
    }
}

int32_t CAreaData::GetEnemyIdsForWorld(int32_t ids[3], const WorldSettings& settings, int32_t tableKind, uint8_t extra,
                                       int32_t loaded) const
{
    return ComputeEnemyLevelIndex(ids, LevelOf(settings.fieldType), settings, tableKind, extra, loaded);
}
