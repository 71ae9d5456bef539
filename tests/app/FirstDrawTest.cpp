#include "MtReference.h"
#include "app/Random.h"

#include <gtest/gtest.h>

// Nothing in this program draws before this test: the generators are in their start state.
TEST(FirstDraw, GeneratorsStartFromTheirFixedStates)
{
    mtref::State ref;
    mtref::SeedFirstPublished(ref, 4352);
    for (int i = 0; i < 700; ++i)
        ASSERT_EQ(MtRandom(), mtref::Next(ref)) << "draw " << i;

    // (0 ^ 0x1100) - 0x6553 = 0xABAD, rotated left by 2; then 0xAEB6 ^ 0x1100 - 0x6553 = 0x5A63.
    EXPECT_EQ(NextRandom16(), 0xAEB6);
    EXPECT_EQ(NextRandom16(), 0x698D);
}
