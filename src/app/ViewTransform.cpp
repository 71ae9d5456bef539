/*
 * The view matrix is built from the camera matrix; two small helpers fill and add float arrays.
 */
#include "app/ViewTransform.h"

#include <cstring>

CViewTransform* g_pViewTransform = nullptr;

CViewTransform::CViewTransform() : m_view(IdentityMatrix()) {}

CViewTransform::~CViewTransform() = default;

void CViewTransform::UpdateViewMatrix()
{
    const plat::Mat4& c = Get();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m_view.m[i][j] = c.m[j][i];
        m_view.m[i][3] = 0.0f;
    }
    for (int j = 0; j < 3; ++j)
        m_view.m[3][j] = -(c.m[3][0] * c.m[j][0] + c.m[3][1] * c.m[j][1] + c.m[3][2] * c.m[j][2]);
    m_view.m[3][3] = 1.0f;
}

void SetIdentityMatrix(float* m) { std::memcpy(m, &IdentityMatrix(), sizeof(plat::Mat4)); }

void AddVector4(float* out, const float* a, const float* b)
{
    for (int i = 0; i < 4; ++i)
        out[i] = a[i] + b[i];
}
