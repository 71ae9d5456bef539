/*
 * Holds the enemies, portals and placed objects of the open area in three intrusive lists and runs
 * them each frame. Enemies are also indexed by id byte so a look-up need not walk the list. Every
 * removal goes through Remove, which first tells a watching viewer, then unlinks and deletes the
 * actor; placed objects with spawn source 1 or 2 hand their id back to the free pool. On an area
 * change, ClearOnAreaChange empties the lists fully or only of dynamic actors. PrepareArea then
 * refills the ids, sets the new location, re-places the surviving actors and spawns the area's
 * content.
 */
#include "game/actors/ActorManager.h"

#include <cmath>
#include <memory>

#include "app/Angle.h"

#include "area/ActorSnapshot.h"
#include "area/AreaStore.h"
#include "area/AreaCtrl.h"
#include "area/AreaSpawnLayout.h"
#include "game/actors/AreaPools.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyFactory.h"
#include "game/enemies/EnemyFamilies.h"
#include "game/enemies/EnemyWorld.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/objects/Actor.h"
#include "game/objects/ObjectTypes.h"
#include "game/players/ViewPlayer.h"
#include "game/records/GameRecords.h"
#include "game/units/CombatRules.h"
#include "game/units/UnitKind.h"
#include "game/units/UnitRegistry.h"

// Set by the constructor and cleared by the destructor only while it still points at that
// instance.
CActorManager* g_pActorManager = nullptr;

namespace {

// The area mode controller's phase of an area change (the first entry is 4).
constexpr int32_t kPhaseAreaChange = 5;

} // namespace

namespace {

// What the enemies ask of the manager while it exists.
class CManagerEnemyActors : public IEnemyActors {
public:
    // Forwards the enemies' requests to the manager by reference, so it must not outlive it; the
    // manager owns it through m_enemySeam.
    explicit CManagerEnemyActors(CActorManager& manager) : m_manager(manager) { }
    int32_t CountActiveEnemies() override { return m_manager.CountActiveEnemies(); }
    CActor* SpawnFromRecord(const ActorSpawnRecord& record) override { return m_manager.SpawnFromRecord(record); }
    CActor* SpawnGroup(const ActorSpawnRecord& record, int32_t n) override { return m_manager.SpawnGroup(record, n); }

private:
    CActorManager& m_manager;
};

// A unit that is not a CEnemy makes dynamic_cast yield null and gets 0.
uint8_t EngagementByteOf(const CUnit& unit)
{
    const auto* enemy = dynamic_cast<const CEnemy*>(&unit);
    return enemy != nullptr ? enemy->EngagementByte() : 0;
}

} // namespace

CActorManager& TheActorManager()
{
    // Never destroyed: its actors' snapshot entries live in the area store, whose own lifetime ends
    // at exit in an order the manager cannot know.
    static CActorManager* manager = new CActorManager;
    return *manager;
}

// Area counters start at kFirstAreaId (32) and the free pool at ids 0 to 31. The globals are
// installed last, once the manager is usable.
CActorManager::CActorManager()
{
    for (int16_t& c : m_areaCounters) {
        c = kFirstAreaId;
    }
    RefillFreeIds();
    m_enemyMaker = [](const ActorSpawnRecord& record) -> CActor* { return CreateEnemyFromRecord(record); };
    g_pActorManager = this;
    m_enemySeam = std::make_unique<CManagerEnemyActors>(*this);
    g_pEnemyActors = m_enemySeam.get();
    // The unit rules read the family table and the enemies' engagement byte through these.
    g_pIsFamilyBaseVariant = &IsFamilyBaseVariant;
    g_pEnemyEngagementByte = &EngagementByteOf;
}

CActorManager::~CActorManager()
{
    // Cleared first, while the viewer slot and the area store it reaches are still there; the
    // function pointers below are reset whatever they hold.
    ClearAll();
    if (g_pActorManager == this) {
        g_pActorManager = nullptr;
    }
    if (g_pEnemyActors == m_enemySeam.get()) {
        g_pEnemyActors = nullptr;
    }
    g_pIsFamilyBaseVariant = nullptr;
    g_pEnemyEngagementByte = nullptr;
}

void CActorManager::RefillFreeIds()
{
    m_freeIds.clear();
    for (int32_t i = 0; i < kPooledIds; ++i) {
        m_freeIds.push_back(static_cast<uint8_t>(i));
    }
}

