/*
 * Builds a binary model file from tokenised description lines. Writer steps through the `Line`
 * list given to it, tracking a position (`Next`, `AtEnd`), and hands each statement to a handler
 * named after its keyword. Handlers record file-wide settings in fields such as the version, lead
 * words and subfile names, keep named entries, and append output to `m_body`. Bytes packs
 * little-endian integers, floats, fixed-width names and padding, and can overwrite a word it wrote
 * earlier. Args, U, F and Need check a statement's words and throw Error with a message naming the
 * word at fault.
 */
#pragma once
// Internals of the description writer shared by its source files.
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "qms/QmsText.h"

namespace qms::detail {

// `quoted` keeps a quoted word from being taken as a keyword: Args refuses a quoted token even
// when its text matches one.
struct Tok {
    std::string text;
    bool quoted = false;
};

// Thrown by the helpers below; the message quotes the offending word or keyword.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Appends little-endian values: U32(0x01020304) appends 04 03 02 01, because U32 writes its low
// half first and U16 writes its low byte first.
class Bytes {
public:
    std::vector<uint8_t> b;
    // Keeps only the low 8 bits of `v`.
    void U8(uint32_t v) { b.push_back(uint8_t(v)); }
    void U16(uint32_t v)
    {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v)
    {
        U16(v);
        U16(v >> 16);
    }
    void F32(float f)
    {
        uint32_t v;
        // Copies the float's bit pattern into an integer so it can be written as a little-endian
        // U32.
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Align4()
    {
        // Pads with zero bytes up to a multiple of 4, so a size of 6 gains 2 bytes and a size of 8
        // gains none.
        while (b.size() % 4)
            U8(0);
    }
    // Fixed-width field: "ab" at width 4 gives 'a' 'b' 0 0, while a string of `width` characters
    // or more is cut off with no terminating zero.
    void Name(const std::string& s, size_t width)
    {
        for (size_t i = 0; i < width; ++i)
            U8(i < s.size() ? uint8_t(s[i]) : 0);
    }
    size_t Size() const { return b.size(); }
    // Rewrites 4 bytes already written at offset `at`, little-endian, without changing the size;
    // `at + 4` must not exceed Size().
    void PatchU32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    }
};

// Keyword arguments after a statement's positional ones: each keyword takes a fixed number of values.
class Args {
public:
    // Each keyword's count is the number of values it takes, and a negative count takes every
    // remaining token. With {"at": 3} and the tokens `at 1 2 3`, "at" maps to {1, 2, 3}. A keyword
    // that appears twice keeps only its last values.
    Args(const std::vector<Tok>& toks, size_t from, const std::map<std::string, int>& keywords)
    {
        size_t i = from;
        while (i < toks.size()) {
            auto it = keywords.find(toks[i].text);
            if (it == keywords.end() || toks[i].quoted)
                throw Error("unknown word '" + toks[i].text + "'");
            std::string key = toks[i].text;
            ++i;
            std::vector<Tok> vals;
            if (it->second < 0) {
                while (i < toks.size())
                    vals.push_back(toks[i++]);
            } else {
                // Checked before any value is taken, so a statement that ends early reports the
                // keyword and its count.
                if (i + size_t(it->second) > toks.size())
                    throw Error("'" + key + "' needs " + std::to_string(it->second) + " values");
                for (int k = 0; k < it->second; ++k)
                    vals.push_back(toks[i++]);
            }
            m_values[key] = vals;
        }
    }
    bool Has(const std::string& k) const { return m_values.count(k) != 0; }
    // Throws for a keyword that was not given; optional keywords are tested with Has first.
    const std::vector<Tok>& Get(const std::string& k) const
    {
        auto it = m_values.find(k);
        if (it == m_values.end())
            throw Error("missing '" + k + "'");
        return it->second;
    }

private:
    std::map<std::string, std::vector<Tok>> m_values;
};

inline uint32_t U(const Tok& t)
{
    uint32_t v;
    // ParseU32 reports failure through its return value, and U turns that into an Error.
    if (!ParseU32(t.text, v))
        throw Error("not a whole number: '" + t.text + "'");
    return v;
}

inline float F(const Tok& t)
{
    float v;
    if (!ParseF32(t.text, v))
        throw Error("not a number: '" + t.text + "'");
    return v;
}

// A statement with fewer than `n` values after its keyword is refused.
inline void Need(const std::vector<Tok>& t, size_t n)
{
    // t[0] is the statement keyword, so `n` values need n + 1 tokens; "point 1 2" under Need(t, 3)
    // fails with "'point' needs 3 values". `t` must not be empty.
    if (t.size() < n + 1)
        throw Error("'" + t[0].text + "' needs " + std::to_string(n) + " values");
}

class Writer {
public:
    void Run(const std::vector<Line>& lines);
    std::vector<uint8_t> Finish();

private:
    struct EntryDef {
        std::string name;
        uint32_t sub;
    };
    uint32_t Ref(const Tok& t);
    uint32_t NewEntry(const std::string& name, uint32_t sub);
    size_t BeginChunk(uint16_t type);
    void EndChunk(size_t at);
    // Hands a statement to the handler of its keyword.
    void Statement(const std::vector<Tok>& t);
    // One handler per statement keyword.
    void StFile(const std::vector<Tok>& t);
    void StVersion(const std::vector<Tok>& t);
    void StFramebound(const std::vector<Tok>& t);
    void StLead(const std::vector<Tok>& t);
    void StWords(const std::vector<Tok>& t);
    void StSubfile(const std::vector<Tok>& t);
    void StEntry(const std::vector<Tok>& t);
    void StHook(const std::vector<Tok>& t);
    void StEnd(const std::vector<Tok>& t);
    void StTrailer(const std::vector<Tok>& t);
    void StObject(const std::vector<Tok>& t);
    void StExternal(const std::vector<Tok>& t);
    void StExtras(const std::vector<Tok>& t);
    void StMaterial(const std::vector<Tok>& t);
    void StTexture(const std::vector<Tok>& t);
    void StPalette(const std::vector<Tok>& t);
    void StCamera(const std::vector<Tok>& t);
    void StLight(const std::vector<Tok>& t);
    void StModel(const std::vector<Tok>& t);
    void StClump(const std::vector<Tok>& t);
    void StBounds(const std::vector<Tok>& t);
    void StDummy(const std::vector<Tok>& t);
    void StSequence(const std::vector<Tok>& t);
    void StValueList(const std::vector<Tok>& t);
    void StChunk1100(const std::vector<Tok>& t);
    void StPoint(const std::vector<Tok>& t);
    void StPlacement(const std::vector<Tok>& t);
    void StSlots(const std::vector<Tok>& t);
    void StSlotvalues(const std::vector<Tok>& t);
    void StLink(const std::vector<Tok>& t);
    void StChunk2200(const std::vector<Tok>& t);
    void StRaw(const std::vector<Tok>& t);
    void HitMesh(const std::vector<Tok>& head);
    void Animation(const std::vector<Tok>& head);
    // Writes one sub-chunk of an animation stream; returns its size in the normalised copy.
    uint32_t FrameRecord(const std::vector<Tok>& t);
    // One handler per animation record keyword: fills the record's body and returns its type.
    uint16_t RecFrame(const std::vector<Tok>& t, Bytes& b);
    uint16_t RecObject(const std::vector<Tok>& t, Bytes& b);
    uint16_t RecEvent(const std::vector<Tok>& t, Bytes& b);
    uint16_t RecTexOffset(const std::vector<Tok>& t, Bytes& b);
    uint16_t RecCamera(const std::vector<Tok>& t, Bytes& b);
    uint16_t RecWord(const std::vector<Tok>& t, Bytes& b);
    uint16_t RecRaw1801(const std::vector<Tok>& t, Bytes& b);
    uint16_t RecDirLight(const std::vector<Tok>& t, Bytes& b);
    uint16_t RecBeamLight(const std::vector<Tok>& t, Bytes& b);
    uint16_t RecPointLight(const std::vector<Tok>& t, Bytes& b);
    uint16_t RecMesh(const std::vector<Tok>& t, Bytes& b);
    uint16_t RecLinks(const std::vector<Tok>& t, Bytes& b);
    uint16_t RecRawSub(const std::vector<Tok>& t, Bytes& b);
    uint32_t KeySet(const std::vector<Tok>& head, uint32_t frames);
    std::vector<Tok> Next();
    // Dereferences `m_lines`, so the line list must be set before AtEnd or Next is called.
    bool AtEnd() const { return m_pos >= m_lines->size(); }

    const std::vector<Line>* m_lines = nullptr;
    size_t m_pos = 0;
    std::string m_fileName;
    uint32_t m_version = 256;
    uint32_t m_frameBound = 0;
    uint32_t m_lead[3] = {0, 0, 0};
    std::vector<uint32_t> m_headerWords;
    std::vector<std::string> m_subFiles;
    // The list is never empty: element 0 is an unnamed entry with sub 0, present before any
    // statement runs.
    std::vector<EntryDef> m_entries{{"", 0}};
    std::map<std::string, uint32_t> m_byName;
    Bytes m_body;
    bool m_ended = false;
};


} // namespace qms::detail
