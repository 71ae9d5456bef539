/*
 * Keeps each node's local transform and alpha and derives world values by walking up parent links.
 * The setters replace the local matrix from Euler angles and mark the node dirty.
 * UpdateWorldMatrix and ComputeWorldAlpha then collect the chain up to a fixed depth and recompute
 * only from the highest stale node down to the queried node. Only nodes on that chain are
 * refreshed.
 */
#include "model/SceneNode.h"

CSceneNode::CSceneNode()
{
    plat::MatrixIdentity(&world);
    plat::MatrixIdentity(&local);
}

plat::Mat4 RotationProductZYX(float x, float y, float z)
{
    plat::Mat4 rx, ry, rz, out;
    plat::MatrixRotationX(&rx, x);
    plat::MatrixRotationY(&ry, y);
    plat::MatrixRotationZ(&rz, z);
    plat::MatrixMultiply(&out, &rz, &ry);
    plat::MatrixMultiply(&out, &out, &rx);
    return out;
}

plat::Mat4 RotationProductXYZ(float x, float y, float z)
{
    plat::Mat4 rx, ry, rz, out;
    plat::MatrixRotationX(&rx, x);
    plat::MatrixRotationY(&ry, y);
    plat::MatrixRotationZ(&rz, z);
    plat::MatrixMultiply(&out, &rx, &ry);
    plat::MatrixMultiply(&out, &out, &rz);
    return out;
}

namespace {
void SetTranslation(plat::Mat4& m, const plat::Vec3& t)
{
    m.m[3][0] = t.x;
    m.m[3][1] = t.y;
    m.m[3][2] = t.z;
}
} // namespace

void CSceneNode::SetTransformScaled(const plat::Vec3& t, const plat::Vec3& angles, const plat::Vec3& s)
{
    // Scale comes before the rotation so it acts along the model's own axes, and the translation
    // row is written afterwards, so it is neither scaled nor rotated.
    plat::Mat4 scale, r = RotationProductZYX(angles.x, angles.y, angles.z);
    plat::MatrixScaling(&scale, s.x, s.y, s.z);
    plat::MatrixMultiply(&local, &scale, &r);
    SetTranslation(local, t);
    dirty = 1;
}

void CSceneNode::SetRotationZYX(const plat::Vec3& angles)
{
    local = RotationProductZYX(angles.x, angles.y, angles.z);
    dirty = 1;
}

void CSceneNode::SetTransformXYZ(const plat::Vec3& t, const plat::Vec3& angles)
{
    local = RotationProductXYZ(angles.x, angles.y, angles.z);
    SetTranslation(local, t);
    dirty = 1;
}

void CSceneNode::SetTransformZYX(const plat::Vec3& t, const plat::Vec3& angles)
{
    local = RotationProductZYX(angles.x, angles.y, angles.z);
    SetTranslation(local, t);
    dirty = 1;
}

void CSceneNode::SetLocalAlpha(float a)
{
    localAlpha = a;
    if (flags & kTakesParentAlpha)
        flags |= kAlphaStale;
    else
        worldAlpha = a;
}

const plat::Mat4& CSceneNode::UpdateWorldMatrix()
{
    CSceneNode* chain[kMaxMatrixChain];
    int n = 0;
    // Ancestors past 63 levels are not collected; the last collected node still multiplies by its
    // parent's stored world matrix.
    for (CSceneNode* p = this; p && n < kMaxMatrixChain; p = p->parent)
        chain[n++] = p;
    int top = 0;
    // Searching from the root end finds the highest dirty node; with none dirty, top stays 0 and
    // only this node is recomputed from its parent.
    for (int i = n - 1; i >= 0; --i)
        if (chain[i]->dirty) {
            top = i;
            break;
        }
    for (int i = top; i >= 0; --i) {
        CSceneNode* node = chain[i];
        // With row vectors, local applies first and then the parent's world, so a child 1 unit
        // along x under a parent translated by 5 along x ends at 6.
        if (node->parent)
            plat::MatrixMultiply(&node->world, &node->local, &node->parent->world);
        else
            node->world = node->local;
        node->dirty = 0;
    }
    return world;
}

bool CSceneNode::ChainDirty() const
{
    int n = 0;
    for (const CSceneNode* p = this; p && n < kMaxMatrixChain; p = p->parent, ++n)
        if (p->dirty)
            return true;
    return false;
}

float CSceneNode::ComputeWorldAlpha()
{
    CSceneNode* chain[kMaxAlphaChain];
    int n = 0;
    // The chain stops at the first node that does not take its parent's alpha; that node is
    // included, because its world alpha is the base for the nodes below it.
    for (CSceneNode* p = this; p && n < kMaxAlphaChain; p = p->parent) {
        chain[n++] = p;
        if (!(p->flags & kTakesParentAlpha))
            break;
    }
    int top = 0;
    for (int i = n - 1; i >= 0; --i)
        if (chain[i]->flags & kAlphaStale) {
            top = i;
            break;
        }
    CSceneNode* first = chain[top];
    // Only the topmost stale node reads its parent's world alpha; the nodes below chain from it.
    // Example: parent 0.5, stale node local 0.8, child local 0.5 give 0.4 and 0.2.
    if (first->parent && (first->flags & kTakesParentAlpha))
        first->worldAlpha = first->parent->worldAlpha * first->localAlpha;
    first->flags &= uint8_t(~kAlphaStale);
    float running = first->worldAlpha;
    for (int i = top - 1; i >= 0; --i) {
        CSceneNode* node = chain[i];
        node->flags &= uint8_t(~kAlphaStale);
        running *= node->localAlpha;
        node->worldAlpha = running;
    }
    return worldAlpha;
}
