// Segment, sphere, push-out and ground queries over small hand-made hit meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "model/Collision.h"

namespace {
using plat::Vec3;
using plat::Vec4;

// Holds a triangle's three corners and the attribute passed to BuildHitTriangle. The default
// attribute of 1 lets most tests query with a mask of 1.
struct Tri {
    Vec3 a, b, c;
    uint32_t attr = 1;
};

// Builds a one-group hit block from the given triangles. BuildHitTriangle may refuse a triangle,
// and refused triangles are skipped. The mesh bounds start inverted at ±1e9, so the first kept
// triangle sets them and each later one only widens them. If every triangle is refused, min stays
// above max.
HitTriangleBlock MakeBlock(const std::vector<Tri>& tris)
{
    HitTriangleBlock block;
    block.meshMin = {1e9f, 1e9f, 1e9f};
    block.meshMax = {-1e9f, -1e9f, -1e9f};
    for (const Tri& t : tris) {
        Vec3 c[3] = {t.a, t.b, t.c};
        HitTriangle h;
        // A false return means no usable triangle was built, so nothing is added and the bounds
        // stay unchanged.
        if (!BuildHitTriangle(c, t.attr, h))
            continue;
        block.meshMin = {std::fmin(block.meshMin.x, h.min.x), std::fmin(block.meshMin.y, h.min.y),
                         std::fmin(block.meshMin.z, h.min.z)};
        block.meshMax = {std::fmax(block.meshMax.x, h.max.x), std::fmax(block.meshMax.y, h.max.y),
                         std::fmax(block.meshMax.z, h.max.z)};
        block.triangles.push_back(h);
    }
    // With a single group, the group bounds are the mesh bounds.
    block.groupMin = block.meshMin;
    block.groupMax = block.meshMax;
    block.triangleCount = uint32_t(block.triangles.size());
    return block;
}

// A registered mesh over its own block, optionally moved.
struct Mesh {
    // The block is declared before the mesh, so it is built first and destroyed last. The mesh
    // keeps a pointer to it.
    HitTriangleBlock block;
    std::unique_ptr<CCollisionMesh> mesh;
    explicit Mesh(const std::vector<Tri>& tris, Vec3 at = {0, 0, 0}) : block(MakeBlock(tris))
    {
        mesh = std::make_unique<CCollisionMesh>(COwnerTag{}, &block);
        plat::Mat4 m;
        plat::MatrixTranslation(&m, at.x, at.y, at.z);
        mesh->SetTransform(m);
        // Registers with mode 0 after the transform is set. The rotation test later calls
        // Register(1) on the same mesh, which only changes the mode.
        mesh->Register(0);
    }
};

// Floor square 0..10 x 0..10 at height h, as two up-facing triangles.
std::vector<Tri> FloorSquare(float h, uint32_t attr = 1)
{
    // Both triangles wind counter-clockwise seen from above, so their normals point up (+z). They
    // share the diagonal from (10,0) to (0,10).
    return {{{0, 0, h}, {10, 0, h}, {0, 10, h}, attr}, {{10, 0, h}, {10, 10, h}, {0, 10, h}, attr}};
}

// Builds a point, with w fixed at 1.
Vec4 P(float x, float y, float z) { return {x, y, z, 1.0f}; }

// Closest point of a triangle to p, by region tests: an oracle independent of the query's own steps.
Vec3 ClosestOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c)
{
    // Uses small local vector helpers so that the oracle does not depend on plat's vector math.
    auto sub = [](Vec3 u, Vec3 v) { return Vec3{u.x - v.x, u.y - v.y, u.z - v.z}; };
    auto dot = [](Vec3 u, Vec3 v) { return u.x * v.x + u.y * v.y + u.z * v.z; };
    auto mad = [](Vec3 o, Vec3 u, float k) { return Vec3{o.x + u.x * k, o.y + u.y * k, o.z + u.z * k}; };
    Vec3 ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
    float d1 = dot(ab, ap), d2 = dot(ac, ap);
    // p lies in the corner region of a. For example, p=(-1,-1,0.5) over a=(0,0,0), b=(10,0,0),
    // c=(0,10,0) gives d1=d2=-10, so the result is a.
    if (d1 <= 0 && d2 <= 0)
        return a;
    Vec3 bp = sub(p, b);
    float d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    float vc = d1 * d4 - d3 * d2;
    // p projects onto edge ab. d1/(d1-d3) is the fraction along ab.
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return mad(a, ab, d1 / (d1 - d3));
    Vec3 cp = sub(p, c);
    float d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    float vb = d5 * d2 - d1 * d6;
    // p projects onto edge ac, at fraction d2/(d2-d6).
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return mad(a, ac, d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    // p projects onto edge bc, the one edge that does not start at a.
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return mad(b, sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // No edge or corner region matched, so p lies over the face. vb and vc are the barycentric
    // weights of b and c.
    float den = 1.0f / (va + vb + vc);
    return mad(mad(a, ab, vb * den), ac, vc * den);
}
} // namespace

// Expects each hit distance to be measured from a along the segment. The triangle is one-sided:
// segments that start below the plane or run upward miss. A segment starting on the plane hits at
// distance 0.
TEST(Collision, SegmentCasesAgainstOneFloorTriangle)
{
    Mesh floor(std::vector<Tri>{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}});
    struct Case {
        Vec4 a, b;
        float distance;  // -1 for a miss
        float height;
    } cases[] = {
        {P(2, 2, 5), P(2, 2, -5), 5.0f, 0.0f},     // straight down through the face
        {P(2, 2, 0), P(2, 2, -5), 0.0f, 0.0f},     // starts on the plane
        {P(2, 2, -1), P(2, 2, -5), -1.0f, 0.0f},   // starts below: one-sided
        {P(2, 2, -5), P(2, 2, 5), -1.0f, 0.0f},    // from below upward
        {P(-1, 2, 1), P(11, 2, 1), -1.0f, 0.0f},   // parallel
        {P(8, 8, 5), P(8, 8, -5), -1.0f, 0.0f},    // outside the triangle
    };
    for (const Case& c : cases) {
        // Takes a copy because the query overwrites b with the hit point.
        Vec4 b = c.b;
        float d = SegmentQueryAny(c.a, b, 1);
        EXPECT_NEAR(d, c.distance, 1e-4f) << c.a.x << "," << c.a.z;
        if (c.distance >= 0)
            EXPECT_NEAR(b.z, c.height, 1e-4f);
        else
            EXPECT_EQ(b.z, c.b.z);  // a miss leaves b alone
    }
}

