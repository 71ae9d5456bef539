// The digest tables a new word's level and offsets come from: fixed first entries and even counts.
#include <gtest/gtest.h>

#include <map>

#include "area/WordDigestTables.h"

TEST(WordDigestTables, FirstEntriesAndCounts)
{
    // The first 16 entries of each of the three tables are pinned. The loop below then checks the
    // value counts across the whole table.
    const int32_t levels[16] = {26, 6, 14, 31, 31, 16, 5, 28, 7, 30, 18, 28, 21, 3, 25, 23};
    const int32_t a[16] = {8, 8, -4, 10, 6, -1, 8, -9, 0, -3, 0, -7, 0, 3, 4, -8};
    const int32_t b[16] = {8, -4, -9, -2, -2, -5, -10, -8, -4, 5, -2, -6, -6, -9, 3, 7};
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(kWordLevels[i], levels[i]) << i;
        EXPECT_EQ(kWordOffsetsA[i], a[i]) << i;
        EXPECT_EQ(kWordOffsetsB[i], b[i]) << i;
    }
    std::map<int32_t, int32_t> nl, na, nb;
    for (int32_t i = 0; i < kWordDigestTableSize; ++i) {
        ++nl[kWordLevels[i]];
        ++na[kWordOffsetsA[i]];
        ++nb[kWordOffsetsB[i]];
    }
    // Every level from 1 to 32 appears exactly eight times.
    ASSERT_EQ(nl.size(), 32u);
    for (int32_t v = 1; v <= 32; ++v)
        EXPECT_EQ(nl[v], 8) << "level " << v;
    for (const auto* counts : {&na, &nb}) {
        ASSERT_EQ(counts->size(), 21u);
        for (int32_t v = -10; v <= 10; ++v)
            EXPECT_EQ(counts->at(v), v == 10 ? 16 : 12) << "offset " << v;
    }
}
