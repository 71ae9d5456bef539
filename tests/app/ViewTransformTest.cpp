/*
 * Checks CViewTransform, which holds a camera matrix set from a rotation and a translation and a
 * view matrix that is recomputed from it only by UpdateViewMatrix, along with two small float
 * helpers.
 */
#include "app/ViewTransform.h"

#include <gtest/gtest.h>

#include <cstdint>

using plat::Mat4;

namespace {

void ExpectMatrixNear(const Mat4& actual, const Mat4& expected, float tolerance)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << "element [" << i << "][" << j << "]";
}

} // namespace

TEST(CViewTransform, StartsWithTheIdentityCameraAndAlignedStorage)
{
    CViewTransform view;
    // Get returns a reference into storage that must start on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&view.Get()) % 16, 0u);
    ExpectMatrixNear(view.Get(), IdentityMatrix(), 0.0f);
    view.UpdateViewMatrix();
    ExpectMatrixNear(view.GetViewMatrix(), IdentityMatrix(), 0.0f);
}

TEST(CViewTransform, TranslatedCameraGivesTheNegatedTranslation)
{
    CViewTransform view;
    view.SetTranslation(1, 2, 3);
    view.UpdateViewMatrix();
    // The translation sits in the fourth row, so the matrices use the row-vector layout, and the
    // view holds the negated camera position.
    const Mat4 expected{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, -2, -3, 1}}};
    ExpectMatrixNear(view.GetViewMatrix(), expected, 0.0f);
}

// A turned and moved camera: its view is its inverse, and a point seen from the camera at its own
// position lands on the origin.
TEST(CViewTransform, TurnedCameraGivesItsRigidInverse)
{
    struct Case {
        float a, b, c;
        float x, y, z;
    };
    const Case cases[] = {
        {0.0f, 1.5707964f, 0.0f, 0, 0, -1000},
        {0.4f, -1.2f, 2.1f, 256, 192, -1000},
        {-0.7f, 3.0f, 0.3f, 10, -4, 2.5f},
    };
    for (const Case& c : cases) {
        CViewTransform view;
        view.SetRotation(c.a, c.b, c.c);
        view.SetTranslation(c.x, c.y, c.z);
        view.UpdateViewMatrix();
        Mat4 inverse;
        // MatrixInverse returns null for a matrix it cannot invert; otherwise the view must match
        // this general inverse within 1e-3.
        ASSERT_NE(plat::MatrixInverse(&inverse, nullptr, &view.Get()), nullptr);
        ExpectMatrixNear(view.GetViewMatrix(), inverse, 1e-3f);
        Mat4 product;
        // Camera times view must give the identity within 1e-4.
        plat::MatrixMultiply(&product, &view.Get(), &view.GetViewMatrix());
        ExpectMatrixNear(product, IdentityMatrix(), 1e-4f);
    }
}

TEST(CViewTransform, ViewFollowsOnlyWhenUpdated)
{
    CViewTransform view;
    view.SetTranslation(5, 0, 0);
    // Until UpdateViewMatrix is called, the view still holds the identity.
    ExpectMatrixNear(view.GetViewMatrix(), IdentityMatrix(), 0.0f);
    view.UpdateViewMatrix();
    EXPECT_EQ(view.GetViewMatrix().m[3][0], -5.0f);
}

TEST(VectorHelpers, SetIdentityMatrixAndAddVector4)
{
    float m[16];
    for (float& v : m)
        v = 7.0f;
    SetIdentityMatrix(m);
    // In 16 row-major floats, the diagonal sits at indices 0, 5, 10 and 15, which are the ones
    // divisible by 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;

    float a[4] = {1, 2, 3, 4};
    const float b[4] = {0.5f, -2, 10, -4};
    float out[4];
    AddVector4(out, a, b);
    const float expected[4] = {1.5f, 0, 13, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    // The result may be written over an input.
    AddVector4(a, a, b);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[i], expected[i]) << i;
}
