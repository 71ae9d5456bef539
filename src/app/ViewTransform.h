#pragma once
// The camera's placement and the view matrix taken from it. The camera matrix (the CMatrix part)
// is where the camera stands and how it is turned; whoever moves the camera calls
// UpdateViewMatrix before the view is read.
#include "app/Matrix.h"

class CViewTransform : public CMatrix {
public:
    CViewTransform();
    ~CViewTransform() override;
    CViewTransform(const CViewTransform&) = default;
    CViewTransform& operator=(const CViewTransform&) = default;

    // The view matrix becomes the inverse of the camera matrix, taken as a rigid transform: the
    // camera's axes are assumed orthonormal, so the 3x3 part is transposed rather than inverted.
    void UpdateViewMatrix();

    const plat::Mat4& GetViewMatrix() const { return m_view; }

private:
    alignas(16) plat::Mat4 m_view;
};

// The core's view transform; null before the display-side start-up and after shut-down.
extern CViewTransform* g_pViewTransform;

// Writes the identity into 16 floats.
void SetIdentityMatrix(float* m);
// out = a + b over 4 floats; `out` may alias either input.
void AddVector4(float* out, const float* a, const float* b);
