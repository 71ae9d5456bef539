#pragma once
// The vector and matrix functions the program took from its graphics helper library. Matrices are
// row-major with row vectors: a point p transforms as p * M, translation sits in the fourth row,
// and A * B applies A first.
#include <cstdint>

namespace plat {

struct Vec2 {
    float x, y;
};
struct Vec3 {
    float x, y, z;
};
struct Vec4 {
    float x, y, z, w;
};
struct Quat {
    float x, y, z, w;
};

struct Mat4 {
    float m[4][4];
    float& operator()(int r, int c) { return m[r][c]; }
    float operator()(int r, int c) const { return m[r][c]; }
};

Mat4* MatrixIdentity(Mat4* out);
// out = a * b; `out` may alias either input.
Mat4* MatrixMultiply(Mat4* out, const Mat4* a, const Mat4* b);
// Returns nullptr (and leaves `out` alone) when `m` is singular; `determinant` may be null.
Mat4* MatrixInverse(Mat4* out, float* determinant, const Mat4* m);
Mat4* MatrixTranspose(Mat4* out, const Mat4* m);
Mat4* MatrixTranslation(Mat4* out, float x, float y, float z);
Mat4* MatrixScaling(Mat4* out, float x, float y, float z);
Mat4* MatrixRotationX(Mat4* out, float angle);
Mat4* MatrixRotationY(Mat4* out, float angle);
Mat4* MatrixRotationZ(Mat4* out, float angle);
Mat4* MatrixRotationAxis(Mat4* out, const Vec3* axis, float angle);
// Roll about z first, then pitch about x, then yaw about y.
Mat4* MatrixRotationYawPitchRoll(Mat4* out, float yaw, float pitch, float roll);
Mat4* MatrixRotationQuaternion(Mat4* out, const Quat* q);
Mat4* MatrixLookAtLH(Mat4* out, const Vec3* eye, const Vec3* at, const Vec3* up);
Mat4* MatrixPerspectiveFovLH(Mat4* out, float fovY, float aspect, float zNear, float zFar);
Mat4* MatrixOrthoLH(Mat4* out, float width, float height, float zNear, float zFar);
Mat4* MatrixOrthoOffCenterLH(Mat4* out, float left, float right, float bottom, float top, float zNear,
                             float zFar);

float Vec3Length(const Vec3* v);
float Vec3Dot(const Vec3* a, const Vec3* b);
Vec3* Vec3Cross(Vec3* out, const Vec3* a, const Vec3* b);
// A zero vector normalises to zero, never to NaN.
Vec3* Vec3Normalize(Vec3* out, const Vec3* v);
// (x, y, z, 1) * M, divided by the resulting w.
Vec3* Vec3TransformCoord(Vec3* out, const Vec3* v, const Mat4* m);
// (x, y, z, 0) * M: directions ignore the translation.
Vec3* Vec3TransformNormal(Vec3* out, const Vec3* v, const Mat4* m);
// (x, y, z, 1) * M without the division.
Vec4* Vec3Transform(Vec4* out, const Vec3* v, const Mat4* m);
Vec4* Vec4Transform(Vec4* out, const Vec4* v, const Mat4* m);

Quat* QuaternionRotationAxis(Quat* out, const Vec3* axis, float angle);
Quat* QuaternionRotationMatrix(Quat* out, const Mat4* m);
Quat* QuaternionNormalize(Quat* out, const Quat* q);
Quat* QuaternionSlerp(Quat* out, const Quat* a, const Quat* b, float t);
// out = a * b: the rotation a followed by b.
Quat* QuaternionMultiply(Quat* out, const Quat* a, const Quat* b);

} // namespace plat
