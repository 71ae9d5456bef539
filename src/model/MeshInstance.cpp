/*
 * Builds the runtime mesh of a placed model from its record, and copies it. A new mesh points its
 * bounds at the record unless it is skinned, and wraps the record's hit mesh in a collision mesh.
 * A copy gets its own bounds array when the source had one, and a fresh collision mesh over the
 * same block.
 */
#include "model/MeshInstance.h"

#include <algorithm>

#include "platform/Log.h"

CMeshInstance::CMeshInstance(const COwnerTag& tag, ModelRecord* record, CSceneNode* const* boneList,
                             uint32_t boneCount)
    : owner(tag), model(record)
{
    if (boneList)
        bones.assign(boneList, boneList + boneCount);
    if (!record) {
        plat::WriteLogLine("mesh instance: no model record; the mesh stays empty");
        return;
    }
    modelEntry = record->entry;
    modelFlags = record->flags;
    // Skinned models (flag bits 2 or 4) get no bounds; others point at the record's three vectors
    // from boundsMin on, which CloneData later copies as a group.
    if (!IsSkinned())
        bounds = &record->boundsMin;
    subMeshCount = record->subMeshCount;
    // Sized from the record's sub-mesh vector, not from subMeshCount; each state starts with no
    // material.
    subMeshes.resize(record->subMeshes.size());
    value = record->value;
    value2 = float(record->value2);
    if (auto* hit = RecordAs<HitMeshRecord>(record->hitMesh, kKindHitMesh))
        collision = std::make_unique<CCollisionMesh>(owner, &hit->block);
}

CMeshInstance::CMeshInstance(const CMeshInstance& o)
    : owner(o.owner), modelEntry(o.modelEntry), model(o.model), bounds(o.bounds), subMeshes(o.subMeshes),
      value(o.value), bones(o.bones), byte0(o.byte0), byte1(o.byte1), value2(o.value2), modelFlags(o.modelFlags),
      subMeshCount(o.subMeshCount), cloneFlags(o.cloneFlags), materials(o.materials)
{
    if (o.m_ownBounds) {
        m_ownBounds = std::make_unique<std::array<plat::Vec4, 3>>(*o.m_ownBounds);
        // Repoints bounds at the copy's own array; otherwise it would point into storage that the
        // source frees.
        bounds = m_ownBounds->data();
    }
    if (o.collision) {
        collision = std::make_unique<CCollisionMesh>(owner, o.collision->block);
        collision->world = o.collision->world;
        collision->inverse = o.collision->inverse;
    }
}

CMeshInstance::~CMeshInstance() = default;

void CMeshInstance::CloneData(uint16_t flags)
{
    // Copies only bounds that still point into the record; a second call keeps the private array
    // it already has.
    if ((flags & kCloneBounds) && bounds && !m_ownBounds) {
        m_ownBounds = std::make_unique<std::array<plat::Vec4, 3>>();
        std::copy(bounds, bounds + 3, m_ownBounds->begin());
        bounds = m_ownBounds->data();
    }
    // Sub-mesh data and materials are shared references to the file here: the states are already
    // private to this mesh, so only the flags are recorded.
    cloneFlags |= flags;
}

void CMeshInstance::AddMaterial(MaterialState* state)
{
    // A linear search keeps the list free of duplicates; a null state is ignored.
    if (state && std::find(materials.begin(), materials.end(), state) == materials.end())
        materials.push_back(state);
}
