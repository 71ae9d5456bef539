// Segment and sphere queries over the registered collision meshes, with the shared hit buffer.
#include <cmath>

#include "model/Collision.h"
#include "model/CollisionGrid.h"

namespace {
using plat::Vec4;

// The slot at index kMaxCollisionHits is an overflow slot: every hit past the limit is written
// there, each over the last, while g_hitCount still counts them all.
CollisionHit g_hits[kMaxCollisionHits + 1];
uint32_t g_hitCount = 0;
// Copy of the nearest hit of the last query, or the terrain hit written by SetTerrainResult.
CollisionHit g_result;

Vec4 Sub(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 1.0f}; }
Vec4 Add(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }
Vec4 Scale(const Vec4& a, float k) { return {a.x * k, a.y * k, a.z * k, 1.0f}; }
float Dot(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec4 Cross(const Vec4& a, const Vec4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 1.0f};
}
float Length(const Vec4& a) { return std::sqrt(Dot(a, a)); }
// A zero vector stays zero: degenerate inputs never produce NaN.
Vec4 Normalise(const Vec4& a)
{
    float l = Length(a);
    return l > 0.0f ? Scale(a, 1.0f / l) : Vec4{0, 0, 0, 1.0f};
}

// Row vector times the upper 3x3 only: row 3, the translation, is ignored, so this suits
// directions and normals.
Vec4 RotateOnly(const Vec4& v, const plat::Mat4& m)
{
    return {v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0), v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1),
            v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2), 1.0f};
}
Vec4 ToWorld(const Vec4& v, const plat::Mat4& m)
{
    Vec4 r = RotateOnly(v, m);
    return {r.x + m(3, 0), r.y + m(3, 1), r.z + m(3, 2), 1.0f};
}
// Into the mesh's space: the translation is removed, and the rotation undone when the mode says so.
Vec4 ToMesh(const Vec4& p, const CCollisionMesh& mesh)
{
    // Subtracting the translation first and then applying only the 3x3 of the inverse equals the
    // full inverse when the world matrix is a rotation followed by a translation.
    Vec4 s{p.x - mesh.world(3, 0), p.y - mesh.world(3, 1), p.z - mesh.world(3, 2), 1.0f};
    return mesh.transformMode ? RotateOnly(s, mesh.inverse) : s;
}

// Plain compares: these run for every mesh of every query and must stay inline.
float Min(float a, float b) { return b < a ? b : a; }
float Max(float a, float b) { return b > a ? b : a; }

struct Box {
    Vec4 lo, hi;
};
bool Overlaps(const plat::Vec3& lo, const plat::Vec3& hi, const Box& b)
{
    return lo.x <= b.hi.x && hi.x >= b.lo.x && lo.y <= b.hi.y && hi.y >= b.lo.y && lo.z <= b.hi.z &&
           hi.z >= b.lo.z;
}
bool AttributeMatches(uint32_t attr, uint32_t mask, bool all)
{
    return all ? (attr & mask) == mask : (attr & mask) != 0;
}

// Later hits share the overflow slot; every hit is counted.
CollisionHit& NextHit()
{
    // Example: hits number kMaxCollisionHits + 3 land in slots 0 to kMaxCollisionHits - 1, then
    // three times in the overflow slot, and the count ends at kMaxCollisionHits + 3.
    CollisionHit& h = g_hits[g_hitCount < kMaxCollisionHits ? g_hitCount : kMaxCollisionHits];
    ++g_hitCount;
    // Clearing gives fields that FillHit does not set, such as kind and feature, their defaults.
    h = CollisionHit{};
    return h;
}

