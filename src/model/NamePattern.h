#pragma once
// Looking objects up by name (exact, with wildcards, or through external entries) and the rotation
// helpers that turn rotation matrices into an axis and an angle and back.
#include <cstdint>

#include "model/ModelRecords.h"
#include "platform/Math3d.h"

struct NamePattern {
    char text[30];    // the first 30 characters, zero-filled
    uint8_t wildcard; // 1 when the copied part holds '*' or '?'
};

NamePattern PrepareNamePattern(const char* name);
bool NamesEqual(const char* a, const char* b);
// Follows external entries to the entry they stand for; null when one of them is unresolved.
ModelObjectEntry* ResolveExternalEntry(ModelObjectEntry* entry);
ModelObjectEntry* MatchNodeName(const NamePattern& pattern, ModelObjectEntry* entry);

struct AxisAngle {
    float x, y, z, angle;
};
AxisAngle MatrixToAxisAngle(const plat::Mat4& m);
plat::Mat4 AxisAngleToMatrix(float x, float y, float z, float angle);
void MultiplyRotationX(plat::Mat4* out, const plat::Mat4& m, float angle);
// Degrees to radians through a 1/65,536 turn, wrapped into [-pi, pi).
float QuantizeAngle(float degrees);
// Rx(x), then Ry(y), then Rz(z) for row vectors (x turns first); angles in radians.
plat::Mat4 RotationXYZ(float x, float y, float z);
