// The authored records keep the rules the game code relies on.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "game/records/GameRecords.h"

TEST(RecordData, EnemiesCoverEveryRoad)
{
    // Collects the group sizes, immunity bits and linked-enemy cases across all records, so the
    // checks after the loop prove that the data covers each case the game code handles, not just
    // that every record is valid.
    std::set<uint32_t> groups;
    std::set<uint16_t> immunities;
    bool linkedArmoured = false, linkedPlain = false, negativeStagger = false;
    for (int32_t id = 0; id < kEnemyRecordCount; ++id) {
        const EnemyRecord& e = *GetEnemyRecord(id);
        // Each record sits at the index equal to its own id, so a lookup by id never lands on
        // another enemy.
        ASSERT_EQ(e.id, id);
        EXPECT_TRUE(e.unitKind == kUnitKindEnemy || e.unitKind == kUnitKindLinkedEnemy) << id;
        if (e.unitKind == kUnitKindLinkedEnemy) {
            // A linked enemy must name an existing plain enemy, never another linked one, so
            // following a link takes one step.
            ASSERT_NE(GetEnemyRecord(e.linkedEnemyId), nullptr) << id;
            EXPECT_EQ(GetEnemyRecord(e.linkedEnemyId)->unitKind, kUnitKindEnemy) << id;
            (e.staggerMax != -1 ? linkedArmoured : linkedPlain) = true;
        } else {
            EXPECT_EQ(e.linkedEnemyId, 0) << id;
        }
        negativeStagger |= e.staggerMax < 0;
        groups.insert(e.groupSize);
        for (uint16_t bit = 1; bit <= kImmuneNone; bit <<= 1)
            if (e.immunity & bit)
                immunities.insert(bit);
        EXPECT_GE(e.collisionHeight, 200.0f);
        EXPECT_LE(e.collisionHeight, 500.0f);
        EXPECT_EQ(e.loadKind, 13u);
        // Each drop id must resolve as equipment or as a usable item; an id matching neither table
        // fails for that enemy.
        for (uint32_t drop : e.drops)
            EXPECT_TRUE(GetEquipmentRecordById(drop) || GetUsableItemRecord(drop)) << id << " drop " << drop;
    }
    // The set must be exactly {1, 3, 4}, so a group size outside these, or one that never appears,
    // fails.
    EXPECT_EQ(groups, (std::set<uint32_t>{1, 3, 4}));
    EXPECT_EQ(immunities.size(), 9u);
    EXPECT_TRUE(linkedArmoured);
    EXPECT_TRUE(linkedPlain);
    EXPECT_TRUE(negativeStagger);
}

TEST(RecordData, EnemyModelCodesAndMotionNames)
{
    // Family by family: first ids and base model codes.
    struct Family {
        int32_t first;
        const char* code;
    };
    // Ids 292 and 306 both expect the same code, so two families can share one model code.
    const Family families[] = {{0, "e1x1"},   {13, "e2x1"},  {22, "e3x1"},  {48, "eax1"},  {131, "egx1"},
                               {243, "etx1"}, {292, "ezx1"}, {306, "ezx1"}};
    for (const Family& f : families)
        EXPECT_STREQ(GetEnemyRecord(f.first)->modelCode, f.code);
    EXPECT_STREQ(GetEnemyRecord(12)->modelCode, "e1x1");   // variants share the base code
    bool emptyMotion = false, thirteenth = false;
    for (int32_t id = 0; id < kEnemyRecordCount; ++id) {
        const EnemyRecord& e = *GetEnemyRecord(id);
        // A motion name is valid only if it begins with "ANM_" followed by its own record's model
        // code; rfind with position 0 returns 0 only for such a prefix.
        const std::string prefix = std::string("ANM_") + e.modelCode;
        for (int m = 0; m < kEnemyMotionCount; ++m) {
            const std::string name = e.motionNames[m];
            // Each non-empty motion name is at most 29 characters long.
            EXPECT_LE(name.size(), 29u);
            if (name.empty()) {
                // At least one enemy must leave a slot among motions 0-10 empty, and at least one
                // must fill slot 12.
                emptyMotion |= m < 11;
                continue;
            }
            EXPECT_EQ(name.rfind(prefix, 0), 0u) << id << " " << name;
            thirteenth |= m == 12;
        }
        EXPECT_STRNE(e.motionNames[6], "") << "every enemy can stand: " << id;
    }
    EXPECT_TRUE(emptyMotion);
    EXPECT_TRUE(thirteenth);
    EXPECT_STREQ(GetEnemyRecord(243)->motionNames[12], "ANM_etx1nut2");
}

