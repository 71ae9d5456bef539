// The placed-object type table against its rows, and what the factories make of each type.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ObjectsFixture.h"
#include "area/AreaStore.h"
#include "game/objects/PlacedChest.h"
#include "game/objects/PlacedFood.h"
#include "game/objects/PlacedGate.h"
#include "game/objects/PlacedIdol.h"
#include "game/objects/PlacedMarker.h"
#include "game/objects/PlacedPortal.h"
#include "game/objects/PlacedSymbol.h"

namespace {

using objects_test::MakeObject;
using objects_test::ObjectGame;
using objects_test::ObjectRecord;
using K = PlacedObjectKind;

// One expected row of the type table; ExpectRow compares each field, and made == kNone means the
// row must have no factory.
struct Row {
    int32_t type;
    const char* key;
    uint32_t kind;
    float height, radius;
    const char* node;
    uint32_t load;
    const char* model;
    PlacedObjectKind made;
};

// Types 0 to 21 and 38 to 45; the 16 food types between them, 22 to 37, are built by the loop in
// RowsMatchTheirTypes.
const Row kRows[] = {
    { 0, "ITEM_T_BOX", 0x8000, 60, 40, "", 12, "XGBBOX0.QMS", K::kChest },
    { 1, "TRAP_T_BOX", 0x10000, 60, 40, "CLT_xgbbox00c1", 12, "XGBBOX0.QMS", K::kChest },
    { 2, "ITEM_W_BOX", 0x20000, 100, 40, "", 12, "XGBCONT0.QMS", K::kChest },
    { 3, "TRAP_W_BOX", 0x40000, 100, 40, "CLT_xgbcont0c1", 12, "XGBCONT0.QMS", K::kChest },
    { 4, "ITEM_BARREL", 0x20000, 100, 40, "", 12, "XGBBUTT0.QMS", K::kChest },
    { 5, "TRAP_BARREL", 0x40000, 100, 40, "CLT_xgbbutt0c1", 12, "XGBBUTT0.QMS", K::kChest },
    { 6, "VIRUS_CRYSTAL", 0x100000, 220, 40, "", 12, "XGVIRUS0.QMS", K::kChest },
    { 7, "OBJECT_00", 0x20000, 100, 40, "", 12, "XGBCONT0.QMS", K::kChest },
    { 8, "OBJECT_01", 0x20000, 100, 40, "", 12, "XGBBUTT0.QMS", K::kChest },
    { 9, "OBJECT_02", 0x20000, 100, 40, "", 12, "XGBPOT1.QMS", K::kChest },
    { 10, "OBJECT_03", 0x20000, 100, 40, "", 12, "XGBPOT0.QMS", K::kChest },
    { 11, "OBJECT_04", 0x20000, 100, 40, "", 12, "XGBSKE1.QMS", K::kChest },
    { 12, "OBJECT_05", 0x20000, 100, 40, "", 12, "XGBSKE0.QMS", K::kChest },
    { 13, "OBJECT_06", 0x20000, 100, 40, "", 12, "XGBEGG0.QMS", K::kChest },
    { 14, "OBJECT_07", 0x20000, 100, 40, "", 12, "XGBEGG1.QMS", K::kChest },
    { 15, "MAGIC_CIRCLE", 0, 0, 0, "CLT_x031c2", 12, "XMAGCIR.QMS", K::kPortal },
    { 16, "CHAOS_GATE", 0x4000, 100, 60, "", 12, "CHGATE.QMS", K::kGate },
    { 17, "SYMBOL", 0x80000, 220, 40, "", 12, "XGSYMBOL.QMS", K::kSymbol },
    { 18, "SYMBOL_OBJ", 0x80000, 60, 200, "", 12, "XGBBOX0.QMS", K::kSymbol },
    { 19, "WARNING", 0, 0, 0, "", 12, "XGBBOX0.QMS", K::kMarker },
    { 20, "FOUNTAIN", 0x800000, 0, 500, "", 12, "XGWATER0.QMS", K::kMarker },
    { 21, "ENTRANCE", 0, 0, 0, "", 12, "XGBBOX0.QMS", K::kMarker },
    { 38, "IDOL_WATER", 0x200000, 60, 200, "", 12, "XGSABOD1.QMS", K::kIdol },
    { 39, "IDOL_FIRE", 0x200000, 60, 200, "", 12, "XGSFBOD1.QMS", K::kIdol },
    { 40, "IDOL_WOOD", 0x200000, 60, 200, "", 12, "XGSWBOD1.QMS", K::kIdol },
    { 41, "IDOL_THUNDER", 0x200000, 60, 200, "", 12, "XGSLBOD1.QMS", K::kIdol },
    { 42, "IDOL_SOIL", 0x200000, 60, 200, "", 12, "XGSEBOD1.QMS", K::kIdol },
    { 43, "IDOL_DARK", 0x200000, 60, 200, "", 12, "XGSDBOD1.QMS", K::kIdol },
    { 44, "IDOL_TIME", 0x400000, 200, 200, "", 12, "XGSTBOD1.QMS", K::kIdol },
    { 45, "PG_FLAG", 0, 200, 200, "", 15, "XP_FLAG.QMS", K::kNone },
};

// SCOPED_TRACE tags failures with the row key, and the ASSERT only leaves this helper, so the
// caller's loop goes on to the next row.
void ExpectRow(const Row& want)
{
    SCOPED_TRACE(want.key);
    const ObjectTypeRecord* r = GetObjectTypeRecord(want.type);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->key, want.key);
    EXPECT_EQ(r->unitKind, want.kind);
    EXPECT_EQ(r->typeIndex, static_cast<uint32_t>(want.type));
    EXPECT_EQ(r->height, want.height);
    EXPECT_EQ(r->radius, want.radius);
    EXPECT_STREQ(r->nodeName, want.node);
    EXPECT_EQ(r->loadKind, want.load);
    EXPECT_STREQ(r->modelFile, want.model);
    EXPECT_EQ(r->objectKind, want.made);
    // A factory is present exactly when the row names a kind, so type 45 with kNone has none.
    EXPECT_EQ(r->factory != nullptr, want.made != K::kNone);
    // Fields every row shares whatever its type: one spawn, not in use, the first three words zero
    // and a display name set.
    EXPECT_EQ(r->spawnCount, 1u);
    EXPECT_EQ(r->inUse, 0u);
    EXPECT_EQ(r->words[0] | r->words[1] | r->words[2], 0);
    EXPECT_NE(r->displayName, nullptr);
}

