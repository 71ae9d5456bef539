#include "ui/window/TooltipBalloon.h"

#include <algorithm>

using namespace plat::gfx;

namespace {

// The tooltip balloon in the atlas: a left cap, one stretched middle column and a right cap, 22
// texels each and 32 rows. The body's bottom outline is row 24; the tail hangs below the left cap's
// columns 2 to 12, and on row 24 its columns 5 to 12 hold the opening into the body.
constexpr float kBalloonU0 = 0.8125f, kBalloonU1 = 0.85546875f, kBalloonU2 = 0.8984375f;
constexpr float kBalloonV0 = 0.5f;
constexpr float kTexel = 1.0f / 512.0f;
constexpr float kCapWidth = 20.0f;
constexpr float kCapScale = kCapWidth / 22.0f;
constexpr float kOutlineRow = 24.0f, kBalloonRows = 32.0f;
constexpr float kTailLeft = 2.0f, kTailJoin = 5.0f, kTailRight = 13.0f;

// A horizontal run of the balloon and the texture columns stretched over it.
struct Piece {
    float x0, x1, u0, u1;
};

// The balloon's quads, drawn in one call.
class BalloonMesh {
public:
    BalloonMesh(float top, uint32_t colour)
        : m_top(top)
        , m_colour(colour)
    {
    }

    // Rows first..end of the sprite over the piece.
    void Add(const Piece& p, float first, float end)
    {
        const uint16_t base = static_cast<uint16_t>(m_quads * 4);
        const float xs[2] = { p.x0, p.x1 }, us[2] = { p.u0, p.u1 };
        for (int corner = 0; corner < 4; ++corner) {
            const int side = corner >> 1; // 0 left edge, 1 right edge
            const float row = (corner & 1) != 0 ? end : first;
            m_vertices[base + corner]
                = { xs[side], m_top + row, 0, 1, m_colour, 0, us[side], kBalloonV0 + row * kTexel };
        }
        const uint16_t order[6] = { 0, 1, 2, 2, 1, 3 };
        for (int i = 0; i < 6; ++i)
            m_indices[m_quads * 6 + i] = static_cast<uint16_t>(base + order[i]);
        ++m_quads;
    }

    // The parts of the pieces that lie within from..to.
    void AddClipped(const Piece (&pieces)[3], float from, float to, float first, float end)
    {
        for (const Piece& p : pieces) {
            const float x0 = std::max(p.x0, from), x1 = std::min(p.x1, to);
            if (x0 >= x1)
                continue;
            auto uAt = [&p](float x) {
                return x == p.x0 ? p.u0
                    : x == p.x1  ? p.u1
                                 : p.u0 + (p.u1 - p.u0) * (x - p.x0) / (p.x1 - p.x0);
            };
            Add({ x0, x1, uAt(x0), uAt(x1) }, first, end);
        }
    }

    void Draw(Device* device) const
    {
        device->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, static_cast<uint32_t>(m_quads * 4),
            static_cast<uint32_t>(m_quads * 2), m_indices, Format::Index16, m_vertices, sizeof(ScreenVertex));
    }

private:
    // Three pieces over the body's rows, at most four beside the tail, and the tail.
    static constexpr int kMaxQuads = 8;
    float m_top;
    uint32_t m_colour;
    int m_quads = 0;
    ScreenVertex m_vertices[kMaxQuads * 4] {};
    uint16_t m_indices[kMaxQuads * 6] {};
};

} // namespace

float TooltipBalloonWidth(float textWidth)
{
    return 2 * kCapWidth + textWidth;
}

void DrawTooltipBalloon(Device* device, float left, float top, float textWidth, float tailAt, uint32_t colour)
{
    BalloonMesh mesh(top, colour);
    const float middle = left + kCapWidth, rightCap = left + kCapWidth + textWidth,
                right = left + 2 * kCapWidth + textWidth;
    const float tail = std::clamp(tailAt, left, rightCap);
    // Where the tail leaves the body's left end, the body takes the right cap mirrored there, which
    // has no tail, and the tail comes from the left cap's bottom rows; only its opening replaces
    // the body's outline, so that no pixel is blended twice while the balloon fades in.
    const bool apart = tail != left;
    const Piece body[3] = { { left, middle, apart ? kBalloonU2 : kBalloonU0, kBalloonU1 },
        { middle, rightCap, kBalloonU1, kBalloonU1 }, { rightCap, right, kBalloonU1, kBalloonU2 } };
    if (!apart) {
        mesh.AddClipped(body, left, right, 0, kBalloonRows);
        mesh.Draw(device);
        return;
    }
    mesh.AddClipped(body, left, right, 0, kOutlineRow);
    const float opening = tail + kTailJoin * kCapScale, tailEnd = tail + kTailRight * kCapScale;
    mesh.AddClipped(body, left, opening, kOutlineRow, kBalloonRows);
    mesh.AddClipped(body, tailEnd, right, kOutlineRow, kBalloonRows);
    mesh.Add({ tail + kTailLeft * kCapScale, tailEnd, kBalloonU0 + kTailLeft * kTexel,
                 kBalloonU0 + kTailRight * kTexel },
        kOutlineRow, kBalloonRows);
    mesh.Draw(device);
}
