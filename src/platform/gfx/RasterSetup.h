#pragma once
// A triangle's set-up: snapped positions, pixel bounds and the attribute planes in fixed point.
// Internal to the rasteriser.
#include "platform/gfx/RasterKernels.h"
#include "platform/gfx/Rasterizer.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace plat::gfx {

inline int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b, r = a % b;
    if (r != 0 && ((r < 0) != (b < 0)))
        --q;
    return q;
}
inline int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

struct Rasterizer::Setup {
    int64_t X[3], Y[3];
    int32_t ox, oy;
    int32_t minX, maxX, minY, maxY;
    bool perspective;
    uint32_t filter;
    int64_t A[raster::kAttrCount], B[raster::kAttrCount], C[raster::kAttrCount];
    double PA[raster::kPerspAttrs], PB[raster::kPerspAttrs], PC[raster::kPerspAttrs];
    double QA, QB, QC;
    bool flatColour; // the diffuse colour has no slope: every span starts from A
};


// The set-ups of quads the quad path took, kept by everything they are made of: the snapped corners
// relative to the quad's whole-pixel origin, the vertices' attributes bit for bit and the states
// the set-up reads. A set-up depends on nothing else, so text, whose glyph quads come again and
// again at other places, skips the two triangles' set-up and their comparison.
struct QuadSetupKey {
    static constexpr int kWords = 8 + 4 * 11 + 7;
    uint32_t w[kWords];
    bool operator==(const QuadSetupKey& o) const { return std::memcmp(w, o.w, sizeof w) == 0; }
};

class QuadSetupMemo {
public:
    // The set-up's planes are relative to (ox, oy) = the quad's origin plus (dox, doy). Only what
    // the spans read is kept (the quad path takes no perspective): the planes, the filter and
    // whether the colour is flat; a smaller entry costs fewer cache misses per quad.
    struct Entry {
        int64_t A[raster::kAttrCount], B[raster::kAttrCount], C[raster::kAttrCount];
        uint32_t filter;
        bool flatColour;
        int32_t dox, doy;

        void Keep(const Rasterizer::Setup& s, int64_t qx, int64_t qy)
        {
            std::memcpy(A, s.A, sizeof A);
            std::memcpy(B, s.B, sizeof B);
            std::memcpy(C, s.C, sizeof C);
            filter = s.filter;
            flatColour = s.flatColour;
            dox = static_cast<int32_t>(s.ox - qx);
            doy = static_cast<int32_t>(s.oy - qy);
        }
        void Restore(Rasterizer::Setup& s, int64_t qx, int64_t qy) const
        {
            std::memcpy(s.A, A, sizeof A);
            std::memcpy(s.B, B, sizeof B);
            std::memcpy(s.C, C, sizeof C);
            s.filter = filter;
            s.flatColour = flatColour;
            s.perspective = false;
            s.ox = static_cast<int32_t>(qx + dox);
            s.oy = static_cast<int32_t>(qy + doy);
        }
    };
    const Entry* Find(const QuadSetupKey& key) const
    {
        if (m_slots.empty())
            return nullptr;
        const Slot& slot = m_slots[SlotOf(key)];
        return slot.used && slot.key == key ? &slot.entry : nullptr;
    }
    Entry& Add(const QuadSetupKey& key)
    {
        if (m_slots.empty())
            m_slots.resize(kSlots);
        Slot& slot = m_slots[SlotOf(key)];
        slot.used = true;
        slot.key = key;
        return slot.entry;
    }

private:
    static constexpr std::size_t kSlots = 1024; // the glyphs of a screen of text, at a few sub-pixel places
    struct Slot {
        bool used = false;
        QuadSetupKey key{};
        Entry entry{};
    };
    static std::size_t SlotOf(const QuadSetupKey& key)
    {
        // Two words a step in four independent chains: the key is long and hashed for every quad.
        constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
        uint64_t h[4] = {0, 1, 2, 3};
        int i = 0;
        for (; i + 8 <= QuadSetupKey::kWords; i += 8)
            for (int j = 0; j < 4; ++j)
                h[j] = (h[j] ^ (key.w[i + 2 * j] | static_cast<uint64_t>(key.w[i + 2 * j + 1]) << 32)) * kMul;
        for (; i < QuadSetupKey::kWords; ++i)
            h[0] = (h[0] ^ key.w[i]) * kMul;
        const uint64_t all = ((h[0] * kMul ^ h[1]) * kMul ^ h[2]) * kMul ^ h[3];
        return static_cast<std::size_t>((all * kMul) >> 40) & (kSlots - 1);
    }
    std::vector<Slot> m_slots;
};

} // namespace plat::gfx