// The floor's attribute is 0x3. SegmentQueryAll with 0x6 misses because bit 0x4 is absent, while
// 0x3 hits. The last query changes only the mesh's groupMask, so the miss there comes from that
// mask.
TEST(Collision, AttributeModesAndGroupMask)
{
    Mesh floor(FloorSquare(0, 0x3));
    // b is reset before each query, since a hit moves it to the hit point.
    Vec4 b = P(2, 2, -5);
    EXPECT_GE(SegmentQueryAny(P(2, 2, 5), b, 0x2), 0.0f);
    b = P(2, 2, -5);
    EXPECT_EQ(SegmentQueryAll(P(2, 2, 5), b, 0x6), -1.0f);
    b = P(2, 2, -5);
    EXPECT_GE(SegmentQueryAll(P(2, 2, 5), b, 0x3), 0.0f);
    floor.mesh->groupMask = ~1u;
    b = P(2, 2, -5);
    EXPECT_EQ(SegmentQueryAny(P(2, 2, 5), b, 0x3), -1.0f);
}

// The segment at (5,5) falls exactly on the shared diagonal, so both triangles report a hit at
// height 2 (distance 3). The tie goes to triangle 1, the later one.
TEST(Collision, SharedEdgeHitsBothAndLaterWinsTie)
{
    Mesh floor(FloorSquare(2));
    Vec4 b = P(5, 5, -5);
    EXPECT_NEAR(SegmentQueryAny(P(5, 5, 5), b, 1), 3.0f, 1e-4f);
    EXPECT_EQ(CollisionHitCount(), 2u);
    EXPECT_EQ(CollisionResult().triangle, 1u);
}

// The floor sits just below zero at -0.0005, yet the test expects the hit height to come back as
// exactly 0.001.
TEST(Collision, NearZeroHitHeightSnapsUpAndTranslationApplies)
{
    Mesh floor(FloorSquare(-0.0005f));
    Vec4 b = P(3, 3, -5);
    ASSERT_GE(SegmentQueryAny(P(3, 3, 5), b, 1), 0.0f);
    EXPECT_EQ(b.z, 0.001f);

    // The mesh is moved by (100,0,7). A segment from z=10 then meets the floor at z=7, a distance
    // of 3.
    Mesh moved(FloorSquare(0), {100, 0, 7});
    b = P(103, 3, -5);
    EXPECT_NEAR(SegmentQueryAny(P(103, 3, 10), b, 1), 3.0f, 1e-4f);
    EXPECT_NEAR(b.x, 103.0f, 1e-4f);
    EXPECT_NEAR(b.z, 7.0f, 1e-4f);
}

