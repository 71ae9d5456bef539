// Making actors from spawn records: group sizes, ring placement, ids and the checks that refuse or
// change a record before anything is made.
#include <cmath>
#include <string>

#include "app/Angle.h"
#include "app/Random.h"
#include "area/ActorSnapshot.h"
#include "area/AreaStore.h"
#include "game/actors/ActorManager.h"
#include "game/actors/AreaPools.h"
#include "game/flow/EntryTask.h"
#include "game/objects/Actor.h"
#include "game/objects/ObjectTypes.h"
#include "game/objects/PlacedPortal.h"
#include "game/players/CharacterStore.h"
#include "game/records/GameRecords.h"
#include "model/Collision.h"
#include "platform/Log.h"

namespace {

// Collision mask that SnapToGround passes to GetGroundHeight.
constexpr float kPi = 3.14159265f;
constexpr uint32_t kGroundMask = 0x20000002u;
// Placed-object type that PreSpawnCheck builds as a portal instead of a plain object; also the
// objectModels index CreatePortal takes its model from.
constexpr int32_t kPortalType = 15;
// Placed-object type that is not made at all once its spawn bit is used: PreSpawnCheck returns
// true and SpawnGroup hands back the cleared m_lastPortal.
constexpr int32_t kCrystalType = 6;

// Never below 1, so the AbsMod calls that divide by it cannot divide by zero; a missing record and
// a group size of 0 both count as 1.
int32_t MaxGroupSize(int32_t enemyId)
{
    const EnemyRecord* record = GetEnemyRecord(enemyId);
    return record != nullptr && record->groupSize > 0 ? static_cast<int32_t>(record->groupSize) : 1;
}

bool ValidType(const ActorSpawnRecord& record)
{
    if (record.kind == kSpawnKindEnemy) {
        return record.type >= 0 && record.type < CActorManager::kEnemyIdCount;
    }
    return record.kind == kSpawnKindPlacedObject && record.type >= 0 && record.type < kObjectTypeCount;
}

// Only the height changes: x, y and the old height go to GetGroundHeight as a point (w 1), and
// lift is added to its answer.
void SnapToGround(ActorSpawnRecord& record, float lift)
{
    const plat::Vec4 p { record.position[0], record.position[1], record.position[2], 1.0f };
    record.position[2] = GetGroundHeight(p, kGroundMask) + lift;
}

// Removes whole turns until the angle lies in [-pi, pi]; for example 4.0 becomes 4.0 - 6.283 =
// -2.283.
float WrapPi(float a)
{
    while (a > kPi) {
        a -= 2.0f * kPi;
    }
    while (a < -kPi) {
        a += 2.0f * kPi;
    }
    return a;
}

// An actor's map snapshot is made while the actor is built, before the manager gives it its id and
// puts it on the ground: it takes both once the actor has them.
void RefreshAreaEntry(const CActor& actor)
{
    CActorSnapshot* snapshot = actor.AreaEntry();
    if (snapshot == nullptr) {
        return;
    }
    CActorSnapshotLists& lists = GetAreaStore()->snapshots;
    // The id and all three coordinates are written under the lists' lock, so a holder of that lock
    // sees them change together.
    lists.Lock();
    snapshot->id = actor.idByte;
    snapshot->x = actor.position[0];
    snapshot->y = actor.position[1];
    snapshot->z = actor.position[2];
    lists.Unlock();
}

// A placed object the area asked for and did not get is never dropped without a word.
void LogRefusedObject(const ActorSpawnRecord& record, const char* why)
{
    plat::WriteLogLine("actors: placed object of type " + std::to_string(record.type) + " in area "
        + std::to_string(static_cast<int16_t>(record.location[1])) + " not made: " + why);
}

// The raw value is read as signed first, so the remainder can be negative and is flipped:
// 0xFFFFFFFF with m 3 gives -1, returned as 1. The result lies in 0..m-1; m must not be 0.
int32_t AbsMod(uint32_t value, int32_t m)
{
    const int32_t r = static_cast<int32_t>(value) % m;
    return r < 0 ? -r : r;
}

} // namespace

