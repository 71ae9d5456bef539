// The two sets of rotation functions behind CMatrix.
#include "app/Matrix.h"

#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

// Scalar set: only the 3x3 part changes.

void RotateX87(plat::Mat4* m, int rowA, int rowB, float s, float c)
{
    // rowA <- c*rowA + s*rowB, rowB <- -s*rowA + c*rowB
    for (int j = 0; j < 3; ++j) {
        const float a = m->m[rowA][j], b = m->m[rowB][j];
        m->m[rowA][j] = c * a + s * b;
        m->m[rowB][j] = -s * a + c * b;
    }
}

void RotateXX87(plat::Mat4* m, float angle) { RotateX87(m, 1, 2, std::sin(angle), std::cos(angle)); }
// About y the sign of the sine is the other way round: row0 <- c*row0 - s*row2.
void RotateYX87(plat::Mat4* m, float angle) { RotateX87(m, 0, 2, -std::sin(angle), std::cos(angle)); }
void RotateZX87(plat::Mat4* m, float angle) { RotateX87(m, 0, 1, std::sin(angle), std::cos(angle)); }

void RotateEulerX87(plat::Mat4* m, float a, float b, float c)
{
    plat::Mat4 r;
    BuildEulerRotation(&r, a, b, c);
    for (int i = 0; i < 3; ++i) {
        const float m0 = m->m[i][0], m1 = m->m[i][1], m2 = m->m[i][2];
        for (int j = 0; j < 3; ++j)
            m->m[i][j] = m0 * r.m[0][j] + m1 * r.m[1][j] + m2 * r.m[2][j];
    }
}

const MatrixFunctionTable g_x87 = {RotateXX87, RotateYX87, RotateZX87, RotateEulerX87};

#if defined(__SSE__)

// Packed set: whole rows times broadcast scalars. Unaligned loads keep it usable on any Mat4;
// on aligned storage they cost the same as aligned ones.

void RotateSse(plat::Mat4* m, int rowA, int rowB, float s, float c)
{
    const __m128 a = _mm_loadu_ps(m->m[rowA]);
    const __m128 b = _mm_loadu_ps(m->m[rowB]);
    const __m128 vs = _mm_set1_ps(s), vc = _mm_set1_ps(c);
    _mm_storeu_ps(m->m[rowA], _mm_add_ps(_mm_mul_ps(vc, a), _mm_mul_ps(vs, b)));
    _mm_storeu_ps(m->m[rowB], _mm_sub_ps(_mm_mul_ps(vc, b), _mm_mul_ps(vs, a)));
}

void RotateXSse(plat::Mat4* m, float angle) { RotateSse(m, 1, 2, std::sin(angle), std::cos(angle)); }
void RotateYSse(plat::Mat4* m, float angle) { RotateSse(m, 0, 2, -std::sin(angle), std::cos(angle)); }
void RotateZSse(plat::Mat4* m, float angle) { RotateSse(m, 0, 1, std::sin(angle), std::cos(angle)); }

void RotateEulerSse(plat::Mat4* m, float a, float b, float c)
{
    // Each thread has its own scratch: the game and interface threads both turn matrices.
    alignas(16) thread_local plat::Mat4 scratch;
    BuildEulerRotation(&scratch, a, b, c);
    const __m128 r0 = _mm_load_ps(scratch.m[0]);
    const __m128 r1 = _mm_load_ps(scratch.m[1]);
    const __m128 r2 = _mm_load_ps(scratch.m[2]);
    for (int i = 0; i < 3; ++i) {
        const __m128 row = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(m->m[i][0]), r0),
                                                 _mm_mul_ps(_mm_set1_ps(m->m[i][1]), r1)),
                                      _mm_mul_ps(_mm_set1_ps(m->m[i][2]), r2));
        _mm_storeu_ps(m->m[i], row);
    }
}

const MatrixFunctionTable g_sse = {RotateXSse, RotateYSse, RotateZSse, RotateEulerSse};

#endif

} // namespace

const MatrixFunctionTable& GetX87MatrixFunctions() { return g_x87; }

const MatrixFunctionTable& GetSseMatrixFunctions()
{
#if defined(__SSE__)
    return g_sse;
#else
    return g_x87;
#endif
}
