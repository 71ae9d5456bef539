#pragma once
// Filtered texels of blended spans, kept by what decides them: the texture (its id and the version
// of its texels) and the span's texture coordinates in fixed point. Text draws the same glyph rows
// at the same scale over and over, and a hit spares the gathering, filtering and the search for the
// clear pixels at the ends. Internal to the rasteriser.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace plat::gfx::raster {

struct SpanKey {
    uint32_t textureId;
    uint32_t n;
    uint64_t textureVersion;
    int64_t u, du, v;
    uint32_t mode; // filter and addressing packed
    bool operator==(const SpanKey&) const = default;
};

// Every field of the key mixed into 64 bits.
inline uint64_t MixSpanKey(const SpanKey& k)
{
    uint64_t h = 0;
    auto mix = [&h](uint64_t x) { h = (h ^ x) * 0x9E3779B97F4A7C15ull; };
    mix(k.textureId);
    mix(k.n);
    mix(k.textureVersion);
    mix(static_cast<uint64_t>(k.u));
    mix(static_cast<uint64_t>(k.du));
    mix(static_cast<uint64_t>(k.v));
    mix(k.mode);
    return h;
}

struct SpanKeyHash {
    std::size_t operator()(const SpanKey& k) const { return static_cast<std::size_t>(MixSpanKey(k) >> 32); }
};

// Pixels [first, first + count) of the span need drawing; the rest have clear texels.
struct SpanTexels {
    static constexpr int32_t kWidth = 64; // longer spans are not kept
    int32_t first = 0, count = 0;
    uint32_t texels[kWidth];
};

// Direct-mapped: a span whose slot another span took is filtered again, which is all a miss costs.
class SpanCache {
public:
    const SpanTexels* Find(const SpanKey& key) const
    {
        if (m_slots.empty())
            return nullptr;
        const Slot& slot = m_slots[SlotOf(key)];
        return slot.used && slot.key == key ? &slot.span : nullptr;
    }
    SpanTexels& Add(const SpanKey& key)
    {
        if (m_slots.empty())
            m_slots.resize(kSlots);
        Slot& slot = m_slots[SlotOf(key)];
        slot.used = true;
        slot.key = key;
        return slot.span;
    }

private:
    static constexpr std::size_t kSlots = 4096; // a screen of text needs a few hundred
    struct Slot {
        bool used = false;
        SpanKey key{};
        SpanTexels span;
    };
    std::size_t SlotOf(const SpanKey& key) const { return SpanKeyHash{}(key) & (kSlots - 1); }
    std::vector<Slot> m_slots;
};

// Longer spans (a texture stretched over a panel) by the same key, each with its own row of texels,
// direct-mapped as the short ones: a screen of them is looked up every frame, and one look at one
// slot is all a look-up costs. Spans of texels that changed since are never asked for again; they
// are overwritten, or dropped all at once when the kept texels pass a bound.
class LongSpanCache {
public:
    struct Span {
        int32_t first = 0, count = 0;
        std::vector<uint32_t> texels;
    };
    static constexpr size_t kMaxTexels = size_t(1) << 20;

    const Span* Find(const SpanKey& key) const
    {
        if (m_slots.empty())
            return nullptr;
        const Slot& slot = m_slots[SlotOf(key)];
        return slot.used && slot.key == key ? &slot.span : nullptr;
    }
    // Whether a span not kept is worth keeping: only one seen before (by its hash, recently).
    // Spans that come once (a picture scrolled by a random offset every frame) are drawn without
    // filling and dropping entries for them.
    bool SeenBefore(const SpanKey& key)
    {
        const uint64_t h = MixSpanKey(key) | 1; // 0 marks an empty slot
        if (m_seen.empty())
            m_seen.resize(kSeenSlots);
        uint64_t& slot = m_seen[(h >> 40) & (kSeenSlots - 1)];
        if (slot == h)
            return true;
        slot = h;
        return false;
    }
    Span& Add(const SpanKey& key, int32_t n)
    {
        if (m_slots.empty())
            m_slots.resize(kSlots);
        Slot& slot = m_slots[SlotOf(key)];
        const size_t kept = m_texels - slot.span.texels.size();
        if (kept + static_cast<size_t>(n) > kMaxTexels) {
            for (Slot& s : m_slots) {
                s.used = false;
                std::vector<uint32_t>().swap(s.span.texels);
            }
            m_texels = 0;
        } else {
            m_texels = kept;
        }
        m_texels += static_cast<size_t>(n);
        slot.used = true;
        slot.key = key;
        slot.span.texels.resize(static_cast<size_t>(n));
        return slot.span;
    }

private:
    static constexpr size_t kSlots = 16384; // a screen's rows several times over
    static constexpr size_t kSeenSlots = 4096;
    struct Slot {
        bool used = false;
        SpanKey key{};
        Span span;
    };
    static std::size_t SlotOf(const SpanKey& key) { return (MixSpanKey(key) >> 32) & (kSlots - 1); }
    std::vector<Slot> m_slots;
    std::vector<uint64_t> m_seen;
    size_t m_texels = 0;
};

// Whole glyph quads: the filtered texels of every row, kept by the texture, the quad's size and its
// texture coordinates (u and its step along a row, v at the top row and its step down), so a glyph
// drawn again costs one look-up rather than one a row.
struct QuadKey {
    uint32_t textureId;
    uint32_t n, rows;
    uint64_t textureVersion;
    int64_t u, du, v, dv;
    uint32_t mode; // filter and addressing packed
    bool operator==(const QuadKey&) const = default;
};

struct QuadKeyHash {
    std::size_t operator()(const QuadKey& k) const
    {
        uint64_t h = 0;
        auto mix = [&h](uint64_t x) { h = (h ^ x) * 0x9E3779B97F4A7C15ull; };
        mix(k.textureId);
        mix(static_cast<uint64_t>(k.n) << 32 | k.rows);
        mix(k.textureVersion);
        mix(static_cast<uint64_t>(k.u));
        mix(static_cast<uint64_t>(k.du));
        mix(static_cast<uint64_t>(k.v));
        mix(static_cast<uint64_t>(k.dv));
        mix(k.mode);
        return static_cast<std::size_t>(h >> 32);
    }
};

class QuadTexelCache {
public:
    struct Row {
        int32_t first = 0, count = 0; // as in SpanTexels
    };
    struct Quad {
        std::vector<Row> rows;
        std::vector<uint32_t> texels; // n a row
    };
    static constexpr size_t kMaxTexels = size_t(1) << 20;

    const Quad* Find(const QuadKey& key) const
    {
        auto it = m_quads.find(key);
        return it == m_quads.end() ? nullptr : &it->second;
    }
    // Quads of texels that changed since are never asked for again; all are dropped at a bound.
    Quad& Add(const QuadKey& key)
    {
        const size_t size = static_cast<size_t>(key.n) * key.rows;
        if (m_texels + size > kMaxTexels) {
            m_quads.clear();
            m_texels = 0;
        }
        Quad& quad = m_quads[key];
        m_texels += size - quad.texels.size();
        quad.rows.resize(key.rows);
        quad.texels.resize(size);
        return quad;
    }

private:
    std::unordered_map<QuadKey, Quad, QuadKeyHash> m_quads;
    size_t m_texels = 0;
};

} // namespace plat::gfx::raster
