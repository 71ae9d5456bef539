#pragma once
// The one owner of every enemy, portal and placed object of the open area. It keeps them in three
// intrusive lists, gives them their id bytes, makes them from the builders' spawn records, runs
// them once a frame, retires those that are finished or far from every player, and removes them
// with a notice to the clients. Game thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "area/ActorSpawnRecord.h"

class CActor;
class CUnit;
class IEnemyActors;

// Makes the enemy a spawn record names; null when it cannot be made.
using EnemyMaker = CActor* (*)(const ActorSpawnRecord& record);

struct ActorList {
    int32_t count = 0;
    CActor* head = nullptr;
    CActor* tail = nullptr;
};

class CActorManager {
public:
    static constexpr int32_t kAreaCounters = 17;
    static constexpr int16_t kFirstAreaId = 32;
    static constexpr int32_t kPooledIds = 32;
    static constexpr float kRingRadius = 300.0f;
    static constexpr float kPortalLift = 250.0f;
    static constexpr int32_t kEnemyIdCount = 307;

    CActorManager();
    ~CActorManager();
    CActorManager(const CActorManager&) = delete;
    CActorManager& operator=(const CActorManager&) = delete;

    // Spawning.
    CActor* SpawnFromRecord(const ActorSpawnRecord& record);
    CActor* SpawnGroup(const ActorSpawnRecord& record, int32_t n);
    // True when the record was handled (a portal made) or refused here; may change the record.
    bool PreSpawnCheck(ActorSpawnRecord& record);
    CActor* SpawnEnemy(const ActorSpawnRecord& record);
    CActor* SpawnPlacedObject(const ActorSpawnRecord& record);
    CActor* CreatePortal(const ActorSpawnRecord& record);
    // A portal's release of one group.
    CActor* SpawnFromActor(CActor& portal);
    // A portal's fixed group: its chosen members from the entry task's enemy pool; the last made.
    CActor* ReleasePortalGroup(CActor& portal);

    // Per frame and removal.
    void UpdateAll();
    // The turn, the nearest player and the offset to it, and the distance checks; the bearing to the
    // player only when asked (enemies steer by their own headings and never read it).
    void UpdateCommon(CActor& actor, bool withBearing = true);
    void AssignLocation(CActor& actor);
    void RemoveEnemy(CActor* enemy);
    void RemovePortal(CActor* portal);
    void RemovePlacedObject(CActor* object);
    void ClearAll();
    void ClearDynamic();
    void ClearOnAreaChange();
    // Steps of the area entry: the free ids, the location, the actors' places, the spawn layout.
    void PrepareArea();

    // Look-ups.
    CActor* FindEnemyById(int32_t id) const;
    CActor* FindPortalById(int32_t id) const;
    CActor* FindPlacedObjectById(int32_t id) const;
    CActor* FindActor(int32_t id, int32_t kind, int32_t type) const;
    CActor* FindPlacedObjectByKind(uint32_t mask) const;
    int32_t CountPortalsAt(int32_t areaId, int32_t floor) const;
    bool IsLocationEmpty(int32_t areaId, int32_t floor) const;
    int32_t CountActiveEnemies() const;
    bool IsAreaClear() const;
    void SetAllEnemiesWord(int32_t value);

    void SetLocation(int32_t kind, int32_t areaId, int32_t floor, int32_t room);
    const int32_t* Location() const { return m_location; }
    const ActorList& Enemies() const { return m_enemies; }
    const ActorList& Portals() const { return m_portals; }
    const ActorList& PlacedObjects() const { return m_objects; }
    const std::vector<uint8_t>& FreeIds() const { return m_freeIds; }
    void RefillFreeIds();
    // The counter of an area id: the 17 counters serve every id by its remainder, so areas numbered
    // past them (a world's field is 19) share a counter with a lower one.
    static int32_t AreaCounterIndex(int32_t areaId);
    int16_t AreaCounter(int32_t areaId) const;
    uint8_t NextEnemyId() const { return m_nextEnemyId; }
    void SetNextEnemyId(uint8_t id) { m_nextEnemyId = id; }
    void SetNextPortalId(uint8_t id) { m_nextPortalId = id; }
    void SetEnemyMaker(EnemyMaker maker) { m_enemyMaker = maker; }
    void SetFirstEntry(bool on) { m_firstEntry = on; }

    int32_t word = 0;

private:
    CActor* PlaceGroup(ActorSpawnRecord record, int32_t n, bool varyTypes, const int32_t* enemyIds);
    void Append(ActorList& list, CActor* actor);
    void Unlink(ActorList& list, CActor* actor);
    void Remove(ActorList& list, CActor* actor);
    // The next id of the counter that no live actor of the list (nor the boss, for enemies) holds;
    // -1 when every id is taken.
    int32_t TakeId(uint8_t& counter, const ActorList& list, bool withBoss);
    void ReportSpawned(CActor& actor);
    void RemoveWhere(ActorList& list, bool (*test)(const CActor&));

    int32_t m_location[4] = { -1, -1, -1, -1 };
    ActorList m_enemies;
    // The listed enemy of each id byte that a walk of the list would find first; kept by Append and
    // Unlink, so a look-up by id does not walk the list.
    CActor* m_enemyById[256] = {};
    uint8_t m_nextEnemyId = 0;
    ActorList m_portals;
    uint8_t m_nextPortalId = 0;
    ActorList m_objects;
    int16_t m_areaCounters[kAreaCounters];
    std::vector<uint8_t> m_freeIds;
    bool m_firstEntry = true;
    EnemyMaker m_enemyMaker = nullptr;
    // The portal a record of type 15 made in PreSpawnCheck.
    CActor* m_lastPortal = nullptr;
    // Installed as the enemies' way to the manager while it exists.
    std::unique_ptr<IEnemyActors> m_enemySeam;
};

// The static manager.
CActorManager& TheActorManager();
extern CActorManager* g_pActorManager;

// The spawn pool's enemy at |signed(MtRandom()) mod count|; -1 (nothing to spawn) when it is empty.
int32_t RandomPoolEnemy();
// A placed spawn whose spawn-mask bit is used is no longer fresh.
bool IsSpawnFresh(const ActorSpawnRecord& record);
void ClearSpawnBit(const ActorSpawnRecord& record);
// The enemy record's maximum group size or the object type's spawn count; 1 without a record.
int32_t GetGroupSize(const CActor& actor);
// The linked enemy of a kind-0x40 record; -1 for any other id.
int32_t GetLinkedEnemyId(int32_t id);
// Live and state word 0.
bool IsLiveAndIdle(const CUnit* unit);
// The viewer that watches without playing (slot state 2) is told of the actor by its kind bits and
// id byte; nothing without such a viewer.
void NoticeWatchingViewer(const CUnit& actor);