void FillHit(CollisionHit& h, const CCollisionMesh& mesh, uint32_t tri, const Vec4& local, float dist)
{
    const HitTriangle& t = mesh.block->triangles[tri];
    h.point = ToWorld(local, mesh.world);
    // The world normal is the mesh-space plane normal rotated by the world matrix; planeNormal
    // keeps the unrotated one.
    h.normal = Normalise(RotateOnly(t.normal, mesh.world));
    h.distance = dist;
    h.mesh = &mesh;
    h.group = 0;
    h.triangle = tri;
    h.attribute = t.flags;
    h.planeNormal = t.normal;
}

// Nearest of the kept hits; equal distances keep the later one.
int NearestHit()
{
    // The overflow slot is never a candidate. Ties go to the later index: distances 2, 1, 1 give
    // index 2.
    uint32_t n = g_hitCount < kMaxCollisionHits ? g_hitCount : kMaxCollisionHits;
    int best = -1;
    for (uint32_t i = 0; i < n; ++i)
        if (best < 0 || g_hits[i].distance <= g_hits[best].distance)
            best = int(i);
    return best;
}

// The mesh's triangles worth a plane test: group mask, attribute and bounds already passed.
template <class Fn>
void ForEachCandidate(const CCollisionMesh& mesh, const Box& box, uint32_t mask, bool all, Fn&& fn)
{
    const HitTriangleBlock* b = mesh.block;
    // The whole mesh is skipped when it has no block, no groups or bounds that miss the box, or
    // when bit 0 of its group mask is clear; only that bit is tested.
    if (!b || b->groupCount == 0 || !Overlaps(b->meshMin, b->meshMax, box) || !(mesh.groupMask & 1u))
        return;
    // The single group box is tested only when there is more than one group.
    if (b->groupCount > 1 && !Overlaps(b->groupMin, b->groupMax, box))
        return;
    for (uint32_t i = 0; i < uint32_t(b->triangles.size()); ++i) {
        const HitTriangle& t = b->triangles[i];
        // Attribute 0x5 with mask 0x3 passes in any-mode (bit 0 is shared) but fails in all-mode
        // (bit 1 is missing). A mask of 0 rejects every triangle in any-mode and accepts every one
        // in all-mode.
        if (AttributeMatches(t.flags, mask, all) && Overlaps(t.min, t.max, box))
            fn(i, t);
    }
}

void SegmentMesh(const CCollisionMesh& mesh, const Vec4& a, const Vec4& b, uint32_t mask, bool all)
{
    Vec4 s = ToMesh(a, mesh), e = ToMesh(b, mesh);
    Box box{{Min(s.x, e.x), Min(s.y, e.y), Min(s.z, e.z), 1}, {Max(s.x, e.x), Max(s.y, e.y), Max(s.z, e.z), 1}};
    // w of 0 marks the direction as not yet computed; Normalise returns w = 1, so the root is
    // taken at most once per mesh.
    Vec4 dir{0, 0, 0, 0};
    ForEachCandidate(mesh, box, mask, all, [&](uint32_t i, const HitTriangle& t) {
        if (dir.w == 0.0f)  // the direction costs a root: only meshes that pass the bounds pay it
            dir = Normalise(Sub(e, s));
        // Signed distances of start and end from the triangle plane (normal·p + d).
        float ds = Dot(t.normal, s) + t.d, de = Dot(t.normal, e) + t.d;
        float f = Dot(t.normal, dir);
        // Only a segment that starts on or in front of the plane and ends on or behind it can hit.
        // Parallel segments (f == 0) are rejected before the division below.
        if (ds < 0.0f || de > 0.0f || f == 0.0f)
            return;
        // For each edge, the start must lie on the inner side of the plane spanned by the edge and
        // the direction, within a small tolerance.
        for (int k = 0; k < 3; ++k)
            if (Dot(Sub(s, t.v[k]), Cross(t.edge[k], dir)) < -0.001f)
                return;
        // Moving -ds/f along dir reaches the plane. Example: ds = 2 and f = -0.5 give an offset of
        // 4 units, which is also the hit distance.
        Vec4 offset = Scale(dir, -ds / f);
        FillHit(NextHit(), mesh, i, Add(s, offset), Length(offset));
    });
}

