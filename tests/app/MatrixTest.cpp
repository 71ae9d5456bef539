/*
 * Tests the matrix code through the CMatrix wrapper and through the x87 and SSE function tables,
 * which rotate a matrix in place. Expected values are built with the plat:: rotation builders and
 * multiply, then compared element by element within a tolerance. Axis turns are checked as the
 * axis rotation times the matrix, and the Euler turn as the matrix times the rotation. Other tests
 * pin where the two tables agree and differ, how a table is chosen from CPU features, and that the
 * SSE Euler turn works while two threads use it at once.
 */
#include "app/Angle.h"
#include "app/CpuFeatures.h"
#include "app/Matrix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

using plat::Mat4;

namespace {

// Compares only the top-left rows × cols block; a tolerance of 0 demands exact equality.
void ExpectMatrixNear(const Mat4& actual, const Mat4& expected, float tolerance, int rows = 4, int cols = 4)
{
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << "element [" << i << "][" << j << "]";
}

// An affine matrix with a turned, scaled 3x3 part and a position.
Mat4 SampleAffine()
{
    // Rows 0 and 2 are scaled by different factors so the 3x3 part is not a pure rotation; row 3
    // holds the position 10, -4, 2.5.
    Mat4 m;
    plat::MatrixRotationYawPitchRoll(&m, 0.4f, -1.2f, 2.1f);
    for (int j = 0; j < 3; ++j) {
        m.m[0][j] *= 1.5f;
        m.m[2][j] *= 0.75f;
    }
    m.m[3][0] = 10.0f;
    m.m[3][1] = -4.0f;
    m.m[3][2] = 2.5f;
    return m;
}

// Restores the default table after a test that selects one.
struct TableGuard {
    ~TableGuard() { FreeMatrixScratch(); }
};

class MatrixVariantTest : public ::testing::TestWithParam<bool> {
protected:
    // A parameter of false selects the x87 table and true selects the SSE table.
    const MatrixFunctionTable& Table() const { return GetParam() ? GetSseMatrixFunctions() : GetX87MatrixFunctions(); }
};

} // namespace

TEST(CMatrix, StorageIsAlignedAndCopiedByValue)
{
    CMatrix a;
    // The storage is 16-byte aligned and starts as the exact identity; the copy has storage of its
    // own.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&a.Get()) % 16, 0u);
    ExpectMatrixNear(a.Get(), IdentityMatrix(), 0.0f);
    a.SetTranslation(1, 2, 3);
    CMatrix b(a);
    EXPECT_NE(&a.Get(), &b.Get());
    b.SetTranslation(4, 5, 6);
    EXPECT_EQ(a(3, 0), 1.0f);
    EXPECT_EQ(b(3, 0), 4.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&IdentityMatrix()) % 16, 0u);
}

TEST(CMatrix, SetRotationIsYawPitchRollAndKeepsTheRest)
{
    const float angles[][3] = {{0, 0, 0}, {0.3f, -1.1f, 2.0f}, {kAnglePi / 2, kAnglePi / 3, -kAnglePi / 4}, {-2.9f, 3.0f, 0.01f}};
    for (const auto& abc : angles) {
        CMatrix m;
        m(0, 3) = 0.25f;
        m.SetTranslation(7, 8, 9);
        m.SetRotation(abc[0], abc[1], abc[2]);
        Mat4 expected;
        // R = Rz(c) * Rx(a) * Ry(b): roll c, pitch a, yaw b.
        plat::MatrixRotationYawPitchRoll(&expected, abc[1], abc[0], abc[2]);
        // Only the 3x3 part is compared within tolerance; (0,3), the translation and (3,3) must
        // survive exactly.
        ExpectMatrixNear(m.Get(), expected, 1e-6f, 3, 3);
        EXPECT_EQ(m(0, 3), 0.25f);
        EXPECT_EQ(m(3, 0), 7.0f);
        EXPECT_EQ(m(3, 2), 9.0f);
        EXPECT_EQ(m(3, 3), 1.0f);
    }
}

