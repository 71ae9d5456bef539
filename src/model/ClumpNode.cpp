/*
 * Builds a clump's node hierarchy from its record and drives it as a unit: collision over the
 * object children's meshes, name lookup, alpha and a draw pass. Nodes are made first and parented
 * in a second pass through the parent map. Empty places stay null and every loop skips them;
 * children are deleted only while kOwnsChildren is set.
 */
#include "model/ClumpNode.h"

#include "app/PointerTable.h"
#include "model/LightNode.h"
#include "model/ObjectNode.h"
#include "platform/Log.h"

void DrawMeshHook(const CMeshInstance& mesh, const plat::Mat4& world, float alpha)
{
    (void)mesh;
    (void)world;
    (void)alpha;
}

void DrawSequenceHook(const CSequenceNode& node) { (void)node; }

CClumpNode::CClumpNode(const COwnerTag& tag, ClumpRecord* r) : owner(tag), record(r)
{
    kind = kKindClump;
    if (!r) {
        plat::WriteLogLine("clump: no clump record; the clump stays empty");
        return;
    }
    // Index i matches record->children[i]; FindNodes relies on this.
    children.assign(r->children.size(), nullptr);
    for (size_t i = 0; i < r->children.size(); ++i) {
        ModelObjectEntry* own = r->children[i];
        // The node comes from the resolved entry, its flags from the clump's own entry.
        ModelObjectEntry* e = ResolveExternalEntry(own);
        if (!e || e->unresolved)
            continue;
        if (auto* o = RecordAs<ObjectRecord>(e, kKindObject)) {
            auto* node = new CObjectNode(owner, o);
            node->TakeObjectFlags(ObjectFlagsOf(own));
            children[i] = node;
        } else if (e->kind == kKindDummy) {
            children[i] = new CDummyNode(e);
        } else if (auto* s = RecordAs<SequenceRecord>(e, kKindSequence)) {
            children[i] = new CSequenceNode(s);
        }
    }
    // A separate pass, since a parent index may name a later child not yet built.
    for (uint32_t i = 0; i < children.size(); ++i)
        if (children[i])
            children[i]->parent = ClumpParentOf(i);
}

CClumpNode::~CClumpNode()
{
    if (clumpFlags & kOwnsChildren)
        for (CSceneNode* c : children)
            delete c;
}

CSceneNode* CClumpNode::ClumpParentOf(uint32_t i)
{
    if (!record || i >= record->parentMap.size())
        return this;
    uint16_t p = record->parentMap[i];
    // A parent without a node (an empty place) leaves the child under the clump itself.
    if (p == 0xFFFF || p >= children.size() || !children[p])
        return this;
    return children[p];
}

namespace {
template <class F>
void ForObjectMeshes(const std::vector<CSceneNode*>& children, F f)
{
    for (CSceneNode* c : children)
        if (c && c->kind == kKindObject) {
            auto* o = static_cast<CObjectNode*>(c);
            if (o->mesh && o->mesh->collision)
                f(*o->mesh->collision);
        }
}
} // namespace

void CClumpNode::EnableCollision()
{
    ForObjectMeshes(children, [](CCollisionMesh& m) { m.Register(0); });
}

void CClumpNode::EnableCollisionAs(uint32_t collisionFlags)
{
    ForObjectMeshes(children, [collisionFlags](CCollisionMesh& m) {
        m.Register(0);
        // Each mesh registers, then takes the caller's flags as its transform mode.
        m.transformMode = collisionFlags;
    });
}

void CClumpNode::DisableCollision()
{
    ForObjectMeshes(children, [](CCollisionMesh& m) { m.Unregister(); });
}

void CClumpNode::UpdateCollisionTransforms(CSceneNode* node)
{
    if (!node)
        return;
    // Rebuilt first so the meshes get the current transform.
    const plat::Mat4& w = node->UpdateWorldMatrix();
    SetCollisionMatrix(w);
}

void CClumpNode::SetCollisionMatrix(const plat::Mat4& m)
{
    ForObjectMeshes(children, [&m](CCollisionMesh& mesh) { mesh.SetTransform(m); });
}

CSceneNode* CClumpNode::FindNodes(const char* name, CPointerTable* list)
{
    if (!record)
        return nullptr;
    NamePattern pattern = PrepareNamePattern(name);
    for (size_t i = 0; i < children.size(); ++i) {
        // Matched against the record's entry by index; empty places are skipped before matching.
        if (!children[i] || !MatchNodeName(pattern, record->children[i]))
            continue;
        if (!list)
            return children[i];
        // With a list the loop goes on, so the result is then always null.
        list->FindOrAdd(children[i], children[i]->kind);
    }
    return nullptr;
}

void CClumpNode::SetAlpha(float a)
{
    for (CSceneNode* c : children)
        if (c && c->kind == kKindObject)
            c->SetLocalAlpha(a);
}

void CClumpNode::Draw()
{
    for (CSceneNode* c : children) {
        if (!c)
            continue;
        if (c->kind == kKindObject) {
            auto* o = static_cast<CObjectNode*>(c);
            const plat::Mat4& w = o->UpdateWorldMatrix();
            float alpha = o->ComputeWorldAlpha();
            // Every object's matrix and alpha are recomputed; only visibility 3 with alpha above
            // the light cut-off reaches the hook.
            if (o->mesh && o->visibility == 3 && alpha * 1.0f > CLightNode::kCutOff) {
                DrawMeshHook(*o->mesh, w, alpha);
                if ((o->objectFlags & CObjectNode::kDrawsMesh2) && o->mesh2)
                    DrawMeshHook(*o->mesh2, w, alpha);
            }
        } else if (c->kind == kKindSequence) {
            auto* s = static_cast<CSequenceNode*>(c);
            // A stopped sequence keeps its old world matrix.
            if (s->IsRunning()) {
                s->UpdateWorldMatrix();
                DrawSequenceHook(*s);
            }
        }
    }
}
