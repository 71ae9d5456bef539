/*
 * Builds the placed-object type table on its first lookup from the authored rows. To each row it
 * adds the class kind chosen by the type number and that kind's factory. CreatePlacedObject looks
 * up the type named in a spawn record and calls the row's factory. Type 45 maps to kNone, so its
 * row has no factory and creating it yields null. Fields the authored rows do not fill stay zero.
 */
#include "game/objects/ObjectTypes.h"

#include "area/ActorSpawnRecord.h"
#include "game/objects/PlacedObject.h"
#include "game/records/GameRecords.h"

#include <cstring>

namespace {

// Which class makes each type's object: chests and props 0-14, the portal 15, the gate 16, the
// symbol 17 and 18, the markers 19-21, food 22-37, idols 38-44; the flag has none.
PlacedObjectKind KindOfType(int32_t type)
{
    using K = PlacedObjectKind;
    // The tests run in rising order, so each bound covers only the types left after the ones
    // before it; type 17, for example, fails the tests for 14, 15 and 16 and stops at 18 as a
    // symbol.
    if (type <= 14)
        return K::kChest;
    if (type == 15)
        return K::kPortal;
    if (type == 16)
        return K::kGate;
    if (type <= 18)
        return K::kSymbol;
    if (type <= 21)
        return K::kMarker;
    if (type <= 37)
        return K::kFood;
    if (type <= 44)
        return K::kIdol;
    return K::kNone;
}

using K = PlacedObjectKind;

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
    // A kind without a factory gives null, which CreatePlacedObject turns into no object.
    return nullptr;
}

struct Table {
    ObjectTypeRecord rows[kObjectTypeCount];

    Table()
    {
        for (int32_t i = 0; i < kObjectTypeCount; ++i) {
            // The authored row, with the live in-use flag and factory beside it.
            const ObjectTypeRow& s = *GetObjectTypeRow(i);
            ObjectTypeRecord& r = rows[i];
            // Zeroing first leaves the words, the reserved bytes and inUse at zero.
            std::memset(&r, 0, sizeof(r));
            r.displayName = s.displayName;
            r.key = s.key;
            r.unitKind = s.unitKind;
            r.typeIndex = static_cast<uint32_t>(s.index);
            r.height = s.collisionHeight;
            r.radius = s.collisionRadius;
            r.objectKind = KindOfType(i);
            r.factory = FactoryOf(r.objectKind);
            r.spawnCount = static_cast<uint32_t>(s.spawnCount);
            // Copying at most 31 bytes into the zeroed buffer keeps its last byte as the
            // terminator, so a longer effect code is cut short.
            std::strncpy(r.nodeName, s.effectCode, sizeof(r.nodeName) - 1);
            r.loadKind = static_cast<uint32_t>(s.loadKind);
            r.modelFile = s.modelFile;
        }
    }
};

Table& TheTable()
{
    // A function-local static is built on the first call, and C++ makes that initialisation happen
    // once even across threads.
    static Table table;
    return table;
}

} // namespace

ObjectTypeRecord* GetObjectTypeRecord(int32_t type)
{
    // Out-of-range types, negative ones included, get null rather than a read past the table.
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
