// When the field-map view leaves place mode after a place: the limit of each placed type, and on
// the wall field a tree group that the next group of its template would take past the limit.
#include "area/AreaData.h"
#include "area/FieldLayout.h"
#include "area/FieldObject.h"
#include "area/FieldObjectDef.h"
#include "area/WorldData.h"
#include "editor/FieldMapView.h"
#include "platform/CRand.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Field {
    CAreaData area;
    std::unique_ptr<CFieldLayout> layout;
    explicit Field(int32_t fieldType)
    {
        area.Reset();
        plat::srand(1);
        CWorldData* world = area.AddWorld(5, 6, 7);
        world->Settings().fieldType = fieldType;
        layout = std::make_unique<CFieldLayout>(world);
    }
    ~Field() { layout->DeleteAllObjects(); }
    // n objects of the type in cells of their own; the last one made is returned.
    CFieldObject* Add(uint8_t type, int32_t n, uint8_t width = 1)
    {
        CFieldObject* last = nullptr;
        for (int32_t i = 0; i < n; ++i, ++next) {
            const auto x = static_cast<uint8_t>((next % 6) * 6), z = static_cast<uint8_t>(next / 6);
            last = type == 8 ? static_cast<CFieldObject*>(new CFieldSpawnPoint(0, x, z))
                             : new CFieldBaseObject(type, 0, x, z, width, 1, 0);
            layout->PlaceObject(last);
        }
        return last;
    }
    int32_t next = 0;
};

TEST(FieldPlaceEnd, EachTypeEndsAtItsLimit)
{
    struct Case {
        uint8_t type;
        int32_t last;
    };
    // The n-th object of the type is the last one placed; one fewer keeps place mode.
    const Case cases[] = { { 8, 12 }, { 1, 20 }, { 2, 30 }, { 3, 35 }, { 4, 35 }, { 0, 1 }, { 7, 1 } };
    for (const Case& c : cases) {
        Field f(0);
        CFieldObject* placed = f.Add(c.type, c.last - 1);
        if (placed != nullptr) {
            EXPECT_FALSE(FieldPlaceModeEnds(*f.layout, *placed)) << int(c.type) << " at " << c.last - 1;
        }
        placed = f.Add(c.type, 1);
        EXPECT_TRUE(FieldPlaceModeEnds(*f.layout, *placed)) << int(c.type) << " at " << c.last;
    }
}

TEST(FieldPlaceEnd, OnTheWallFieldTheNextGroupMustFit)
{
    // Template k's groups: place mode ends once the next group of the same template would take the
    // tree cells past 35.
    for (int32_t k = 0; k < kTreeTemplateCount; ++k) {
        const int32_t parts = GetTreeTemplate(k)->partCount;
        Field f(kFieldRuins);
        auto group = [&] {
            auto* wall = new CFieldBaseObject(4, static_cast<uint8_t>(k), 0, static_cast<uint8_t>(f.next++),
                                              static_cast<uint8_t>(parts), 1, 2);
            f.layout->PlaceObject(wall);
            return wall;
        };
        CFieldObject* placed = nullptr;
        while (f.layout->CountTrees() + parts <= 35) {
            placed = group();
            const bool roomForNext = f.layout->CountTrees() + parts <= 35;
            EXPECT_EQ(FieldPlaceModeEnds(*f.layout, *placed), !roomForNext) << k << " at " << f.layout->CountTrees();
        }
        ASSERT_NE(placed, nullptr);
    }
}

} // namespace
