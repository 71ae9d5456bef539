#include "area/FieldGroundDrop.h"

#include <cmath>

namespace {
using plat::Vec4;

constexpr float kTop = 5000.0f;
constexpr float kBottom = -1200.0f;

// The operations of the collision queries' vector helpers, in their order.
Vec4 Sub(const Vec4& a, const Vec4& b) { return { a.x - b.x, a.y - b.y, a.z - b.z, 1.0f }; }
float Dot(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec4 Cross(const Vec4& a, const Vec4& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 1.0f };
}
Vec4 Scale(const Vec4& a, float k) { return { a.x * k, a.y * k, a.z * k, 1.0f }; }
Vec4 Normalise(const Vec4& a)
{
    const float l = std::sqrt(Dot(a, a));
    return l > 0.0f ? Scale(a, 1.0f / l) : Vec4 { 0, 0, 0, 1.0f };
}

// One drop: the top and bottom points, the unit direction, and each corner's unit direction to
// the top made when first asked.
struct Drop {
    Vec4 p, q, dir;
    Vec4 w[4];
    bool made[4] = {};
    const Vec4* v;
    // The edges' products with the direction when they are known beforehand, per triangle and
    // edge; else made here.
    const Vec4 (*across)[3] = nullptr;

    const Vec4& Towards(int k)
    {
        if (!made[k]) {
            w[k] = Normalise(Sub(p, v[k]));
            made[k] = true;
        }
        return w[k];
    }

    // IntersectSegmentTriangle(p, q, v[a], v[b], v[c], n) with q's new height in `height`; the
    // triangle is the first or second of the cell.
    bool Hit(int triangle, int a, int b, int c, const Vec4& n, float& height)
    {
        const float cn = -Dot(n, v[a]);
        const float dp = Dot(n, p) + cn, dq = Dot(n, q) + cn;
        const float f = Dot(n, dir);
        if (dp < 0.0f || dq > 0.0f || f == 0.0f)
            return false;
        const int k[3] = { a, b, c };
        for (int i = 0; i < 3; ++i) {
            const Vec4 side = across ? across[triangle][i] : Cross(Sub(v[k[(i + 1) % 3]], v[k[i]]), dir);
            if (Dot(Towards(k[i]), side) < -0.001f)
                return false;
        }
        const Vec4 offset = Scale(dir, -dp / f);
        // The segment test's distance is the root of this, which is a number exactly when it is.
        if (!(Dot(offset, offset) >= 0.0f))
            return false;
        height = p.z + offset.z;
        return true;
    }
};

// The corners of a cell on the ground plane, as the terrain gives them.
constexpr float kCorners[4][2] = { { 0.0f, 600.0f }, { 0.0f, 0.0f }, { 600.0f, 600.0f }, { 600.0f, 0.0f } };
constexpr int kTriangles[2][3] = { { 0, 1, 2 }, { 3, 2, 1 } };

// The products of the standard cell's edges with the downward direction. An edge's height
// difference meets only the direction's zero parts there, so with finite heights the product is
// this one but for the sign of a zero, which no edge test can tell: a zero side adds a zero of
// either sign to the sum, and a sum of zero is not below the tolerance either way.
struct Across {
    Vec4 side[2][3];
    explicit Across(const Vec4& down)
    {
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < 3; ++i) {
                const float* from = kCorners[kTriangles[t][i]];
                const float* to = kCorners[kTriangles[t][(i + 1) % 3]];
                side[t][i] = Cross(Vec4 { to[0] - from[0], to[1] - from[1], 0.0f, 1.0f }, down);
            }
    }
};

// The cell has the standard corners and heights whose differences are finite.
bool StandardCell(const Vec4 v[4])
{
    bool standard = true;
    for (int k = 0; k < 4; ++k)
        standard &= v[k].x == kCorners[k][0] && v[k].y == kCorners[k][1] && std::fabs(v[k].z) < 1.0e30f;
    return standard;
}

} // namespace

float DropOntoCell(float lx, float lz, const Vec4 v[4], const Vec4& n1, const Vec4& n2)
{
    Drop d;
    d.p = { lx, lz, kTop, 1.0f };
    d.q = { lx, lz, kBottom, 1.0f };
    // Straight down: for a finite point the difference is (+0, +0, -6200) wherever it is.
    static const Vec4 kDown = Normalise(Sub(Vec4 { 0.0f, 0.0f, kBottom, 1.0f }, Vec4 { 0.0f, 0.0f, kTop, 1.0f }));
    static const Across kAcross(kDown);
    const bool down = std::isfinite(lx) && std::isfinite(lz);
    d.dir = down ? kDown : Normalise(Sub(d.q, d.p));
    if (down && StandardCell(v))
        d.across = kAcross.side;
    d.v = v;
    float height = -1.0f;
    if (d.Hit(0, 0, 1, 2, n1, height))
        return height;
    if (d.Hit(1, 3, 2, 1, n2, height))
        return height;
    return -1.0f;
}
