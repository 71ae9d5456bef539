#include <gtest/gtest.h>

#include <cstdint>

#include "area/AreaRandom.h"

namespace {

// The rule worked in 64 bits: the 32-bit wrap is a mask, then the remainder by 0xFFFFFFFE.
struct Reference {
    uint64_t state;
    uint32_t Next(uint32_t n)
    {
        state = ((state * 109u + 1021u) & 0xFFFFFFFFull) % 0xFFFFFFFEull;
        return uint32_t(state % n);
    }
};

TEST(AreaRandom, FirstDrawFromZeroIs1021)
{
    for (uint32_t n : {1u, 7u, 100u, 1000u, 1021u, 5000u, 0xFFFFFFFEu}) {
        SeedAreaRandom(0);
        EXPECT_EQ(AreaRandom(n), 1021u % n) << n;
    }
}

TEST(AreaRandom, SequencesFollowTheRuleAndCountCalls)
{
    const uint32_t seeds[] = {0u, 13u, 1002003u, 0xFFFFFFFDu, 0xFFFFFFFFu, 0x9D89D89Du};
    for (uint32_t seed : seeds) {
        SeedAreaRandom(seed);
        Reference ref{seed};
        for (uint32_t i = 0; i < 2000; ++i) {
            const uint32_t n = 1 + (i * 7919u) % 4000u;
            ASSERT_EQ(AreaRandom(n), ref.Next(n)) << "seed " << seed << " draw " << i;
            ASSERT_NE(GetAreaRandomState(), 0xFFFFFFFEu);
        }
        EXPECT_EQ(GetAreaRandomState(), uint32_t(ref.state));
        EXPECT_EQ(GetAreaRandomCalls(), 2000u);
    }
    // Setting the state alone keeps the count; seeding zeroes it.
    SetAreaRandomState(5);
    EXPECT_EQ(GetAreaRandomCalls(), 2000u);
    SeedAreaRandom(5);
    EXPECT_EQ(GetAreaRandomCalls(), 0u);
    EXPECT_EQ(AreaRandom(0), 0u) << "a zero bound draws 0 instead of dividing by zero";
}

} // namespace
