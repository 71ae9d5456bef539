#pragma once
// The small wrappers with which towns and stages place models from their loaded model file by name,
// driven by rows of their own tables: a static model with its collision mesh, an animated model
// (an animation instance or a clump), and the slot holder of a town stage. Nothing is drawn: a draw
// hands a record to a hook that is empty unless a test or a renderer installs one.
#include <array>
#include <cstdint>
#include <memory>

#include "model/ClumpNode.h"
#include "model/MeshInstance.h"
#include "model/ModelInstance.h"
#include "model/OwnerTag.h"
#include "platform/Math3d.h"

class CModelFile;

// Placement kinds of a row: 0 none (origin), 1 a point record, 2 a placement record.
enum : uint32_t { kStagePlaceNone = 0, kStagePlacePoint = 1, kStagePlaceRecord = 2 };

constexpr size_t kStageNameSize = 24;

// One row that makes a static model. Names are held in the row so that a stage may rewrite them in
// its own copy.
struct StageStaticModelDesc {
    uint32_t group;
    char model[kStageNameSize];
    uint32_t placementKind;
    char placement[kStageNameSize];
    float range;  // 0 = drawn at any distance
};

// One row that makes an animated model: an instance of the animation when it is named, else a clump.
struct StageAnimModelDesc {
    uint32_t group;
    const char* clump;
    const char* animation;
    uint32_t placementKind;
    const char* placement;
    float range;
};

// What a frame operation is given: the viewer's position, when there is a viewer.
struct StageView {
    plat::Vec4 viewer{0, 0, 0, 1};
    bool hasViewer = true;
};

class CStageStaticModel;

// What a static model's draw would submit: the model and its offset from the viewer.
struct StageDrawRecord {
    const CStageStaticModel* model;
    plat::Vec4 offset;
};
using StageDrawHook = void (*)(const StageDrawRecord& record, void* context);
// Installs the hook every stage draw ends in (null: nothing is done).
void SetStageDrawHook(StageDrawHook hook, void* context);

// Logs a name that a stage could not find in its model file, once per file and name.
void LogMissingStageName(const char* file, const char* name);
// Forgets the names logged so far, so that a fault found again after the model data changed is
// logged again.
void ForgetLoggedStageNames();

// Position and rotation of a row's placement record; both zero for kind 0, an unknown kind or a
// missing record (which is logged).
struct StagePlacement {
    plat::Vec4 position{0, 0, 0, 0};
    plat::Vec4 rotation{0, 0, 0, 0};
};
StagePlacement ReadStagePlacement(CModelFile* file, uint32_t kind, const char* name);

class CStageStaticModel {
public:
    // Null when the file or the named model is missing (logged once).
    static std::unique_ptr<CStageStaticModel> Make(const COwnerTag& owner, CModelFile* file,
                                                   const StageStaticModelDesc& row);
    CStageStaticModel(const COwnerTag& owner, ModelRecord* model, const StagePlacement& at,
                      const StageStaticModelDesc& row);
    ~CStageStaticModel();
    CStageStaticModel(const CStageStaticModel&) = delete;
    CStageStaticModel& operator=(const CStageStaticModel&) = delete;

    void Draw(const StageView* view) const;
    // Draws only when the range is 0 or the ground-plane distance from the viewer is below it.
    void DrawInRange(const StageView* view) const;
    // Moves the collision mesh by translation only: the rotation never reaches the collision.
    void SetPosition(const plat::Vec4& p);
    const plat::Vec4& GetPosition() const { return m_position; }
    const plat::Vec4& GetRotation() const { return m_rotation; }
    int32_t Group() const { return m_group; }
    float Range() const { return m_range; }
    const COwnerTag& Owner() const { return m_owner; }
    CMeshInstance& Mesh() { return m_mesh; }
    const CMeshInstance& Mesh() const { return m_mesh; }
    // The offset the draw uses: from the viewer, or the position itself without one.
    plat::Vec4 OffsetFrom(const StageView* view) const;

private:
    COwnerTag m_owner;
    int32_t m_group;
    CMeshInstance m_mesh;
    plat::Vec4 m_position;
    plat::Vec4 m_rotation;
    float m_range;
};

class CStageAnimModel {
public:
    // Null when the file, the animation or the clump is missing (logged once). `unlit` turns the
    // instance's lights off before the animation is bound.
    static std::unique_ptr<CStageAnimModel> Make(const COwnerTag& owner, CModelFile* file,
                                                 const StageAnimModelDesc& row, bool unlit = false);
    ~CStageAnimModel();
    CStageAnimModel(const CStageAnimModel&) = delete;
    CStageAnimModel& operator=(const CStageAnimModel&) = delete;

    // Advances the instance by its play step (1 at the animation's end), or keeps the clump current.
    int Update(const StageView* view);
    void SetPosition(const plat::Vec4& p);
    const plat::Vec4& GetPosition() const { return m_position; }
    int32_t Group() const { return m_group; }
    float Range() const { return m_range; }
    CModelInstance* Instance() { return m_instance.get(); }
    CClumpNode* Clump() { return m_clump.get(); }
    // The node that carries the placement: the instance or the clump.
    CSceneNode* Node();

private:
    CStageAnimModel(const COwnerTag& owner, const StageAnimModelDesc& row, const StagePlacement& at);

    COwnerTag m_owner;
    int32_t m_group;
    std::unique_ptr<CClumpNode> m_clump;
    std::unique_ptr<CModelInstance> m_instance;
    plat::Vec4 m_position;
    plat::Vec4 m_rotation;
    float m_range;
};

// The slot holder of a town stage: the owner tag, the town number, the view centre, 50 static and
// 15 animated slots and the model file. The frame operations are empty here.
class CStageBase {
public:
    static constexpr size_t kStaticSlots = 50;
    static constexpr size_t kAnimSlots = 15;

    CStageBase(const COwnerTag& owner, int32_t town, const char* modelFile);
    virtual ~CStageBase();
    CStageBase(const CStageBase&) = delete;
    CStageBase& operator=(const CStageBase&) = delete;

    virtual void Update(const StageView* view) { (void)view; }

    void SetViewCentre(float x, float z)
    {
        m_viewCentre[0] = x;
        m_viewCentre[1] = z;
    }
    int32_t TownNumber() const { return m_town; }
    const COwnerTag& Owner() const { return m_owner; }
    CModelFile* ModelFile() const { return m_file; }
    CStageStaticModel* Static(size_t i) const { return i < kStaticSlots ? m_static[i].get() : nullptr; }
    CStageAnimModel* Anim(size_t i) const { return i < kAnimSlots ? m_anim[i].get() : nullptr; }

protected:
    // Fills the static slots from the rows in order, then the animated slots; a model that cannot be
    // made leaves its slot empty.
    void Build(const StageStaticModelDesc* rows, size_t count, const StageAnimModelDesc* anims, size_t animCount);
    void DrawStaticGroup(int32_t group, const StageView* view) const;
    void UpdateAnimGroup(int32_t group, const StageView* view);

    COwnerTag m_owner;
    int32_t m_town;
    float m_viewCentre[2] = {0, 0};
    std::array<std::unique_ptr<CStageStaticModel>, kStaticSlots> m_static;
    std::array<std::unique_ptr<CStageAnimModel>, kAnimSlots> m_anim;
    CModelFile* m_file = nullptr;
    const StageView* m_view = nullptr;
};
