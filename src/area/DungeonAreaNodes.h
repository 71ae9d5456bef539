#pragma once
// Reading the named nodes of a bound room instance: their world pose, every node of a name pattern
// in channel order, and points given in a node's own frame.
#include <functional>

#include "platform/Math3d.h"

class CModelInstance;
class CSceneNode;

struct NodePose {
    float position[3] = { 0.0f, 0.0f, 0.0f };
    float rotation[3] = { 0.0f, 0.0f, 0.0f }; // angles about x, y, z taken from the world matrix
    plat::Mat4 world;
};

NodePose PoseOfNode(CSceneNode* node);
// False when the instance has no node of that name.
bool NodePoseOf(CModelInstance* inst, const char* name, NodePose* out);
// Every node whose name matches the pattern ('*' and '?' allowed), in channel order.
void ForEachNode(CModelInstance* inst, const char* pattern, const std::function<void(CSceneNode*)>& fn);
// A point of the node's own frame taken through its full matrix.
plat::Vec3 NodePoint(const NodePose& pose, float x, float y, float z);
// A vector turned by the node's rotation only.
plat::Vec3 NodeTurn(const NodePose& pose, float x, float y, float z);
