/*
 * Builds and holds an area's three word lists. The 24 built-in words join a value table here with
 * texts from the generated tables. A word set owns its heap-allocated words by pointer until Clear
 * deletes them. The lists are stored as one block inside a checked file, and a separate MD5 of
 * their content is stamped and compared later to tell whether they changed. Lookups scan a list by
 * id or exact text.
 */
#include "area/AreaWord.h"

#include <algorithm>

#include "area/AreaTables.h"
#include "area/CheckedBlock.h"

// Copies the nine override fields unchanged, so a kept field carries the keep value into the
// settings block.
WorldSettings AreaWord::Attributes() const
{
    WorldSettings s;
    s.fieldType = fieldType;
    s.size = size;
    s.subKind = subKind;
    s.hills = hills;
    s.density = density;
    s.level = level;
    s.offset1 = offset1;
    s.offset2 = offset2;
    s.spawnClass = spawnClass;
    return s;
}

namespace {

constexpr int32_t K = kKeepValue;

// One row of the table below: a built-in word without its text, which areatables holds in the same
// list-then-position order.
struct BuiltInWord {
    int32_t id;
    uint32_t sortValue;
    int32_t fieldType, size, subKind, hills, density, level, offset1, offset2, spawnClass;
};

// The values every new area's words start with; the texts come from data-src/area/words.csv.
const BuiltInWord kBuiltIn[3][kBuiltInWordsPerList] = {
    {
        {0, 90000, K, 0, K, K, 1, 6, K, K, K},
        {118, 30000, K, 0, 2, 1, K, K, K, K, K},
        {131, 99999, K, 0, K, K, K, K, K, K, K},
        {40, 75000, K, 3, K, K, K, K, K, -4, K},
        {167, 30000, K, 2, K, K, K, K, K, K, K},
        {74, 60000, K, 0, 1, K, K, 32, K, 4, K},
        {220, 30000, 3, 0, K, K, K, K, K, K, 0},
        {256, 30000, K, 1, 5, 1, K, K, K, K, K},
    },
    {
        {13, 85000, K, 0, K, K, K, K, -10, -10, K},
        {132, 25000, 0, 0, K, K, K, K, K, K, 1},
        {296, 25000, 3, 0, K, K, K, K, K, K, 0},
        {178, 25000, K, 0, 2, 1, K, K, K, K, K},
        {75, 55000, K, 0, K, K, K, 5, 1, K, 1},
        {227, 25000, K, 2, K, K, K, K, K, K, K},
        {100, 40000, 0, 0, 0, K, 1, K, 7, K, K},
        {272, 25000, K, 2, 6, K, K, K, K, K, K},
    },
    {
        {26, 80000, 10, 0, 0, K, K, K, K, K, K},
        {146, 20000, K, 6, K, K, K, K, K, K, K},
        {159, 20000, K, 9, K, K, K, K, K, K, K},
        {192, 20000, 1, 0, K, K, K, K, K, K, 2},
        {205, 20000, 3, 0, K, K, K, K, K, K, 0},
        {240, 20000, K, 0, 4, 0, K, K, K, K, K},
        {108, 35000, K, 8, 7, K, K, 6, K, 6, K},
        {286, 25000, K, 0, K, 1, K, K, K, K, 0},
    },
};

// The text table is flat, so word n of a list sits at list * 8 + n; list 2, word 3 is entry 19.
const char* BuiltInText(int32_t list, int32_t n)
{
    return areatables::kBuiltInWordTexts[list * kBuiltInWordsPerList + n].text;
}

} // namespace

// Both tables are indexed directly, so list must be 0-2 and n 0-7.
AreaWord GetBuiltInWord(int32_t list, int32_t n)
{
    const BuiltInWord& b = kBuiltIn[list][n];
    AreaWord w;
    w.text = BuiltInText(list, n);
    w.id = b.id;
    w.sortValue = b.sortValue;
    w.fieldType = b.fieldType;
    w.size = b.size;
    w.subKind = b.subKind;
    w.hills = b.hills;
    w.density = b.density;
    w.level = b.level;
    w.offset1 = b.offset1;
    w.offset2 = b.offset2;
    w.spawnClass = b.spawnClass;
    return w;
}

bool IsBuiltInWordText(std::string_view text)
{
    for (const auto& w : areatables::kBuiltInWordTexts)
        if (text == w.text)
            return true;
    return false;
}

// Appends the 24 words without emptying the lists first. Each word is a new allocation that Clear
// deletes.
void CAreaWordData::ResetToBuiltIn()
{
    for (int32_t list = 0; list < 3; ++list)
        for (int32_t n = 0; n < kBuiltInWordsPerList; ++n)
            m_lists[list].push_back(new AreaWord(GetBuiltInWord(list, n)));
}

// Deletes every listed word, so any pointer handed out by the Find calls dangles afterwards.
void CAreaWordData::Clear()
{
    for (auto& list : m_lists) {
        for (AreaWord* w : list)
            delete w;
        list.clear();
    }
}

// Returns the first match. `index` is written only when a match is found.
AreaWord* CAreaWordData::FindIn(int32_t list, int32_t id, int32_t* index) const
{
    const auto& words = m_lists[list];
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i]->id == id) {
            if (index)
                *index = static_cast<int32_t>(i);
            return words[i];
        }
    return nullptr;
}

AreaWord* CAreaWordData::FindTextIn(int32_t list, std::string_view text) const
{
    for (AreaWord* w : m_lists[list])
        if (w->text == text)
            return w;
    return nullptr;
}

// With a list outside 0-2 the word is not stored and stays with the caller.
void CAreaWordData::AddWord(int32_t list, AreaWord* word)
{
    if (list >= 0 && list < 3)
        m_lists[list].push_back(word);
}

