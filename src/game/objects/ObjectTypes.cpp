#include "game/objects/ObjectTypes.h"

#include "area/ActorSpawnRecord.h"
#include "game/objects/PlacedObject.h"

#include <cstring>

namespace {

struct RowSource {
    const char* displayName;
    const char* key;
    uint32_t unitKind;
    float height;
    float radius;
    const char* node;
    uint32_t loadKind;
    const char* modelFile;
    PlacedObjectKind kind;
};

constexpr uint32_t kGim = kObjectLoadKindGimmick;
using K = PlacedObjectKind;

const RowSource kRows[kObjectTypeCount] = {
    { "Treasure chest", "ITEM_T_BOX", 0x8000, 60.0f, 40.0f, "", kGim, "XGBBOX0.QMS", K::kChest },
    { "Trapped chest", "TRAP_T_BOX", 0x10000, 60.0f, 40.0f, "CLT_xgbbox00c1", kGim, "XGBBOX0.QMS",
        K::kChest },
    { "Wooden box", "ITEM_W_BOX", 0x20000, 100.0f, 40.0f, "", kGim, "XGBCONT0.QMS", K::kChest },
    { "Trapped box", "TRAP_W_BOX", 0x40000, 100.0f, 40.0f, "CLT_xgbcont0c1", kGim, "XGBCONT0.QMS",
        K::kChest },
    { "Barrel", "ITEM_BARREL", 0x20000, 100.0f, 40.0f, "", kGim, "XGBBUTT0.QMS", K::kChest },
    { "Trapped barrel", "TRAP_BARREL", 0x40000, 100.0f, 40.0f, "CLT_xgbbutt0c1", kGim, "XGBBUTT0.QMS",
        K::kChest },
    { "Crystal", "VIRUS_CRYSTAL", 0x100000, 220.0f, 40.0f, "", kGim, "XGVIRUS0.QMS", K::kChest },
    { "Crate", "OBJECT_00", 0x20000, 100.0f, 40.0f, "", kGim, "XGBCONT0.QMS", K::kChest },
    { "Cask", "OBJECT_01", 0x20000, 100.0f, 40.0f, "", kGim, "XGBBUTT0.QMS", K::kChest },
    { "Tall pot", "OBJECT_02", 0x20000, 100.0f, 40.0f, "", kGim, "XGBPOT1.QMS", K::kChest },
    { "Pot", "OBJECT_03", 0x20000, 100.0f, 40.0f, "", kGim, "XGBPOT0.QMS", K::kChest },
    { "Bones", "OBJECT_04", 0x20000, 100.0f, 40.0f, "", kGim, "XGBSKE1.QMS", K::kChest },
    { "Skull", "OBJECT_05", 0x20000, 100.0f, 40.0f, "", kGim, "XGBSKE0.QMS", K::kChest },
    { "Egg", "OBJECT_06", 0x20000, 100.0f, 40.0f, "", kGim, "XGBEGG0.QMS", K::kChest },
    { "Cracked egg", "OBJECT_07", 0x20000, 100.0f, 40.0f, "", kGim, "XGBEGG1.QMS", K::kChest },
    { "Magic circle", "MAGIC_CIRCLE", 0, 0.0f, 0.0f, "CLT_x031c2", kGim, "XMAGCIR.QMS", K::kPortal },
    { "Chaos gate", "CHAOS_GATE", 0x4000, 100.0f, 60.0f, "", kGim, "CHGATE.QMS", K::kGate },
    { "Symbol", "SYMBOL", 0x80000, 220.0f, 40.0f, "", kGim, "XGSYMBOL.QMS", K::kSymbol },
    { "Symbol object", "SYMBOL_OBJ", 0x80000, 60.0f, 200.0f, "", kGim, "XGBBOX0.QMS", K::kSymbol },
    { "Warning", "WARNING", 0, 0.0f, 0.0f, "", kGim, "XGBBOX0.QMS", K::kMarker },
    { "Fountain", "FOUNTAIN", 0x800000, 0.0f, 500.0f, "", kGim, "XGWATER0.QMS", K::kMarker },
    { "Entrance", "ENTRANCE", 0, 0.0f, 0.0f, "", kGim, "XGBBOX0.QMS", K::kMarker },
    { "Food 0", "FOOD_00", 0x1000000, 60.0f, 60.0f, "", kGim, "XGFOOD00.QMS", K::kFood },
    { "Food 1", "FOOD_01", 0x1000000, 60.0f, 60.0f, "", kGim, "XGFOOD01.QMS", K::kFood },
    { "Food 2", "FOOD_02", 0x1000000, 60.0f, 60.0f, "", kGim, "XGFOOD02.QMS", K::kFood },
    { "Food 3", "FOOD_03", 0x1000000, 60.0f, 60.0f, "", kGim, "XGFOOD03.QMS", K::kFood },
    { "Food 4", "FOOD_04", 0x1000000, 60.0f, 60.0f, "", kGim, "XGFOOD04.QMS", K::kFood },
    { "Food 5", "FOOD_05", 0x1000000, 60.0f, 60.0f, "", kGim, "XGFOOD05.QMS", K::kFood },
    { "Food 6", "FOOD_06", 0x1000000, 60.0f, 60.0f, "", kGim, "XGFOOD06.QMS", K::kFood },
    { "Food 7", "FOOD_07", 0x1000000, 60.0f, 60.0f, "", kGim, "XGFOOD07.QMS", K::kFood },
    { "Food 8", "FOOD_08", 0x1000000, 60.0f, 60.0f, "", kGim, "XGFOOD08.QMS", K::kFood },
    { "Food 9", "FOOD_09", 0x1000000, 60.0f, 60.0f, "", kGim, "XGFOOD09.QMS", K::kFood },
    { "Food 10", "FOOD_0A", 0x1000000, 60.0f, 60.0f, "", kGim, "XGFOOD0A.QMS", K::kFood },
    { "Food 11", "FOOD_0B", 0x1000000, 60.0f, 60.0f, "", kGim, "XGFOOD0B.QMS", K::kFood },
    { "Food 12", "FOOD_0C", 0x1000000, 60.0f, 60.0f, "", kGim, "XGFOOD0C.QMS", K::kFood },
    { "Food 13", "FOOD_0D", 0x1000000, 60.0f, 60.0f, "", kGim, "XGFOOD0D.QMS", K::kFood },
    { "Food 14", "FOOD_0E", 0x1000000, 60.0f, 60.0f, "", kGim, "XGFOOD0E.QMS", K::kFood },
    { "Food 15", "FOOD_0F", 0x1000000, 60.0f, 60.0f, "", kGim, "XGFOOD0F.QMS", K::kFood },
    { "Water idol", "IDOL_WATER", 0x200000, 60.0f, 200.0f, "", kGim, "XGSABOD1.QMS", K::kIdol },
    { "Fire idol", "IDOL_FIRE", 0x200000, 60.0f, 200.0f, "", kGim, "XGSFBOD1.QMS", K::kIdol },
    { "Wood idol", "IDOL_WOOD", 0x200000, 60.0f, 200.0f, "", kGim, "XGSWBOD1.QMS", K::kIdol },
    { "Thunder idol", "IDOL_THUNDER", 0x200000, 60.0f, 200.0f, "", kGim, "XGSLBOD1.QMS", K::kIdol },
    { "Soil idol", "IDOL_SOIL", 0x200000, 60.0f, 200.0f, "", kGim, "XGSEBOD1.QMS", K::kIdol },
    { "Dark idol", "IDOL_DARK", 0x200000, 60.0f, 200.0f, "", kGim, "XGSDBOD1.QMS", K::kIdol },
    { "Time idol", "IDOL_TIME", 0x400000, 200.0f, 200.0f, "", kGim, "XGSTBOD1.QMS", K::kIdol },
    { "Flag", "PG_FLAG", 0, 200.0f, 200.0f, "", kObjectLoadKindFlag, "XP_FLAG.QMS", K::kNone },
};

PlacedObjectFactory FactoryOf(PlacedObjectKind kind)
{
    switch (kind) {
    case K::kChest:
        return CreatePlacedChest;
    case K::kPortal:
        return CreatePlacedPortal;
    case K::kGate:
        return CreatePlacedGate;
    case K::kSymbol:
        return CreatePlacedSymbol;
    case K::kMarker:
        return CreatePlacedMarker;
    case K::kFood:
        return CreatePlacedFood;
    case K::kIdol:
        return CreatePlacedIdol;
    case K::kNone:
        break;
    }
    return nullptr;
}

struct Table {
    ObjectTypeRecord rows[kObjectTypeCount];

