/*
 * Row-vector 4x4 matrix, vector and quaternion helpers in the left-handed convention. A point is a
 * row multiplied on the left of the matrix, translation sits in the last row, and
 * MatrixMultiply(a, b) applies a first, then b. Each function writes its result through out and
 * returns out. MatrixMultiply, MatrixTranspose and Vec4Transform build the result in a temporary
 * before storing it, so out may be one of their inputs. Zero-length vectors normalise to zero
 * instead of dividing by zero.
 */
#include "platform/Math3d.h"

#include <cmath>

namespace plat {

Mat4* MatrixIdentity(Mat4* out)
{
    *out = Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    return out;
}

Mat4* MatrixMultiply(Mat4* out, const Mat4* a, const Mat4* b)
{
    // r.m[i][j] is row i of a dotted with column j of b. The temporary lets out be a or b, which
    // MatrixRotationYawPitchRoll relies on.
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                        a->m[i][3] * b->m[3][j];
    *out = r;
    return out;
}

Mat4* MatrixInverse(Mat4* out, float* determinant, const Mat4* mat)
{
    const float* m = &mat->m[0][0];
    float inv[16];
    // Cofactor expansion over the flat row-major array m[0..15]: inv receives the adjugate, each
    // entry a signed 3x3 minor.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The determinant expands along the first row, reusing the cofactors already held in inv[0],
    // inv[4], inv[8] and inv[12].
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (determinant)
        *determinant = det;
    // A singular matrix returns nullptr and leaves out untouched, though the determinant is still
    // reported. Only an exact zero counts, so a nearly singular matrix yields huge entries.
    if (det == 0.0f)
        return nullptr;
    float r = 1.0f / det;
    for (int i = 0; i < 16; ++i)
        (&out->m[0][0])[i] = inv[i] * r;
    return out;
}

Mat4* MatrixTranspose(Mat4* out, const Mat4* m)
{
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

Mat4* MatrixTranslation(Mat4* out, float x, float y, float z)
{
    MatrixIdentity(out);
    // With row vectors, the translation occupies the fourth row, so (x0, y0, z0, 1) times this
    // matrix adds x, y and z.
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
    return out;
}

Mat4* MatrixScaling(Mat4* out, float x, float y, float z)
{
    *out = Mat4{{{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}}};
    return out;
}

Mat4* MatrixRotationX(Mat4* out, float a)
{
    // Worked example: at a = pi/2, s is 1 and c is 0, so the row (0,1,0,0) becomes (0,0,1,0) and
    // +y turns to +z.
    float s = std::sin(a), c = std::cos(a);
    *out = Mat4{{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
    return out;
}

Mat4* MatrixRotationY(Mat4* out, float a)
{
    // -s sits at [0][2] and s at [2][0], so at pi/2, +x turns to -z.
    float s = std::sin(a), c = std::cos(a);
    *out = Mat4{{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
    return out;
}

Mat4* MatrixRotationZ(Mat4* out, float a)
{
    float s = std::sin(a), c = std::cos(a);
    *out = Mat4{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    return out;
}

Mat4* MatrixRotationAxis(Mat4* out, const Vec3* axis, float a)
{
    Vec3 n;
    Vec3Normalize(&n, axis);
    // Axis-angle rotation in row form, with the axis normalised first. A zero axis leaves c on the
    // diagonal and nothing else.
    float s = std::sin(a), c = std::cos(a), t = 1.0f - c;
    *out = Mat4{{{t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0},
                 {t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0},
                 {t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0},
                 {0, 0, 0, 1}}};
    return out;
}

Mat4* MatrixRotationYawPitchRoll(Mat4* out, float yaw, float pitch, float roll)
{
    Mat4 z, x, y;
    MatrixRotationZ(&z, roll);
    MatrixRotationX(&x, pitch);
    MatrixRotationY(&y, yaw);
    // Roll, then pitch, then yaw: in row-vector order, Z * X * Y applies Z to a point first.
    MatrixMultiply(out, &z, &x);
    return MatrixMultiply(out, out, &y);
}

Mat4* MatrixRotationQuaternion(Mat4* out, const Quat* q)
{
    // The formula presumes a unit quaternion; q is not normalised here.
    float x = q->x, y = q->y, z = q->z, w = q->w;
    *out = Mat4{{{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0},
                 {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0},
                 {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0},
                 {0, 0, 0, 1}}};
    return out;
}

Mat4* MatrixLookAtLH(Mat4* out, const Vec3* eye, const Vec3* at, const Vec3* up)
{
    // z is the view direction, x = up × z is the right axis, and y = z × x is the recomputed up.
    // The columns hold this basis, and the last row moves the eye to the origin.
    Vec3 d{at->x - eye->x, at->y - eye->y, at->z - eye->z};
    Vec3 z, x, y, t;
    Vec3Normalize(&z, &d);
    // When up is parallel to the view direction, this cross product is zero and both x and y come
    // out zero.
    Vec3Cross(&t, up, &z);
    Vec3Normalize(&x, &t);
    Vec3Cross(&y, &z, &x);
    *out = Mat4{{{x.x, y.x, z.x, 0},
                 {x.y, y.y, z.y, 0},
                 {x.z, y.z, z.z, 0},
                 {-Vec3Dot(&x, eye), -Vec3Dot(&y, eye), -Vec3Dot(&z, eye), 1}}};
    return out;
}

Mat4* MatrixPerspectiveFovLH(Mat4* out, float fovY, float aspect, float zn, float zf)
{
    float ys = 1.0f / std::tan(fovY / 2.0f);
    float xs = ys / aspect;
    // After the divide by w, which the 1 at [2][3] sets to the view z, q maps depth zn to 0 and zf
    // to 1. Example: zn 1 and zf 101 give q 1.01; at z 1, 1.01 * (1 - 1) / 1 = 0, and at z 101,
    // 1.01 * 100 / 101 = 1.
    float q = zf / (zf - zn);
    *out = Mat4{{{xs, 0, 0, 0}, {0, ys, 0, 0}, {0, 0, q, 1}, {0, 0, -zn * q, 0}}};
    return out;
}

// Depth maps linearly from zn to 0 and zf to 1: z / (zf - zn) + zn / (zn - zf) equals (z - zn) /
// (zf - zn).
Mat4* MatrixOrthoLH(Mat4* out, float w, float h, float zn, float zf)
{
    *out = Mat4{{{2 / w, 0, 0, 0}, {0, 2 / h, 0, 0}, {0, 0, 1 / (zf - zn), 0}, {0, 0, zn / (zn - zf), 1}}};
    return out;
}

// The last row shifts the centres of [l, r] and [b, t] to 0. For example, l 0 and r 640 give x' =
// x / 320 - 1, which runs from -1 at 0 to 1 at 640.
Mat4* MatrixOrthoOffCenterLH(Mat4* out, float l, float r, float b, float t, float zn, float zf)
{
    *out = Mat4{{{2 / (r - l), 0, 0, 0},
                 {0, 2 / (t - b), 0, 0},
                 {0, 0, 1 / (zf - zn), 0},
                 {(l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1}}};
    return out;
}

float Vec3Length(const Vec3* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }

float Vec3Dot(const Vec3* a, const Vec3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

Vec3* Vec3Cross(Vec3* out, const Vec3* a, const Vec3* b)
{
    *out = Vec3{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    return out;
}

Vec3* Vec3Normalize(Vec3* out, const Vec3* v)
{
    float len = Vec3Length(v);
    if (len == 0.0f) {
        *out = Vec3{0, 0, 0};
        return out;
    }
    *out = Vec3{v->x / len, v->y / len, v->z / len};
    return out;
}

Vec4* Vec4Transform(Vec4* out, const Vec4* v, const Mat4* m)
{
    Vec4 r;
    r.x = v->x * m->m[0][0] + v->y * m->m[1][0] + v->z * m->m[2][0] + v->w * m->m[3][0];
    r.y = v->x * m->m[0][1] + v->y * m->m[1][1] + v->z * m->m[2][1] + v->w * m->m[3][1];
    r.z = v->x * m->m[0][2] + v->y * m->m[1][2] + v->z * m->m[2][2] + v->w * m->m[3][2];
    r.w = v->x * m->m[0][3] + v->y * m->m[1][3] + v->z * m->m[2][3] + v->w * m->m[3][3];
    *out = r;
    return out;
}

Vec4* Vec3Transform(Vec4* out, const Vec3* v, const Mat4* m)
{
    Vec4 in{v->x, v->y, v->z, 1.0f};
    return Vec4Transform(out, &in, m);
}

Vec3* Vec3TransformCoord(Vec3* out, const Vec3* v, const Mat4* m)
{
    Vec4 r;
    Vec3Transform(&r, v, m);
    // A w of 0 leaves x, y and z undivided, rather than dividing by zero.
    float w = r.w == 0.0f ? 1.0f : r.w;
    *out = Vec3{r.x / w, r.y / w, r.z / w};
    return out;
}

Vec3* Vec3TransformNormal(Vec3* out, const Vec3* v, const Mat4* m)
{
    // A w of 0 drops the translation row, so only rotation and scale act on a direction.
    Vec4 in{v->x, v->y, v->z, 0.0f}, r;
    Vec4Transform(&r, &in, m);
    *out = Vec3{r.x, r.y, r.z};
    return out;
}

Quat* QuaternionRotationAxis(Quat* out, const Vec3* axis, float angle)
{
    Vec3 n;
    Vec3Normalize(&n, axis);
    // Half-angle form: an angle of pi around (0,0,1) gives (0,0,1,0), up to rounding in the
    // cosine.
    float s = std::sin(angle / 2.0f);
    *out = Quat{n.x * s, n.y * s, n.z * s, std::cos(angle / 2.0f)};
    return out;
}

Quat* QuaternionRotationMatrix(Quat* out, const Mat4* m)
{
    float trace = m->m[0][0] + m->m[1][1] + m->m[2][2];
    Quat q;
    // Each branch divides by whichever of w, x, y or z is largest, keeping s away from zero. The
    // trace test picks the w branch.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = Quat{(m->m[1][2] - m->m[2][1]) / s, (m->m[2][0] - m->m[0][2]) / s, (m->m[0][1] - m->m[1][0]) / s,
                 0.25f * s};
    } else if (m->m[0][0] > m->m[1][1] && m->m[0][0] > m->m[2][2]) {
        float s = std::sqrt(1.0f + m->m[0][0] - m->m[1][1] - m->m[2][2]) * 2.0f;
        q = Quat{0.25f * s, (m->m[0][1] + m->m[1][0]) / s, (m->m[2][0] + m->m[0][2]) / s,
                 (m->m[1][2] - m->m[2][1]) / s};
    } else if (m->m[1][1] > m->m[2][2]) {
        float s = std::sqrt(1.0f + m->m[1][1] - m->m[0][0] - m->m[2][2]) * 2.0f;
        q = Quat{(m->m[0][1] + m->m[1][0]) / s, 0.25f * s, (m->m[1][2] + m->m[2][1]) / s,
                 (m->m[2][0] - m->m[0][2]) / s};
    } else {
        float s = std::sqrt(1.0f + m->m[2][2] - m->m[0][0] - m->m[1][1]) * 2.0f;
        q = Quat{(m->m[2][0] + m->m[0][2]) / s, (m->m[1][2] + m->m[2][1]) / s, 0.25f * s,
                 (m->m[0][1] - m->m[1][0]) / s};
    }
    *out = q;
    return out;
}

Quat* QuaternionNormalize(Quat* out, const Quat* q)
{
    float len = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w);
    // A zero quaternion comes back as all zeros rather than dividing by zero.
    if (len == 0.0f) {
        *out = Quat{0, 0, 0, 0};
        return out;
    }
    *out = Quat{q->x / len, q->y / len, q->z / len, q->w / len};
    return out;
}

Quat* QuaternionSlerp(Quat* out, const Quat* a, const Quat* b, float t)
{
    float cosom = a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
    float sign = 1.0f;
    // q and -q are the same rotation; negating b's weight when the dot product is negative takes
    // the shorter arc.
    if (cosom < 0.0f) {
        cosom = -cosom;
        sign = -1.0f;
    }
    float s0, s1;
    // Nearly equal inputs make sin(omega) tiny, so plain linear weights are used instead; that
    // result is not renormalised.
    if (1.0f - cosom > 1e-6f) {
        float omega = std::acos(cosom);
        float sinom = std::sin(omega);
        s0 = std::sin((1.0f - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    } else {
        s0 = 1.0f - t;
        s1 = t;
    }
    s1 *= sign;
    *out = Quat{s0 * a->x + s1 * b->x, s0 * a->y + s1 * b->y, s0 * a->z + s1 * b->z, s0 * a->w + s1 * b->w};
    return out;
}

Quat* QuaternionMultiply(Quat* out, const Quat* a, const Quat* b)
{
    // Applying a then b: the product b-hat * a-hat in Hamilton order.
    Quat r;
    // Example: a = b = (0,0,1,0), a half turn about z, gives (0,0,0,-1), a full turn, which is the
    // same rotation as the identity.
    r.w = b->w * a->w - b->x * a->x - b->y * a->y - b->z * a->z;
    r.x = b->w * a->x + b->x * a->w + b->y * a->z - b->z * a->y;
    r.y = b->w * a->y - b->x * a->z + b->y * a->w + b->z * a->x;
    r.z = b->w * a->z + b->x * a->y - b->y * a->x + b->z * a->w;
    *out = r;
    return out;
}

} // namespace plat