// Takes every entry with that address out of the list without deleting the word, which passes back
// to the caller.
void CAreaWordData::RemoveWord(int32_t list, AreaWord* word)
{
    if (list < 0 || list >= 3)
        return;
    auto& words = m_lists[list];
    words.erase(std::remove(words.begin(), words.end(), word), words.end());
}

// Copies pointers, not words: afterwards both sets list the same AreaWord objects.
void CAreaWordData::AppendWords(const CAreaWordData& other)
{
    for (int32_t list = 0; list < 3; ++list)
        m_lists[list].insert(m_lists[list].end(), other.m_lists[list].begin(), other.m_lists[list].end());
}

// Searches lists 0, 1, 2 in order and stops at the first hit. `index` is the position within the
// matching list, not a list number, and stays unchanged when no list holds the id.
bool CAreaWordData::IsIdUsed(int32_t id, int32_t* index) const
{
    for (int32_t list = 0; list < 3; ++list)
        if (FindIn(list, id, index))
            return true;
    return false;
}

// Tries ids from 0 upward with a full scan each, so a set using ids 0-4 yields 5.
int32_t CAreaWordData::FindFreeWordId() const
{
    for (int32_t id = 0; id < kWordIdCount; ++id)
        if (!IsIdUsed(id))
            return id;
    return -1;
}

// Id1 is looked up in the first list, id2 in the second and id3 in the third.
bool CAreaWordData::FormatWorldName(std::string& out, int32_t id1, int32_t id2, int32_t id3) const
{
    const AreaWord* a = FindFirstWord(id1);
    const AreaWord* b = FindSecondWord(id2);
    const AreaWord* c = FindThirdWord(id3);
    if (!a || !b || !c)
        return false;
    out = a->text + b->text + c->text;
    return true;
}

// Each word takes 21 bytes plus its text. Values are narrowed to their field widths, so the keep
// value 255 fits a byte and an offset of -10 fits the signed short.
int32_t CAreaWordData::Write(ByteWriter& out) const
{
    for (const auto& list : m_lists) {
        out.PutU32(static_cast<uint32_t>(list.size()));
        for (const AreaWord* w : list) {
            out.PutU32(static_cast<uint32_t>(w->text.size()));
            out.PutBytes(w->text.data(), w->text.size());
            out.PutU16(static_cast<uint16_t>(w->id));
            out.PutU32(w->sortValue);
            out.PutU8(static_cast<uint8_t>(w->fieldType));
            out.PutU8(static_cast<uint8_t>(w->size));
            out.PutU8(static_cast<uint8_t>(w->subKind));
            out.PutU8(static_cast<uint8_t>(w->hills));
            out.PutU8(static_cast<uint8_t>(w->density));
            out.PutU8(static_cast<uint8_t>(w->level));
            out.PutI16(static_cast<int16_t>(w->offset1));
            out.PutI16(static_cast<int16_t>(w->offset2));
            out.PutU8(static_cast<uint8_t>(w->spawnClass));
        }
    }
    return 1;
}

// Each word is pushed as soon as it is read, so a failure midway returns 0 with the earlier words
// already appended. Byte fields come back unsigned (255 stays 255) and the offsets are
// sign-extended.
int32_t CAreaWordData::Read(ByteReader& in)
{
    for (auto& list : m_lists) {
        uint32_t count = in.GetU32();
        if (!in.Ok())
            return 0;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t length = in.GetU32();
            AreaWord w;
            // A length beyond the block fails the read instead of allocating for it.
            if (!in.Ok() || !in.GetString(w.text, length))
                return 0;
            w.id = in.GetU16();
            w.sortValue = in.GetU32();
            w.fieldType = in.GetU8();
            w.size = in.GetU8();
            w.subKind = in.GetU8();
            w.hills = in.GetU8();
            w.density = in.GetU8();
            w.level = in.GetU8();
            w.offset1 = in.GetI16();
            w.offset2 = in.GetI16();
            w.spawnClass = in.GetU8();
            if (!in.Ok())
                return 0;
            list.push_back(new AreaWord(std::move(w)));
        }
    }
    return 1;
}

// Each value is widened to 32 bits first, so an offset of -4 is fed as 0xFFFFFFFC.
void CAreaWordData::FeedContentDigest(IDigestSink& sink) const
{
    for (const auto& list : m_lists)
        for (const AreaWord* w : list) {
            sink.Update(w->text.data(), w->text.size());
            sink.UpdateU32(static_cast<uint32_t>(w->id));
            sink.UpdateU32(w->sortValue);
            for (int32_t v : {w->fieldType, w->size, w->subKind, w->hills, w->level, w->offset1, w->offset2,
                              w->spawnClass})
                sink.UpdateU32(static_cast<uint32_t>(v));
        }
}

// The result reflects only the file write, since the in-memory write cannot fail.
int32_t CAreaWordData::Write(CCheckedFile& file) const
{
    ByteWriter out;
    Write(out);
    return WriteCheckedBlock(file, out) ? 1 : 0;
}

// When the reader stops partway, the file position still moves past the bytes it consumed.
int32_t CAreaWordData::Read(CCheckedFile& file)
{
    return ReadCheckedBlock(file, [this](ByteReader& in) { return Read(in); });
}

// Sets the baseline that VerifyDigest compares against. Call it again after any change that should
// become the new baseline.
void CAreaWordData::StampDigest()
{
    ComputeFeedDigest([this](IDigestSink& sink) { FeedContentDigest(sink); }, m_wordDigest);
}

bool CAreaWordData::VerifyDigest() const
{
    uint8_t digest[16];
    ComputeFeedDigest([this](IDigestSink& sink) { FeedContentDigest(sink); }, digest);
    return std::equal(digest, digest + 16, m_wordDigest);
}
