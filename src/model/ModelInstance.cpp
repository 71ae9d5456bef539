/*
 * Binds one animation record to a set of runtime nodes and drives them. Bind gives each animation
 * channel a BindingSlot: the slot either borrows a node or mesh from clumps attached beforehand
 * with AttachClump, or gets a new one from MakeNode. Bind then fills in material slots,
 * skinned-mesh bones, parents and links, and poses everything at frame 0. Release undoes all of
 * this, deleting only the slots marked as made, and both SetAnimation calls begin with it. Seek,
 * event dispatch, collision and visibility all walk the same slot array, which runs parallel to
 * the channels.
 */
#include "model/ModelInstance.h"

#include <string>
#include <unordered_map>

#include "app/PointerTable.h"
#include "model/ModelFile.h"
#include "model/NamePattern.h"
#include "platform/Log.h"

// A null state counts as success, and a duplicate is accepted without being stored twice. The
// result is false only when a new state arrives and the slot is already full.
bool MaterialSlot::Add(MaterialState* state)
{
    if (!state)
        return true;
    for (MaterialState* s : states)
        if (s == state)
            return true;
    if (states.size() >= kMaxStates)
        return false;
    states.push_back(state);
    return true;
}

// A slot can hold several pointers; the first non-null one is returned, checking scene, then mesh,
// then camera, then material.
void* CModelInstance::BindingSlot::Pointer() const
{
    if (scene)
        return scene;
    if (mesh)
        return mesh;
    if (camera)
        return camera;
    return material;
}

CModelInstance::CModelInstance() = default;

CModelInstance::CModelInstance(const COwnerTag& owner) : m_owner(owner) {}

CModelInstance::~CModelInstance() { Release(); }

void CModelInstance::SetLightsOff(bool off)
{
    if (off)
        m_instanceFlags |= kLightsOff;
    else
        m_instanceFlags &= uint8_t(~kLightsOff);
}

// Clumps are inserted at the front, so Bind walks them newest first. When two clumps carry the
// same object, the one attached earliest is processed last and keeps the channel.
void CModelInstance::AttachClump(CClumpNode* clump)
{
    if (clump)
        m_clumps.insert(m_clumps.begin(), clump);
}

void CModelInstance::SetAnimation(AnimationRecord* anim)
{
    Release();
    if (!anim) {
        plat::WriteLogLine("model instance: no animation record to bind; the instance stays unbound");
        return;
    }
    Bind(anim);
}

void CModelInstance::SetAnimationByName(CModelFile* file, const char* name)
{
    Release();
    QmsRecord* found = file && name ? file->FindObject(name) : nullptr;
    // The cast rejects a record that is found but is not an animation.
    auto* anim = dynamic_cast<AnimationRecord*>(found);
    if (!anim) {
        std::string line = "model instance: animation \"";
        line += name ? name : "";
        line += "\" not found in ";
        line += file ? file->Name() : "a missing model file";
        line += "; the instance stays unbound";
        plat::WriteLogLine(line);
        return;
    }
    Bind(anim);
}

void CModelInstance::Release()
{
    if (!m_anim)
        return;
    // Collision is unregistered while the slots still hold their meshes.
    DisableCollision();
    for (BindingSlot& s : m_slots) {
        // Borrowed slots have no kSlotMade flag and are not deleted, because their nodes belong to
        // clumps or object nodes.
        if (!(s.flags & kSlotMade)) {
            // Clump children go back under their clump parents, which outlive this binding.
            if ((s.flags & kSlotAnimParent) && s.scene) {
                s.scene->parent = s.clumpParent;
                s.scene->dirty = 1;
            }
            continue;
        }
        delete s.scene;
        delete s.mesh;
        delete s.camera;
    }
    m_slots.clear();
    m_states.clear();
    m_materialSlots.clear();
    m_events.clear();
    m_camera = nullptr;
    m_anim = nullptr;
    m_file = nullptr;
    m_frame = 0;
    m_fraction = 0;
}

MaterialSlot* CModelInstance::MaterialSlotNamed(const char* name)
{
    for (MaterialSlot& s : m_materialSlots)
        if (NamesEqual(s.name, name))
            return &s;
    return nullptr;
}

void CModelInstance::AddMeshMaterials(CMeshInstance* mesh)
{
    if (!mesh)
        return;
    for (MaterialState* st : mesh->materials) {
        if (!st || !st->material || !st->material->entry)
            continue;
        MaterialSlot* slot = MaterialSlotNamed(st->material->entry->name);
        if (slot && !slot->Add(st))
            plat::WriteLogLine(std::string("model instance: more than 16 materials named ") +
                               st->material->entry->name + "; the rest are not animated");
    }
}

