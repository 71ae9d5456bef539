/*
 * Checks that plat::rand, seeded with 1, yields the five values listed.
 */
#include "platform/CRand.h"

#include <gtest/gtest.h>

TEST(CRand, SeededWithOneGivesTheRuntimeSequence)
{
    plat::srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(plat::rand(), value);
}