// C++ keeps the dividend's sign, so negative ids are shifted back into range: 19 gives 2, -1 gives
// -1 and then 16.
int32_t CActorManager::AreaCounterIndex(int32_t areaId)
{
    const int32_t r = areaId % kAreaCounters;
    return r < 0 ? r + kAreaCounters : r;
}

int16_t CActorManager::AreaCounter(int32_t areaId) const
{
    return m_areaCounters[AreaCounterIndex(areaId)];
}

void CActorManager::SetLocation(int32_t kind, int32_t areaId, int32_t floor, int32_t room)
{
    m_location[0] = kind;
    m_location[1] = areaId;
    m_location[2] = floor;
    m_location[3] = room;
}

void CActorManager::Append(ActorList& list, CActor* actor)
{
    actor->listPrev = list.tail;
    actor->listNext = nullptr;
    if (list.tail != nullptr) {
        list.tail->listNext = actor;
    } else {
        list.head = actor;
    }
    list.tail = actor;
    ++list.count;
    // Ids are unique among the listed enemies; were one ever listed twice, the earlier stays first.
    if (&list == &m_enemies && m_enemyById[actor->idByte] == nullptr) {
        m_enemyById[actor->idByte] = actor;
    }
}

// Each conditional picks either the neighbour's link or the list's head or tail as the target of
// the assignment.
void CActorManager::Unlink(ActorList& list, CActor* actor)
{
    (actor->listPrev != nullptr ? actor->listPrev->listNext : list.head) = actor->listNext;
    (actor->listNext != nullptr ? actor->listNext->listPrev : list.tail) = actor->listPrev;
    actor->listPrev = actor->listNext = nullptr;
    --list.count;
    // The actor is already out of the list, so the rescan can only find another enemy with the
    // same id, or none.
    if (&list == &m_enemies && m_enemyById[actor->idByte] == actor) {
        CActor* next = nullptr;
        for (CActor* a = m_enemies.head; a != nullptr && next == nullptr; a = a->listNext) {
            next = a->idByte == actor->idByte ? a : nullptr;
        }
        m_enemyById[actor->idByte] = next;
    }
}

void CActorManager::Remove(ActorList& list, CActor* actor)
{
    if (actor == nullptr) {
        return;
    }
    // Told before the delete, while the actor's kind and id can still be read; callers must not
    // touch the actor afterwards.
    NoticeWatchingViewer(*actor);
    Unlink(list, actor);
    delete actor;
}

void CActorManager::RemoveEnemy(CActor* enemy)
{
    Remove(m_enemies, enemy);
}

void CActorManager::RemovePortal(CActor* portal)
{
    Remove(m_portals, portal);
}

void CActorManager::RemovePlacedObject(CActor* object)
{
    if (object == nullptr) {
        return;
    }
    // Read before Remove deletes the object.
    const int32_t source = object->spawn.source;
    const uint8_t id = object->idByte;
    Remove(m_objects, object);
    if (source == 1 || source == 2) {
        m_freeIds.push_back(id);
    }
}

int32_t CActorManager::TakeId(uint8_t& counter, const ActorList& list, bool withBoss)
{
    for (int32_t tries = 0; tries < 256; ++tries) {
        // The counter is a byte and wraps, and it moves past held ids too. So 256 tries test each
        // id once: from 255 the tries go 255, 0, 1 and so on.
        const uint8_t id = counter++;
        bool held = withBoss && FindRegisteredUnit(kUnitKindBoss, id) != nullptr;
        for (const CActor* a = list.head; a != nullptr && !held; a = a->listNext) {
            held = a->idByte == id;
        }
        if (!held) {
            return id;
        }
    }
    return -1;
}

