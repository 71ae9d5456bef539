#pragma once
// A model instance plays one animation of a loaded model file: one runtime node per animated object,
// driven every update from the key tracks and the replayed frame records, with the animation's
// lights, camera, events and collision meshes. Time counts 256 units a frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/AnimationStream.h"
#include "model/CameraNode.h"
#include "model/ClumpNode.h"
#include "model/LightNode.h"
#include "model/MaterialState.h"
#include "model/ObjectNode.h"
#include "model/OwnerTag.h"
#include "model/SceneNode.h"

class CModelFile;
class CPointerTable;

// One replayed event record.
struct ModelEvent {
    uint32_t code = 0;
    uint32_t value = 0;
    uint32_t frame = 0;
    void* node = nullptr;
    uint16_t kind = 0;
    uint8_t flags = 0;
};

// The material states a material channel drives: those whose material has the channel's name.
struct MaterialSlot {
    static constexpr size_t kMaxStates = 16;
    // Adds a state once; past kMaxStates further states are dropped (false).
    bool Add(MaterialState* state);
    std::vector<MaterialState*> states;
    const char* name = nullptr;
};

class CModelInstance : public CSceneNode {
public:
    static constexpr size_t kMaxSkinnedMeshes = 64;
    enum : uint8_t { kSlotMade = 1, kSlotAnimParent = 2, kSlotNodeKind = 4 };
    enum : uint8_t { kLightsOff = 1 };

    // What a channel is bound to: a scene node, a mesh, the camera or a material slot, by kind.
    struct BindingSlot {
        CSceneNode* scene = nullptr;
        CMeshInstance* mesh = nullptr;
        CCameraNode* camera = nullptr;
        MaterialSlot* material = nullptr;
        uint16_t kind = 0;
        uint8_t flags = 0;
        CSceneNode* clumpParent = nullptr;  // a clump child's own parent, given back on unbind
        void* Pointer() const;
    };

    CModelInstance();
    explicit CModelInstance(const COwnerTag& owner);
    ~CModelInstance() override;

    // Binds an animation; a null record unbinds and logs one line.
    void SetAnimation(AnimationRecord* anim);
    // Binds the animation of that name in `file`; a missing file or record unbinds and logs one line.
    void SetAnimationByName(CModelFile* file, const char* name);
    void SetLightsOff(bool off);
    // Takes effect at the next SetAnimation.
    void AttachClump(CClumpNode* clump);
    // Moves on by `step` (1/256 frame); 1 when the animation has reached its end.
    int Advance(uint32_t step);
    int Seek(uint32_t position);
    void DispatchEvents();
    CSceneNode* FindNode(const char* name);
    // Every matching channel's bound object (node, mesh, camera or material slot) with its kind.
    void FindNodes(const char* name, CPointerTable* list);
    void EnableCollision();
    void EnableCollisionAs(uint32_t collisionFlags);
    void DisableCollision();
    void UpdateCollisionTransforms();
    void SetObjectsShown(bool shown);
    void SetSequencesShown(uint8_t how);

    bool IsBound() const { return m_anim != nullptr; }
    AnimationRecord* Animation() const { return m_anim; }
    int32_t Frame() const { return m_frame; }
    uint16_t Fraction() const { return m_fraction; }
    uint32_t Position() const { return uint32_t(m_frame) * 256 + m_fraction; }
    uint16_t PlayStep() const { return m_playStep; }
    void SetPlayStep(uint16_t s) { m_playStep = s; }
    CCameraNode* Camera() const { return m_camera; }
    CLightList& Lights() { return m_lights; }
    const std::vector<ModelEvent>& PendingEvents() const { return m_events; }  // oldest first
    size_t ChannelCount() const { return m_slots.size(); }
    const BindingSlot& Slot(size_t channel) const { return m_slots[channel]; }
    const std::vector<MaterialSlot>& MaterialSlots() const { return m_materialSlots; }
    const COwnerTag& Owner() const { return m_owner; }

    // Called once per pending event by DispatchEvents, newest first.
    std::function<void(const ModelEvent*)> eventCallback;

private:
    struct ChannelState {
        const KeySet* keys = nullptr;
        uint32_t slot = 0;
        // Bit t set: track t has keys. The others never change, so a step reads none of their data.
        uint8_t keyed = 0;
        bool scaleRotationFixed = false;
        // An object's scale times rotation, made once at the bind when neither has keys.
        plat::Mat4 scaleRotation{};
        // The tracks' values of the last step; those of tracks without keys made at the bind.
        TrackValue values[8];
        TrackState tracks[8];
    };
    class Replay;
    friend class Replay;

    void Release();
    void Bind(AnimationRecord* anim);
    void MakeNode(uint32_t channel, ModelObjectEntry* resolved, std::vector<CMeshInstance*>& skinned);
    void AddMeshMaterials(CMeshInstance* mesh);
    MaterialSlot* MaterialSlotNamed(const char* name);
    void RewindChannels();
    static void PrepareConstants(ChannelState& cs);
    void ApplyChannels(int32_t step);
    void ApplyKeys(ChannelState& cs, int32_t step);
    CSceneNode* SceneNodeOf(uint32_t channel) const;

    COwnerTag m_owner;
    AnimationRecord* m_anim = nullptr;
    int32_t m_frame = 0;
    uint16_t m_fraction = 0;
    uint16_t m_playStep = 256;
    std::vector<ModelEvent> m_events;
    std::vector<CClumpNode*> m_clumps;  // newest first
    std::vector<BindingSlot> m_slots;
    std::vector<ChannelState> m_states;
    AnimationCursor m_cursor;
    CLightList m_lights;
    CModelFile* m_file = nullptr;
    CCameraNode* m_camera = nullptr;
    std::vector<MaterialSlot> m_materialSlots;
    uint8_t m_instanceFlags = 0;
};
