/*
 * Builds a camera's view matrix from a position and angles, and supplies one shared default
 * camera.
 */
#include "model/CameraNode.h"

#include "model/SceneNode.h"

CCameraNode::CCameraNode(ModelObjectEntry* e) : entry(e) { plat::MatrixIdentity(&view); }

void CCameraNode::SetView(const plat::Vec3& position, const plat::Vec3& angles)
{
    plat::Mat4 flip, m;
    plat::MatrixRotationX(&flip, 3.14159265358979f);
    m = RotationProductXYZ(angles.x, angles.y, angles.z);
    plat::MatrixMultiply(&m, &flip, &m);
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    // A camera matrix that cannot be inverted leaves the view at identity.
    if (!plat::MatrixInverse(&view, nullptr, &m))
        plat::MatrixIdentity(&view);
}

CCameraNode& GetDefaultCamera()
{
    static CCameraNode camera;
    return camera;
}