// The wall's winding gives it a +x normal in its own frame. The test does not rely on which way
// the rotation turns: it only requires that exactly one of the two world directions hits.
TEST(Collision, RotatedMeshUsesInverseWhenModeIsSet)
{
    // A wall facing +x in its own frame, turned a quarter so that it faces +y in the world.
    Mesh wall(std::vector<Tri>{{{0, -5, 0}, {0, 5, 0}, {0, -5, 10}}, {{0, 5, 0}, {0, 5, 10}, {0, -5, 10}}});
    plat::Mat4 rot;
    plat::MatrixRotationZ(&rot, 3.14159265f / 2);
    wall.mesh->SetTransform(rot);
    // The mesh is already registered, so this call changes only the transform mode (see
    // RegisteringTwiceOnlyChangesMode).
    wall.mesh->Register(1);
    Vec4 b = P(0, -5, 3);
    float d = SegmentQueryAny(P(0, 5, 3), b, 1);
    Vec4 rb = P(-5, 0, 3);
    float dirX = SegmentQueryAny(P(5, 0, 3), rb, 1);
    // Exactly one of the two world directions meets the turned wall's front side.
    EXPECT_TRUE((d >= 0) != (dirX >= 0));
    Vec4 hit = d >= 0 ? b : rb;
    EXPECT_NEAR(hit.x, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.y, 0.0f, 1e-3f);
    // A unit normal lying along a world axis in the xy plane has |x|+|y| equal to 1.
    EXPECT_NEAR(std::fabs(CollisionResult().normal.x) + std::fabs(CollisionResult().normal.y), 1.0f, 1e-3f);
}

// Picking t within 0..1-s keeps each point inside the triangle. For example, s=0.5 and t=0.25 give
// (10,5), a height of 1+2-1=2 and a distance from z=100 of 98.
TEST(Collision, IntersectSegmentTriangleMatchesPlaneInterpolation)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    Vec4 v0 = P(0, 0, 1), v1 = P(20, 0, 5), v2 = P(0, 20, -3);
    Vec4 n;
    ComputeTriangleNormal(v0, v1, v2, n);
    for (int i = 0; i < 200; ++i) {
        float s = u(rng), t = u(rng) * (1 - s);
        float x = 20 * s, y = 20 * t;
        float expect = 1 + (5 - 1) * s + (-3 - 1) * t;  // heights interpolated over the plane
        Vec4 q = P(x, y, -100);
        float d = IntersectSegmentTriangle(P(x, y, 100), q, v0, v1, v2, n);
        ASSERT_GE(d, 0.0f);
        EXPECT_NEAR(q.z, expect, 1e-3f);
        EXPECT_NEAR(d, 100 - expect, 1e-3f);
    }
    Vec4 q = P(30, 30, -100);
    EXPECT_EQ(IntersectSegmentTriangle(P(30, 30, 100), q, v0, v1, v2, n), -1.0f);
    Vec4 zero;
    // A triangle with a repeated corner has no area. It must give a zero normal, and a segment
    // query against it must miss.
    ComputeTriangleNormal(v0, v0, v1, zero);  // no area: a zero normal, never NaN
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    q = P(1, 1, -100);
    EXPECT_EQ(IntersectSegmentTriangle(P(1, 1, 100), q, v0, v0, v1, zero), -1.0f);
}

// Radius-2 spheres are placed in the face (kind 1), edge (kind 2) and corner (kind 3) regions. The
// centre is overwritten with the contact point, and the distance must match the oracle's closest
// point. For example, (2,2,1.5) has closest point (2,2,0), distance 1.5.
TEST(Collision, SphereContactsMatchClosestPoint)
{
    Vec3 a{0, 0, 0}, b{10, 0, 0}, c{0, 10, 0};
    Mesh tri(std::vector<Tri>{{a, b, c}});
    struct Case {
        Vec4 centre;
        uint32_t kind;
    } cases[] = {
        {P(2, 2, 1.5f), 1u},     // above the face
        {P(5, -1, 1), 2u},       // beside the first edge
        {P(6, 6, 0.5f), 2u},     // beside the long edge
        {P(-1, -1, 0.5f), 3u},   // beyond the first corner
        {P(11, -0.5f, 0.2f), 3u},
    };
    for (const Case& k : cases) {
        Vec4 centre = k.centre;
        float d = SphereQuery(centre, 2.0f, 1, 0);
        Vec3 oracle = ClosestOnTriangle({k.centre.x, k.centre.y, k.centre.z}, a, b, c);
        float dx = k.centre.x - oracle.x, dy = k.centre.y - oracle.y, dz = k.centre.z - oracle.z;
        ASSERT_GE(d, 0.0f) << k.centre.x << "," << k.centre.y;
        EXPECT_EQ(CollisionResult().kind, k.kind);
        EXPECT_NEAR(d, std::sqrt(dx * dx + dy * dy + dz * dz), 1e-3f);
        EXPECT_NEAR(centre.x, oracle.x, 1e-3f);
        EXPECT_NEAR(centre.y, oracle.y, 1e-3f);
        EXPECT_NEAR(centre.z, oracle.z, 1e-3f);
    }
    // A centre at height 3 is farther than the radius of 2. A centre below the face misses because
    // the query is one-sided.
    Vec4 far = P(2, 2, 3);
    EXPECT_EQ(SphereQuery(far, 2.0f, 1, 0), -1.0f);
    Vec4 below = P(2, 2, -1);
    EXPECT_EQ(SphereQuery(below, 2.0f, 1, 0), -1.0f);
}