CSceneNode* CModelInstance::SceneNodeOf(uint32_t channel) const
{
    return channel < m_slots.size() ? m_slots[channel].scene : nullptr;
}

// Precondition: anim is not null. The callers release the previous binding first.
void CModelInstance::Bind(AnimationRecord* anim)
{
    m_anim = anim;
    m_file = anim->file;
    RewindAnimation(*anim, m_cursor);
    m_frame = 0;
    m_fraction = 0;

    const size_t n = anim->channels.size();
    m_slots.assign(n, BindingSlot{});
    std::vector<ModelObjectEntry*> resolved(n, nullptr);
    // Which channel each resolved entry belongs to, for the duration of the bind (the last one wins).
    std::unordered_map<const ModelObjectEntry*, uint32_t> channelOf;
    auto channelFor = [&](const ModelObjectEntry* e) -> int64_t {
        auto it = e ? channelOf.find(e) : channelOf.end();
        return it == channelOf.end() ? -1 : int64_t(it->second);
    };
    for (uint32_t i = 0; i < n; ++i) {
        ModelObjectEntry* r = ResolveExternalEntry(anim->channels[i].entry);
        resolved[i] = r;
        // An entry that did not resolve gets kind 0, so MakeNode builds nothing for it.
        m_slots[i].kind = r && !r->unresolved ? r->kind : 0;
        // Every slot starts out as made; a clump that lends its node to the slot clears this
        // below.
        m_slots[i].flags = kSlotMade;
        if (r)
            channelOf[r] = i;
        // Only channels that have keys get a ChannelState, which records its slot index for
        // ApplyKeys.
        if (const KeySet* keys = anim->channels[i].keys.get()) {
            ChannelState cs;
            cs.keys = keys;
            cs.slot = i;
            PrepareConstants(cs);
            m_states.push_back(cs);
        }
    }
    RewindChannels();

    // Material slots, in channel order; their addresses stay fixed from here on.
    std::vector<int32_t> materialSlotOf(n, -1);
    size_t materialCount = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (anim->channels[i].entry->kind == kKindMaterial)
            ++materialCount;
    // Reserving the exact count means the push_back calls never reallocate, so the addresses
    // stored in slot.material below stay valid.
    m_materialSlots.reserve(materialCount);
    for (uint32_t i = 0; i < n; ++i)
        if (anim->channels[i].entry->kind == kKindMaterial) {
            materialSlotOf[i] = int32_t(m_materialSlots.size());
            m_materialSlots.push_back(MaterialSlot{});
            m_materialSlots.back().name = anim->channels[i].entry->name;
        }

    // Attached clumps lend their object nodes (and meshes) to the channels of the same objects.
    for (CClumpNode* clump : m_clumps) {
        if (!clump->record)
            continue;
        for (uint32_t c = 0; c < clump->children.size(); ++c) {
            CSceneNode* node = clump->children[c];
            if (!node || node->kind != kKindObject)
                continue;
            auto* obj = static_cast<CObjectNode*>(node);
            // Relies on node c of the clump matching child c of its record.
            int64_t ch = channelFor(ResolveExternalEntry(clump->record->children[c]));
            if (ch >= 0) {
                BindingSlot& s = m_slots[size_t(ch)];
                s.scene = obj;
                // The slot loses kSlotMade, so MakeNode skips it and Release does not delete it.
                // clumpParent is kept so that Release can hand the node back.
                s.flags = kSlotAnimParent | kSlotNodeKind;
                s.clumpParent = clump->ClumpParentOf(c);
            }
            // Cleared here and filled in again by the link pass below, if this binding links it.
            obj->linked = nullptr;
            if (obj->mesh) {
                int64_t mc = channelFor(obj->mesh->modelEntry);
                if (mc >= 0) {
                    m_slots[size_t(mc)].mesh = obj->mesh;
                    // With flags set to 0, the mesh is neither made nor reparented by this
                    // binding.
                    m_slots[size_t(mc)].flags = 0;
                }
                AddMeshMaterials(obj->mesh);
            }
        }
    }

    std::vector<CMeshInstance*> skinned;
    for (uint32_t i = 0; i < n; ++i) {
        if (!(m_slots[i].flags & kSlotMade))
            continue;
        if (m_slots[i].kind == kKindMaterial) {
            // The test above uses the resolved kind, while materialSlotOf used the channel's own
            // entry kind. When they differ, the material pointer stays null.
            if (materialSlotOf[i] >= 0)
                m_slots[i].material = &m_materialSlots[size_t(materialSlotOf[i])];
            continue;
        }
        MakeNode(i, resolved[i], skinned);
    }

    // Skinned meshes find their bones among the channels.
    for (CMeshInstance* mesh : skinned) {
        if (!mesh)
            continue;
        std::vector<CSceneNode*> bones;
        if (mesh->model && mesh->model->clumpObjects)
            for (ModelObjectEntry* e : *mesh->model->clumpObjects) {
                int64_t ch = channelFor(ResolveExternalEntry(e));
                // Bones follow the order of the model's clump list. A clump object with no channel
                // in this animation gets a null bone.
                bones.push_back(ch >= 0 ? SceneNodeOf(uint32_t(ch)) : nullptr);
            }
        mesh->SetBones(std::move(bones));
    }

    for (uint32_t i = 0; i < n; ++i) {
        BindingSlot& s = m_slots[i];
        if (!(s.flags & kSlotAnimParent) || !s.scene)
            continue;
        // A channel without a parent index, or with 0xFFFF, hangs under the instance itself; an
        // index with no scene node does too.
        uint16_t p = i < anim->parentIndex.size() ? anim->parentIndex[i] : 0xFFFF;
        CSceneNode* parentNode = p == 0xFFFF ? nullptr : SceneNodeOf(p);
        s.scene->parent = parentNode ? parentNode : this;
        s.scene->dirty = 1;
    }

    for (uint32_t i = 0; i < n; ++i) {
        auto* rec = RecordAs<ObjectRecord>(resolved[i], kKindObject);
        CSceneNode* node = m_slots[i].scene;
        if (!rec || !node || node->kind != kKindObject || !rec->linked)
            continue;
        int64_t ch = channelFor(ResolveExternalEntry(rec->linked));
        // The linked entry is resolved the same way as the channels, so it finds the node bound to
        // that object in this animation.
        if (ch >= 0)
            static_cast<CObjectNode*>(node)->linked = SceneNodeOf(uint32_t(ch));
    }

    // Owners read node positions right after binding, so the nodes take their frame-0 pose now.
    ApplyChannels(0);
}