float SegmentQuery(const Vec4& a, Vec4& b, uint32_t mask, bool all)
{
    // Hits accumulate over every candidate mesh of this query, so the count starts again here.
    g_hitCount = 0;
    // The grid narrows by the segment's ground-plane footprint only; z is left to the per-mesh
    // bounds.
    collision_grid::ForEachNear(Min(a.x, b.x), Min(a.y, b.y), Max(a.x, b.x), Max(a.y, b.y),
                                [&](const CCollisionMesh& m) { SegmentMesh(m, a, b, mask, all); });
    int best = NearestHit();
    if (best < 0)
        return -1.0f;
    g_result = g_hits[best];
    // The end point is replaced by the nearest hit in world space.
    b = g_result.point;
    // A z just below zero is lifted above it: -0.0005 becomes 0.001.
    if (b.z > -0.001f && b.z < 0.0f)
        b.z = 0.001f;
    return g_result.distance;
}

bool FaceContact(const HitTriangle& t, const Vec4& c, float sd, Vec4& point)
{
    // A centre lying exactly on the plane has no face contact and falls through to the edge and
    // corner tests.
    if (sd == 0.0f)
        return false;
    // down points from the centre toward the plane; each edge test uses the normalised vector from
    // the vertex to the centre.
    Vec4 down = Scale(t.normal, -sd);
    for (int k = 0; k < 3; ++k)
        if (Dot(Normalise(Sub(c, t.v[k])), Cross(t.edge[k], down)) < -0.001f)
            return false;
    // The contact is the centre projected onto the plane; its distance stays sd.
    point = Sub(c, Scale(t.normal, sd));
    return true;
}

// Nearest edge point within the sphere (ties keep the later edge); 0 when none.
uint32_t EdgeContact(const HitTriangle& t, const Vec4& c, float radius, Vec4& point, float& dist)
{
    uint32_t found = 0;
    for (int k = 0; k < 3; ++k) {
        const Vec4& e = t.edge[k];
        // Zero-length edges are skipped.
        if (e.x == 0.0f && e.y == 0.0f && e.z == 0.0f)
            continue;
        // u is compared with length[k] and then scales edge[k] to give p. edge[k] is therefore
        // used as a unit direction and length[k] as the edge's extent.
        float u = Dot(e, c) - Dot(e, t.v[k]);
        if (u < 0.0f || u > t.length[k])
            continue;
        Vec4 p = Add(t.v[k], Scale(e, u));
        Vec4 r = Sub(c, p);
        float sq = Dot(r, r);
        if (sq <= radius * radius && (!found || std::sqrt(sq) <= dist)) {
            // Features are numbered 1 to 3, so 0 means no contact.
            found = uint32_t(k + 1);
            point = p;
            dist = std::sqrt(sq);
        }
    }
    return found;
}

uint32_t CornerContact(const HitTriangle& t, const Vec4& c, float radius, Vec4& point, float& dist)
{
    uint32_t found = 0;
    for (int k = 0; k < 3; ++k) {
        Vec4 r = Sub(c, t.v[k]);
        float sq = Dot(r, r);
        // Same selection as for edges, with the vertices themselves as candidate points.
        if (sq <= radius * radius && (!found || std::sqrt(sq) <= dist)) {
            found = uint32_t(k + 1);
            point = t.v[k];
            dist = std::sqrt(sq);
        }
    }
    return found;
}