    Table()
    {
        for (int32_t i = 0; i < kObjectTypeCount; ++i) {
            const RowSource& s = kRows[i];
            ObjectTypeRecord& r = rows[i];
            std::memset(&r, 0, sizeof(r));
            r.displayName = s.displayName;
            r.key = s.key;
            r.unitKind = s.unitKind;
            r.typeIndex = static_cast<uint32_t>(i);
            r.height = s.height;
            r.radius = s.radius;
            r.factory = FactoryOf(s.kind);
            r.spawnCount = 1;
            std::strncpy(r.nodeName, s.node, sizeof(r.nodeName) - 1);
            r.loadKind = s.loadKind;
            r.modelFile = s.modelFile;
            r.objectKind = s.kind;
        }
    }
};

Table& TheTable()
{
    static Table table;
    return table;
}

} // namespace

ObjectTypeRecord* GetObjectTypeRecord(int32_t type)
{
    if (type < 0 || type >= kObjectTypeCount) {
        return nullptr;
    }
    return &TheTable().rows[type];
}

CActor* CreatePlacedObject(const PlacedObjectRequest& request)
{
    if (request.record == nullptr) {
        return nullptr;
    }
    const ObjectTypeRecord* row = GetObjectTypeRecord(request.record->type);
    if (row == nullptr || row->factory == nullptr) {
        return nullptr;
    }
    return row->factory(request);
}