// Called only for slots still marked as made, with the resolved entry, which may be null.
void CModelInstance::MakeNode(uint32_t i, ModelObjectEntry* e, std::vector<CMeshInstance*>& skinned)
{
    BindingSlot& s = m_slots[i];
    switch (s.kind) {
    case kKindObject: {
        auto* rec = RecordAs<ObjectRecord>(e, kKindObject);
        if (!rec)
            break;
        auto* node = new CObjectNode(m_owner, rec);
        s.scene = node;
        s.flags = kSlotMade | kSlotAnimParent | kSlotNodeKind;
        // Skinned meshes are collected so Bind can give them bones after every channel has its
        // node.
        if (node->mesh && node->mesh->IsSkinned()) {
            if (skinned.size() < kMaxSkinnedMeshes)
                skinned.push_back(node->mesh);
            else if (skinned.size() == kMaxSkinnedMeshes) {
                plat::WriteLogLine("model instance: more than 64 skinned meshes; the rest get no bones");
                // Once the list holds one more element than the cap, neither branch fires again,
                // so the overflow is logged once and any further meshes are dropped without a
                // message.
                skinned.push_back(nullptr);  // marks that the excess was reported
            }
        }
        AddMeshMaterials(node->mesh);
        break;
    }
    case kKindCamera:
        s.camera = new CCameraNode(e);
        // If several channels are cameras, the last one made becomes m_camera.
        m_camera = s.camera;
        break;
    case kKindLight: {
        CLightNode* light = CreateLightNode(RecordAs<LightRecord>(e, kKindLight));
        if (!light)
            break;
        light->parent = this;
        s.scene = light;
        // With lights turned off, the node is still made and parented but is not put in the light
        // list.
        if (!(m_instanceFlags & kLightsOff))
            m_lights.InsertByPriority(light);
        break;
    }
    case kKindModel: {
        auto* rec = RecordAs<ModelRecord>(e, kKindModel);
        if (rec)
            s.mesh = new CMeshInstance(m_owner, rec);
        break;
    }
    case kKindDummy:
        s.scene = new CDummyNode(e);
        s.flags = kSlotMade | kSlotAnimParent;
        break;
    case kKindSequence: {
        auto* rec = RecordAs<SequenceRecord>(e, kKindSequence);
        if (!rec)
            break;
        s.scene = new CSequenceNode(rec);
        s.flags = kSlotMade | kSlotAnimParent | kSlotNodeKind;
        break;
    }
    case kKindLink:
        s.scene = new CLinkNode(e);
        break;
    // Other kinds keep an empty slot that is still marked as made.
    default:
        break;
    }
}

void CModelInstance::RewindChannels()
{
    for (ChannelState& cs : m_states)
        for (int t = 0; t < 8; ++t)
            RewindTrack(cs.keys->tracks[t], cs.tracks[t]);
}

