#pragma once
// Filtered texels of blended spans, kept by what decides them: the texture (its id and the version
// of its texels) and the span's texture coordinates in fixed point. Text draws the same glyph rows
// at the same scale over and over, and a hit spares the gathering, filtering and the search for the
// clear pixels at the ends. Internal to the rasteriser.
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace plat::gfx::raster {

struct SpanKey {
    uint32_t textureId;
    uint32_t n;
    uint64_t textureVersion;
    int64_t u, du, v;
    uint32_t mode; // filter and addressing packed
    bool operator==(const SpanKey&) const = default;
};

struct SpanKeyHash {
    std::size_t operator()(const SpanKey& k) const
    {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        auto mix = [&h](uint64_t x) {
            h ^= x + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        };
        mix(k.textureId);
        mix(k.n);
        mix(k.textureVersion);
        mix(static_cast<uint64_t>(k.u));
        mix(static_cast<uint64_t>(k.du));
        mix(static_cast<uint64_t>(k.v));
        mix(k.mode);
        return static_cast<std::size_t>(h);
    }
};

// Pixels [first, first + count) of the span need drawing; the rest have clear texels.
struct SpanTexels {
    static constexpr int32_t kWidth = 64; // longer spans are not kept
    int32_t first = 0, count = 0;
    uint32_t texels[kWidth];
};

class SpanCache {
public:
    const SpanTexels* Find(const SpanKey& key) const
    {
        auto it = m_spans.find(key);
        return it == m_spans.end() ? nullptr : &it->second;
    }
    SpanTexels& Add(const SpanKey& key)
    {
        // A bound on memory: the working set of a screen of text is far below it.
        if (m_spans.size() >= kMaxSpans)
            m_spans.clear();
        return m_spans[key];
    }

private:
    static constexpr std::size_t kMaxSpans = 8192;
    std::unordered_map<SpanKey, SpanTexels, SpanKeyHash> m_spans;
};

} // namespace plat::gfx::raster