TEST(RecordData, EnemyBehaviourAndAttackBlocks)
{
    std::set<int32_t> modes, skills;
    bool keepZero = false, keepSome = false, normalSpeed = false, otherSpeed = false, absentEntry = false;
    for (int32_t id = 0; id < kEnemyRecordCount; ++id) {
        const EnemyRecord& e = *GetEnemyRecord(id);
        // The target modes across all enemies must be exactly {0, 1, 2}; the keep-range and
        // motion-speed flags must each see both the default value and some other.
        modes.insert(e.ai.targetMode);
        (e.ai.keepRange == 0.0f ? keepZero : keepSome) = true;
        (e.ai.motionSpeed == 1.0f ? normalSpeed : otherSpeed) = true;
        for (const SkillRecord* entry : {&e.attacks.entry0, &e.attacks.entry1, &e.attacks.entry4, &e.attacks.entry5})
            absentEntry |= !IsAttackEntryPresent(*entry);
        EXPECT_TRUE(IsAttackEntryPresent(e.attacks.entry0)) << id;
        // Zero means no skill; any other value must resolve to a skill record, and it joins the
        // set of skills enemies cast.
        for (int32_t s : {e.attacks.skill2, e.attacks.skill3})
            if (s != 0) {
                ASSERT_NE(GetSkillRecord(s), nullptr) << id;
                skills.insert(s);
            }
    }
    EXPECT_EQ(modes, (std::set<int32_t>{0, 1, 2}));
    EXPECT_TRUE(keepZero && keepSome && normalSpeed && otherSpeed && absentEntry);
    // Each listed skill must be cast by at least one enemy; count on a set is 0 or 1, so this
    // checks presence.
    for (int32_t s : {150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 175, 176, 177, 180})
        EXPECT_EQ(skills.count(s), 1u) << "no enemy casts skill " << s;
    bool ally = false, player = false;
    // Among enemy skills there must be at least one buff and at least one debuff.
    for (int32_t s : skills) {
        ally |= (GetSkillRecord(s)->flags & kSkillBuff) != 0;
        player |= (GetSkillRecord(s)->flags & kSkillDebuff) != 0;
    }
    EXPECT_TRUE(ally && player);
}

TEST(RecordData, Bosses)
{
    for (int32_t i = 0; i < kBossRecordCount; ++i) {
        EXPECT_EQ(GetBossRecord(i)->unitKind, kUnitKindBoss);
        EXPECT_EQ(GetBossRecord(i)->level, 99);
    }
    EXPECT_EQ(GetBossRecord(16)->maxHp, 30000);
    EXPECT_EQ(GetBossRecord(51)->maxHp, 9999);
    EXPECT_STREQ(GetBossRecord(16)->modelCode, "e6b1");
}

