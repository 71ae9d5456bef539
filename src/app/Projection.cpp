/*
 * SetPerspective stores its inputs and rewrites the whole matrix; Apply hands it to the device
 * when one exists.
 */
#include "app/Projection.h"

#include "app/DisplayDevice.h"

#include <cmath>

CProjection* g_pCamera = nullptr;

void CProjection::SetPerspective(float fovValue, float aspectValue, float nearValue, float farValue)
{
    fov = fovValue;
    aspect = aspectValue;
    nearPlane = nearValue;
    farPlane = farValue;
    plat::Mat4& m = Get();
    for (auto& row : m.m)
        for (float& v : row)
            v = 0.0f;
    float s = std::sin(fov / 2.0f), c = std::cos(fov / 2.0f);
    float cot = c / s;
    // q maps depth near to 0 and far to 1 after the divide by w, which m[2][3] sets to z.
    float q = farPlane / (farPlane - nearPlane);
    m.m[0][0] = aspect * cot;
    m.m[1][1] = cot;
    m.m[2][2] = q;
    m.m[2][3] = 1.0f;
    m.m[3][2] = -q * nearPlane;
}

void CProjection::Apply() const
{
    if (g_pD3DDevice != nullptr)
        g_pD3DDevice->SetTransform(plat::gfx::TransformType::Projection, &Get());
}
