// Placement of a room's objects from its gimmick file. Every draw here uses the C library's rand,
// not the world generator: a world rebuilt from its seed gets the same rooms, not the same objects.
#include <string>
#include <vector>

#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/DungeonWorld.h"
#include "area/ObjectTypeTable.h"
#include "area/RoomFiles.h"
#include "platform/CRand.h"
#include "platform/Math3d.h"

namespace {

// The footprint of a type by the object-type table; 270 for a type the table does not list.
float CatalogueSize(uint8_t type)
{
    const ObjectTypeEntry* entry = FindObjectTypeEntry(type, 0);
    return entry != nullptr ? entry->size : 270.0f;
}

uint8_t IdolType(const IDungeonWorld* world)
{
    if (world->Id1() == 131)
        return 44;
    switch (world->GetTableKind()) {
    case 1: return 38;
    case 2: return 39;
    case 3: return 40;
    case 4: return 41;
    case 5: return 43;
    default: return 42;
    }
}

// The four breakable types of a kind; false where the kind defines none (the sd4 kinds 8 and 9,
// and kinds world generation never makes).
bool BreakableTypes(int32_t kind, uint8_t t[4])
{
    static const uint8_t kSets[4][4] = {{8, 10, 7, 12}, {8, 9, 7, 12}, {10, 9, 11, 12}, {13, 14, 11, 12}};
    int32_t row;
    switch (kind) {
    case 0: case 4: case 10: case 11: row = 0; break;
    case 1: case 5: row = 1; break;
    case 2: case 6: row = 2; break;
    case 3: case 7: row = 3; break;
    default: return false;
    }
    for (int i = 0; i < 4; ++i)
        t[i] = kSets[row][i];
    return true;
}

CRoomObject* MakeObject(uint8_t type, const GimmickSpot& spot, float size)
{
    auto* o = new CRoomObject;
    o->type = type;
    o->SetPosition(spot.x, spot.z);
    o->SetSize(size);
    plat::Mat4 turn;
    plat::MatrixRotationY(&turn, spot.angle);
    const plat::Vec3 ahead{0.0f, 0.0f, 1.0f};
    plat::Vec3 f;
    plat::Vec3TransformNormal(&f, &ahead, &turn);
    o->SetFacing(f.x, f.y, f.z);
    return o;
}

} // namespace

void CDungeonRoom::PlaceGimmicks(IDungeonWorld* world, const CDungeonLayout* layout, int32_t floorNumber)
{
    gimmickLimit = sizeClass == 0 ? 1 : 2;
    gimmickCount = 0;
    const int32_t kind = layout->Kind();
    // A room that no table names (no record for its pattern) has no gimmick file.
    const char* modelName = GetModelName(kind);
    if (!modelName || !world)
        return;
    std::vector<uint8_t> bytes;
    if (!ReadRoomFile(std::string(modelName) + ".gim", bytes))
        return;
    GimmickSections sections;
    // A malformed entry is treated as a missing one: the room gets no objects.
    if (!ParseGimmickFile(bytes.data(), bytes.size(), sections))
        return;

    auto bump = [this] {
        if (gimmickCount < 255)
            ++gimmickCount;
    };
    const uint8_t food = static_cast<uint8_t>(layout->GetFoodType());
    for (const GimmickSpot& spot : sections[0]) {
        if (plat::rand() % 100 < 20)
            continue;
        const int v = plat::rand() % 100;
        uint8_t type = 0;
        if (v < 10)
            type = kind == 8 ? food : 22;
        else if (v < 30)
            type = food;
        CRoomObject* o = MakeObject(type, spot, CatalogueSize(type));
        o->RollVariant(world, floorNumber);
        o->placementFlags = kPlacementChestSpot;
        o->stateFlags = kStateGenerated | kStateActive;
        AddObject(o);
        bump();
    }
    int32_t enemies[3] = {0, 0, 0};
    if (!sections[1].empty())
        world->GetEnemyIds(enemies, floorNumber, 0);
    for (const GimmickSpot& spot : sections[1]) {
        CRoomObject* o = MakeObject(15, spot, CatalogueSize(15));
        o->RollEnemyGroup(enemies);
        o->placementFlags = 0;
        o->stateFlags = kStateGenerated;
        AddObject(o);
    }
    for (const GimmickSpot& spot : sections[2]) {
        const uint8_t idol = IdolType(world);
        CRoomObject* o = MakeObject(idol, spot, CatalogueSize(idol));
        o->RollVariant(world, floorNumber);
        o->stateFlags = kStateGenerated;
        AddObject(o);
    }
    for (const GimmickSpot& spot : sections[3]) {
        CRoomObject* o = MakeObject(20, spot, CatalogueSize(20));
        o->stateFlags = kStateGenerated;
        AddObject(o);
    }
    uint8_t breakables[4];
    if (kind != 8 && BreakableTypes(kind, breakables)) {
        for (const GimmickSpot& spot : sections[8]) {
            const uint8_t type = breakables[plat::rand() % 4];
            CRoomObject* o = MakeObject(type, spot, CatalogueSize(type));
            o->RollVariant(world, floorNumber);
            o->stateFlags = kStateGenerated;
            AddObject(o);
            bump();
        }
        for (int s = 0; s < 4; ++s) {
            for (const GimmickSpot& spot : sections[9 + s]) {
                CRoomObject* o = MakeObject(breakables[s], spot, CatalogueSize(breakables[s]));
                o->RollVariant(world, floorNumber);
                o->stateFlags = kStateGenerated;
                AddObject(o);
                bump();
            }
        }
    }
    if (gimmickCount < 2)
        gimmickCount = 2;
}
