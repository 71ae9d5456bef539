#pragma once
// What the area controller asks of the game simulation and its flow: the party's location in the
// area mode controller and the moves it makes, the character store's alternative-town byte, the
// client manager's pending message, the event groups, the game-control task and the actor manager.
// The game installs its implementation in g_pAreaGameServices before any area is built. Game thread
// only.
#include <cstdint>

struct AreaDefinition;
struct ActorSpawnRecord;
class CActor;
class CUnit;

// A 12-byte reference to a spawned actor, as the entry task hands it to the clients.
struct ActorReference {
    int32_t kind = 0;
    int32_t id = 0;
    uint8_t actorId = 0;
};

// The key of a game-control announcement: area kind, area number, floor, room.
struct AnnouncementKey {
    uint16_t kind, number, floor, room;
};

// The area mode controller's location, each value with its previous copy (-1 = none).
struct PartyLocation {
    int32_t kind = -1, prevKind = -1;
    int32_t lastTown = -1, prevLastTown = -1;
    int32_t town = -1, prevTown = -1;
    int32_t field = -1, prevField = -1;
    int32_t dungeon = -1, prevDungeon = -1;
    int32_t floor = -1, prevFloor = -1;
    int32_t room = -1, prevRoom = -1;
};

class IAreaGameServices {
public:
    virtual ~IAreaGameServices() = default;

    virtual PartyLocation GetPartyLocation() = 0;
    // Stores each value that is -1 or above (-2 keeps), writes the controller's location and change
    // state, and queues the area change that the flow performs in a later frame.
    virtual void ChangeArea(int32_t kind, int32_t town, int32_t field, int32_t dungeon, int32_t floor,
                            int32_t room) = 0;
    virtual void ChangeAreaByKind(int32_t kind, int32_t id) = 0;
    virtual bool IsKindUnchanged() = 0;
    virtual bool IsDungeonUnchanged() = 0;

    // The character store's alternative-town byte (0: the first town list).
    virtual uint8_t GetAlternativeTownByte() = 0;
    // The client manager's pending message, sent to the clients by the flow.
    virtual void SetPendingMessage(int32_t family, int32_t code) = 0;

    virtual void CreateEventGroups(int32_t code) = 0;
    // The parameter block of the active group at that world, or null.
    virtual const AreaDefinition* FindEventParamsAt(int32_t id1, int32_t id2, int32_t id3) = 0;
    virtual const AreaDefinition* FindEventParamsByCodeHere(int32_t number) = 0;
    virtual void SelectEventGroupAt(int32_t id1, int32_t id2, int32_t id3) = 0;
    // True when a group answered the code.
    virtual bool UpdateEventGroups(int32_t code) = 0;

    // Empties the game-control task's announcement lists when the task exists.
    virtual void ClearGameCtrlAnnouncements() = 0;
    // The flow's new-area flag, set whenever a new town stage or field area is built.
    virtual void SetNewAreaFlag() = 0;
    virtual bool HasActorManager() = 0;
    virtual int32_t GetMagicCircleCount() = 0;
    // The highest level of the current world's three enemies, taking a definition's variant.
    virtual int32_t GetAreaTopEnemyLevel(const AreaDefinition* definition) = 0;

    // The actor manager makes what the record describes and answers the last actor made, or null.
    virtual CActor* SpawnFromRecord(const ActorSpawnRecord& record) = 0;
    virtual bool HasGameCtrlTask() = 0;
    // Appends an author's text to the game-control task's announcements (callers test the task).
    virtual void AddAnnouncement(const AnnouncementKey& key, const char* text) = 0;

    // The calls of the field area and the play dungeon.
    // Makes one field weather particle of the kind (0-2), places it, which draws from the area
    // generator, and drops it again.
    virtual void PlaceAndDropWeatherParticle(int32_t kind) = 0;
    // Gives a portal (magic circle) the actor manager made its enemy choices (at most four).
    virtual void SetPortalEnemyChoices(CActor* portal, const uint8_t* choices, int32_t count) = 0;
    // Magic circles of the magic-circle list on that floor and room.
    virtual int32_t CountCirclesInRoom(int32_t floor, int32_t room) = 0;
    // True when neither enemies nor magic circles stand on that floor and room.
    virtual bool IsRoomClear(int32_t floor, int32_t room) = 0;
    // The first placed object whose type's kind bits meet the mask, with its location tag; null when
    // there is none.
    virtual CActor* FindPlacedObjectByKind(uint32_t mask, int16_t location[4]) = 0;
    // True when that room stands in the character store's 32 room records.
    virtual bool HasRoomRecord(int32_t areaNumber, int32_t dungeon, int32_t floor, int32_t room) = 0;