// The segment falls from z=40 through layers at heights 0 to 32. Layer 32 would be hit at distance
// 8, but only the first 32 recorded hits (layers 0 to 31) are compared. Layer 31 therefore wins at
// distance 9, while hit 32 can still be read back.
TEST(Collision, ThirtyThirdHitIsCountedButNotChosen)
{
    std::vector<Tri> layers;
    for (int i = 0; i < 33; ++i)
        layers.push_back({{0, 0, float(i)}, {10, 0, float(i)}, {0, 10, float(i)}});
    Mesh stack(layers);
    Vec4 b = P(1, 1, -1);
    float d = SegmentQueryAny(P(1, 1, 40), b, 1);
    EXPECT_EQ(CollisionHitCount(), 33u);
    // The 33rd layer (height 32) is the nearest, but only the first 32 take part.
    EXPECT_NEAR(d, 9.0f, 1e-4f);
    EXPECT_NEAR(CollisionHitAt(32).point.z, 32.0f, 1e-4f);
    EXPECT_NEAR(b.z, 31.0f, 1e-4f);
}

// The wall faces +x. A sphere of radius 2 centred at x=0.5 overlaps it by 1.5. The push is applied
// once even though two coplanar triangles report contacts. Out's z stays at 5, and its w is set to
// 1.
TEST(Collision, PushOutDedupesCoplanarContactsAndKeepsHeight)
{
    Mesh wall(std::vector<Tri>{{{0, 0, 0}, {0, 10, 0}, {0, 0, 10}}, {{0, 10, 0}, {0, 10, 10}, {0, 0, 10}}});
    // Both triangles touch the sphere (it sits on their shared edge) with the same normal.
    Vec4 out{0, 0, 5, 0};
    float d = PushOutFromMeshes(out, P(0.5f, 5, 5), 2.0f, 1, 0);
    ASSERT_NEAR(d, 0.5f, 1e-4f);
    EXPECT_EQ(CollisionHitCount(), 2u);
    float nx = CollisionHitAt(0).normal.x;
    EXPECT_NEAR(out.x, 1.5f * nx, 1e-4f);  // once, not twice
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 5.0f);
    EXPECT_EQ(out.w, 1.0f);
}

// The segment meets heights 5, 3 and 0 in that order. Bits outside 0xF0F0F0 are collected from
// every hit. The bits inside it come from the height-3 mesh and from kSurfaceFloor.
TEST(Collision, HitBitsTakeClassFromNearestQualifyingHit)
{
    Mesh low(FloorSquare(0, 0x00100001u));
    Mesh skip(FloorSquare(5, 0x00040001u | 0x00200000u));
    Mesh high(FloorSquare(3, 0x00300001u));
    Vec4 b = P(2, 3, -5);
    ASSERT_GE(SegmentQueryAny(P(2, 3, 10), b, 1), 0.0f);
    uint32_t all = 0;
    for (uint32_t i = 0; i < CollisionHitCount(); ++i)
        all |= CollisionHitAt(i).attribute;
    // The mesh at height 5 is nearest but carries 0x40000; the next (height 3) gives the class.
    EXPECT_EQ(GetHitBits(), (all & ~0xF0F0F0u) | (0x00300001u & 0xF0F0F0u) | (kSurfaceFloor & 0xF0F0F0u));
}

