#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/units/GameRandom.h"

namespace {

// The generator written out again in 64-bit arithmetic, as the test's own model.
struct ModelRandom {
    uint64_t state;
    uint32_t Next(uint32_t n)
    {
        state = (state * 109 + 1021) % (uint64_t { 1 } << 32);
        state %= 0xFFFFFFFEull;
        return static_cast<uint32_t>(state % n);
    }
};

TEST(GameRandomTest, StepsTheStateFromZero)
{
    SeedGameRandom(0);
    std::vector<uint32_t> states;
    for (int i = 0; i < 5; ++i) {
        GameRandom(100);
        states.push_back(GetGameRandomState());
    }
    EXPECT_EQ(states, (std::vector<uint32_t> { 1021, 112310, 12242811, 1334467420, 3723029033u }));
}

TEST(GameRandomTest, DrawsAreTheStateModuloTheBound)
{
    // 0xFFFFFFFD * 109 + 1021 wraps past 2^32, and states above 0xFFFFFFFD fold back by the modulus.
    for (uint32_t seed : { 0u, 0xFFFFFFFDu, 0xFFFFFFFFu, 39403u }) {
        ModelRandom model { seed };
        SeedGameRandom(seed);
        for (uint32_t n : { 1u, 7u, 100u, 0xFFFFFFFFu }) {
            uint32_t expected = model.Next(n);
            EXPECT_EQ(GameRandom(n), expected) << "seed " << seed << " bound " << n;
            EXPECT_EQ(GetGameRandomState(), model.state);
        }
    }
}

TEST(GameRandomTest, ZeroBoundDrawsZeroAndStillSteps)
{
    SeedGameRandom(5);
    EXPECT_EQ(GameRandom(0), 0u);
    EXPECT_EQ(GetGameRandomState(), 5u * 109 + 1021);
}

// Two targets each keep their state, seed the shared generator before their rolls and store it back
// after; other draws in between must not disturb either stream.
TEST(GameRandomTest, PerTargetStreamsContinueUnbroken)
{
    uint32_t stateA = 17;
    uint32_t stateB = 90001;
    ModelRandom modelA { stateA };
    ModelRandom modelB { stateB };
    SeedGameRandom(123);
    for (int round = 0; round < 6; ++round) {
        SeedGameRandom(stateA);
        for (int i = 0; i <= round % 3; ++i)
            EXPECT_EQ(GameRandom(1000), modelA.Next(1000)) << "target A round " << round;
        stateA = GetGameRandomState();

        GameRandom(50); // an unrelated roll on the shared state

        SeedGameRandom(stateB);
        EXPECT_EQ(GameRandom(37), modelB.Next(37)) << "target B round " << round;
        stateB = GetGameRandomState();
    }
    EXPECT_EQ(stateA, modelA.state);
    EXPECT_EQ(stateB, modelB.state);
}

} // namespace
