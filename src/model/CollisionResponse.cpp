// Push-out from meshes and other colliders, the hit bits of a query, and the ground height.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/Collision.h"
#include "model/ColliderList.h"

namespace {
using plat::Vec4;

// Union of the group bits of the colliders that pushed during the last Resolve; reset at the start
// of each one.
uint32_t g_colliderMask = 0;
const IGroundHook* g_groundHook = nullptr;

uint32_t KeptHits()
{
    uint32_t n = CollisionHitCount();
    return n < kMaxCollisionHits ? n : kMaxCollisionHits;
}

// Hits whose normals agree within 1e-6 (squared) form one group; only its nearest keeps a mark.
void DedupeHits(int32_t marks[kMaxCollisionHits])
{
    // First pass: each hit not yet grouped starts a group, and later ungrouped hits join it when
    // their normal is near the leader's normal. Second pass: within each group only the nearest
    // hit keeps its own index, and the rest become -1.
    uint32_t n = KeptHits();
    for (uint32_t i = 0; i < n; ++i)
        marks[i] = -1;
    for (uint32_t i = 0; i < n; ++i) {
        if (marks[i] != -1)
            continue;
        marks[i] = int32_t(i);
        const Vec4& a = CollisionHitAt(i).normal;
        for (uint32_t j = i + 1; j < n; ++j) {
            const Vec4& b = CollisionHitAt(j).normal;
            float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
            // Hits are compared with the group leader only, not with every member, so grouping is
            // not transitive.
            if (marks[j] == -1 && dx * dx + dy * dy + dz * dz <= 1e-6f)
                marks[j] = int32_t(i);
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        if (marks[i] != int32_t(i))
            continue;
        uint32_t keep = i;
        // A strict less-than keeps the earliest hit on ties. Example: hits 0 and 2 share a normal
        // at distances 3 and 1, so marks go from {0, -1, 0} to {-1, -1, 2}.
        for (uint32_t j = i + 1; j < n; ++j)
            if (marks[j] == int32_t(i) && CollisionHitAt(j).distance < CollisionHitAt(keep).distance)
                keep = j;
        for (uint32_t j = i; j < n; ++j)
            if (marks[j] == int32_t(i))
                marks[j] = j == keep ? int32_t(j) : -1;
    }
}
} // namespace

float PushOutFromMeshes(Vec4& out, const Vec4& c, float radius, uint32_t mask, uint32_t mode)
{
    // A copy is passed because SphereQuery overwrites its centre with the contact point.
    Vec4 probe{c.x, c.y, c.z, 1.0f};
    float d = SphereQuery(probe, radius, mask, mode);
    // Only x and y of out are accumulated; z keeps the caller's value.
    out.w = 1.0f;
    if (d == -1.0f)
        return -1.0f;
    int32_t marks[kMaxCollisionHits];
    DedupeHits(marks);
    for (uint32_t i = 0; i < KeptHits(); ++i) {
        if (marks[i] < 0)
            continue;
        const CollisionHit& h = CollisionHitAt(i);
        // Penetration depth along the hit normal, applied in the ground plane only. Example:
        // radius 1 and distance 0.25 push 0.75 along the normal's x and y.
        float k = radius - h.distance;
        out.x += k * h.normal.x;
        out.y += k * h.normal.y;
    }
    return d;
}

uint32_t GetHitBits()
{
    // Bits outside 0xF0F0F0 are gathered from every kept hit. Bits inside it come only from the
    // nearest hit that is not excluded by the test below.
    uint32_t all = 0, near = 0;
    float best = 10000.0f;
    for (uint32_t i = 0; i < KeptHits(); ++i) {
        const CollisionHit& h = CollisionHitAt(i);
        all |= h.attribute;
        bool skip = (h.attribute & 0x40000u) || (h.attribute & 0xF0F0F0u) == 0xE000E0u;
        if (!skip && h.distance < best) {
            best = h.distance;
            near = h.attribute;
        }
    }
    // With no qualifying hit the masked part is left clear.
    return (all & ~0xF0F0F0u) | (near & 0xF0F0F0u);
}

void SetGroundHook(const IGroundHook* hook) { g_groundHook = hook; }

float GetGroundHeight(const Vec4& pos, uint32_t mask)
{
    // The hook may remap the position before the ray is cast.
    Vec4 p = g_groundHook ? g_groundHook->WrapWorldPosition(pos) : pos;
    p.w = 1.0f;
    // A vertical segment from 105 above to 1000 below the point, with all mask bits required; on a
    // hit, b holds the contact and its z is the height.
    Vec4 a{p.x, p.y, p.z + 105.0f, 1.0f}, b{p.x, p.y, p.z - 1000.0f, 1.0f};
    float d = SegmentQueryAll(a, b, mask);
    float h = d != -1.0f ? b.z : p.z;
    if (d == -1.0f && g_groundHook && g_groundHook->UsesTerrainFallback()) {
        h = g_groundHook->TerrainHeight(p.x, p.y);
        // The negated compare also catches NaN, which falls back to the query z.
        if (!(h >= -0.0003f))
            h = p.z;
        CollisionHit t;
        t.point = {p.x, p.y, h, 1.0f};
        t.normal = {0, 0, 1.0f, 1.0f};
        t.distance = 0;
        // The synthetic hit replaces the result and the hit list, so later reads of the result see
        // the terrain.
        t.attribute = g_groundHook->TerrainAttribute() | 0x20000F0Fu;
        SetTerrainResult(t);
    }
    return h;
}

uint32_t ColliderHitMask() { return g_colliderMask; }

void CCollider::SetEnabled(bool on)
{
    if (on)
        Register();
    else
        Unregister();
}

namespace {

// One pair of the push-out: the other collider's share added when the spheres touch.
inline void PushFrom(CCollider& self, const CCollider& o, uint32_t& result)
{
    // A collider skips itself and any collider whose group bits share none with its collideWith
    // mask.
    if (&o == &self || !(o.groupBits & self.collideWith))
        return;
    float dx = self.position.x - o.position.x, dy = self.position.y - o.position.y,
          dz = self.position.z - o.position.z;
    // Pairs clearly out of reach skip the root; the margin leaves every near pair, and the
    // touching ones, to the exact test below.
    const float reach = o.radius + self.radius, d2 = dx * dx + dy * dy + dz * dz;
    // Example: a reach of 2 gives a threshold of 5.004, so a d2 of 4.5 still goes on to the exact
    // test, which rejects it.
    if (d2 > reach * reach * 1.001f + 1.0f)
        return;
    float dist = std::sqrt(d2);
    float overlap = (o.radius + self.radius) - dist;
    if (!(overlap >= 0.0f))
        return;
    // Colliders at one point push nothing: the direction is zero, never NaN.
    float k = dist > 0.0f ? overlap / dist : 0.0f;
    // dx·k has length equal to the overlap. With radii summing to 2 at distance 1.5, the collider
    // is pushed 0.5 away from the other.
    self.pushOut.x += dx * k;
    self.pushOut.y += dy * k;
    self.pushOut.z += dz * k;
    g_colliderMask |= o.groupBits;
    // Bit 0 reports a collider contact; ResolveMeshes adds bit 1 for a mesh contact.
    result |= 1u;
}

} // namespace

uint32_t CCollider::Resolve()
{
    pushOut = {0, 0, 0, 0};
    g_colliderMask = 0;
    uint32_t result = 0;
    // An unregistered collider skips the collider pass but still tests the meshes.
    if (registered) {
        for (const CCollider* o : collider_list::Order())
            PushFrom(*this, *o, result);
    }
    return ResolveMeshes(result);
}

uint32_t CCollider::Resolve(const CColliderNeighbours& near)
{
    // When the neighbour set does not cover this collider, the full list is used instead.
    if (!registered || !near.Covers(*this))
        return Resolve();
    pushOut = {0, 0, 0, 0};
    g_colliderMask = 0;
    uint32_t result = 0;
    for (const CCollider* o : near.List())
        PushFrom(*this, *o, result);
    return ResolveMeshes(result);
}

uint32_t CCollider::ResolveMeshes(uint32_t result)
{
    if (meshMask) {
        hitBits = 0;
        // The sphere is raised by height and matched with all-bits mode. The mesh push adds to the
        // collider push already in pushOut.
        Vec4 c{position.x, position.y, position.z + height, 1.0f};
        if (PushOutFromMeshes(pushOut, c, radius, meshMask, 1) != -1.0f) {
            result |= 2u;
            // hitBits was cleared above, so a miss leaves it 0.
            hitBits = GetHitBits();
        }
    }
    return result;
}
