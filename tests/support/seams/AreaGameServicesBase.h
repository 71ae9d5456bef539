/*
 * Test doubles of the area code's game seam start from these do-nothing answers.
 * AreaGameServicesBase overrides the seam's methods with empty bodies, and its results are zero,
 * null, false or true as each case needs. A double derives from it and overrides only the calls
 * its test watches or steers. ScopedAreaGameBase owns one such default object and points the
 * global g_pAreaGameServices at it for its lifetime.
 */
#pragma once
// The defaults of the area code's game seam for test doubles: as if no game object existed (the
// party is nowhere, nothing is spawned, every room is clear).
#include "area/AreaGameServices.h"

// Being concrete, this class can be instantiated as it stands. A subclass inherits a consistent
// empty game for every call it does not override.
class AreaGameServicesBase : public IAreaGameServices {
public:
    // A value-initialized location is returned, so the party is at no set place.
    PartyLocation GetPartyLocation() override { return {}; }
    void ChangeArea(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { }
    void ChangeAreaByKind(int32_t, int32_t) override { }
    // Both checks answer true, so area-change code sees neither the kind nor the dungeon as
    // changed.
    bool IsKindUnchanged() override { return true; }
    bool IsDungeonUnchanged() override { return true; }
    uint8_t GetAlternativeTownByte() override { return {}; }
    void SetPendingMessage(int32_t, int32_t) override { }
    void CreateEventGroups(int32_t) override { }
    // Null means no event parameters exist at any position or code, so callers take their
    // not-found path.
    const AreaDefinition* FindEventParamsAt(int32_t, int32_t, int32_t) override { return nullptr; }
    const AreaDefinition* FindEventParamsByCodeHere(int32_t) override { return nullptr; }
    void SelectEventGroupAt(int32_t, int32_t, int32_t) override { }
    // False reports that the event groups did not change.
    bool UpdateEventGroups(int32_t) override { return false; }
    void ClearGameCtrlAnnouncements() override { }
    void SetNewAreaFlag() override { }
    bool HasActorManager() override { return false; }
    int32_t GetMagicCircleCount() override { return {}; }
    int32_t GetAreaTopEnemyLevel(const AreaDefinition*) override { return {}; }
    CActor* SpawnFromRecord(const ActorSpawnRecord&) override { return nullptr; }
    bool HasGameCtrlTask() override { return false; }
    void AddAnnouncement(const AnnouncementKey&, const char*) override { }
    void PlaceAndDropWeatherParticle(int32_t) override { }
    void SetPortalEnemyChoices(CActor*, const uint8_t*, int32_t) override { }
    int32_t CountCirclesInRoom(int32_t, int32_t) override { return {}; }
    // This agrees with CountCirclesInRoom returning zero: a room without circles counts as clear.
    bool IsRoomClear(int32_t, int32_t) override { return true; }
    CActor* FindPlacedObjectByKind(uint32_t, int16_t[4]) override { return nullptr; }
    bool HasRoomRecord(int32_t, int32_t, int32_t, int32_t) override { return false; }
    // This is the only integer default in the class that is -1 rather than zero, so a caller
    // testing for a negative result treats it as no item rolled.
    int32_t RollAreaLevelItem(int32_t, int32_t) override { return -1; }
    void ClearSpawnBit(const ActorSpawnRecord&) override { }
    CActor* SpawnPlacedObject(const ActorSpawnRecord&) override { return nullptr; }
    bool IsChestHoldFlagSet() override { return false; }
    void AddEntryObjectState(const ActorReference&) override { }
    void ApplyTrapDamage(CActor*, CUnit*, int32_t, int32_t) override { }
    void ApplyStatusTrap(CActor*, CUnit*, int32_t) override { }
    bool IsPortalHoldFlagSet() override { return false; }
    // Returning false leaves the distance argument as the caller set it, so no player was found
    // and the value must not be read.
    bool FindNearestLivePlayer(const CActor&, float&) override { return false; }
    void AddOpenPortals(int32_t) override { }
    uint32_t GetEventGroupFlags() override { return {}; }
    void BeginEntryRecord(uint8_t) override { }
    void ReleasePortal(CActor*, bool) override { }
    uint8_t GetEntryRecordMode() override { return {}; }
    int32_t GetEntryRecordItems(ActorReference*, int32_t) override { return {}; }
    void EndEntryRecord() override { }
    void SetReleasedActorFlag(const ActorReference&, bool) override { }
    void RaiseClearCounter(int32_t) override { }
    int32_t CountPlacedObjects() override { return {}; }
    void BroadcastCode(int32_t, int32_t) override { }
    void SetCurrentGate(CActor*) override { }
    void ClearCurrentGate(CActor*) override { }
    CActor* SpawnGroup(const ActorSpawnRecord&, int32_t) override { return nullptr; }
    CUnit* StartBossBattle(int32_t) override { return nullptr; }
    void SetBossStartValue(float) override { }
    void AddSpawnedActor(CActor*) override { }
    // The caller's array is left unwritten, so it keeps whatever the caller put there.
    void GetLeaderPosition(float[4]) override { }
    void ResetAreaPools() override { }
    void AddEnemyToAreaPool(int32_t) override { }
    void AddObjectTypeToArea(int32_t) override { }
    void QueueBossModels(int32_t) override { }
    int32_t GetEnemyLevel(int32_t) override { return {}; }
};

// Installs the defaults for a test that runs area code with no game of its own, and puts back what
// was installed before.
class ScopedAreaGameBase {
public:
    // The previous pointer is saved in the initializer before the body swaps in m_base. Nested
    // scopes therefore restore in reverse order, each back to the one outside it.
    ScopedAreaGameBase() : m_previous(g_pAreaGameServices) { g_pAreaGameServices = &m_base; }
    ~ScopedAreaGameBase() { g_pAreaGameServices = m_previous; }
    // Copying is forbidden because the global points at this object's own m_base. A copy's
    // destructor would also restore the saved pointer a second time.
    ScopedAreaGameBase(const ScopedAreaGameBase&) = delete;
    ScopedAreaGameBase& operator=(const ScopedAreaGameBase&) = delete;

private:
    // The global refers to this member, so it stays valid only while the scope object lives. The
    // destructor puts the old pointer back before m_base is destroyed.
    AreaGameServicesBase m_base;
    IAreaGameServices* m_previous;
};