TEST(ObjectTypeTable, RowsMatchTheirTypes)
{
    for (const Row& row : kRows) {
        ExpectRow(row);
    }
    for (int32_t food = 0; food < 16; ++food) {
        char key[16];
        char model[16];
        // Two uppercase hex digits: food 10 is type 32 with key FOOD_0A and model XGFOOD0A.QMS;
        // the longest model name, 12 characters, fits the 16-byte buffers.
        std::snprintf(key, sizeof key, "FOOD_%02X", food);
        std::snprintf(model, sizeof model, "XGFOOD%02X.QMS", food);
        ExpectRow({ 22 + food, key, 0x1000000, 60, 60, "", 12, model, K::kFood });
    }
}

TEST(ObjectTypeTable, TypesOutsideTheTableHaveNoRow)
{
    // Both ends are checked: a negative type and the first type past the table give no row.
    EXPECT_EQ(GetObjectTypeRecord(-1), nullptr);
    EXPECT_EQ(GetObjectTypeRecord(kObjectTypeCount), nullptr);
}

TEST(ObjectFactories, EachTypeMakesItsClassAndTheFlagMakesNothing)
{
    ObjectGame game;
    struct Case {
        int32_t type;
        bool (*isRightClass)(CActor*);
    };
    // One or two types of each kind, checked by dynamic_cast because the object is passed on as a
    // plain CActor pointer.
    const Case cases[] = {
        { 0, [](CActor* a) { return dynamic_cast<CPlacedChest*>(a) != nullptr; } },
        { 14, [](CActor* a) { return dynamic_cast<CPlacedChest*>(a) != nullptr; } },
        { 15, [](CActor* a) { return dynamic_cast<CPlacedPortal*>(a) != nullptr; } },
        { 16, [](CActor* a) { return dynamic_cast<CPlacedGate*>(a) != nullptr; } },
        { 18, [](CActor* a) { return dynamic_cast<CPlacedSymbol*>(a) != nullptr; } },
        { 21, [](CActor* a) { return dynamic_cast<CPlacedMarker*>(a) != nullptr; } },
        { 37, [](CActor* a) { return dynamic_cast<CPlacedFood*>(a) != nullptr; } },
        { 44, [](CActor* a) { return dynamic_cast<CPlacedIdol*>(a) != nullptr; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto object = MakeObject(ObjectRecord(c.type));
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(c.isRightClass(object.get()));
        EXPECT_EQ(object->ObjectType(), c.type);
        // The object points at the table's own row, not a copy, since the pointers compare equal.
        EXPECT_EQ(object->TypeRecord(), GetObjectTypeRecord(c.type));
    }
    // Type 45 has no factory, 46 has no row in kRows, and a request without a record makes
    // nothing.
    EXPECT_EQ(MakeObject(ObjectRecord(45)), nullptr);
    EXPECT_EQ(MakeObject(ObjectRecord(46)), nullptr);
    EXPECT_EQ(CreatePlacedObject(PlacedObjectRequest {}), nullptr);
}

TEST(ObjectFactories, CollidersTakeTheTypeSize)
{
    ObjectGame game;
    struct Case {
        int32_t type;
        bool collider;
    };
    // Having a collider does not follow the kind: symbol 17 registers one, symbol 18 does not, and
    // fountain 20 has none despite its unit kind.
    for (const Case c : { Case { 0, true }, Case { 6, true }, Case { 17, true }, Case { 18, false },
             Case { 22, true }, Case { 15, false }, Case { 20, false } }) {
        SCOPED_TRACE(c.type);
        auto object = MakeObject(ObjectRecord(c.type));
        ASSERT_NE(object, nullptr);
        const CCollider& col = object->collider;
        EXPECT_EQ(col.registered != 0, c.collider);
        if (c.collider) {
            EXPECT_EQ(col.radius, object->TypeRecord()->radius);
            // The collider takes half the type height, so type 6 with height 220 gets 110, radius
            // 40 and group bits 0x100000.
            EXPECT_EQ(col.height, object->TypeRecord()->height / 2);
            EXPECT_EQ(col.groupBits, object->TypeRecord()->unitKind);
            // 1200 is the x that ObjectRecord puts in every record.
            EXPECT_EQ(col.position.x, 1200.0f);
        } else {
            EXPECT_EQ(col.groupBits, 0u) << "an object without a collider is seen by no one";
        }
    }
}

TEST(ObjectFactories, ObjectsPublishIntoTheirSnapshotListAndLeaveItWhenDeleted)
{
    ObjectGame game;
    CActorSnapshotLists& lists = GetAreaStore()->snapshots;
    // Cleared first so the counts below see only these two objects.
    lists.Clear();
    {
        auto portal = MakeObject(ObjectRecord(15));
        auto chest = MakeObject(ObjectRecord(0));
        lists.Lock();
        // The portal (type 15) lands in list 0 and the chest (type 0) in list 2; reads are made
        // under the lock.
        EXPECT_EQ(lists.List(0).size(), 1u);
        EXPECT_EQ(lists.List(2).size(), 1u);
        EXPECT_EQ(lists.List(2)[0]->type, 0);
        EXPECT_EQ(lists.List(2)[0]->x, 1200.0f);
        lists.Unlock();
    }
    // The block's end destroyed both objects, and their entries are gone with them.
    lists.Lock();
    EXPECT_TRUE(lists.List(0).empty());
    EXPECT_TRUE(lists.List(2).empty());
    lists.Unlock();
}

} // namespace
