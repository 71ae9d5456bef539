// The item-taking action's roll and the touch of placed objects.
#include "game/actors/LootRoll.h"

#include <algorithm>

#include "area/AreaCtrl.h"
#include "game/actors/ActorManager.h"
#include "game/events/EventManager.h"
#include "game/flow/ClientManager.h"
#include "game/objects/Actor.h"
#include "game/objects/TimeAttackGoal.h"
#include "game/players/CharacterStore.h"
#include "game/players/Player.h"
#include "game/records/GameRecords.h"
#include "game/units/Unit.h"
#include "platform/CRand.h"

namespace {

constexpr int16_t kEventBossLoot = 21;

// Gauge gain factor by loot kind.
float GaugeFactor(int16_t kind)
{
    switch (kind) {
    case 2:
        return 1.0f;
    case 3:
    case 4:
        return 1.5f;
    case 5:
        return 3.0f;
    default:
        return 0.0f;
    }
}

// Enemy type is tried before boss type; a unit with neither gives null and RollItems skips it.
const CombatRecord* CombatRecordOf(const CUnit* unit)
{
    if (unit == nullptr)
        return nullptr;
    if (unit->IsEnemy() && unit->EnemyType())
        return unit->EnemyType();
    if (unit->IsBoss() && unit->BossType())
        return unit->BossType();
    return nullptr;
}

// Needs g_pCharacterStore; RollEventLoot reaches it only after HasActivePlayer has checked the
// store and the slot.
int16_t& GaugeOf(int slot)
{
    return g_pCharacterStore->CharacterGauges()[slot];
}

} // namespace

// sourceIds and sources stay parallel, one index per source; RollEventLoot turns the ids into
// entries in the same order.
void CLootRoll::AddSource(uint16_t id, CUnit* unit)
{
    sourceIds.push_back(id);
    sources.push_back(unit);
}

bool CLootRoll::HasActivePlayer() const
{
    if (player == nullptr || player->unit == nullptr || g_pCharacterStore == nullptr || slot >= CClientManager::kSlots)
        return false;
    // False too when the key now maps to another player object, so a roll with a stale player
    // pointer does nothing.
    return GetClientManager().FindActivePlayer(static_cast<uint16_t>(player->playerKey)) == player;
}

bool CLootRoll::RollEventLoot()
{
    // Always returns true; with no active player nothing is rolled.
    if (!HasActivePlayer())
        return true;
    header = LootResultHeader {};
    header.slot = slot;
    levelLost = 0;
    entries.clear();
    for (uint16_t id : sourceIds)
        entries.push_back(LootResultEntry { static_cast<int16_t>(id), -1, kNoItemCategory, -1 });

    CUnit* first = sources.empty() ? nullptr : sources.front();
    if (first != nullptr && first->IsBoss())
        first->ApplyEvent(player->unit, kEventBossLoot);

    const CombatRecord* firstRecord = CombatRecordOf(first);
    const CharacterRecord* character = player->unit->PlayerRecord();
    // The gauge is raised by the level gap between the first source and the character before
    // RollItems reads it, so this roll already uses the raised gauge.
    if (firstRecord != nullptr && character != nullptr)
        g_pCharacterStore->RaiseCharacterGauge(slot, firstRecord->level - static_cast<int>(character->level), GaugeFactor(kind));

    RollItems();
    GetClientManager().AddShareCount(static_cast<uint16_t>(player->playerKey), itemCount);
    GetClientManager().ComputeShares();
    RollSideEffect();
    return true;
}

void CLootRoll::PutItem(uint32_t item)
{
    // Items past kLootItemSlots are dropped.
    if (itemCount < kLootItemSlots)
        items[itemCount++] = item;
}

void CLootRoll::RollItems()
{
    // All-ones marks empty slots here, unlike the zero fill in ConvertItem and OnObjectTouched.
    std::fill(std::begin(items), std::end(items), 0xFFFFFFFFu);
    itemCount = 0;
    const int halfGauge = GaugeOf(slot) / 2;
    for (size_t i = 0; i < sources.size() && i < entries.size(); ++i) {
        const CUnit* source = sources[i];
        const CombatRecord* record = CombatRecordOf(source);
        if (record == nullptr)
            continue;
        uint32_t item = 0;
        if (i == 0) {
            // Below 50 gives drops[0], below 96 drops[1], else drops[2]: with gauge 0 that is 50,
            // 46 and 4 in 100; kind 4 or above adds 60, so drops[0] never comes and drops[2] comes
            // 64 times in 100.
            int r = plat::rand() % 100 + (kind >= 4 ? 60 : halfGauge);
            item = record->drops[r < 50 ? 0 : r < 96 ? 1 : 2];
        } else if (source->IsEnemy()) {
            // Later sources take the drops in the opposite order.
            int r = plat::rand() % 100 + halfGauge;
            item = record->drops[r >= 96 ? 0 : r >= 50 ? 1 : 2];
        } else {
            // Later sources that are not enemies always give drops[0].
            item = record->drops[0];
        }
        // A skipped source adds no item but keeps its entry, so after a skip items[k] need not
        // belong to entries[k].
        PutItem(item);
        entries[i].category = static_cast<uint8_t>((item >> 16) & 0xFF);
        entries[i].index = static_cast<int16_t>(item & 0xFFFF);
    }
}

