#pragma once
// The node kinds that stand for objects of a model file: objects with their meshes, bare transforms
// (dummies), frame sequences and link nodes.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/MaterialState.h"
#include "model/MeshInstance.h"
#include "model/ModelRecords.h"
#include "model/OwnerTag.h"
#include "model/SceneNode.h"

class CObjectNode : public CSceneNode {
public:
    enum : uint16_t { kOwnsMesh = 1, kOwnsMesh2 = 2, kDrawsMesh2 = 4, kShown = 8 };

    CObjectNode(const COwnerTag& owner, ObjectRecord* record, CSceneNode* const* bones = nullptr,
                uint32_t boneCount = 0);
    ~CObjectNode() override;

    // With kCloneMesh replaces each shared mesh by a private copy; then each mesh copies the parts
    // the flags name.
    void CloneMeshData(uint16_t flags);
    // Takes the object flags of a record: bit 0 the parent's alpha, bit 1 hide at the origin.
    void TakeObjectFlags(uint32_t objectFlags);

    COwnerTag owner;
    ModelObjectEntry* entry = nullptr;
    ObjectRecord* record = nullptr;
    CMeshInstance* mesh = nullptr;
    CSceneNode* linked = nullptr;  // the node of the linked object, set by a model instance
    CMeshInstance* mesh2 = nullptr;
    uint16_t objectFlags = 0;
    uint8_t hideAtOrigin = 0;
    uint8_t visibility = 0;  // 3 when it has a mesh
};

class CDummyNode : public CSceneNode {
public:
    explicit CDummyNode(ModelObjectEntry* e) : entry(e) { kind = kKindDummy; }
    ModelObjectEntry* entry;
};

struct SequenceState {
    uint32_t c = 0, d = 0, e = 0, f = 0;
    plat::Vec3 position{};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float angle = 0;  // radians, from replayed records
    uint32_t colour = 0x808080;
    uint16_t k = 0;
    uint16_t b = 0;
    float one = 1.0f;
    MaterialState material;
    ModelObjectEntry* entry = nullptr;
    const std::vector<std::array<uint16_t, 3>>* triples = nullptr;
    uint32_t g = 0;
    uint16_t a = 0;
};

class CSequenceNode : public CSceneNode {
public:
    static constexpr uint16_t kStopped = 0xFFFF;
    static constexpr uint16_t kRestarting = 0xFFFE;

    explicit CSequenceNode(SequenceRecord* record);
    // Moves the counter on by n: -1 while stopped; a counter at or past k stops.
    int Step(uint16_t n);
    void Restart() { counter = kRestarting; }
    bool IsRunning() const { return counter != kStopped; }
    void Show(uint8_t how) { (void)how; }  // drawing hook: nothing is drawn here

    SequenceRecord* record;
    SequenceState state;
    uint8_t restartWhenShown = 0;
    uint16_t counter = 0;
};

class CLinkNode : public CSceneNode {
public:
    struct Link {
        CSceneNode* node;
        uint32_t value;
    };
    explicit CLinkNode(ModelObjectEntry* e) : entry(e) { kind = kKindLink; }
    // The drawing side would rescale linked sub-mesh data here; there is none.
    virtual void Update() {}

    ModelObjectEntry* entry;
    std::vector<Link> links;
};

// The object flags a node takes from the record behind an entry (objects and externals).
uint32_t ObjectFlagsOf(const ModelObjectEntry* entry);