void CActorManager::UpdateAll()
{
    // Each walk saves the successor first, because the update may delete the current actor.
    for (CActor* a = m_enemies.head; a != nullptr;) {
        CActor* next = a->listNext;
        if (a->IsActive()) {
            UpdateCommon(*a, false);
            if (a->Update()) {
                // Clients hear of a finished enemy only when it is distant (code 0) or in state 3
                // (code 30); otherwise it goes without a notice.
                if (g_pTaskEntry != nullptr && (a->IsDistant() || a->state == 3)) {
                    g_pTaskEntry->AddRemovalNotice(EntryUnit { a->idByte, static_cast<int32_t>(a->Kind()) },
                        static_cast<int8_t>(a->IsDistant() ? 0 : 30));
                }
                RemoveEnemy(a);
            }
        }
        a = next;
    }
    for (CActor* a = m_portals.head; a != nullptr;) {
        CActor* next = a->listNext;
        if (a->IsActive()) {
            UpdateCommon(*a);
            if (a->Update()) {
                RemovePortal(a);
            }
        } else if ((a->flags & CActor::kFlagFinished) != 0) {
            RemovePortal(a);
        }
        a = next;
    }
    for (CActor* a = m_objects.head; a != nullptr;) {
        CActor* next = a->listNext;
        if (a->IsActive()) {
            UpdateCommon(*a);
            if (a->Update()) {
                if (g_pTaskEntry != nullptr) {
                    g_pTaskEntry->AddRemovalNotice(EntryUnit { a->idByte, static_cast<int32_t>(a->Kind()) }, 75);
                }
                RemovePlacedObject(a);
            }
        }
        a = next;
    }
}

void CActorManager::RemoveWhere(ActorList& list, bool (*test)(const CActor&))
{
    for (CActor* a = list.head; a != nullptr;) {
        CActor* next = a->listNext;
        // A null test removes everything. Objects go through RemovePlacedObject so their pooled
        // ids return.
        if (test == nullptr || test(*a)) {
            if (&list == &m_objects) {
                RemovePlacedObject(a);
            } else {
                Remove(list, a);
            }
        }
        a = next;
    }
}

void CActorManager::ClearAll()
{
    RemoveWhere(m_enemies, nullptr);
    RemoveWhere(m_portals, nullptr);
    RemoveWhere(m_objects, nullptr);
    // The ids pushed back by the removals are dropped here; PrepareArea refills the pool.
    m_freeIds.clear();
    // Nothing of the place is left for the viewer to hear about.
    GetClientManager().ViewerSlot().ClearRecords();
    CActorSnapshotLists& lists = GetAreaStore()->snapshots;
    // The lock brackets the clear of the shared snapshot lists.
    lists.Lock();
    lists.Clear();
    lists.Unlock();
}

void CActorManager::ClearDynamic()
{
    // Actors from the area's own tables (source -1 or 0) stay, except placed objects in state 2;
    // portals are not touched.
    auto dynamicEnemy = [](const CActor& a) { return a.spawn.source != -1 && a.spawn.source != 0; };
    auto dynamicObject = [](const CActor& a) { return (a.spawn.source != -1 && a.spawn.source != 0) || a.state == 2; };
    RemoveWhere(m_enemies, dynamicEnemy);
    RemoveWhere(m_objects, dynamicObject);
    m_freeIds.clear();
}

void CActorManager::ClearOnAreaChange()
{
    const CAreaModeCtrl& mode = GetAreaModeCtrl();
    // Only a phase-5 change that keeps the location drops just the dynamic actors; any other
    // change clears everything.
    if (!mode.IsLocationChanged() && mode.phase == kPhaseAreaChange) {
        ClearDynamic();
    } else {
        ClearAll();
    }
}

CActor* CActorManager::FindEnemyById(int32_t id) const
{
    // The table covers ids 0 to 255; anything outside gives null.
    return id >= 0 && id < 256 ? m_enemyById[id] : nullptr;
}

CActor* CActorManager::FindPortalById(int32_t id) const
{
    for (CActor* a = m_portals.head; a != nullptr; a = a->listNext) {
        if (a->idByte == id) {
            return a;
        }
    }
    return nullptr;
}

CActor* CActorManager::FindPlacedObjectById(int32_t id) const
{
    for (CActor* a = m_objects.head; a != nullptr; a = a->listNext) {
        // Unlike the portal search, an inactive object with the id is skipped.
        if (a->idByte == id && a->IsActive()) {
            return a;
        }
    }
    return nullptr;
}

CActor* CActorManager::FindActor(int32_t id, int32_t kind, int32_t type) const
{
    if (kind == 0) {
        return FindEnemyById(id);
    }
    // Kind 0 means an enemy; otherwise type 15 is a portal and any other type a placed object.
    return type == 15 ? FindPortalById(id) : FindPlacedObjectById(id);
}