    // The calls of the placed objects.
    // The area-level item roll of a class (0, 1, 3) applied to a chest's content value.
    virtual int32_t RollAreaLevelItem(int32_t content, int32_t itemClass) = 0;
    // Marks a placed spawn used in the current world's spawn mask.
    virtual void ClearSpawnBit(const ActorSpawnRecord& record) = 0;
    // The actor manager makes one placed object of the record's type and answers it, or null.
    virtual CActor* SpawnPlacedObject(const ActorSpawnRecord& record) = 0;
    // The area mode controller's flag that stops pooled chests from timing out.
    virtual bool IsChestHoldFlagSet() = 0;
    // Appends a reference to the entry task's object-state batch (no duplicate check).
    virtual void AddEntryObjectState(const ActorReference& reference) = 0;
    // A trap's damage event from the chest to the player who opened it.
    virtual void ApplyTrapDamage(CActor* chest, CUnit* player, int32_t effectId, int32_t strength) = 0;
    virtual void ApplyStatusTrap(CActor* chest, CUnit* player, int32_t effectId) = 0;
    // While set, portals stay closed.
    virtual bool IsPortalHoldFlagSet() = 0;
    // The wrapped distance from the actor to its nearest player when that player is live and idle;
    // false when there is none or it is not.
    virtual bool FindNearestLivePlayer(const CActor& actor, float& distance) = 0;
    virtual void AddOpenPortals(int32_t delta) = 0;
    // The event group manager's flag word (bit 0: portals ignore their enemy choices).
    virtual uint32_t GetEventGroupFlags() = 0;
    virtual void BeginEntryRecord(uint8_t id) = 0;
    // Releases a portal's enemies by its choices or by its spawn record into the open record.
    virtual void ReleasePortal(CActor* portal, bool byChoices) = 0;
    // The open record's release mode byte and its items.
    virtual uint8_t GetEntryRecordMode() = 0;
    virtual int32_t GetEntryRecordItems(ActorReference* out, int32_t capacity) = 0;
    virtual void EndEntryRecord() = 0;
    // Sets or clears bit 0 of a released actor's flags; clearing also registers it as a unit.
    virtual void SetReleasedActorFlag(const ActorReference& reference, bool set) = 0;
    // Raises a character store counter (0 portals opened, 1 fields cleared, 2 dungeons cleared).
    virtual void RaiseClearCounter(int32_t counter) = 0;
    virtual int32_t CountPlacedObjects() = 0;
    // The message hub's broadcast of a code to the party.
    virtual void BroadcastCode(int32_t family, int32_t code) = 0;
    // The area's current chaos gate (null clears it).
    virtual void SetCurrentGate(CActor* gate) = 0;
    // Clears the current gate when it is this one (a gate being deleted).
    virtual void ClearCurrentGate(CActor* gate) = 0;

    // The calls of the spawn layout and the preloading.
    // Spawns a group of `count` enemies from the record and answers the last actor made, or null.
    virtual CActor* SpawnGroup(const ActorSpawnRecord& record, int32_t count) = 0;
    // Starts the boss battle of a boss index and answers the boss unit; null when no boss class
    // answers that index.
    virtual CUnit* StartBossBattle(int32_t bossIndex) = 0;
    // Sets the area mode controller's boss-start value.
    virtual void SetBossStartValue(float value) = 0;
    // Appends an actor to the entry task's spawned-actor list.
    virtual void AddSpawnedActor(CActor* actor) = 0;
    // The client manager's leader position, the reference of leader-relative slots.
    virtual void GetLeaderPosition(float position[4]) = 0;
    // Empties the area's enemy pool and the in-use flags.
    virtual void ResetAreaPools() = 0;
    virtual void AddEnemyToAreaPool(int32_t enemyId) = 0;
    virtual void AddObjectTypeToArea(int32_t objectType) = 0;
    virtual void QueueBossModels(int32_t bossIndex) = 0;
    // The level of an enemy record, 0 when there is none.
    virtual int32_t GetEnemyLevel(int32_t enemyId) = 0;
};

// Installed by the program's composition before any area is built, removed at its end.
inline IAreaGameServices* g_pAreaGameServices = nullptr;

// The installed services.
inline IAreaGameServices& AreaGame()
{
    return *g_pAreaGameServices;
}
