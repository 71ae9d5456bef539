// The item-taking events of the player-control family (397 on enemies, 490 on the boss): the
// sender's own key only, then the share roll of the game's rules, which answers a failure itself.
#include <vector>

#include "game/flow/ItemEventShares.h"
#include "game/units/Unit.h"
#include "game/units/UnitKind.h"
#include "game/units/UnitRegistry.h"
#include "net/link/Packet.h"
#include "net/messages/PlayerControlFamily.h"
#include "net/messages/PlayerControlWire.h"

namespace {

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
    // The sources' loot roll and its result (398) come with the actor manager; until then an
    // event with sources is refused like one without, so that the client does not wait.
    if (!sources.empty())
        pctl::SendToClient(clientId, kPcEnemyItemFailed, {});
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
