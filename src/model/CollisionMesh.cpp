#include "model/CollisionMesh.h"

namespace {
// The list and the id counter belong to the game thread, like everything that moves meshes.
CCollisionMesh* g_head = nullptr;
CCollisionMesh* g_tail = nullptr;
uint32_t g_count = 0;
uint16_t g_lastId = 0;
} // namespace

CCollisionMesh::CCollisionMesh(const COwnerTag& tag, const HitTriangleBlock* triangles)
    : owner(tag), block(triangles)
{
    plat::MatrixIdentity(&world);
    plat::MatrixIdentity(&inverse);
    id = ++g_lastId;
}

CCollisionMesh::~CCollisionMesh() { Unregister(); }

void CCollisionMesh::Register(uint32_t flags)
{
    transformMode = flags;
    if (registered)
        return;
    registered = 1;
    next = nullptr;
    if (g_tail)
        g_tail->next = this;
    else
        g_head = this;
    g_tail = this;
    ++g_count;
}

void CCollisionMesh::Unregister()
{
    word = 0;
    if (!registered)
        return;
    CCollisionMesh* prev = nullptr;
    for (CCollisionMesh* m = g_head; m; prev = m, m = m->next) {
        if (m != this)
            continue;
        (prev ? prev->next : g_head) = next;
        if (g_tail == this)
            g_tail = prev;
        --g_count;
        break;
    }
    registered = 0;
    next = nullptr;
}

void CCollisionMesh::SetTransform(const plat::Mat4& m)
{
    world = m;
    float det = 0;
    if (!plat::MatrixInverse(&inverse, &det, &m))
        plat::MatrixIdentity(&inverse);
}

CCollisionMesh* CCollisionMesh::ListHead() { return g_head; }
uint32_t CCollisionMesh::ListCount() { return g_count; }
