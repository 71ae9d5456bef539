/*
 * Builds the scene nodes for object and sequence records. An object node takes its meshes and
 * flags from its record and frees only the meshes that its ownership bits mark. A sequence node
 * copies its record's playback state and steps a 16-bit frame counter. ObjectFlagsOf reads the
 * same kind of flag word from whichever record type an entry holds.
 */
#include "model/ObjectNode.h"

CObjectNode::CObjectNode(const COwnerTag& tag, ObjectRecord* r, CSceneNode* const* bones, uint32_t boneCount)
    : owner(tag), record(r)
{
    kind = kKindObject;
    objectFlags = kShown;
    if (!r)
        return;
    entry = r->entry;
    if (auto* m = RecordAs<ModelRecord>(r->model, kKindModel)) {
        mesh = new CMeshInstance(owner, m, bones, boneCount);
        objectFlags |= kOwnsMesh;
        visibility = 3;
    }
    // The second model's mesh gets a default owner tag and no bones, and leaves visibility
    // unchanged.
    if (auto* m2 = RecordAs<ModelRecord>(r->model2, kKindModel)) {
        mesh2 = new CMeshInstance(COwnerTag(), m2);
        objectFlags |= kOwnsMesh2;
    }
    TakeObjectFlags(r->objectFlags);
}

CObjectNode::~CObjectNode()
{
    // The ownership bits decide deletion, so a mesh this node does not own is left to whoever
    // does.
    if (objectFlags & kOwnsMesh)
        delete mesh;
    if (objectFlags & kOwnsMesh2)
        delete mesh2;
}

void CObjectNode::TakeObjectFlags(uint32_t f)
{
    if (f & 1)
        flags |= kTakesParentAlpha;
    else
        flags &= uint8_t(~kTakesParentAlpha);
    hideAtOrigin = (f & 2) ? 1 : 0;
}

void CObjectNode::CloneMeshData(uint16_t f)
{
    if (f & CMeshInstance::kCloneMesh) {
        // A mesh that is not yet owned is replaced by a copy and marked owned, so the later
        // CloneData call and the destructor act on this node's copy alone.
        if (mesh && !(objectFlags & kOwnsMesh)) {
            mesh = new CMeshInstance(*mesh);
            objectFlags |= kOwnsMesh;
        }
        if (mesh2 && !(objectFlags & kOwnsMesh2)) {
            mesh2 = new CMeshInstance(*mesh2);
            objectFlags |= kOwnsMesh2;
        }
    }
    if (mesh)
        mesh->CloneData(f);
    if (mesh2)
        mesh2->CloneData(f);
}

uint32_t ObjectFlagsOf(const ModelObjectEntry* e)
{
    if (auto* o = RecordAs<ObjectRecord>(e, kKindObject))
        return o->objectFlags;
    if (auto* x = RecordAs<ExternalRecord>(e, kKindExternal))
        return x->objectFlags;
    if (auto* s = RecordAs<SequenceRecord>(e, kKindSequence))
        return s->flags;
    return 0;
}

CSequenceNode::CSequenceNode(SequenceRecord* r) : record(r)
{
    kind = kKindSequence;
    if (!r)
        return;
    state.c = r->c;
    state.d = r->d;
    state.e = r->e;
    state.f = r->f;
    state.k = r->k;
    state.b = r->b;
    state.material = MakeMaterialState(RecordAs<MaterialRecord>(r->ref, kKindMaterial));
    state.entry = r->entry;
    // The node points into the record's triple list, so the record must outlive the node.
    state.triples = &r->triples;
    state.g = r->g;
    state.a = r->a;
    if (r->flags & 1)
        flags |= kTakesParentAlpha;
    restartWhenShown = (r->flags & 2) ? 1 : 0;
}

int CSequenceNode::Step(uint16_t n)
{
    if (counter == kStopped)
        return -1;
    // Example with k = 10: a counter of 8 and n = 3 give 11, which stops; after Restart, Step(1)
    // gives 0. When a step stops the counter, the stopped value is returned as 65535, not -1.
    uint32_t next = counter == kRestarting ? uint16_t(n - 1) : uint32_t(counter) + n;
    if (next >= state.k)
        next = kStopped;
    counter = uint16_t(next);
    return counter;
}
