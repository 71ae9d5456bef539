#pragma once
// The game's side of the core's and the area controller's seams: loading and validating a save
// slot, the area main task and its stop, the client manager and the viewer slot as the core asks
// for them, and the party's location and moves as the area controller asks for them. The
// constructor installs both interfaces, the destructor removes them.
#include <cstdint>

#include "app/services/GameServices.h"
#include "area/AreaGameServices.h"

class CGameServices final : public IGameServices, public IAreaGameServices {
public:
    CGameServices();
    ~CGameServices() override;
    CGameServices(const CGameServices&) = delete;
    CGameServices& operator=(const CGameServices&) = delete;

    // IGameServices
    int32_t LoadAndValidateArea(int32_t slot) override;
    void StampAreaDigests() override;
    void CreateAreaMainTask() override;
    void BeginAreaStop() override;
    bool HasAreaMainTask() override;
    bool IsAreaRunning() override;
    void SetAreaPassword(const char* text) override;
    // The operator's clear: every trade is closed and every trade lock dropped.
    void ClearTradeSessions() override;
    bool AnyClientSlotInUse() override;
    void SetAreaStatusLocation(const ViewerTarget& target) override;
    bool HasViewer() override;
    bool ViewerAcceptsCommands() override;
    // The client manager's ready mark.
    bool IsClientManagerReady() override;
    int32_t ConnectedClientCount() override;
    uint8_t GetViewerSlotState() override;
    int32_t GetViewerRequestState() override { return m_viewerRequest; }
    void SetViewerRequestState(int32_t state) override { m_viewerRequest = state; }
    bool ViewerAllowsSocketStop() override;
    // The viewer's moves wait for the viewer task.
    // The operator's viewer commands (GameServicesViewer.cpp).
    void ViewerReturn() override;
    void ViewerEnter(const ViewerTarget& target) override;
    void ViewerMove(const ViewerTarget& target) override;
    void ViewerJump(const ViewerTarget& target) override;
    void ResendViewerState() override;
    bool CreatePendingTimeoutTask() override;
    // The boot loader's passes (BootSlotPasses.cpp).
    BootSlotResult ApplyBootSlotPass(int32_t slot, BootSlotPass pass) override;
    void RebuildHallOfFame() override;

