// The item-taking events of the player-control family (397 on enemies, 490 on the boss): the
// sender's own key only, then the share roll of the game's rules, which answers a failure itself.
// A passed roll on the boss takes from the boss itself, and the unit its item operation gives
// becomes the boss family's last event unit.
#include <vector>

#include "game/actors/LootRoll.h"
#include "game/boss/Boss.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EnemyItemTaking.h"
#include "game/flow/ItemEventShares.h"
#include "game/players/CharacterStore.h"
#include "game/players/Player.h"
#include "game/units/Unit.h"
#include "game/units/UnitKind.h"
#include "game/units/UnitRegistry.h"
#include "net/link/Packet.h"
#include "net/messages/BossFamily.h"
#include "net/messages/PlayerControlFamily.h"
#include "net/messages/PlayerControlWire.h"

namespace {

constexpr int16_t kPcBossItemResult = 491;
// The item-event count 491 carries for a boss that is no longer there.
constexpr uint16_t kBossGoneCount = 2;
constexpr uint8_t kNoUnitId = 0xFF;

// Key, kind, side effect and its roll, the entries with their children, the side effect's outcome.
void WriteEnemyItemResult(CNetOutStream& out, uint8_t key, const CLootRoll& roll)
{
    out.WriteU8(key).WriteU16(static_cast<uint16_t>(roll.kind)).WriteU8(roll.header.sideEffect);
    out.WriteU32(static_cast<uint32_t>(roll.header.sideEffectRoll)).WriteU8(static_cast<uint8_t>(roll.entries.size()));
    for (const LootResultEntry& e : roll.entries) {
        out.WriteU16(static_cast<uint16_t>(e.sourceId)).WriteU16(static_cast<uint16_t>(e.child));
        out.WriteU8(e.category).WriteU16(static_cast<uint16_t>(e.index));
    }
    out.WriteU8(roll.levelLost);
}

// The boss of an item event: the registered boss unit of the id that still carries its boss record
// and has not ended (an ended boss waits only for its task to go and must not pay out again).
CBoss* ItemEventBoss(int16_t id)
{
    auto* boss = dynamic_cast<CBoss*>(FindRegisteredUnit(kUnitKindBoss, id));
    return boss != nullptr && boss->BossType() != nullptr && !boss->IsFinished() ? boss : nullptr;
}

// The boss takes the event from the player's unit, the loot is rolled with the boss as its one
// source, and the boss's own item operation names the unit the clients are told about: its id,
// or 0xFF when it names none.
uint8_t TakeBossItem(CPlayer& player, CBoss& boss, uint16_t lootKind, uint16_t lootLevel, CLootRoll& roll)
{
    boss.ApplyEvent(player.unit, kEventTakeItem);
    roll.player = &player;
    roll.slot = static_cast<uint8_t>(player.slotIndex);
    roll.kind = static_cast<int16_t>(lootKind);
    roll.AddSource(static_cast<uint16_t>(boss.idByte), &boss);
    if (g_pCharacterStore != nullptr)
        g_pCharacterStore->SetLootLevel(player.slotIndex, lootLevel);
    roll.RollEventLoot();
    CUnit* given = boss.OnSpecialSkillResult();
    return given != nullptr ? given->idByte : kNoUnitId;
}

// Key, kind, side effect and its roll, the one entry {boss id, the boss's item-event count, the
// id of the unit it gave, item}, the side effect's outcome.
void WriteBossItemResult(CNetOutStream& out, uint8_t key, const CLootRoll& roll, uint16_t bossId, uint16_t count,
                         uint8_t givenId)
{
    out.WriteU8(key).WriteU16(static_cast<uint16_t>(roll.kind)).WriteU8(roll.header.sideEffect);
    out.WriteU32(static_cast<uint32_t>(roll.header.sideEffectRoll));
    const LootResultEntry none;
    const LootResultEntry& item = roll.entries.empty() ? none : roll.entries.front();
    const uint16_t given = givenId == kNoUnitId ? 0xFFFF : givenId;
    out.WriteU16(bossId).WriteU16(count).WriteU16(given);
    out.WriteU8(item.category).WriteU16(static_cast<uint16_t>(item.index));
    out.WriteU8(roll.levelLost);
}

bool IsUsableEnemy(int16_t id)
{
    CUnit* enemy = FindRegisteredUnit(kUnitKindEnemies, id);
    return enemy && enemy->state == 0;
}

} // namespace

void CPlayerControlHandler::OnEnemyItemEvent(CClientPacket& packet, uint16_t clientId)
{
    uint8_t key = 0, count = 0;
    uint16_t lootKind = 0, lootLevel = 0;
    CNetInStream& in = packet.BeginRead();
    in.ReadU8(key).ReadU16(lootKind).ReadU16(lootLevel).ReadU8(count);
    std::vector<int16_t> ids(count);
    for (int16_t& id : ids)
        in.ReadI16(id);
    packet.EndRead();
    // Only the player itself may try to take an item.
    if (key != static_cast<uint8_t>(clientId & 0xFF))
        return;
    std::vector<int16_t> sources = RollItemEventShare(ItemEventKind::kEnemies, clientId, ids, IsUsableEnemy);
    if (sources.empty())
        return;
    CLootRoll roll;
    if (!TakeEnemyItems(key, lootKind, lootLevel, sources, roll)) {
        pctl::SendToClient(clientId, kPcEnemyItemFailed, {});
        return;
    }
    pctl::SendToParty(kPcEnemyItemResult, [&](CNetOutStream& out) { WriteEnemyItemResult(out, key, roll); });
    roll.header.sideEffect = kNoSideEffect;
    roll.entries.clear();
    if (GetClientManager().ConnectedCount() > 1)
        GetClientManager().AnnounceShares();
}

void CPlayerControlHandler::OnBossItemEvent(CClientPacket& packet, uint16_t clientId)
{
    uint8_t key = 0;
    uint16_t lootKind = 0, lootLevel = 0;
    int16_t bossId = 0;
    packet.BeginRead().ReadU8(key).ReadU16(lootKind).ReadU16(lootLevel).ReadI16(bossId);
    packet.EndRead();
    if (key != static_cast<uint8_t>(clientId & 0xFF))
        return;
    const int16_t ids[] = { bossId };
    if (RollItemEventShare(ItemEventKind::kBoss, clientId, ids, [](int16_t id) { return ItemEventBoss(id) != nullptr; })
            .empty())
        return;
    CPlayer* player = GetClientManager().FindActivePlayer(key);
    CBoss* boss = ItemEventBoss(bossId);
    if (player == nullptr || player->unit == nullptr || boss == nullptr) {
        pctl::SendToClient(clientId, kPcBossItemFailed, {});
        return;
    }
    CLootRoll roll;
    const uint8_t givenId = TakeBossItem(*player, *boss, lootKind, lootLevel, roll);
    if (g_pBossHandler != nullptr)
        g_pBossHandler->SetLastEventUnitId(givenId);
    // The operation may have ended the boss; a boss that is gone counts as taken twice.
    const uint16_t count = IsLiveUnit(boss) ? static_cast<uint16_t>(boss->GetReportedStatus()) : kBossGoneCount;
    pctl::SendToParty(kPcBossItemResult, [&](CNetOutStream& out) {
        WriteBossItemResult(out, key, roll, static_cast<uint16_t>(bossId), count, givenId);
    });
    roll.header.sideEffect = kNoSideEffect;
    roll.entries.clear();
    if (GetClientManager().ConnectedCount() > 1)
        GetClientManager().AnnounceShares();
}
