#pragma once
// The runtime copy of a model record placed in a scene: its bounds, sub-mesh states, skinning bones,
// materials and the collision mesh of its hit mesh. Nothing here holds geometry for drawing.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/CollisionMesh.h"
#include "model/MaterialState.h"
#include "model/ModelRecords.h"
#include "model/OwnerTag.h"

class CSceneNode;

// Per sub-mesh: its material state and the data arrays that mesh-data records would write; the
// model files of this program carry no sub-mesh data, so the arrays stay empty.
struct SubMeshState {
    MaterialState* material = nullptr;
    std::vector<uint16_t> data16;
    std::vector<uint32_t> data32;
};

class CMeshInstance {
public:
    enum : uint16_t { kCloneMaterial = 0x2000, kCloneBounds = 0x20, kCloneMesh = 0x4000 };

    // A null model makes an empty mesh (no bounds, no sub-meshes, no collision) and logs one line.
    CMeshInstance(const COwnerTag& owner, ModelRecord* model, CSceneNode* const* bones = nullptr,
                  uint32_t boneCount = 0);
    // A private copy with its own collision mesh (unregistered).
    CMeshInstance(const CMeshInstance& other);
    ~CMeshInstance();
    CMeshInstance& operator=(const CMeshInstance&) = delete;

    void SetBones(std::vector<CSceneNode*> list) { bones = std::move(list); }
    // Copies the parts named by `flags` into private storage.
    void CloneData(uint16_t flags);
    // Adds a material to the list of distinct materials (once).
    void AddMaterial(MaterialState* state);
    bool IsSkinned() const { return (modelFlags & 6) != 0; }

    COwnerTag owner;
    ModelObjectEntry* modelEntry = nullptr;
    ModelRecord* model = nullptr;
    const plat::Vec4* bounds = nullptr;  // min, max, centre; none for skinned models
    std::vector<SubMeshState> subMeshes;
    float value = 0;
    std::vector<CSceneNode*> bones;
    uint8_t byte0 = 0, byte1 = 0;
    float value2 = 0;
    uint16_t modelFlags = 0;
    uint16_t subMeshCount = 0;
    uint16_t cloneFlags = 0;
    std::vector<MaterialState*> materials;
    std::unique_ptr<CCollisionMesh> collision;

private:
    std::unique_ptr<std::array<plat::Vec4, 3>> m_ownBounds;
};
