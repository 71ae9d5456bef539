/*
 * Constructs meshes with identity transforms and a fresh id, and keeps the global list and the
 * coarse grid in step with registration. A mesh joins both together and leaves both together, and
 * a transform change moves a registered mesh in the grid. The destructor unregisters, so a
 * destroyed mesh is unlinked from both first.
 */
#include "model/CollisionMesh.h"
#include "model/CollisionGrid.h"
#include "model/IntrusiveList.h"

namespace {
// The list and the id counter belong to the game thread, like everything that moves meshes.
IntrusiveList<CCollisionMesh> g_meshes;
uint16_t g_lastId = 0;
} // namespace

CCollisionMesh::CCollisionMesh(const COwnerTag& tag, const HitTriangleBlock* triangles)
    : owner(tag), block(triangles)
{
    plat::MatrixIdentity(&world);
    plat::MatrixIdentity(&inverse);
    // The counter is 16-bit, so after 65535 constructions it wraps to 0 and ids can repeat.
    id = ++g_lastId;
}

CCollisionMesh::~CCollisionMesh() { Unregister(); }

void CCollisionMesh::Register(uint32_t flags)
{
    transformMode = flags;
    if (registered)
        return;
    registered = 1;
    g_meshes.Append(this);
    collision_grid::Insert(this);
}

void CCollisionMesh::Unregister()
{
    word = 0;
    if (!registered)
        return;
    g_meshes.Remove(this);
    collision_grid::Remove(this);
    registered = 0;
}

void CCollisionMesh::SetTransform(const plat::Mat4& m)
{
    world = m;
    float det = 0;
    // A matrix with no inverse leaves an identity inverse.
    if (!plat::MatrixInverse(&inverse, &det, &m))
        plat::MatrixIdentity(&inverse);
    if (registered)
        collision_grid::Update(this);
}

CCollisionMesh* CCollisionMesh::ListHead() { return g_meshes.head; }
uint32_t CCollisionMesh::ListCount() { return g_meshes.count; }
