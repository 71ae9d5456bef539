// The ground query through the controller: terrain fallback in a field, the point's own height elsewhere.
#include <cmath>

#include "AreaCtrlFixture.h"
#include "model/Collision.h"

namespace areactl_test {

TEST_F(AreaCtrlTest, GroundHeightUsesTerrainOnlyInAFieldWithoutStage)
{
    const plat::Vec4 above{300.0f, 400.0f, 25.0f, 1.0f};
    ctrl->SetLocation({0, 0, -1, -1});
    EXPECT_FLOAT_EQ(GetGroundHeight(above, 0xFFFFFFFFu), 25.0f);

    ctrl->SetLocation({1, 1, -1, -1});
    ctrl->SetTerrainAttribute(0x40u);
    // No field is built yet, so the terrain answers 0 and the answer is a terrain hit.
    EXPECT_FLOAT_EQ(GetGroundHeight(above, 0xFFFFFFFFu), 0.0f);
    EXPECT_EQ(CollisionHitCount(), 1u);
    EXPECT_EQ(CollisionResult().mesh, nullptr);
    EXPECT_EQ(CollisionResult().attribute, 0x20000F4Fu);

    const plat::Vec4 nowhere{std::nanf(""), 400.0f, 25.0f, 1.0f};
    EXPECT_FLOAT_EQ(GetGroundHeight(nowhere, 0xFFFFFFFFu), 25.0f);
}

TEST_F(AreaCtrlTest, GroundHookLeavesWithTheController)
{
    ctrl.reset();
    // Without a controller nothing falls back to terrain: the point's own height answers.
    EXPECT_FLOAT_EQ(GetGroundHeight({1.0f, 2.0f, 9.0f, 1.0f}, 1u), 9.0f);
    ctrl = std::make_unique<CAreaCtrl>();
}

} // namespace areactl_test