void CLootRoll::RollSideEffect()
{
    const int gauge = GaugeOf(slot);
    int r1 = plat::rand() % 100;
    int r2 = plat::rand() % 100;
    // The effect comes when either draw is at most half the gauge: with gauge 40 each has 21
    // chances in 100, so about 38 rolls in 100 get one.
    if (r1 > gauge / 2 && r2 > gauge / 2)
        return;
    int effect = SideEffectFromTable(gauge, plat::rand() % 16);
    int roll = plat::rand() % 1001;
    header.sideEffect = static_cast<uint8_t>(effect);
    header.sideEffectRoll = roll;
    ApplySideEffect(effect, roll);
}

void RaiseTouchCounter(int32_t touchKind)
{
    // touchKind 23 is counter 0; out-of-range kinds and a missing store change nothing, and
    // counters stop at kTouchCounterCap.
    int32_t index = touchKind - 23;
    if (g_pCharacterStore == nullptr || index < 0 || index >= CCharacterStore::kTouchCounterCount)
        return;
    int16_t& counter = g_pCharacterStore->TouchCounters()[index];
    counter = std::min<int16_t>(static_cast<int16_t>(counter + 1), kTouchCounterCap);
}

bool CLootRoll::OnObjectTouched(uint16_t key, CUnit* object)
{
    // Always returns true. Only the first matching bit group acts, in this order; only the two
    // item-giving groups clear and refill items, the rest leave it as it was.
    CPlayer* toucher = GetClientManager().FindActivePlayer(key);
    if (toucher == nullptr || toucher->unit == nullptr || object == nullptr)
        return true;
    CUnit* source = toucher->unit;
    const uint32_t bits = object->Kind();
    const CActor* actor = dynamic_cast<const CActor*>(object);
    if (bits & (0x8000u | 0x10000u)) {
        object->ApplyEvent(source, kEventTouch);
        RaiseTouchCounter(23);
    } else if (bits & (0x20000u | 0x40000u)) {
        object->ApplyEvent(source, kEventTouch);
        RaiseTouchCounter(24);
    } else if (bits & 0x80000u) {
        object->ApplyEvent(source, kEventTouch);
        RaiseTouchCounter(25);
        NoticeWatchingViewer(*object);
    } else if (bits & 0x100000u) {
        object->ApplyEvent(source, kEventTouch);
    } else if (bits & 0x200000u) {
        // The actor's extra[0], -1 for a non-actor, is redrawn for the area at the toucher's level
        // (1 without a record) when a world is loaded and the event update returns false.
        int32_t item = actor ? actor->spawn.extra[0] : -1;
        if (g_pAreaCtrl != nullptr && g_pAreaCtrl->GetCurrentWorld() != nullptr
            && !g_pEventGrpManager->Update(kEventObjectTouched)) {
            const CharacterRecord* character = source->PlayerRecord();
            item = RandomItemForArea(item, character ? character->level : 1);
        }
        object->ApplyEvent(source, kEventTouch);
        // Touch kind 46 is counter index 23.
        RaiseTouchCounter(46);
        std::fill(std::begin(items), std::end(items), 0u);
        itemCount = 0;
        PutItem(static_cast<uint32_t>(PickItemForArea(item, 4)));
        PutItem(static_cast<uint32_t>(PickItemForArea(-1, 5)));
        PutItem(static_cast<uint32_t>(PickItemForArea(-1, 5)));
    } else if (bits & 0x400000u) {
        object->ApplyEvent(source, kEventTouch);
        // Ranked under the toucher's own name and identity words.
        const TimeAttackClear clear = RunTimeAttackGoal(*toucher);
        std::fill(std::begin(items), std::end(items), 0u);
        itemCount = 0;
        for (int32_t i = 0; i < clear.itemCount; ++i)
            PutItem(clear.items[i]);
    } else if (bits & 0x1000000u) {
        object->ApplyEvent(source, kEventTouch);
        // Food types 22..37 own counters 26..41.
        if (actor != nullptr && actor->spawn.type >= 22 && actor->spawn.type <= 37)
            RaiseTouchCounter(actor->spawn.type + 4);
    }
    return true;
}