// Returns -1 for an empty pool. Indexing 0..n-1 works because AddEnemyToAreaPool fills the first
// free slot, so the n ids SpawnPoolCount finds are the first n entries.
int32_t RandomPoolEnemy()
{
    const int32_t n = SpawnPoolCount();
    if (n <= 0) {
        return -1;
    }
    return TheAreaPools().spawnPool[static_cast<size_t>(AbsMod(MtRandom(), n))];
}

// Only area records (source 0) with a mask bit are checked against the character store; every
// other record, and every record while no store exists, counts as fresh.
bool IsSpawnFresh(const ActorSpawnRecord& record)
{
    if (record.source != 0 || record.maskBit == -1) {
        return true;
    }
    return g_pCharacterStore == nullptr || g_pCharacterStore->IsSpawnAvailable(record.maskBit);
}

void ClearSpawnBit(const ActorSpawnRecord& record)
{
    if (record.source == 0 && record.maskBit != -1 && g_pCharacterStore != nullptr) {
        g_pCharacterStore->MarkSpawnUsed(record.maskBit);
    }
}

// Any kind other than enemy is looked up as an object type, and a missing row gives 1.
int32_t GetGroupSize(const CActor& actor)
{
    if (actor.spawn.kind == kSpawnKindEnemy) {
        return MaxGroupSize(actor.spawn.type);
    }
    const ObjectTypeRecord* row = GetObjectTypeRecord(actor.spawn.type);
    return row != nullptr ? static_cast<int32_t>(row->spawnCount) : 1;
}

CActor* CActorManager::SpawnFromRecord(const ActorSpawnRecord& in)
{
    // A copy, so a drawn pool enemy does not change the caller's record.
    ActorSpawnRecord record = in;
    if (record.kind == kSpawnKindPlacedObject) {
        const ObjectTypeRecord* row = GetObjectTypeRecord(record.type);
        if (row == nullptr) {
            LogRefusedObject(record, "no such object type");
            return nullptr;
        }
        return SpawnGroup(record, static_cast<int32_t>(row->spawnCount));
    }
    if (record.kind != kSpawnKindEnemy) {
        return nullptr;
    }
    if (record.type == -1) {
        // An empty pool leaves -1 here, which ValidType then refuses.
        record.type = RandomPoolEnemy();
    }
    if (!ValidType(record)) {
        return nullptr;
    }
    const int32_t m = MaxGroupSize(record.type);
    // n starts uniform in 1..m. With m 3 a lone member becomes a pair when bit 2 of a second draw
    // is set, giving sizes 1, 2, 3 about 1/6, 1/2, 1/3 of the time; with m 4 a lone member always
    // becomes a pair, so 2 comes twice as often as 3 or 4.
    int32_t n = AbsMod(MtRandom(), m) + 1;
    if (m == 3 && n == 1 && (MtRandom() & 4) != 0) {
        n = 2;
    } else if (m == 4 && n == 1) {
        n = 2;
    }
    return SpawnGroup(record, n);
}

// Adjusts a record just before it is made and returns true when nothing more should come of it;
// callers then read m_lastPortal, so they clear it first. A used spawn bit clears extra[0] for
// types 0-5, cancels kCrystalType and sets extra[1] to 0 for types 38-44; kPortalType always ends
// the record, even when CreatePortal fails.
bool CActorManager::PreSpawnCheck(ActorSpawnRecord& record)
{
    if (record.kind == kSpawnKindEnemy) {
        if (record.type == -1) {
            record.type = RandomPoolEnemy();
        }
        return false;
    }
    if (record.kind != kSpawnKindPlacedObject) {
        return false;
    }
    const int32_t type = record.type;
    if (type >= 0 && type <= 5) {
        if (!IsSpawnFresh(record)) {
            record.extra[0] = -1;
        }
    } else if (type == kCrystalType) {
        return !IsSpawnFresh(record);
    } else if (type == kPortalType) {
        m_lastPortal = CreatePortal(record);
        return true;
    } else if (type >= 38 && type <= 44) {
        if (!IsSpawnFresh(record)) {
            record.extra[1] = 0;
        }
    }
    return false;
}

