#pragma once
// The static table of placed-object types: one row per object type 0-45, with the unit kind bit that
// lookups and touch handling select by, the size of its collider, its model file and the factory
// that makes its object. Object type numbers are row numbers everywhere.
#include <cstdint>

struct ActorSpawnRecord;
class CActor;
class CModelFile;

// What a factory is handed: the spawn record and the model file the type's model was loaded from.
struct PlacedObjectRequest {
    const ActorSpawnRecord* record = nullptr;
    CModelFile* model = nullptr;
};

using PlacedObjectFactory = CActor* (*)(const PlacedObjectRequest& request);

// Which class a row's factory makes (kNone: the row has no factory).
enum class PlacedObjectKind : uint8_t { kNone, kChest, kPortal, kGate, kSymbol, kMarker, kFood, kIdol };

struct ObjectTypeRecord {
    const char* displayName;
    const char* key;
    uint32_t unitKind;
    uint32_t typeIndex;
    uint16_t words[3];
    float height;
    float radius;
    uint8_t reserved0[6];
    uint32_t inUse;
    PlacedObjectFactory factory;
    uint32_t spawnCount;
    uint8_t reserved1[16];
    char nodeName[32];
    uint32_t loadKind;
    const char* modelFile;
    PlacedObjectKind objectKind;
};

constexpr int32_t kObjectTypeCount = 46;
// The pack type of most model files, and of the flag type's.
constexpr uint32_t kObjectLoadKindGimmick = 12;
constexpr uint32_t kObjectLoadKindFlag = 15;

// The row of the type, or null for a type outside 0-45.
ObjectTypeRecord* GetObjectTypeRecord(int32_t type);

// Makes the placed object of the record's type through its factory; null for a type without a
// factory, an unknown type or a factory that could not allocate.
CActor* CreatePlacedObject(const PlacedObjectRequest& request);
