// The item-taking events of the player-control family (397 on enemies, 490 on the boss): the
// sender's own key only, then the share roll of the game's rules, which answers a failure itself.
#include <vector>

#include "game/actors/LootRoll.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EnemyItemTaking.h"
#include "game/flow/ItemEventShares.h"
#include "game/units/Unit.h"
#include "game/units/UnitKind.h"
#include "game/units/UnitRegistry.h"
#include "net/link/Packet.h"
#include "net/messages/PlayerControlFamily.h"
#include "net/messages/PlayerControlWire.h"

namespace {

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
    // The boss's item operation and its result (491) come with the boss family; until then no boss
    // is usable and a passed roll is refused.
    RollItemEventShare(ItemEventKind::kBoss, clientId, ids, [](int16_t) { return false; });
}
