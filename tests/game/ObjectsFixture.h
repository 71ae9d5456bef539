/*
 * Provides a game-services double that installs itself as the global area-game services for its
 * lifetime, records the placed objects' calls in public vectors and counters, and answers their
 * queries from plain fields a test sets beforehand. Spawns it is asked for go through
 * CreatePlacedObject, the same path MakeObject uses, and the actors made are owned by the double
 * and freed before it uninstalls itself. ObjectRecord builds a placed-object spawn record at a
 * fixed place and position, and MakeObject turns such a record into an owned object, or null when
 * the type makes nothing.
 */
#pragma once
// A game double for the placed objects: it records what the objects ask of the actor manager, the
// entry task, the character store and the message hub, answers scripted values, and makes spawned
// replacements through the object-type table's factories as the actor manager would.
#include <memory>
#include <string>
#include <vector>

#include "areactl/AreaCtrlDoubles.h"
#include "game/objects/ObjectTypes.h"
#include "game/objects/PlacedObject.h"

namespace objects_test {

class ObjectGame : public areactl_test::FakeGame {
public:
    // Installing in the constructor makes every factory call made while this double lives reach
    // it.
    ObjectGame() { g_pAreaGameServices = this; }
    ~ObjectGame() override
    {
        // The made actors are freed first, while this double is still the installed services.
        made.clear();
        g_pAreaGameServices = nullptr;
    }

    int32_t RollAreaLevelItem(int32_t content, int32_t itemClass) override
    {
        rolls.emplace_back(content, itemClass);
        // The class is echoed back, so class 3 rolls 1003 and a test can tell which roll was used.
        return 1000 + itemClass;
    }
    void ClearSpawnBit(const ActorSpawnRecord& record) override { clearedSpawns.push_back(record.maskBit); }
    CActor* SpawnPlacedObject(const ActorSpawnRecord& record) override
    {
        // The record is logged before creation, so a type that makes nothing is still logged.
        spawnedObjects.push_back(record);
        PlacedObjectRequest request;
        request.record = &record;
        CActor* actor = CreatePlacedObject(request);
        if (actor != nullptr) {
            // Ids count from 100 in making order: the first actor gets 100, the second 101; the
            // cast keeps only the low byte.
            actor->idByte = static_cast<uint8_t>(made.size() + 100);
            made.emplace_back(actor);
        }
        return actor;
    }
    bool IsChestHoldFlagSet() override { return chestHold; }
    void AddEntryObjectState(const ActorReference& reference) override { objectStates.push_back(reference); }
    void ApplyTrapDamage(CActor*, CUnit* player, int32_t effectId, int32_t strength) override
    {
        traps.push_back("damage " + std::to_string(effectId) + " " + std::to_string(strength)
            + (player != nullptr ? " to player" : ""));
    }
    void ApplyStatusTrap(CActor*, CUnit*, int32_t effectId) override
    {
        traps.push_back("status " + std::to_string(effectId));
    }
    bool IsPortalHoldFlagSet() override { return portalHold; }
    bool FindNearestLivePlayer(const CActor&, float& distance) override
    {
        distance = playerDistance;
        return playerLive;
    }
    void AddOpenPortals(int32_t delta) override { openPortals += delta; }
    uint32_t GetEventGroupFlags() override { return eventGroupFlags; }
    void BeginEntryRecord(uint8_t id) override { calls.push_back("begin " + std::to_string(id)); }
    void ReleasePortal(CActor*, bool byChoices) override
    {
        calls.push_back(byChoices ? "release choices" : "release record");
    }
    uint8_t GetEntryRecordMode() override { return recordMode; }
    int32_t GetEntryRecordItems(ActorReference* out, int32_t capacity) override
    {
        int32_t n = 0;
        // Copies at most capacity items and reports how many: three scripted items with capacity 2
        // give 2.
        for (; n < capacity && n < static_cast<int32_t>(recordItems.size()); ++n) {
            out[n] = recordItems[static_cast<size_t>(n)];
        }
        return n;
    }
    void EndEntryRecord() override { calls.push_back("end"); }
    void SetReleasedActorFlag(const ActorReference& r, bool set) override
    {
        calls.push_back((set ? "set " : "clear ") + std::to_string(r.id));
    }
    void RaiseClearCounter(int32_t counter) override { ++counters[counter]; }
    int32_t CountPlacedObjects() override { return placedObjects; }
    void BroadcastCode(int32_t family, int32_t code) override { broadcasts.emplace_back(family, code); }
    void SetCurrentGate(CActor* gate) override { currentGate = gate; }
    void ClearCurrentGate(CActor* gate) override
    {
        // Only the gate that is current is cleared; clearing any other leaves the current one in
        // place.
        if (currentGate == gate) {
            currentGate = nullptr;
        }
    }

    std::vector<std::pair<int32_t, int32_t>> rolls;
    std::vector<int32_t> clearedSpawns;
    std::vector<ActorSpawnRecord> spawnedObjects;
    std::vector<std::unique_ptr<CActor>> made;
    std::vector<ActorReference> objectStates;
    std::vector<std::string> traps;
    std::vector<std::string> calls;
    std::vector<ActorReference> recordItems;
    std::vector<std::pair<int32_t, int32_t>> broadcasts;
    bool chestHold = false;
    bool portalHold = false;
    bool playerLive = true;
    // By default a live player stands far away.
    float playerDistance = 999999.0f;
    uint32_t eventGroupFlags = 0;
    uint8_t recordMode = 2;
    int32_t openPortals = 0;
    int32_t counters[3] = { 0, 0, 0 };
    int32_t placedObjects = 1;
    CActor* currentGate = nullptr;
};

// A placed-object spawn record of a type at a dungeon location.
inline ActorSpawnRecord ObjectRecord(int32_t type, int32_t source = 0, int16_t areaKind = 2)
{
    ActorSpawnRecord r;
    // Defaults come from InitSpawnRecord and only the fields below are overwritten: location
    // {areaKind, 3, 0, 1}, position (1200, 800) and mask bit 7, the value ClearSpawnBit logs.
    InitSpawnRecord(r);
    r.kind = kSpawnKindPlacedObject;
    r.type = type;
    r.source = source;
    r.maskBit = 7;
    r.location[0] = static_cast<uint16_t>(areaKind);
    r.location[1] = 3;
    r.location[2] = 0;
    r.location[3] = 1;
    r.position[0] = 1200.0f;
    r.position[1] = 800.0f;
    r.extra[0] = 55;
    return r;
}

inline std::unique_ptr<CPlacedObject> MakeObject(const ActorSpawnRecord& record, CModelFile* model = nullptr)
{
    PlacedObjectRequest request;
    request.record = &record;
    request.model = model;
    // The cast is unchecked and relies on the factories making CPlacedObject subclasses; null from
    // a type that makes nothing passes through as an empty pointer.
    return std::unique_ptr<CPlacedObject>(static_cast<CPlacedObject*>(CreatePlacedObject(request)));
}

} // namespace objects_test