CActor* CActorManager::FindPlacedObjectByKind(uint32_t mask) const
{
    for (CActor* a = m_objects.head; a != nullptr; a = a->listNext) {
        const ObjectTypeRecord* row = a->TypeRecord();
        if (row != nullptr && (row->unitKind & mask) != 0) {
            return a;
        }
    }
    return nullptr;
}

int32_t CActorManager::CountPortalsAt(int32_t areaId, int32_t floor) const
{
    int32_t n = 0;
    for (const CActor* a = m_portals.head; a != nullptr; a = a->listNext) {
        // Only the low 16 bits of each location word are compared; each match adds 1.
        n += static_cast<int16_t>(a->spawn.location[1]) == areaId && static_cast<int16_t>(a->spawn.location[2]) == floor;
    }
    return n;
}

bool CActorManager::IsLocationEmpty(int32_t areaId, int32_t floor) const
{
    // Any enemy at the spot, active or not, counts; placed objects never do.
    for (const CActor* a = m_enemies.head; a != nullptr; a = a->listNext) {
        if (static_cast<int16_t>(a->spawn.location[1]) == areaId && static_cast<int16_t>(a->spawn.location[2]) == floor) {
            return false;
        }
    }
    return CountPortalsAt(areaId, floor) == 0;
}

int32_t CActorManager::CountActiveEnemies() const
{
    int32_t n = 0;
    for (const CActor* a = m_enemies.head; a != nullptr; a = a->listNext) {
        // Distant enemies are left out even while active.
        n += a->IsActive() && !a->IsDistant();
    }
    return n;
}

bool CActorManager::IsAreaClear() const
{
    for (const ActorList* list : { &m_enemies, &m_portals }) {
        for (const CActor* a = list->head; a != nullptr; a = a->listNext) {
            if (a->IsActive()) {
                return false;
            }
        }
    }
    return true;
}

void CActorManager::SetAllEnemiesWord(int32_t value)
{
    for (CActor* a = m_enemies.head; a != nullptr; a = a->listNext) {
        // Only the low byte is kept, so 0x1234 stores 0x34.
        a->baseWord = value & 0xFF;
    }
}

void CActorManager::PrepareArea()
{
    RefillFreeIds();
    // The program's controller is the static one unless a test installs its own.
    const CAreaModeCtrl& mode = GetAreaModeCtrl();
    // Kind 0 takes the town id, kind 1 the field id and any other kind the dungeon id.
    const int32_t id = mode.kind == 0 ? mode.town : mode.kind == 1 ? mode.field : mode.dungeon;
    SetLocation(mode.kind, id, mode.floor, mode.room);
    // On the first entry no actor exists yet to re-place.
    if (!m_firstEntry) {
        for (const ActorList* list : { &m_enemies, &m_portals, &m_objects }) {
            for (CActor* a = list->head; a != nullptr; a = a->listNext) {
                AssignLocation(*a);
            }
        }
    }
    m_firstEntry = false;
    ResolveAreaModels();
    if (g_pAreaCtrl == nullptr) {
        return;
    }
    // The area's content is spawned only now that the pooled ids are back and the location is the
    // new one; a town is only marked started.
    g_pAreaCtrl->StartArea();
    // Only a field (1) or a dungeon (2) gets its spawn layout.
    if (m_location[0] == 1 || m_location[0] == 2) {
        PopulateFromSpawnLayout(TheAreaSpawnLayout(), *g_pAreaCtrl);
    }
}

int32_t GetLinkedEnemyId(int32_t id)
{
    const EnemyRecord* record = GetEnemyRecord(id);
    // An unknown id or a record of any other unit kind gives -1.
    return record != nullptr && record->unitKind == kUnitKindLinkedEnemy ? record->linkedEnemyId : -1;
}

bool IsLiveAndIdle(const CUnit* unit)
{
    return IsLiveUnit(unit) && unit->state == 0;
}

void NoticeWatchingViewer(const CUnit& actor)
{
    const CViewerSlot& slot = GetClientManager().ViewerSlot();
    // A viewer in any other slot state is not told.
    if (CViewPlayer* viewer = slot.state == 2 ? slot.ViewPlayer() : nullptr) {
        viewer->QueueActorNotice(actor.Kind(), actor.idByte);
    }
}