CActor* CActorManager::SpawnGroup(const ActorSpawnRecord& in, int32_t n)
{
    ActorSpawnRecord record = in;
    // Cleared first so that a record cancelled without a portal returns null, not a portal from an
    // earlier call.
    m_lastPortal = nullptr;
    if (PreSpawnCheck(record)) {
        return m_lastPortal;
    }
    if (!ValidType(record)) {
        return nullptr;
    }
    // Only enemies whose source is neither 0 nor 3 let later ring members switch to another pool
    // enemy.
    const bool vary = record.kind == kSpawnKindEnemy && record.source != 0 && record.source != 3;
    return PlaceGroup(record, n, vary, nullptr);
}

// Returns the last actor made, or null if none was. With n up to 1 one actor stands at the
// record's own position; with enemyIds given, n below 1 makes nothing and member i takes
// enemyIds[i] as its type. groundSnap -1 snaps every actor to the ground.
CActor* CActorManager::PlaceGroup(ActorSpawnRecord record, int32_t n, bool varyTypes, const int32_t* enemyIds)
{
    const bool snap = record.groundSnap == -1;
    if (n <= 1) {
        if (n < 1 && enemyIds != nullptr) {
            return nullptr;
        }
        if (snap) {
            SnapToGround(record, 0.0f);
        }
        if (enemyIds != nullptr) {
            record.type = enemyIds[0];
        }
        if (record.kind == kSpawnKindEnemy) {
            // extra[2] carries the member's index in its group; a lone enemy is index 0.
            record.extra[2] = 0;
            return SpawnEnemy(record);
        }
        return SpawnPlacedObject(record);
    }
    // Members sit on a circle of kRingRadius, each mid-way along an equal arc: with n 4 the step
    // is pi/2 and the angles are base + pi/4, 3pi/4, 5pi/4, 7pi/4. base is the record's heading
    // moved by -0x4000 Angle16 units, the int16_t cast wrapping the sum.
    const float step = 2.0f * kPi / static_cast<float>(n);
    const float base = Angle16ToRadians(static_cast<int16_t>(RadiansToAngle16(record.orientation[2]) - 0x4000));
    const float centre[2] = { record.position[0], record.position[1] };
    CActor* last = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        const float a = WrapPi(static_cast<float>(i) * step + step / 2.0f + base);
        ActorSpawnRecord member = record;
        member.position[0] = centre[0] + kRingRadius * std::cos(a);
        member.position[1] = centre[1] + kRingRadius * std::sin(a);
        if (snap) {
            SnapToGround(member, 0.0f);
        }
        // Each member faces its ring angle moved by +0x4000 Angle16 units, the opposite offset to
        // base.
        member.orientation[0] = member.orientation[1] = 0.0f;
        member.orientation[2] = Angle16ToRadians(static_cast<int16_t>(RadiansToAngle16(a) + 0x4000));
        member.orientation[3] = 1.0f;
        if (record.kind == kSpawnKindEnemy) {
            member.extra[2] = i;
            if (enemyIds != nullptr) {
                member.type = enemyIds[i];
            }
            // A member that fails is skipped; the rest of the ring is still made.
            if (CActor* made = SpawnEnemy(member)) {
                last = made;
            }
            // Changes record, not member, so a new type reaches only later members; only pool
            // enemies of group size 3 or 4 are taken, and enemyIds still override it.
            if (varyTypes) {
                const int32_t next = RandomPoolEnemy();
                const int32_t size = next >= 0 ? MaxGroupSize(next) : 0;
                if (size == 3 || size == 4) {
                    record.type = next;
                }
            }
        } else if (CActor* made = SpawnPlacedObject(member)) {
            last = made;
        }
    }
    return last;
}

