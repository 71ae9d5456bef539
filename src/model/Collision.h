#pragma once
// Queries over the registered collision meshes (segments and spheres), the collider list with its
// push-out, and the ground height every unit stands on. Points are (x, z, height, w). Everything
// here belongs to the game thread: the hit buffer and result record describe the last query only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/CollisionMesh.h"
#include "model/ModelRecords.h"
#include "platform/Math3d.h"

struct CollisionHit {
    plat::Vec4 point{0, 0, 0, 1};
    plat::Vec4 normal{0, 0, 0, 1};
    float distance = 0;
    uint32_t kind = 0;     // sphere queries: 1 face, 2 edge, 3 corner
    uint32_t feature = 0;  // sphere queries: the edge or corner, 1-3
    int32_t mark = 0;
    const CCollisionMesh* mesh = nullptr;
    uint32_t group = 0;
    uint32_t triangle = 0;
    uint32_t attribute = 0;
    plat::Vec4 planeNormal{0, 0, 0, 1};
};

constexpr uint32_t kMaxCollisionHits = 32;

// Builds one hit triangle from its corners; false when it has no area or no finite plane.
bool BuildHitTriangle(const plat::Vec3 c[3], uint32_t attribute, HitTriangle& t);

// Distance from a to the nearest hit, with b moved to it; -1.0 (b unchanged) on a miss.
float SegmentQueryAny(const plat::Vec4& a, plat::Vec4& b, uint32_t mask);
float SegmentQueryAll(const plat::Vec4& a, plat::Vec4& b, uint32_t mask);
// mode 0: any bit of mask, 1: all bits. On a hit c becomes the nearest contact point.
float SphereQuery(plat::Vec4& c, float radius, uint32_t mask, uint32_t mode);
// Adds the ground-plane push-out of every distinct contact to out; the height is never changed.
float PushOutFromMeshes(plat::Vec4& out, const plat::Vec4& c, float radius, uint32_t mask, uint32_t mode);
uint32_t GetHitBits();
// One triangle with unit plane normal n; on a hit q becomes the hit point and |offset| is returned.
float IntersectSegmentTriangle(const plat::Vec4& p, plat::Vec4& q, const plat::Vec4& v0, const plat::Vec4& v1,
                               const plat::Vec4& v2, const plat::Vec4& n);
void ComputeTriangleNormal(const plat::Vec4& a, const plat::Vec4& b, const plat::Vec4& c, plat::Vec4& out);

// What the ground query needs from the area it is in; the area controller installs it.
class IGroundHook {
public:
    virtual ~IGroundHook() = default;
    virtual plat::Vec4 WrapWorldPosition(const plat::Vec4& p) const = 0;
    // True in a field whose stage is not shown: a miss then falls back to the terrain.
    virtual bool UsesTerrainFallback() const = 0;
    virtual float TerrainHeight(float x, float z) const = 0;
    virtual uint32_t TerrainAttribute() const = 0;
};
void SetGroundHook(const IGroundHook* hook);
float GetGroundHeight(const plat::Vec4& pos, uint32_t mask);

// The last query's hits (all of them counted, the first 32 kept plus one overflow slot).
uint32_t CollisionHitCount();
const CollisionHit& CollisionHitAt(uint32_t i);  // i up to 32 (32 = the overflow slot)
const CollisionHit& CollisionResult();
uint32_t ColliderHitMask();
// Replaces the last query with one hit (the ground query's terrain answer).
void SetTerrainResult(const CollisionHit& h);

class CColliderNeighbours;

class CCollider {
public:
    CCollider() = default;
    ~CCollider();
    CCollider(const CCollider&) = delete;
    CCollider& operator=(const CCollider&) = delete;

    uint32_t Register();
    void Unregister();
    void SetEnabled(bool on);
    // Bit 0: pushed by another collider; bit 1: touches a mesh. The owner applies pushOut.
    uint32_t Resolve();
    // The same answer, bit for bit, from the neighbours gathered for this collider: only they are
    // visited while the collider's sphere lies inside their region, else every collider is.
    uint32_t Resolve(const CColliderNeighbours& near);
    // An owner that reports every change of this collider's position or radius through Moved(),
    // before any other collider gathers its neighbours, may call Track(): those gathers then test
    // the reported place and load the collider only when it is near.
    void Track();
    void Moved();
    // Tracked colliders whose place or radius changed unreported (a check for the owners).
    static uint32_t CountUnreportedMoves();

    uint32_t registered = 0;
    uint32_t collideWith = 0xFFFFFFFFu;
    uint32_t meshMask = 0xFFFFFFFFu;
    uint32_t groupBits = 0;
    CCollider* next = nullptr;
    float radius = 1.0f;
    float height = 0.0f;
    plat::Vec4 position{0, 0, 0, 1};
    plat::Vec4 pushOut{0, 0, 0, 0};
    uint32_t hitBits = 0;

    static CCollider* ListHead();
    static uint32_t ListCount();

private:
    friend struct ColliderTable;
    // Adds the meshes' push-out to that of the colliders; their bits joined to `result`.
    uint32_t ResolveMeshes(uint32_t result);

    bool m_tracked = false;
    size_t m_index = 0; // its place in the list while registered
};

// The other registered colliders that can touch a sphere around `centre` reaching no further than
// `reach` from it, in list order: for probing one collider at several places near it. Valid while
// no other collider moves, grows or changes its groups; a collider joining or leaving the list
// voids it (the probes then visit every collider).
class CColliderNeighbours {
public:
    void Gather(const CCollider& self, const plat::Vec4& centre, float reach);
    // The sphere of the owner at its position lies inside the region.
    bool Covers(const CCollider& probe) const;
    const std::vector<const CCollider*>& List() const { return m_list; }

private:
    const CCollider* m_owner = nullptr;
    uint64_t m_generation = 0;
    double m_centre[3] = {};
    double m_reach = -1.0;
    std::vector<const CCollider*> m_list;
};

