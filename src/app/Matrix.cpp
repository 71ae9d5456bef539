/*
 * Gives each CMatrix its own 16-byte aligned Mat4 block, allocated at construction and freed at
 * destruction; copying copies values between blocks. Setters and moves edit elements directly. The
 * Rotate methods call through a function table kept in an atomic pointer. InitMatrixFunctions sets
 * that pointer from the CPU features, and FreeMatrixScratch sets it back to null, which selects
 * the scalar set.
 */
#include "app/Matrix.h"

#include "app/CpuFeatures.h"
#include "platform/Memory.h"

#include <atomic>
#include <cmath>
#include <new>

namespace {

plat::Mat4* AllocateMatrix()
{
    // Failure throws, as plain new does, so m_m is never null in a constructed matrix.
    void* block = plat::AlignedAlloc(sizeof(plat::Mat4), 16);
    if (!block)
        throw std::bad_alloc();
    return new (block) plat::Mat4;
}

alignas(16) const plat::Mat4 g_identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Read on every rotation by any thread, written at start-up and shut-down.
std::atomic<const MatrixFunctionTable*> g_functions{nullptr};

} // namespace

CMatrix::CMatrix() : m_m(AllocateMatrix()) { *m_m = g_identity; }

CMatrix::~CMatrix() { plat::AlignedFree(m_m); }

CMatrix::CMatrix(const CMatrix& other) : m_m(AllocateMatrix()) { *m_m = *other.m_m; }

CMatrix& CMatrix::operator=(const CMatrix& other)
{
    *m_m = *other.m_m;
    return *this;
}

void CMatrix::SetIdentity() { *m_m = g_identity; }

// m[3][3] is left as it was.
void CMatrix::SetTranslation(float x, float y, float z)
{
    m_m->m[3][0] = x;
    m_m->m[3][1] = y;
    m_m->m[3][2] = z;
}

void CMatrix::SetRotation(float a, float b, float c)
{
    plat::Mat4 r;
    BuildEulerRotation(&r, a, b, c);
    // Only the 3x3 part is copied, so row 3 and the fourth column survive.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_m->m[i][j] = r.m[i][j];
}

void CMatrix::MoveAlongX(float d)
{
    // For example, d = 2 with row 0 = (1, 0, 0) adds 2 to the position's x. After ScaleAxes
    // enlarges row 0, the step grows with it.
    for (int j = 0; j < 3; ++j)
        m_m->m[3][j] += d * m_m->m[0][j];
}

void CMatrix::MoveAlongY(float d)
{
    for (int j = 0; j < 3; ++j)
        m_m->m[3][j] += d * m_m->m[1][j];
}

void CMatrix::RotateX(float angle) { GetMatrixFunctions().rotateX(m_m, angle); }
void CMatrix::RotateY(float angle) { GetMatrixFunctions().rotateY(m_m, angle); }
void CMatrix::RotateZ(float angle) { GetMatrixFunctions().rotateZ(m_m, angle); }
void CMatrix::RotateEuler(float a, float b, float c) { GetMatrixFunctions().rotateEuler(m_m, a, b, c); }

void CMatrix::ScaleAxes(float sx, float sy, float sz)
{
    // Each local axis row is scaled and the position is not; for example, sx = 2 doubles row 0.
    const float scale[3] = {sx, sy, sz};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_m->m[i][j] *= scale[i];
}

// With a = b = 0 this is a turn about z: row 0 is (cc, sc, 0) and row 1 is (-sc, cc, 0). All three
// angles 0 give the identity.
void BuildEulerRotation(plat::Mat4* out, float a, float b, float c)
{
    const float sa = std::sin(a), ca = std::cos(a);
    const float sb = std::sin(b), cb = std::cos(b);
    const float sc = std::sin(c), cc = std::cos(c);
    *out = plat::Mat4{{{cc * cb + sa * sb * sc, sc * ca, sa * sc * cb - cc * sb, 0},
                       {sa * sb * cc - sc * cb, cc * ca, sc * sb + sa * cc * cb, 0},
                       {sb * ca, -sa, cb * ca, 0},
                       {0, 0, 0, 1}}};
}

const MatrixFunctionTable& GetMatrixFunctions()
{
    // The acquire load pairs with the release store in SelectMatrixFunctions. A null pointer,
    // before Init or after FreeMatrixScratch, means the scalar set.
    const MatrixFunctionTable* table = g_functions.load(std::memory_order_acquire);
    return table ? *table : GetX87MatrixFunctions();
}

void SelectMatrixFunctions(const MatrixFunctionTable& table) { g_functions.store(&table, std::memory_order_release); }

void InitMatrixFunctions() { InitMatrixFunctions(GetCpuFeatures()); }

void InitMatrixFunctions(const CCpuFeatures& features)
{
    SelectMatrixFunctions(features.HasSse() ? GetSseMatrixFunctions() : GetX87MatrixFunctions());
}

void FreeMatrixScratch() { g_functions.store(nullptr, std::memory_order_release); }

const plat::Mat4& IdentityMatrix() { return g_identity; }
