#pragma once
// The collision mesh that a placed mesh with a hit mesh owns: its place in the global mesh list, its
// owner, its transform and the triangle block it tests. The queries against the list come with the
// collision system; the scene graph only makes, registers, moves and unregisters meshes.
#include <cstdint>

#include "model/ModelRecords.h"
#include "model/OwnerTag.h"
#include "platform/Math3d.h"

class CCollisionMesh {
public:
    CCollisionMesh(const COwnerTag& owner, const HitTriangleBlock* block);
    ~CCollisionMesh();
    CCollisionMesh(const CCollisionMesh&) = delete;
    CCollisionMesh& operator=(const CCollisionMesh&) = delete;

    // Appends the mesh to the global list (once) and stores `flags` as its transform mode.
    void Register(uint32_t flags);
    void Unregister();
    void SetTransform(const plat::Mat4& world);

    bool IsRegistered() const { return registered != 0; }

    uint32_t registered = 0;
    CCollisionMesh* next = nullptr;
    COwnerTag owner;
    uint32_t transformMode = 0;  // 0: translated only; else queries also undo the rotation
    const HitTriangleBlock* block = nullptr;
    plat::Mat4 world;
    plat::Mat4 inverse;
    uint32_t groupMask = 0xFFFFFFFFu;
    uint16_t id = 0;
    uint16_t word = 0;
    // Where the coarse query grid keeps the mesh while it is registered.
    uint32_t gridSequence = 0;
    int32_t gridCells[4] = {0, 0, 0, 0};
    uint8_t gridWide = 0;

    // The global list, oldest first.
    static CCollisionMesh* ListHead();
    static uint32_t ListCount();
};
