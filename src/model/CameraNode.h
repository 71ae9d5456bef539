#pragma once
// The camera of an animation: its view matrix and field of view, set by replayed camera records.
#include <cstdint>

#include "model/ModelRecords.h"
#include "platform/Math3d.h"

class CCameraNode {
public:
    explicit CCameraNode(ModelObjectEntry* entry = nullptr);
    // view = inverse(Rx(pi) * Rx(x) * Ry(y) * Rz(z) with the fourth row = position); radians.
    void SetView(const plat::Vec3& position, const plat::Vec3& angles);

    ModelObjectEntry* entry;
    uint32_t zero[2] = {0, 0};
    float fieldOfView = 45.0f;
    plat::Mat4 view;
};

// The process-wide default camera (no record, field of view 45).
CCameraNode& GetDefaultCamera();