void CModelInstance::ApplyChannels(int32_t step)
{
    for (ChannelState& cs : m_states)
        ApplyKeys(cs, step);
}

int CModelInstance::Seek(uint32_t position)
{
    if (!m_anim)
        return 0;
    uint32_t current = Position();
    // Seeking to the current position clears any pending events and returns 0.
    if (position == current) {
        m_events.clear();
        return 0;
    }
    // Going backwards rewinds everything to frame 0 and then advances forward; for example, from
    // 10 back to 4 means rewinding and calling Advance(4). Going from 10 to 15 is just Advance(5).
    if (position < current) {
        RewindChannels();
        RewindAnimation(*m_anim, m_cursor);
        m_frame = 0;
        m_fraction = 0;
    }
    // With the callback removed, Advance cannot deliver events while it replays.
    auto callback = std::move(eventCallback);
    eventCallback = nullptr;
    int result = Advance(position - Position());
    eventCallback = std::move(callback);
    // A seek delivers no events: what it replayed is not the owner's news.
    m_events.clear();
    return result;
}

void CModelInstance::DispatchEvents()
{
    if (!eventCallback)
        return;
    // Delivers events from newest to oldest. m_events is not cleared here.
    for (size_t i = m_events.size(); i-- > 0;)
        eventCallback(&m_events[i]);
}

CSceneNode* CModelInstance::FindNode(const char* name)
{
    if (!m_anim || !name)
        return nullptr;
    NamePattern pattern = PrepareNamePattern(name);
    // The first matching channel decides the result. A match on a channel with no scene node, such
    // as a mesh, camera or material, gives null.
    for (size_t i = 0; i < m_anim->channels.size(); ++i)
        if (MatchNodeName(pattern, m_anim->channels[i].entry))
            return m_slots[i].scene;
    return nullptr;
}

void CModelInstance::FindNodes(const char* name, CPointerTable* list)
{
    if (!m_anim || !name || !list)
        return;
    NamePattern pattern = PrepareNamePattern(name);
    for (size_t i = 0; i < m_anim->channels.size(); ++i) {
        // Channels with nothing bound are skipped, and each pointer is added with its channel
        // kind.
        void* p = m_slots[i].Pointer();
        if (p && MatchNodeName(pattern, m_anim->channels[i].entry))
            list->FindOrAdd(p, m_slots[i].kind);
    }
}

namespace {
CCollisionMesh* CollisionOf(const CModelInstance::BindingSlot& s)
{
    // For an object node, the collision comes from the object's own mesh, and the slot's mesh
    // field is ignored.
    if (s.scene && s.scene->kind == kKindObject) {
        auto* o = static_cast<CObjectNode*>(s.scene);
        return o->mesh ? o->mesh->collision.get() : nullptr;
    }
    return s.mesh ? s.mesh->collision.get() : nullptr;
}
} // namespace

void CModelInstance::EnableCollision()
{
    for (const BindingSlot& s : m_slots)
        if (CCollisionMesh* m = CollisionOf(s))
            m->Register(0);
}

void CModelInstance::EnableCollisionAs(uint32_t collisionFlags)
{
    for (const BindingSlot& s : m_slots)
        if (CCollisionMesh* m = CollisionOf(s)) {
            m->Register(0);
            // The mode is set after registering, on each collision mesh the slots reach.
            m->transformMode = collisionFlags;
        }
}

void CModelInstance::DisableCollision()
{
    for (const BindingSlot& s : m_slots)
        if (CCollisionMesh* m = CollisionOf(s))
            m->Unregister();
}

void CModelInstance::UpdateCollisionTransforms()
{
    for (const BindingSlot& s : m_slots) {
        // Only object nodes have a world matrix here; slots that hold only a mesh are skipped.
        if (!s.scene || s.scene->kind != kKindObject)
            continue;
        CCollisionMesh* m = CollisionOf(s);
        if (m)
            m->SetTransform(s.scene->UpdateWorldMatrix());
    }
}

void CModelInstance::SetObjectsShown(bool shown)
{
    for (const BindingSlot& s : m_slots)
        if (s.scene && s.scene->kind == kKindObject) {
            auto* o = static_cast<CObjectNode*>(s.scene);
            if (shown)
                o->objectFlags |= CObjectNode::kShown;
            else
                o->objectFlags &= uint16_t(~CObjectNode::kShown);
        }
}

void CModelInstance::SetSequencesShown(uint8_t how)
{
    for (const BindingSlot& s : m_slots)
        if (s.scene && s.scene->kind == kKindSequence)
            static_cast<CSequenceNode*>(s.scene)->Show(how);
}