CActor* CActorManager::SpawnEnemy(const ActorSpawnRecord& record)
{
    if (m_enemyMaker == nullptr || record.type < 0 || record.type >= kEnemyIdCount) {
        return nullptr;
    }
    // TakeId moves a local copy; m_nextEnemyId keeps the advance only once the maker has produced
    // an enemy, so a failed make uses up no id.
    uint8_t counter = m_nextEnemyId;
    const int32_t id = TakeId(counter, m_enemies, true);
    if (id < 0) {
        return nullptr;
    }
    CActor* enemy = m_enemyMaker(record);
    if (enemy == nullptr) {
        return nullptr;
    }
    m_nextEnemyId = counter;
    enemy->idByte = static_cast<uint8_t>(id);
    AssignLocation(*enemy);
    RefreshAreaEntry(*enemy);
    for (int i = 0; i < 4; ++i) {
        enemy->home[i] = static_cast<int16_t>(record.location[i]);
    }
    Append(m_enemies, enemy);
    if (g_pTaskEntry != nullptr) {
        // Every enemy made here is reported to the entry task under item kind 0.
        g_pTaskEntry->AddRecordItem(0, ActorReference { enemy->spawn.kind, enemy->spawn.type, enemy->idByte });
    }
    return enemy;
}

CActor* CActorManager::SpawnPlacedObject(const ActorSpawnRecord& record)
{
    // Sources 1 and 2 take ids from m_freeIds; the check comes before CreatePlacedObject so a
    // refusal makes nothing.
    const bool pooled = record.source == 1 || record.source == 2;
    if (pooled && m_freeIds.empty()) {
        LogRefusedObject(record, "every pooled id is taken");
        return nullptr;
    }
    PlacedObjectRequest request;
    request.record = &record;
    request.model = record.type >= 0 && record.type < kObjectTypeCount
        ? TheAreaPools().objectModels[static_cast<size_t>(record.type)]
        : nullptr;
    CActor* object = CreatePlacedObject(request);
    if (object == nullptr) {
        LogRefusedObject(record, "the type has no maker");
        return nullptr;
    }
    if (pooled) {
        // The front id of m_freeIds is taken and erased; only source 2 is also reported to the
        // entry task, under item kind 1.
        object->idByte = m_freeIds.front();
        m_freeIds.erase(m_freeIds.begin());
        if (record.source == 2 && g_pTaskEntry != nullptr) {
            g_pTaskEntry->AddRecordItem(1, ActorReference { object->spawn.kind, object->spawn.type, object->idByte });
        }
    } else {
        // Other sources are numbered per area: the counter picked by location[1] gives its current
        // value, e.g. 255, then moves on, here to kFirstAreaId.
        int16_t& counter = m_areaCounters[AreaCounterIndex(static_cast<int16_t>(record.location[1]))];
        object->idByte = static_cast<uint8_t>(counter);
        // Past the last id byte the count starts again above the pooled ids, which it never takes.
        counter = counter >= 255 ? kFirstAreaId : static_cast<int16_t>(counter + 1);
    }
    AssignLocation(*object);
    RefreshAreaEntry(*object);
    for (int i = 0; i < 4; ++i) {
        object->home[i] = static_cast<int16_t>(record.location[i]);
    }
    Append(m_objects, object);
    return object;
}