// Colliders are tested against each other only, since a zero meshMask is used. Touching colliders
// count as a contact with no push. Moving b to x=1 pushes a by -1. Coincident positions count as a
// contact with a zero push. A collideWith of 2 matches nobody, and disabling b removes it from the
// list.
TEST(Collision, CollidersPushEachOtherWithoutNaN)
{
    CCollider a, b, c;
    for (CCollider* k : {&a, &b, &c}) {
        k->meshMask = 0;
        k->groupBits = 1;
        k->SetEnabled(true);
    }
    a.position = P(0, 0, 0);
    b.position = P(2, 0, 0);    // touching: overlap 0
    c.position = P(100, 0, 0);
    EXPECT_EQ(a.Resolve(), 1u);
    EXPECT_EQ(a.pushOut.x, 0.0f);
    EXPECT_EQ(ColliderHitMask(), 1u);
    b.position = P(1, 0, 0);
    a.Resolve();
    EXPECT_NEAR(a.pushOut.x, -1.0f, 1e-5f);
    b.position = P(0, 0, 0);   // one point: no direction, no NaN
    EXPECT_EQ(a.Resolve(), 1u);
    EXPECT_EQ(a.pushOut.x, 0.0f);
    EXPECT_FALSE(std::isnan(a.pushOut.y));
    a.collideWith = 2;
    EXPECT_EQ(a.Resolve(), 0u);
    b.SetEnabled(false);
    EXPECT_EQ(CCollider::ListCount(), 2u);
}

TEST(Collision, ColliderAgainstWallPushesInThePlaneOnly)
{
    Mesh wall(std::vector<Tri>{{{0, 0, 0}, {0, 10, 0}, {0, 0, 10}}, {{0, 10, 0}, {0, 10, 10}, {0, 0, 10}}});
    CCollider k;
    k.radius = 2.0f;
    k.height = 1.0f;
    // The collider sits at x=1 with radius 2 against the wall at x=0. Both wall triangles are
    // counted, and the push is 2-1=1 along x with no z component.
    k.meshMask = 1;  // all bits must match, so the default mask would match nothing
    k.position = P(1.0f, 5, 3);
    k.Register();
    EXPECT_EQ(k.Resolve(), 2u);
    EXPECT_NEAR(k.pushOut.x, 1.0f, 1e-4f);
    EXPECT_EQ(k.pushOut.z, 0.0f);
    EXPECT_NE(k.hitBits, 0u);
}

// Registering an already registered mesh leaves the list length and head as they were and stores
// the new mode.
TEST(Collision, RegisteringTwiceOnlyChangesMode)
{
    Mesh m(FloorSquare(0));
    uint32_t count = CCollisionMesh::ListCount();
    m.mesh->Register(5);
    EXPECT_EQ(CCollisionMesh::ListCount(), count);
    EXPECT_EQ(m.mesh->transformMode, 5u);
    EXPECT_EQ(CCollisionMesh::ListHead(), m.mesh.get());
}

namespace {
// A test hook for ground queries. It wraps x modulo 1000, reports terrain height as x/2 with
// attribute 0x100, and lets `field` switch the terrain fallback on and off.
struct FakeGround : IGroundHook {
    bool field = true;
    Vec4 WrapWorldPosition(const Vec4& p) const override { return {std::fmod(p.x, 1000.0f), p.y, p.z, 1}; }
    bool UsesTerrainFallback() const override { return field; }
    float TerrainHeight(float x, float) const override { return x * 0.5f; }
    uint32_t TerrainAttribute() const override { return 0x100; }
};
} // namespace

// Position (1010,0) wraps to x=10, where the terrain height is 5. A terrain hit is reported with a
// null mesh and an upward normal. When nothing is hit, the query's own z of 50 is returned. Inside
// the block, the floor at 4 is hit rather than the terrain, which is 1 at x=2.
TEST(Collision, GroundHeightFallsBackToTerrainOnlyInFields)
{
    FakeGround ground;
    SetGroundHook(&ground);
    EXPECT_FLOAT_EQ(GetGroundHeight(P(1010, 0, 50), 1), 5.0f);  // wrapped to x = 10
    EXPECT_EQ(CollisionHitCount(), 1u);
    EXPECT_EQ(CollisionResult().mesh, nullptr);
    EXPECT_EQ(CollisionResult().attribute, 0x20000F0Fu | 0x100u);
    EXPECT_EQ(CollisionResult().normal.z, 1.0f);
    ground.field = false;
    EXPECT_FLOAT_EQ(GetGroundHeight(P(10, 0, 50), 1), 50.0f);
    {
        Mesh floor(FloorSquare(4));
        ground.field = true;
        EXPECT_NEAR(GetGroundHeight(P(2, 3, 50), 1), 4.0f, 1e-4f);
        EXPECT_NE(CollisionResult().mesh, nullptr);
    }
    SetGroundHook(nullptr);
    EXPECT_FLOAT_EQ(GetGroundHeight(P(10, 0, 50), 1), 50.0f);
}
