#pragma once
// A ready-made node hierarchy built from a clump record: one node per object, dummy or sequence
// child, parented as the clump's parent map says. Children that cannot be resolved, or whose kind
// has no node, leave an empty place that every operation skips.
#include <cstdint>
#include <vector>

#include "model/ModelRecords.h"
#include "model/NamePattern.h"
#include "model/OwnerTag.h"
#include "model/SceneNode.h"

class CPointerTable;

class CClumpNode : public CSceneNode {
public:
    enum : uint8_t { kOwnsChildren = 1 };

    // A null record makes a clump without children and logs one line.
    CClumpNode(const COwnerTag& owner, ClumpRecord* record);
    ~CClumpNode() override;

    void EnableCollision();
    void EnableCollisionAs(uint32_t collisionFlags);
    void DisableCollision();
    // Rebuilds `node`'s world matrix and writes it into every object child's collision mesh.
    void UpdateCollisionTransforms(CSceneNode* node);
    void SetCollisionMatrix(const plat::Mat4& m);
    // Children matched by their entries in order: the first match, or with `list` every match
    // appended (node, kind) and null returned.
    CSceneNode* FindNodes(const char* name, CPointerTable* list = nullptr);
    void SetAlpha(float a);
    // Keeps the children's matrices and alphas current where they would be drawn.
    void Draw();

    uint32_t ChildCount() const { return uint32_t(children.size()); }
    CSceneNode* Child(uint32_t i) const { return i < children.size() ? children[i] : nullptr; }
    // The node the clump record gives child i as parent (the clump itself for none).
    CSceneNode* ClumpParentOf(uint32_t i);

    COwnerTag owner;
    ClumpRecord* record = nullptr;
    std::vector<CSceneNode*> children;
    uint8_t clumpFlags = kOwnsChildren;
};

// Drawing hooks: nothing is drawn by this program.
void DrawMeshHook(const class CMeshInstance& mesh, const plat::Mat4& world, float alpha);
void DrawSequenceHook(const class CSequenceNode& node);