void SphereMesh(const CCollisionMesh& mesh, const Vec4& centre, float radius, uint32_t mask, bool all)
{
    Vec4 c = ToMesh(centre, mesh);
    Box box{{c.x - radius, c.y - radius, c.z - radius, 1}, {c.x + radius, c.y + radius, c.z + radius, 1}};
    ForEachCandidate(mesh, box, mask, all, [&](uint32_t i, const HitTriangle& t) {
        float sd = Dot(t.normal, c) + t.d;
        // The centre must be in front of the plane and no farther from it than the radius.
        if (sd < 0.0f || sd > radius)
            return;
        Vec4 p;
        float dist = sd;
        // kind 1 is a face, 2 an edge and 3 a corner. A face hit keeps feature 0 and the plane
        // distance sd.
        uint32_t kind = 1, feature = 0;
        if (!FaceContact(t, c, sd, p)) {
            kind = 2;
            feature = EdgeContact(t, c, radius, p, dist);
            if (!feature) {
                kind = 3;
                feature = CornerContact(t, c, radius, p, dist);
            }
            if (!feature)
                return;
        }
        CollisionHit& h = NextHit();
        FillHit(h, mesh, i, p, dist);
        h.kind = kind;
        h.feature = feature;
    });
}
} // namespace

float SegmentQueryAny(const Vec4& a, Vec4& b, uint32_t mask) { return SegmentQuery(a, b, mask, false); }
float SegmentQueryAll(const Vec4& a, Vec4& b, uint32_t mask) { return SegmentQuery(a, b, mask, true); }

float SphereQuery(Vec4& c, float radius, uint32_t mask, uint32_t mode)
{
    g_hitCount = 0;
    collision_grid::ForEachNear(c.x - radius, c.y - radius, c.x + radius, c.y + radius,
                                [&](const CCollisionMesh& m) { SphereMesh(m, c, radius, mask, mode != 0); });
    int best = NearestHit();
    if (best < 0)
        return -1.0f;
    g_result = g_hits[best];
    // The centre is replaced by the nearest contact point on the surface, not by a pushed-out
    // centre.
    c = g_result.point;
    return g_result.distance;
}

float IntersectSegmentTriangle(const Vec4& p, Vec4& q, const Vec4& v0, const Vec4& v1, const Vec4& v2,
                               const Vec4& n)
{
    Vec4 dir = Normalise(Sub(q, p));
    // The plane constant comes from v0, so n is taken to be the plane's normal; the side and edge
    // tests then match SegmentMesh.
    float c = -Dot(n, v0);
    float dp = Dot(n, p) + c, dq = Dot(n, q) + c;
    float f = Dot(n, dir);
    if (dp < 0.0f || dq > 0.0f || f == 0.0f)
        return -1.0f;
    const Vec4* v[3] = {&v0, &v1, &v2};
    for (int i = 0; i < 3; ++i) {
        Vec4 w = Normalise(Sub(p, *v[i]));
        if (Dot(w, Cross(Sub(*v[(i + 1) % 3], *v[i]), dir)) < -0.001f)
            return -1.0f;
    }
    Vec4 offset = Scale(dir, -dp / f);
    // On a hit q moves to the hit point and the distance from p is returned; on a miss q is left
    // as it was and -1 is returned.
    q = Add(p, offset);
    return Length(offset);
}

void ComputeTriangleNormal(const Vec4& a, const Vec4& b, const Vec4& c, Vec4& out)
{
    // The normal follows the a→b→c winding by the right-hand rule; a degenerate triangle gives the
    // zero vector.
    out = Normalise(Cross(Sub(b, a), Sub(c, a)));
}

uint32_t CollisionHitCount() { return g_hitCount; }
// Indices at or past the limit all read the overflow slot.
const CollisionHit& CollisionHitAt(uint32_t i) { return g_hits[i < kMaxCollisionHits ? i : kMaxCollisionHits]; }
const CollisionHit& CollisionResult() { return g_result; }

// The ground query rewrites the result as a synthetic terrain hit.
void SetTerrainResult(const CollisionHit& h)
{
    g_result = h;
    // The hit list is reduced to the terrain hit alone, so readers of the hits, such as
    // GetHitBits, see only it.
    g_hits[0] = h;
    g_hitCount = 1;
}
