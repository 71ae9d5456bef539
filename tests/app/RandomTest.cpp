#include "MtReference.h"
#include "app/Random.h"

#include <gtest/gtest.h>

#include <random>

namespace {

void ExpectSameAsReference(CMtGenerator& gen, mtref::State& ref, int count)
{
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(gen.Next(), mtref::Next(ref)) << "draw " << i;
}

} // namespace

TEST(MtGenerator, FirstPublishedSeedingMatchesTheReferenceListing)
{
    // 4357 is the original listing's own test seed, 4352 the program's; 1300 draws cross two
    // regenerations of the state.
    for (uint32_t seed : {4357u, 4352u, 0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        CMtGenerator gen;
        gen.Seed(seed);
        mtref::State ref;
        mtref::SeedFirstPublished(ref, seed);
        ExpectSameAsReference(gen, ref, 1300);
    }
}

TEST(MtGenerator, FirstDoublesForSeed4357)
{
    // Printed as the original listing prints genrand(): u32 / 0xFFFFFFFF with 8 decimals. Pinned
    // from the reference implementation so that a change in the seeding shows up by value.
    CMtGenerator gen;
    gen.Seed(4357);
    const double expected[] = {0.66757648, 0.36908387, 0.72483069, 0.68775863, 0.57364695, 0.81077819};
    for (double e : expected)
        EXPECT_NEAR(gen.Next() / 4294967295.0, e, 5e-9);
}

TEST(MtGenerator, CoreMatchesPublishedOutputsOfOtherSeedings)
{
    // The earliest integer listing: seed 4357 through x -> 69069x.
    {
        mtref::State ref;
        mtref::SeedPlain69069(ref, 4357);
        CMtGenerator gen;
        gen.SetState(ref.mt);
        for (uint32_t e : {3510405877u, 4290933890u, 2191955339u, 564929546u, 152112058u})
            EXPECT_EQ(gen.Next(), e);
    }

    // The 2002 reference listing: init_by_array({0x123, 0x234, 0x345, 0x456}).
    const uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
    mtref::State ref;
    mtref::SeedByArray(ref, key, 4);
    CMtGenerator gen;
    gen.SetState(ref.mt);
    for (uint32_t e : {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u})
        EXPECT_EQ(gen.Next(), e);

    // The C++ standard: the 10000th output of a default-seeded (5489) mt19937 is 4123659995.
    mtref::SeedKnuth(ref, 5489);
    gen.SetState(ref.mt);
    std::mt19937 standard(5489);
    uint32_t last = 0;
    for (int i = 0; i < 10000; ++i) {
        last = gen.Next();
        ASSERT_EQ(last, standard()) << "draw " << i;
    }
    EXPECT_EQ(last, 4123659995u);
}

TEST(MtGenerator, UnseededGeneratorSeedsItselfWith4352)
{
    CMtGenerator fresh;
    EXPECT_FALSE(fresh.IsSeeded());
    CMtGenerator seeded;
    seeded.Seed(4352);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fresh.Next(), seeded.Next());
    EXPECT_TRUE(fresh.IsSeeded());
}

TEST(MtRandom, SeedMtRandomRestartsTheProcessSequence)
{
    SeedMtRandom(4357);
    mtref::State ref;
    mtref::SeedFirstPublished(ref, 4357);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(MtRandom(), mtref::Next(ref));
}

TEST(RandomSigned, ScalingCoversTheHalfOpenRange)
{
    struct Case {
        uint32_t draw;
        float x;
        float expected;
    };
    const Case cases[] = {
        {0x80000000u, 10.0f, -10.0f},
        {0x00000000u, 10.0f, 0.0f},
        {0x40000000u, 10.0f, 5.0f},
        {0xC0000000u, 10.0f, -5.0f},
        {0x80000000u, 0.5f, -0.5f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleSignedRandom(c.draw, c.x), c.expected) << std::hex << c.draw;

    // The largest draw is just below 1 and must not round up to x itself.
    for (float x : {10.0f, 1.0f, 3.1415927f, 1000.0f}) {
        const float top = ScaleSignedRandom(0x7FFFFFFFu, x);
        EXPECT_LT(top, x);
        EXPECT_GT(top, x * 0.999f);
    }
}

TEST(RandomSigned, DrawsStayInRange)
{
    SeedMtRandom(1);
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 20000; ++i) {
        const float v = RandomSigned(10.0f);
        ASSERT_GE(v, -10.0f);
        ASSERT_LT(v, 10.0f);
        sawNegative |= v < -9.0f;
        sawPositive |= v > 9.0f;
    }
    EXPECT_TRUE(sawNegative && sawPositive);

    bool clampedLow = false, clampedHigh = false;
    for (int i = 0; i < 2000; ++i) {
        const float v = RandomSignedClamped(10.0f, 3.0f);
        ASSERT_GE(v, -3.0f);
        ASSERT_LE(v, 3.0f);
        clampedLow |= v == -3.0f;
        clampedHigh |= v == 3.0f;
    }
    EXPECT_TRUE(clampedLow && clampedHigh);
}

TEST(Random16, StepScramblesAndRotates)
{
    EXPECT_EQ(StepRandom16(0), 0xAEB6);
    EXPECT_EQ(StepRandom16(0xAEB6), 0x698D);
    // (0x6553 ^ 0x1100) - 0x6553 = 0x0F00, rotated left by 2.
    EXPECT_EQ(StepRandom16(0x6553), 0x3C00);
    // The top two bits come round to the bottom: (0xF453 ^ 0x1100) - 0x6553 = 0x8000 -> 0x0002.
    EXPECT_EQ(StepRandom16(0xF453), 0x0002);
}
