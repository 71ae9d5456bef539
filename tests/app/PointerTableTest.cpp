/*
 * Checks CPointerTable: a fresh table has room for 64, FindOrAdd returns an existing pointer's
 * index and keeps its first value or appends at the next index, a full table doubles, and Reset
 * sets the room from its argument's low 16 bits.
 */
#include "app/PointerTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Gives each n a distinct, non-null, 16-aligned address: P(0) is 16, P(1) is 32.
void* P(uintptr_t n) { return reinterpret_cast<void*>(n * 16 + 16); }

} // namespace

TEST(CPointerTable, FindsTheFirstEntryAndKeepsItsValue)
{
    CPointerTable table;
    EXPECT_EQ(table.Capacity(), 64);
    EXPECT_EQ(table.FindOrAdd(P(1), 10), 0);
    EXPECT_EQ(table.FindOrAdd(P(2), 20), 1);
    EXPECT_EQ(table.FindOrAdd(P(1), 99), 0);
    EXPECT_EQ(table.ValueAt(0), 10);
    EXPECT_EQ(table.PointerAt(1), P(2));
    EXPECT_EQ(table.Count(), 2);
}

TEST(CPointerTable, GrowsByDoublingAndKeepsItems)
{
    CPointerTable table;
    for (uintptr_t i = 0; i < 64; ++i)
        ASSERT_EQ(table.FindOrAdd(P(i), static_cast<uint16_t>(i)), i);
    EXPECT_EQ(table.Capacity(), 64);
    EXPECT_EQ(table.FindOrAdd(P(64), 64), 64);
    EXPECT_EQ(table.Capacity(), 128);
    for (uintptr_t i = 0; i <= 64; ++i) {
        EXPECT_EQ(table.PointerAt(static_cast<uint16_t>(i)), P(i));
        EXPECT_EQ(table.ValueAt(static_cast<uint16_t>(i)), i);
    }
}

TEST(CPointerTable, ResetEmptiesWithTheGivenRoom)
{
    CPointerTable table;
    table.FindOrAdd(P(1), 1);
    table.Reset(5);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.Capacity(), 5);
    table.Reset(0x10000); // low 16 bits 0 means the default
    EXPECT_EQ(table.Capacity(), 64);
    table.Reset(0x10003);
    EXPECT_EQ(table.Capacity(), 3);
    // Reset(0x10003) leaves room for 3, so the fourth add doubles the room to 6.
    for (uintptr_t i = 0; i < 4; ++i)
        EXPECT_EQ(table.FindOrAdd(P(i), 0), i);
    EXPECT_EQ(table.Capacity(), 6);
}

TEST(CPointerTable, RefusesToGrowPastSixteenBits)
{
    // Doubling 32768 would wrap the 16-bit capacity to 0; the table says it is full instead.
    CPointerTable table;
    for (uintptr_t i = 0; i < 32768; ++i)
        ASSERT_EQ(table.FindOrAdd(P(i), 1), i);
    EXPECT_EQ(table.FindOrAdd(P(40000), 2), CPointerTable::kFull);
    EXPECT_EQ(table.Count(), 32768);
    EXPECT_EQ(table.Capacity(), 32768);
    // Even when full, a pointer already in the table is found at its index, and its first value,
    // 1, stays.
    EXPECT_EQ(table.FindOrAdd(P(32767), 3), 32767);
    EXPECT_EQ(table.ValueAt(32767), 1);
}
