/*
 * Checks the unit lookups: conversions between numeric target types and kind bit masks, finding a
 * unit by id through the registry or through the activated players, picking a character's dominant
 * element and its counterpart, and taking the whole party out of play. The fixture tests use
 * UnitsTest, whose client and registry state each test fills through RegisterUnit and
 * ActivatePlayer. The plain TEST cases need no fixture and only call free conversion functions or
 * bind a unit to a stack record.
 */
#include <gtest/gtest.h>

#include <array>

#include "UnitsFixture.h"
#include "game/records/GameRecords.h"
#include "game/players/CharacterRecord.h"
#include "game/players/Player.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitLookup.h"
#include "game/units/UnitRegistry.h"

namespace {

using units_test::UnitsTest;

// Checks both directions: a target type widens to a mask of kinds, and a kind inside one of those
// masks narrows back to its type.
TEST(UnitLookupTest, TargetTypesAndKindMasksConvert)
{
    struct MaskCase {
        int32_t type;
        uint32_t mask;
    };
    for (const MaskCase& c : { MaskCase { 1, 0x0E00000F }, MaskCase { 7, 0x017F8000 }, MaskCase { 2, 0xE0 },
             MaskCase { 3, 3 }, MaskCase { 0, 0 } })
        EXPECT_EQ(TargetTypeToKindMask(c.type), c.mask) << c.type;
    struct TypeCase {
        uint32_t kind;
        int32_t type;
    };
    // 0x0E00000F covers bits 0 to 3 and 25 to 27, so 0x04 and 0x8000000 both convert back to type
    // 1. 0x10 and the top bit lie outside every mask listed above, and KindToTargetType returns
    // them unchanged.
    for (const TypeCase& c : { TypeCase { 0x20, 2 }, TypeCase { 0x80, 2 }, TypeCase { 0x8000, 7 },
             TypeCase { 0x1000000, 7 }, TypeCase { 0x04, 1 }, TypeCase { 0x8000000, 1 }, TypeCase { 0x10, 0x10 },
             TypeCase { 0x80000000u, static_cast<int32_t>(0x80000000u) } })
        EXPECT_EQ(KindToTargetType(c.kind), c.type) << std::hex << c.kind;
}

// The enemy is found through the registry by its id byte. The player's unit is never passed to
// RegisterUnit and is found only through the activated player, whose third constructor argument,
// 0x4321, is the id used with type 1.
TEST_F(UnitsTest, TargetIdsFindRegisteredEnemiesAndActivePlayers)
{
    ObjectTypeRow enemyRecord {};
    enemyRecord.unitKind = 0x40;
    CUnit enemy;
    enemy.SetTypeRecord(enemyRecord);
    enemy.idByte = 12;
    RegisterUnit(&enemy);

    CharacterRecord record;
    record.unitKind = 7;
    CPlayerUnit unit;
    unit.SetPlayerRecord(record);
    CPlayer player(1, 0, 0x4321, nullptr);
    player.unit = &unit;
    clients->ActivatePlayer(&player);

    // Type 2 widens to mask 0xE0, which holds the enemy's kind 0x40, so id 12 matches it and id 13
    // matches nothing.
    EXPECT_EQ(FindUnitByTargetType(12, 2), &enemy);
    EXPECT_EQ(FindUnitByTargetType(13, 2), nullptr);
    EXPECT_EQ(FindUnitByTargetType(0x4321, 1), &unit);
    EXPECT_EQ(FindUnitByTargetType(0x4322, 1), nullptr);
    EXPECT_EQ(FindUnitByTargetType(-1, 1), nullptr);
    EXPECT_EQ(FindUnitByTargetType(12, 7), nullptr); // no placed object of that id
    // Type 3 widens to mask 3, and no registered unit of those kinds carries id 12.
    EXPECT_EQ(FindUnitByTargetType(12, 3), nullptr);
    // FindUnitByKind takes the kind first and the id second; a zero kind selects nothing, even for
    // a known id.
    EXPECT_EQ(FindUnitByKind(0x02, 0x4321), &unit);
    EXPECT_EQ(FindUnitByKind(0x00, 0x4321), nullptr);

    // A player whose unit is not bound yet has none to find.
    player.unit = nullptr;
    EXPECT_EQ(FindUnitByTargetType(0x4321, 1), nullptr);
}

// One row of expectations: the six element values copied to baseStats[8..13], then what
// GetDominantElement returns without and with its opposite flag.
struct ElementCase {
    std::array<int16_t, 6> values;
    int32_t dominant;
    int32_t opposite;
};

TEST(UnitLookupTest, TheDominantElementIsTheUntiedLargest)
{
    // The result is the winning index plus 2, so index 1 gives 3 and index 4 gives 6. The opposite
    // flag pairs 2 with 5, 3 with 4 and 6 with 7. A tie for the largest value yields -1 for both
    // flags.
    for (const ElementCase& c : { ElementCase { { 1, 5, 3, 0, 2, 0 }, 3, 4 },
             ElementCase { { 1, 5, 3, 5, 2, 0 }, -1, -1 }, // tied for the largest
             ElementCase { { 1, 5, 3, 5, 7, 0 }, 6, 7 }, // a later larger one ends the tie
             ElementCase { { 9, 1, 1, 1, 1, 9 }, -1, -1 }, // the last equals the best
             ElementCase { { 9, 1, 1, 1, 1, 1 }, 2, 5 }, ElementCase { { 0, 0, 0, 4, 0, 0 }, 5, 2 },
             ElementCase { { -3, -3, -3, -3, -3, -2 }, 7, 6 }, ElementCase { { -1, -2, -3, -4, -5, -6 }, 2, 5 } }) {
        CharacterRecord record;
        record.unitKind = 7;
        // Only indices 8 to 13 are written; the other base stats keep the record's defaults.
        for (int i = 0; i < 6; ++i)
            record.baseStats[8 + i] = c.values[i];
        CUnit unit;
        unit.SetPlayerRecord(record);
        EXPECT_EQ(GetDominantElement(&unit, false), c.dominant) << c.values[0] << " " << c.values[1];
        EXPECT_EQ(GetDominantElement(&unit, true), c.opposite) << c.values[0] << " " << c.values[1];
    }
    // A unit bound to an object type record of kind 0x8000 gets -1, and so does a null unit.
    ObjectTypeRow objectRecord {};
    objectRecord.unitKind = 0x8000;
    CUnit object;
    object.SetTypeRecord(objectRecord);
    EXPECT_EQ(GetDominantElement(&object, false), -1);
    EXPECT_EQ(GetDominantElement(nullptr, true), -1);
}

TEST_F(UnitsTest, TakingThePartyOutOfPlayUnregistersAndClearsEachPlayer)
{
    CharacterRecord records[2];
    CPlayerUnit units[2];
    CPlayer players[2] = { CPlayer(0, 0, 1, nullptr), CPlayer(2, 0, 2, nullptr) };
    for (int i = 0; i < 2; ++i) {
        records[i].unitKind = 7;
        units[i].SetPlayerRecord(records[i]);
        RegisterUnit(&units[i]);
        units[i].state = 3;
        units[i].status.poisonTimer = 50;
        units[i].status.speedFactor = 0.6f;
        records[i].statModifiers[2] = 4;
        records[i].modifierTimers[2] = 40;
        players[i].unit = &units[i];
        clients->ActivatePlayer(&players[i]);
    }
    TakePartyOutOfPlay();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(IsLiveUnit(&units[i]));
        // The flag byte is compared as a whole, so any change to the flags set on leaving play
        // changes this expected 0x92.
        EXPECT_EQ(units[i].flagByte, 0x92);
        EXPECT_EQ(units[i].state, 3);
        EXPECT_EQ(units[i].status.poisonTimer, 0);
        // The factor goes back to 1.2, the same value the status test expects when a speed timer
        // ends, not to the 0.6 set above.
        EXPECT_FLOAT_EQ(units[i].status.speedFactor, 1.2f);
        EXPECT_EQ(records[i].statModifiers[2], 0);
        EXPECT_EQ(records[i].modifierTimers[2], 0);
    }
}

} // namespace
