#pragma once
// The camera's projection: a left-handed perspective for row vectors, aspect given as height /
// width (0.75 for 800x600).
#include "app/Matrix.h"

class CProjection : public CMatrix {
public:
    CProjection() = default;
    ~CProjection() override = default;

    void SetPerspective(float fov, float aspect, float nearPlane, float farPlane);
    // Gives the matrix to the device as its projection transform.
    void Apply() const;

    float farPlane = 0.0f, nearPlane = 0.0f, aspect = 0.0f, fov = 0.0f;
};

// The camera of the core; null before the display-side start-up and after shut-down.
extern CProjection* g_pCamera;