CActor* CActorManager::CreatePortal(const ActorSpawnRecord& in)
{
    ActorSpawnRecord record = in;
    // Always snapped and raised by kPortalLift, whatever groundSnap holds.
    SnapToGround(record, kPortalLift);
    uint8_t counter = m_nextPortalId;
    // As in SpawnEnemy, m_nextPortalId keeps the advance only once the portal is made; a failure
    // returns null without a log line.
    const int32_t id = TakeId(counter, m_portals, false);
    if (id < 0) {
        return nullptr;
    }
    PlacedObjectRequest request;
    request.record = &record;
    request.model = TheAreaPools().objectModels[kPortalType];
    CActor* portal = CreatePlacedObject(request);
    if (portal == nullptr) {
        return nullptr;
    }
    m_nextPortalId = counter;
    portal->idByte = static_cast<uint8_t>(id);
    AssignLocation(*portal);
    RefreshAreaEntry(*portal);
    for (int i = 0; i < 4; ++i) {
        portal->home[i] = static_cast<int16_t>(record.location[i]);
    }
    Append(m_portals, portal);
    return portal;
}

namespace {

// What a portal releases: its own record copy with the kind and type given, turned to the portal's
// heading, snapped to the ground, pooled (an area portal's enemies stay area enemies).
ActorSpawnRecord PortalReleaseRecord(const CActor& portal, int32_t kind, int32_t type)
{
    ActorSpawnRecord record = portal.spawn;
    record.kind = kind;
    record.type = type;
    record.orientation[0] = record.orientation[1] = 0.0f;
    record.orientation[2] = portal.orientation[2];
    record.orientation[3] = 1.0f;
    record.source = 2;
    record.groundSnap = -1;
    // maskBit -1 makes IsSpawnFresh treat every released actor as fresh, so PreSpawnCheck never
    // changes or cancels one for a used bit.
    record.maskBit = record.extra[0] = record.extra[1] = record.extra[2] = -1;
    if (portal.spawn.source == 0 && kind == 0) {
        record.source = 0;
        record.extra[1] = 0;
    }
    return record;
}

} // namespace

CActor* CActorManager::SpawnFromActor(CActor& portal)
{
    // extra[0] is the kind, extra[1] the type, extra[2] the group size; -1 in the first two means
    // drawn here. A free kind is 1 when a draw's low three bits equal 3, one time in eight, else
    // 0; a free type for kind 0 comes from the pool, otherwise it is 0 or 1.
    int32_t c = portal.spawn.extra[0];
    if (c == -1) {
        c = (MtRandom() & 7) == 3 ? 1 : 0;
    }
    int32_t type = portal.spawn.extra[1];
    if (type == -1) {
        type = c == 0 ? RandomPoolEnemy() : static_cast<int32_t>(MtRandom() & 1);
    }
    const ActorSpawnRecord record = PortalReleaseRecord(portal, c, type);
    // A size of -1 leaves the size to SpawnFromRecord; a fixed size still passes SpawnGroup's
    // checks.
    if (portal.spawn.extra[2] == -1) {
        return SpawnFromRecord(record);
    }
    return SpawnGroup(record, portal.spawn.extra[2]);
}

CActor* CActorManager::ReleasePortalGroup(CActor& portal)
{
    int32_t type = portal.spawn.extra[1];
    if (type == -1) {
        type = RandomPoolEnemy();
    }
    ActorSpawnRecord record = PortalReleaseRecord(portal, kSpawnKindEnemy, type);
    m_lastPortal = nullptr;
    if (PreSpawnCheck(record)) {
        return nullptr;
    }
    // Member i is the entry task's pool enemy at the portal's i-th index; an index outside the pool
    // names no enemy and that member is not made.
    const auto* circle = dynamic_cast<const CPlacedPortal*>(&portal);
    // A non-portal actor gives n 0 with an id list, so PlaceGroup makes nothing.
    const int32_t n = circle != nullptr ? circle->ChoiceCount() : 0;
    // Holds kMaxChoices ids, so ChoiceCount must not exceed it.
    int32_t ids[CPlacedPortal::kMaxChoices] = {};
    for (int32_t i = 0; i < n; ++i) {
        const size_t index = circle->Choice(i);
        const bool known = g_pTaskEntry != nullptr && index < g_pTaskEntry->enemyPool.size();
        ids[i] = known ? g_pTaskEntry->enemyPool[index] : -1;
    }
    return PlaceGroup(record, n, false, ids);
}
