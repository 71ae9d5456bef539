// The remembered heading answers as HeadingTo does for every pair of places, repeated or not.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "app/Angle.h"
#include "game/enemies/HeadingMemo.h"

namespace {

TEST(HeadingMemo, AnswersAsHeadingToBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float from[2];
        float to[2];
    } cases[] = {
        { { 100.0f, 200.0f }, { 400.0f, -50.0f } },
        { { 100.0f, 200.0f }, { 400.0f, -50.0f } },   // asked again
        { { -200.0f, 450.0f }, { 100.0f, 200.0f } },  // the same difference from elsewhere
        { { 0.0f, 0.0f }, { -1.0f, 0.0f } },          // straight back along +0
        { { 0.0f, 0.0f }, { -1.0f, -0.0f } },         // ... and along -0: the other side of the turn
        { { 0.0f, 0.0f }, { -1.0f, 0.0f } },
        { { 5.0f, 5.0f }, { 5.0f, 5.0f } },           // no difference at all
        { { 0.0f, 0.0f }, { -0.0f, -0.0f } },
        { { 1.0e-30f, 0.0f }, { 0.0f, 1.0e-30f } },
        { { -30000.0f, 30000.0f }, { 30000.0f, -30000.0f } },
        { { 0.0f, 0.0f }, { inf, -inf } },
        { { 0.0f, 0.0f }, { nan, 1.0f } },
        { { 0.0f, 0.0f }, { nan, 1.0f } },
        { { 3.0f, 4.0f }, { 2.5f, 4.5f } },
    };
    CHeadingMemo memo;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from[0] << "," << c.from[1] << " to " << c.to[0] << "," << c.to[1]);
        const float want = HeadingTo(c.from, c.to);
        const float got = memo.Heading(c.to[0] - c.from[0], c.to[1] - c.from[1]);
        EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want)) << got << " against " << want;
    }
}

} // namespace