TEST_P(MatrixVariantTest, AxisRotationsTurnAboutTheOwnAxes)
{
    using Rot = Mat4* (*)(Mat4*, float);
    struct Axis {
        void (*turn)(Mat4*, float);
        Rot formula;
    };
    const Axis axes[] = {{Table().rotateX, plat::MatrixRotationX},
                         {Table().rotateY, plat::MatrixRotationY},
                         {Table().rotateZ, plat::MatrixRotationZ}};
    for (const Axis& axis : axes) {
        for (float t : {0.0f, 0.7f, -2.5f, kAnglePi / 2, 3.1f}) {
            Mat4 m = SampleAffine(), r, expected;
            axis.formula(&r, t);
            // expected = r × m, so the turn combines m's rows, about the matrix's own axes.
            plat::MatrixMultiply(&expected, &r, &m);
            axis.turn(&m, t);
            ExpectMatrixNear(m, expected, 1e-6f);
        }
    }
}

TEST_P(MatrixVariantTest, EulerRotationMultipliesTheThreeByThreePart)
{
    const float angles[][3] = {{0.3f, -1.1f, 2.0f}, {kAnglePi / 2, 0, 0}, {-0.5f, 2.8f, -3.0f}};
    for (const auto& abc : angles) {
        Mat4 m = SampleAffine(), r, expected;
        plat::MatrixRotationYawPitchRoll(&r, abc[1], abc[0], abc[2]);
        plat::MatrixMultiply(&expected, &m, &r);
        Table().rotateEuler(&m, abc[0], abc[1], abc[2]);
        // Only three rows are compared, because row 3 of m × r is the rotated position, while the
        // table leaves the position as it was; the next lines check that exactly.
        ExpectMatrixNear(m, expected, 1e-6f, 3, 4);
        // The position row is not turned.
        EXPECT_EQ(m.m[3][0], 10.0f);
        EXPECT_EQ(m.m[3][1], -4.0f);
        EXPECT_EQ(m.m[3][2], 2.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(BothSets, MatrixVariantTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sse" : "X87"; });

TEST(MatrixFunctions, BothSetsAgreeOnAffineMatrices)
{
    const MatrixFunctionTable& x87 = GetX87MatrixFunctions();
    const MatrixFunctionTable& sse = GetSseMatrixFunctions();
    // A chain of X, Y, Z and Euler turns must give the same result from both tables within 1e-6.
    for (float t : {-3.0f, -1.0f, 0.2f, 1.9f}) {
        Mat4 a = SampleAffine(), b = SampleAffine();
        x87.rotateX(&a, t);
        sse.rotateX(&b, t);
        x87.rotateY(&a, t * 0.5f);
        sse.rotateY(&b, t * 0.5f);
        x87.rotateZ(&a, -t);
        sse.rotateZ(&b, -t);
        x87.rotateEuler(&a, t, 1.0f - t, 0.3f);
        sse.rotateEuler(&b, t, 1.0f - t, 0.3f);
        ExpectMatrixNear(a, b, 1e-6f);
    }
}

TEST(MatrixFunctions, PackedEulerClearsTheFourthColumnScalarKeepsIt)
{
    // Only affine matrices are promised to agree; this pins where the two sets differ.
    Mat4 a = SampleAffine();
    a.m[0][3] = 0.5f;
    a.m[1][3] = 0.25f;
    Mat4 b = a;
    GetX87MatrixFunctions().rotateEuler(&a, 0.1f, 0.2f, 0.3f);
    EXPECT_EQ(a.m[0][3], 0.5f);
    EXPECT_EQ(a.m[1][3], 0.25f);
    // The SSE check runs only when the two getters return different tables.
    if (&GetSseMatrixFunctions() != &GetX87MatrixFunctions()) {
        GetSseMatrixFunctions().rotateEuler(&b, 0.1f, 0.2f, 0.3f);
        EXPECT_EQ(b.m[0][3], 0.0f);
        EXPECT_EQ(b.m[1][3], 0.0f);
    }
}

TEST(CMatrix, OperationsThroughTheSelectedTable)
{
    TableGuard guard;
    for (bool sse : {false, true}) {
        SelectMatrixFunctions(sse ? GetSseMatrixFunctions() : GetX87MatrixFunctions());

        CMatrix m;
        m.SetRotation(0.4f, -0.2f, 1.3f);
        m.SetTranslation(1, 2, 3);
        const Mat4 before = m.Get();
        // A zero turn must leave the matrix bit-for-bit unchanged, so the tolerance is 0.
        m.RotateX(0.0f);
        ExpectMatrixNear(m.Get(), before, 0.0f);

        // A quarter turn about x: the local y axis becomes the former z, z becomes minus the former y.
        m.RotateX(kAnglePi / 2);
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(m(1, j), before.m[2][j], 1e-6f);
            EXPECT_NEAR(m(2, j), -before.m[1][j], 1e-6f);
            EXPECT_EQ(m(0, j), before.m[0][j]);
            EXPECT_EQ(m(3, j), before.m[3][j]);
        }

        // RotateEuler applied to an identity matrix must match SetRotation with the same angles.
        CMatrix e, s;
        e.RotateEuler(0.3f, -1.1f, 2.0f);
        s.SetRotation(0.3f, -1.1f, 2.0f);
        ExpectMatrixNear(e.Get(), s.Get(), 1e-6f);
    }
}

TEST(CMatrix, MoveAndScaleWorkInTheLocalFrame)
{
    CMatrix m;
    m.SetRotation(0.0f, 0.0f, kAnglePi / 2); // local x now points along +y, local y along -x
    m.SetTranslation(1, 1, 1);
    // Row 0 is (0,1,0), so moving 2 along x takes (1,1,1) to (1,3,1); moving 0.5 along row 1,
    // (-1,0,0), then gives (0.5,3,1).
    m.MoveAlongX(2.0f);
    EXPECT_NEAR(m(3, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(m(3, 1), 3.0f, 1e-6f);
    m.MoveAlongY(0.5f);
    EXPECT_NEAR(m(3, 0), 0.5f, 1e-6f);
    EXPECT_NEAR(m(3, 1), 3.0f, 1e-6f);
    EXPECT_EQ(m(3, 2), 1.0f);

    // Each row is scaled: row 0 becomes (0,2,0) and row 1 becomes (-3,0,0), while the position row
    // stays as it was.
    m.ScaleAxes(2.0f, 3.0f, 4.0f);
    EXPECT_NEAR(m(0, 1), 2.0f, 1e-6f);
    EXPECT_NEAR(m(1, 0), -3.0f, 1e-6f);
    EXPECT_EQ(m(2, 2), 4.0f);
    EXPECT_EQ(m(3, 3), 1.0f);
    EXPECT_NEAR(m(3, 1), 3.0f, 1e-6f);
}

TEST(MatrixFunctions, InitChoosesBySseFlag)
{
    TableGuard guard;
    // Features that were never probed report no SSE, so the x87 table is chosen.
    CCpuFeatures unprobed;
    InitMatrixFunctions(unprobed);
    EXPECT_EQ(&GetMatrixFunctions(), &GetX87MatrixFunctions());

    CCpuFeatures probed;
    probed.Probe();
    InitMatrixFunctions(probed);
    EXPECT_EQ(&GetMatrixFunctions(), probed.HasSse() ? &GetSseMatrixFunctions() : &GetX87MatrixFunctions());

    FreeMatrixScratch();
    EXPECT_EQ(&GetMatrixFunctions(), &GetX87MatrixFunctions());
}

#if defined(__x86_64__)
TEST(CpuFeatures, X86_64HasAllThreeSets)
{
    // The 64-bit instruction set includes MMX, SSE and SSE2.
    GetCpuFeatures().Probe();
    EXPECT_EQ(GetCpuFeatures().HasMmx(), 1u);
    EXPECT_EQ(GetCpuFeatures().HasSse(), 1u);
    EXPECT_EQ(GetCpuFeatures().HasSse2(), 1u);
}
#endif

TEST(MatrixFunctions, PackedEulerIsSafeOnTwoThreads)
{
    // Each thread must build its rotation in scratch space of its own.
    std::atomic<int> started{0};
    auto worker = [&started](float a, bool* ok) {
        // Each thread first computes its own expected result with the x87 table, then waits until
        // both have started so that the SSE loops overlap.
        Mat4 expected = SampleAffine();
        GetX87MatrixFunctions().rotateEuler(&expected, a, -a, 0.5f * a);
        ++started;
        while (started.load() < 2)
            std::this_thread::yield();
        for (int i = 0; i < 200000; ++i) {
            Mat4 m = SampleAffine();
            GetSseMatrixFunctions().rotateEuler(&m, a, -a, 0.5f * a);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    if (std::fabs(m.m[r][c] - expected.m[r][c]) > 1e-6f)
                        *ok = false;
        }
    };
    bool ok1 = true, ok2 = true;
    // The two threads use different angles, so if they shared scratch space, wrong elements would
    // turn up in one thread's result.
    std::thread t1(worker, 0.3f, &ok1), t2(worker, -2.2f, &ok2);
    t1.join();
    t2.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}