TEST(RecordData, ObjectTypes)
{
    struct Case {
        int32_t type;
        const char* key;
        uint32_t kind;
        float height, radius;
        const char* model;
        int32_t load;
    };
    // Type 15 expects kind 0 with zero height and radius, and type 45 alone expects load kind 15.
    const Case cases[] = {
        {0, "ITEM_T_BOX", 0x8000, 60, 40, "XGBBOX0.QMS", 12},     {3, "TRAP_W_BOX", 0x40000, 100, 40, "XGBCONT0.QMS", 12},
        {6, "VIRUS_CRYSTAL", 0x100000, 220, 40, "XGVIRUS0.QMS", 12}, {14, "OBJECT_07", 0x20000, 100, 40, "XGBEGG1.QMS", 12},
        {15, "MAGIC_CIRCLE", 0, 0, 0, "XMAGCIR.QMS", 12},         {16, "CHAOS_GATE", 0x4000, 100, 60, "CHGATE.QMS", 12},
        {18, "SYMBOL_OBJ", 0x80000, 60, 200, "XGBBOX0.QMS", 12},  {20, "FOUNTAIN", 0x800000, 0, 500, "XGWATER0.QMS", 12},
        {37, "FOOD_0F", 0x1000000, 60, 60, "XGFOOD0F.QMS", 12},   {41, "IDOL_THUNDER", 0x200000, 60, 200, "XGSLBOD1.QMS", 12},
        {44, "IDOL_TIME", 0x400000, 200, 200, "XGSTBOD1.QMS", 12}, {45, "PG_FLAG", 0, 200, 200, "XP_FLAG.QMS", 15},
    };
    for (const Case& c : cases) {
        const ObjectTypeRow& r = *GetObjectTypeRow(c.type);
        EXPECT_STREQ(r.key, c.key);
        EXPECT_EQ(r.unitKind, c.kind) << c.key;
        EXPECT_EQ(r.collisionHeight, c.height) << c.key;
        EXPECT_EQ(r.collisionRadius, c.radius) << c.key;
        EXPECT_STREQ(r.modelFile, c.model);
        EXPECT_EQ(r.loadKind, c.load) << c.key;
        EXPECT_EQ(r.spawnCount, 1);
    }
    // Only types 1, 3, 5 and 15 may have a non-empty effect code; an effect code on any other
    // type, or a missing one on these four, fails.
    for (int32_t t = 0; t < kObjectTypeRowCount; ++t) {
        const bool effect = t == 1 || t == 3 || t == 5 || t == 15;
        EXPECT_EQ(std::strlen(GetObjectTypeRow(t)->effectCode) > 0, effect) << t;
    }
}

TEST(RecordData, SkillsFollowTheirIdFamilies)
{
    bool wide = false, single = false, keepsRunning = false, halfSecondary = false;
    // Starts at 1, so record 0 is not checked.
    for (int32_t id = 1; id < kSkillRecordCount; ++id) {
        const SkillRecord& s = *GetSkillRecord(id);
        (s.radius > 0.0f ? wide : single) = true;
        keepsRunning |= (s.flags & kSkillKeepsRunning) != 0;
        halfSecondary |= (s.flags & kSkillHalfSecondary) != 0;
        // Each id range must carry its family's flag: 6-149 timed with an animation, 150-155 and
        // 295 heal, 156-177 debuff, 181-192 buff, 193-294 an element bit.
        if (id >= 6 && id <= 149) {
            EXPECT_NE(s.flags & kSkillTimedMask, 0u) << id;
            EXPECT_NE(s.animation, nullptr) << id;
        }
        if ((id >= 150 && id <= 155) || id == 295) {
            EXPECT_NE(s.flags & kSkillHeal, 0u) << id;
        }
        if (id >= 156 && id <= 177) {
            EXPECT_NE(s.flags & kSkillDebuff, 0u) << id;
        }
        if (id >= 181 && id <= 192) {
            EXPECT_NE(s.flags & kSkillBuff, 0u) << id;
        }
        if (id >= 193 && id <= 294) {
            EXPECT_NE(s.flags & kSkillElementMask, 0u) << id;
        }
    }
    EXPECT_TRUE(wide && single && keepsRunning && halfSecondary);
}

TEST(RecordData, ItemCodesLevelsAndGrantedSkills)
{
    // Category c uses letters[c] as its code letter, so category 0 uses '1' and category 14 uses
    // 'E'.
    const char letters[] = "123456HAGBRDXTE";
    std::set<int32_t> granted;
    bool grantsThreeAndFour = false, threeSkills = false, fourSkills = false;
    for (int32_t c = 0; c < 15; ++c) {
        // Levels within a category must not fall as the index rises, and each must be at least 1.
        int32_t previousLevel = 0;
        for (int32_t i = 0; i < GetItemRecordCount(c); ++i) {
            const uint32_t expected = MakeItemCode(letters[c], i);
            // Categories 10-14 hold usable items, which are checked only for their code.
            if (c >= 10) {
                EXPECT_EQ(GetUsableItemRecord(MakeItemId(c, i))->code, expected);
                continue;
            }
            const EquipmentRecord& r = *GetEquipmentRecord(c, i);
            EXPECT_EQ(r.code, expected) << c << ":" << i;
            const int32_t level = ParseLevelText(r.levelText);
            EXPECT_GE(level, previousLevel) << c << ":" << i;
            EXPECT_GE(level, 1);
            previousLevel = level;
            int count = 0;
            std::set<int32_t> mine;
            // A negative entry is an empty skill slot; only non-negative ids are counted.
            for (int16_t s : r.skills)
                if (s >= 0) {
                    ++count;
                    mine.insert(s);
                    granted.insert(s);
                }
            // Requires some item that grants both skills 3 and 4, one that grants three skills and
            // one that grants four.
            grantsThreeAndFour |= mine.count(3) && mine.count(4);
            threeSkills |= count == 3;
            fourSkills |= count == 4;
        }
    }
    // Every party skill from 304 to 339 must be granted by at least one equipment item.
    for (int32_t s = 304; s <= 339; ++s)
        EXPECT_EQ(granted.count(s), 1u) << "party skill " << s << " is granted by no item";
    EXPECT_TRUE(grantsThreeAndFour && threeSkills && fourSkills);
    // Stats rise with the level within a category.
    EXPECT_LT(GetEquipmentRecord(2, 0)->stats[0], GetEquipmentRecord(2, 96)->stats[0]);
}

