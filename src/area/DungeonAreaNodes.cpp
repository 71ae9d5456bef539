/*
 * Reads the world pose of scene nodes in a room instance: the translation and three angles taken
 * from a node's freshly updated world matrix, with node lookup by exact name or by name pattern in
 * channel order. NodePoint and NodeTurn then map offsets given in a node's own frame into world
 * space, with or without its translation.
 */
#include "area/DungeonAreaNodes.h"

#include <cmath>

#include "model/ModelInstance.h"
#include "model/NamePattern.h"

NodePose PoseOfNode(CSceneNode* node)
{
    NodePose pose;
    // UpdateWorldMatrix is called so the pose reflects current transforms; the position is the
    // matrix's translation row.
    pose.world = node->UpdateWorldMatrix();
    const plat::Mat4& m = pose.world;
    pose.position[0] = m.m[3][0];
    pose.position[1] = m.m[3][1];
    pose.position[2] = m.m[3][2];
    // Row vectors, x turned first: the first row carries cos y cos z, cos y sin z, -sin y.
    const float sy = -m.m[0][2];
    // Rounding can push the sine just past plus or minus 1, where asin returns NaN, so it is
    // clamped first.
    pose.rotation[1] = std::asin(sy < -1.0f ? -1.0f : sy > 1.0f ? 1.0f : sy);
    pose.rotation[2] = std::atan2(m.m[0][1], m.m[0][0]);
    pose.rotation[0] = std::atan2(m.m[1][2], m.m[2][2]);
    return pose;
}

bool NodePoseOf(CModelInstance* inst, const char* name, NodePose* out)
{
    CSceneNode* node = inst ? inst->FindNode(name) : nullptr;
    if (!node)
        return false;
    *out = PoseOfNode(node);
    return true;
}

void ForEachNode(CModelInstance* inst, const char* pattern, const std::function<void(CSceneNode*)>& fn)
{
    AnimationRecord* anim = inst ? inst->Animation() : nullptr;
    if (!anim)
        return;
    const NamePattern p = PrepareNamePattern(pattern);
    // The loop stops at the shorter of the animation's channels and the instance's slots, so
    // neither is indexed past its end.
    for (size_t i = 0; i < anim->channels.size() && i < inst->ChannelCount(); ++i) {
        CSceneNode* node = inst->Slot(i).scene;
        if (node && MatchNodeName(p, anim->channels[i].entry))
            fn(node);
    }
}

plat::Vec3 NodePoint(const NodePose& pose, float x, float y, float z)
{
    const plat::Vec3 v { x, y, z };
    plat::Vec3 out;
    plat::Vec3TransformCoord(&out, &v, &pose.world);
    return out;
}

plat::Vec3 NodeTurn(const NodePose& pose, float x, float y, float z)
{
    const plat::Vec3 v { x, y, z };
    plat::Vec3 out;
    plat::Vec3TransformNormal(&out, &v, &pose.world);
    return out;
}
