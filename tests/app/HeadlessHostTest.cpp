/*
 * Checks that ParseSlotArgument accepts plain decimal text from 0 to 99 and returns -1 for
 * anything else, including null.
 */
#include "app/HeadlessHost.h"

#include <gtest/gtest.h>

namespace {

TEST(HeadlessHost, SlotArgument)
{
    struct Case {
        const char* text;
        int32_t slot;
    };
    const Case cases[] = { { "0", 0 }, { "5", 5 }, { "07", 7 }, { "99", 99 }, { "100", -1 }, { "-1", -1 },
        { "", -1 }, { "5x", -1 }, { " 5", -1 }, { nullptr, -1 } };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSlotArgument(c.text), c.slot) << (c.text ? c.text : "null");
}

} // namespace