TEST(RecordData, TablesAndConversionLists)
{
    const int16_t* form = GetFormTable();
    EXPECT_EQ(form[4], 1);
    EXPECT_EQ(form[10 + 6], 1);
    EXPECT_EQ(form[59], 0);
    EXPECT_EQ(GetGrowthRow(6)->hp, 25);
    EXPECT_EQ(GetGrowthRow(11)->stats[9], 1);
    EXPECT_EQ(GetTemperamentRow(4)->stats[8], 3);
    EXPECT_EQ(GetAffinityRow(5)[5], 2);
    for (int32_t c = 0; c < 10; ++c) {
        int32_t n = 0;
        const int16_t* list = GetConversionList(c, &n);
        ASSERT_NE(list, nullptr);
        // Category 2 has 74 entries; every other equipment category has 56.
        EXPECT_EQ(n, c == 2 ? 74 : 56);
        for (int32_t k = 0; k < n; ++k) {
            EXPECT_NE(GetEquipmentRecord(c, list[k]), nullptr);
            // The conversion list is ordered by level, so each entry's level is at least that of
            // the entry before it.
            if (k > 0) {
                EXPECT_GE(ParseLevelText(GetEquipmentRecord(c, list[k])->levelText),
                          ParseLevelText(GetEquipmentRecord(c, list[k - 1])->levelText));
            }
        }
    }
    // n starts at -5 so the test proves that a category without a list resets the count to 0 and
    // returns null.
    int32_t n = -5;
    EXPECT_EQ(GetConversionList(10, &n), nullptr);
    EXPECT_EQ(n, 0);
    // Covers three kinds across six elements; each entry must resolve to an item, and every kind 2
    // entry must be in category 12.
    for (int32_t kind = 0; kind < 3; ++kind)
        for (int32_t element = 0; element < 6; ++element) {
            const uint32_t* t = GetLevelItemTable(kind, element);
            for (int32_t l = 0; l < kItemTableLevels; ++l) {
                ASSERT_TRUE(GetEquipmentRecordById(t[l]) || GetUsableItemRecord(t[l])) << kind << " " << l;
                if (kind == 2) {
                    ASSERT_EQ(ItemCategory(t[l]), 12);
                }
            }
        }
}

TEST(RecordData, DefaultCharactersAndTheCaps)
{
    // Each default character's level is 1-99 and its weapon class 0-5, and each has a name.
    for (int32_t n = 0; n < kDefaultCharacterCount; ++n) {
        const DefaultCharacterRow& c = *GetDefaultCharacterRow(n);
        EXPECT_GE(c.level, 1);
        EXPECT_LE(c.level, 99);
        EXPECT_GE(c.weaponClass, 0);
        EXPECT_LE(c.weaponClass, 5);
        EXPECT_NE(c.name, nullptr);
    }
    // Row 17 is the caps row: level 99, carried value 9999999, HP 9999, SP 999 and every stat 990.
    const DefaultCharacterRow& caps = *GetDefaultCharacterRow(17);
    EXPECT_EQ(caps.level, 99);
    EXPECT_EQ(caps.carriedValue, 9999999);
    EXPECT_EQ(caps.maxHp, 9999);
    EXPECT_EQ(caps.maxSp, 999);
    for (int16_t s : caps.stats)
        EXPECT_EQ(s, 990);
    EXPECT_EQ(GetDefaultCharacterRow(0)->carriedValue, 6000);
}