    // IAreaGameServices
    PartyLocation GetPartyLocation() override;
    void ChangeArea(int32_t kind, int32_t town, int32_t field, int32_t dungeon, int32_t floor, int32_t room) override;
    void ChangeAreaByKind(int32_t kind, int32_t id) override;
    bool IsKindUnchanged() override;
    bool IsDungeonUnchanged() override;
    // The character store's alternative-town byte (GameServicesPlacement.cpp).
    uint8_t GetAlternativeTownByte() override;
    void SetPendingMessage(int32_t family, int32_t code) override;
    // The event group manager's (GameServicesEvents.cpp).
    void CreateEventGroups(int32_t code) override;
    const AreaDefinition* FindEventParamsAt(int32_t id1, int32_t id2, int32_t id3) override;
    const AreaDefinition* FindEventParamsByCodeHere(int32_t number) override;
    void SelectEventGroupAt(int32_t id1, int32_t id2, int32_t id3) override;
    bool UpdateEventGroups(int32_t code) override;
    uint32_t GetEventGroupFlags() override;
    void ClearGameCtrlAnnouncements() override;
    void SetNewAreaFlag() override;
    bool HasActorManager() override { return true; }
    // The actor manager's magic-circle list, every floor and room of the place (GameServicesPortals.cpp).
    int32_t GetMagicCircleCount() override;
    // The enemy records' levels (GameServicesLevels.cpp). An enemy's level is a constant record, so
    // the editor's save and the boot passes may ask for it from their own threads.
    int32_t GetEnemyLevel(int32_t enemyId) override;
    // The current world's top enemy level; 0 without an area controller.
    int32_t GetAreaTopEnemyLevel(const AreaDefinition* definition) override;
    // The actor manager's operations (GameServicesActors.cpp).
    CActor* SpawnFromRecord(const ActorSpawnRecord& record) override;
    void ReleasePortal(CActor* portal, bool byChoices) override;
    CActor* SpawnGroup(const ActorSpawnRecord& record, int32_t count) override;
    CActor* SpawnPlacedObject(const ActorSpawnRecord& record) override;
    int32_t CountCirclesInRoom(int32_t floor, int32_t room) override;
    bool IsRoomClear(int32_t floor, int32_t room) override;
    CActor* FindPlacedObjectByKind(uint32_t mask, int16_t location[4]) override;
    void ClearSpawnBit(const ActorSpawnRecord& record) override;
    void ResetAreaPools() override;
    void AddEnemyToAreaPool(int32_t enemyId) override;
    void AddObjectTypeToArea(int32_t objectType) override;
    // The magic circles' and pooled chests' questions (GameServicesPortals.cpp): the client
    // manager's party pause is the hold that keeps circles shut and chests from timing out.
    bool IsChestHoldFlagSet() override;
    bool IsPortalHoldFlagSet() override;
    // The authored enemy choices reach the circle; any other actor takes none.
    void SetPortalEnemyChoices(CActor* portal, const uint8_t* choices, int32_t count) override;
    bool FindNearestLivePlayer(const CActor& actor, float& distance) override;
    void BeginEntryRecord(uint8_t id) override;
    uint8_t GetEntryRecordMode() override;
    int32_t GetEntryRecordItems(ActorReference* out, int32_t capacity) override;
    void EndEntryRecord() override;
    void SetReleasedActorFlag(const ActorReference& reference, bool set) override;
    // The circles that are open now; a circle adds itself on opening and leaves when it fades.
    void AddOpenPortals(int32_t delta) override { m_openPortals += delta; }
    int32_t OpenPortalCount() const { return m_openPortals; }
    // Counter 0 portals opened, 1 fields cleared, 2 dungeons cleared, each held at 10000; any other
    // counter is refused (raising does nothing, reading answers 0).
    void RaiseClearCounter(int32_t counter) override;
    int32_t ClearCounter(int32_t counter) const;
    // The circles the actor manager still holds, the asking one included: when it is the last, its
    // fading clears the area.
    int32_t CountPlacedObjects() override;
    // The party hears the code at once through the game's message sender.
    void BroadcastCode(int32_t family, int32_t code) override;
    // The boss base's (GameServicesBoss.cpp).
    void QueueBossModels(int32_t bossIndex) override;
    CUnit* StartBossBattle(int32_t bossIndex) override;
    bool HasGameCtrlTask() override;
    void AddAnnouncement(const AnnouncementKey& key, const char* text) override;
    // The field build's weather: the particle is placed, drawing from the area generator, and dropped.
    void PlaceAndDropWeatherParticle(int32_t kind) override;
    // The area task exists and the lobby has listed the area.
    bool IsAreaAnnounced() override;
    // The entry task's lists (GameServicesEntry.cpp).
    void AddEntryObjectState(const ActorReference& reference) override;
    void AddSpawnedActor(CActor* actor) override;
    // The chaos gate that the last gate factory made; the gate clears it when it goes.
    void SetCurrentGate(CActor* gate) override { m_currentGate = gate; }
    void ClearCurrentGate(CActor* gate) override
    {
        if (m_currentGate == gate)
            m_currentGate = nullptr;
    }
    CActor* CurrentGate() const { return m_currentGate; }
    // The spawn layout's and the dungeon's questions (GameServicesPlacement.cpp).
    // A numbered area's boss start: the party's battle radius (negative holds the party in battle).
    void SetBossStartValue(float value) override;
    // The client manager's leader position.
    void GetLeaderPosition(float position[4]) override;
    // The character store's room records; none without a store.
    bool HasRoomRecord(int32_t areaNumber, int32_t dungeon, int32_t floor, int32_t room) override;

    // A chest's content and its trap (GameServicesChests.cpp): the item drawn by the area's item
    // level, the trap's hit on the player who opened it, and the status trap.
    int32_t RollAreaLevelItem(int32_t content, int32_t itemClass) override;
    void ApplyTrapDamage(CActor* chest, CUnit* player, int32_t effectId, int32_t strength) override;
    void ApplyStatusTrap(CActor* chest, CUnit* player, int32_t effectId) override;

private:
    static constexpr int32_t kClearCounters = 3;
    static constexpr int32_t kClearCounterCap = 10000;

    int32_t m_viewerRequest = 0;
    int32_t m_openPortals = 0;
    int32_t m_clearCounters[kClearCounters] = {};
    CActor* m_currentGate = nullptr;
};

// The one start call of both roads (the control window's start command and the headless host): the
// entry password when one is given, then the start of the save slot's area. False when the game
// queue does not exist.
bool OpenHostedArea(int32_t slot, const char* password);
