// The placement palette's field entries per field type and the limits that enable them, on a field
// made straight from the area data.
#include "area/AreaData.h"
#include "area/FieldLayout.h"
#include "area/FieldObject.h"
#include "area/FieldObjectDef.h"
#include "area/WorldData.h"
#include "editor/PlacementPalette.h"
#include "platform/CRand.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(PaletteFieldEntries, EntriesFollowTheFieldPartTables)
{
    // Field type 4 has no entries to check here, so the loop covers the other eleven types from 0
    // to 11.
    for (int32_t fieldType = 0; fieldType <= 11; ++fieldType) {
        if (fieldType == 4)
            continue;
        SCOPED_TRACE(fieldType);
        const std::vector<PaletteEntry> entries = BuildFieldEntries(fieldType);
        ASSERT_FALSE(entries.empty());
        // The first entry is always the spawn point, type 8, and it gets the spawn category rather
        // than one derived from its type.
        EXPECT_EQ(entries[0].type, 8);
        EXPECT_EQ(FieldEntryCategory(entries[0], fieldType), FIELD_CATEGORY_SPAWN);
        // next walks the entries in step with the definition tables: first types 1 to 4 in order,
        // then any tree groups.
        size_t next = 1;
        for (int32_t type = 1; type <= 4; ++type) {
            int32_t count = 0;
            const FieldObjectDef* defs = GetFieldObjectDefs(type, fieldType, &count);
            // The wall field (type 1) takes no single trees from its type 4 table. Its tree groups
            // are appended after the loop instead.
            if (type == 4 && fieldType == 1)
                break;
            for (int32_t i = 0; i < count; ++i, ++next) {
                ASSERT_LT(next, entries.size());
                const PaletteEntry& e = entries[next];
                EXPECT_EQ(e.type, type);
                EXPECT_EQ(e.variant, i);
                EXPECT_EQ(e.flags, defs[i].flags);
                EXPECT_EQ(e.width, defs[i].sizeX);
                EXPECT_EQ(e.depth, defs[i].sizeZ);
                EXPECT_EQ(FieldEntryCategory(e, fieldType), type);
            }
        }
        if (fieldType == 1) {
            // The wall field has tree groups instead of single trees.
            for (int32_t k = 0; k < kTreeTemplateCount; ++k, ++next) {
                ASSERT_LT(next, entries.size());
                const PaletteEntry& e = entries[next];
                EXPECT_EQ(e.type, 4);
                EXPECT_EQ(e.variant, k);
                // A tree group's width holds its part count and its depth is 1. Its flags of 2 are
                // fixed rather than read from a table.
                EXPECT_EQ(e.flags, 2);
                EXPECT_EQ(e.width, GetTreeTemplate(k)->partCount);
                EXPECT_EQ(e.depth, 1);
                EXPECT_EQ(FieldEntryCategory(e, fieldType), FIELD_CATEGORY_TREE_GROUPS);
            }
        }
        // Once every table row is matched, nothing may be left over in the entries.
        EXPECT_EQ(next, entries.size());
    }
}

// Each fixture builds one world of the given field type with a fresh field layout. Its destructor
// clears every placed object before the unique_ptr destroys the layout.
struct FieldFixture {
    CAreaData area;
    CWorldData* world = nullptr;
    std::unique_ptr<CFieldLayout> field;
    explicit FieldFixture(int32_t fieldType)
    {
        area.Reset();
        // Seeding with 1 before the world is made gives each fixture the same starting random
        // state.
        plat::srand(1);
        world = area.AddWorld(5, 6, 7);
        world->Settings().fieldType = fieldType;
        field = std::make_unique<CFieldLayout>(world);
    }
    ~FieldFixture() { field->DeleteAllObjects(); }
    // Walls of the given widths, one to a row.
    void Walls(std::initializer_list<uint8_t> widths)
    {
        // Walls go on even rows 0, 2, 4 and so on, so neighbouring walls never share a row.
        uint8_t z = 0;
        for (uint8_t w : widths)
            field->PlaceObject(new CFieldBaseObject(4, 0, 2, z++ * 2, w, 1, 2));
    }
};

TEST(PaletteFieldEntries, TreeGroupsNeedRoomForAllTheirParts)
{
    const std::vector<PaletteEntry> entries = BuildFieldEntries(1);
    struct Case {
        std::initializer_list<uint8_t> walls;
        bool three, four, five;
    };
    // Walls count by their width, so 5·5+3+3 is 31 cells. The limit is 35 cells: a group of 3
    // makes 34 and one of 4 makes 35, both of which fit, while 36 does not. With 33 cells even a
    // group of 3 makes 36.
    const Case cases[] = {
        { { 5, 5, 5, 5, 5, 3, 3 }, true, true, false }, // 31 cells: 34 and 35 fit, 36 does not
        { { 5, 5, 5, 5, 5, 5, 3 }, false, false, false }, // 33 cells: even 36 is too many
        { {}, true, true, true },
    };
    for (const Case& c : cases) {
        FieldFixture f(1);
        f.Walls(c.walls);
        for (const PaletteEntry& e : entries) {
            if (FieldEntryCategory(e, 1) != FIELD_CATEGORY_TREE_GROUPS)
                continue;
            // The entry's width is the group's part count, which is 3, 4 or 5.
            const bool want = e.width == 3 ? c.three : (e.width == 4 ? c.four : c.five);
            EXPECT_EQ(IsFieldEntryEnabled(e, *f.field, 1), want) << f.field->CountTrees() << " cells, " << e.width;
        }
    }
}

TEST(PaletteFieldEntries, LimitsOfTheOtherTypes)
{
    FieldFixture f(0);
    const PaletteEntry spawn { 8, 0, 0, 1, 1 }, large { 1, 0, 0, 2, 2 }, tree { 4, 0, 0, 1, 1 };
    // Eleven spawn points still leave room for a twelfth.
    for (uint8_t i = 0; i < 11; ++i)
        f.field->PlaceObject(new CFieldSpawnPoint(0, i, 30));
    EXPECT_TRUE(IsFieldEntryEnabled(spawn, *f.field, 0));
    f.field->PlaceObject(new CFieldSpawnPoint(0, 11, 30));
    EXPECT_FALSE(IsFieldEntryEnabled(spawn, *f.field, 0)) << "the 12th spawn point is the last";
    // Enabling is checked before each placement, so the 20th large object is still allowed and the
    // 21st is not.
    for (uint8_t i = 0; i < 20; ++i) {
        EXPECT_TRUE(IsFieldEntryEnabled(large, *f.field, 0));
        f.field->PlaceObject(new CFieldSubObject(1, 0, i, 0, 1, 1, 0));
    }
    EXPECT_FALSE(IsFieldEntryEnabled(large, *f.field, 0));
    // On field type 0, 35 single trees of width 1 reach the same 35-cell limit that tree groups
    // meet on the wall field.
    for (uint8_t i = 0; i < 35; ++i)
        f.field->PlaceObject(new CFieldBaseObject(4, 0, i, 10, 1, 1, 0));
    EXPECT_FALSE(IsFieldEntryEnabled(tree, *f.field, 0)) << "trees of other fields count one each";
}

} // namespace
