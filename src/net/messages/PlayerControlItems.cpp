// The item-taking events of the player-control family (397 on enemies, 490 on the boss): the share
// roll decides, a failure is told to the party and starts the share report.
#include <algorithm>
#include <string>

#include "data/TextTable.h"
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "net/link/Packet.h"
#include "net/messages/PlayerControlFamily.h"
#include "net/messages/PlayerControlWire.h"

namespace {

constexpr int32_t kTextItemFailedSelf = 578;
constexpr int32_t kTextItemFailedOthers = 579;

// The text's "%s" takes the name; the text is data, so it is never used as a format.
std::string WithName(const char* text, const char* name)
{
    std::string out = text;
    size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, name);
    return out;
}

bool RollShare(CPlayer& player, bool inclusive)
{
    IShareRoll* roll = CPlayerControlHandler::shareRoll;
    return roll && roll->RollShare(player, inclusive);
}

} // namespace

void CPlayerControlHandler::SendItemFailureTexts(CPlayer& player, uint16_t clientId, bool bothToSender)
{
    SendChat(clientId, GetText(kTextItemFailedSelf), 255, false);
    SendChat(clientId, WithName(GetText(kTextItemFailedOthers), player.playerName), 255, !bothToSender);
    if (GetClientManager().ConnectedCount() > 1 && shareRoll)
        shareRoll->StartShareReport();
}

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
    CPlayer* player = GetClientManager().FindActivePlayer(clientId);
    // Only the player itself may try to take an item.
    if (!player || key != static_cast<uint8_t>(clientId & 0xFF))
        return;
    if (!RollShare(*player, false)) {
        pctl::SendToClient(clientId, kPcEnemyItemFailed, {});
        SendItemFailureTexts(*player, clientId, false);
        return;
    }
    // The listed enemies become the loot roll's sources (398) once the actor manager holds them;
    // until then none is found, and an event without sources is refused.
    pctl::SendToClient(clientId, kPcEnemyItemFailed, {});
}

void CPlayerControlHandler::OnBossItemEvent(CClientPacket& packet, uint16_t clientId)
{
    uint8_t key = 0;
    uint16_t lootKind = 0, lootLevel = 0;
    int16_t bossId = 0;
    packet.BeginRead().ReadU8(key).ReadU16(lootKind).ReadU16(lootLevel).ReadI16(bossId);
    packet.EndRead();
    CPlayer* player = GetClientManager().FindActivePlayer(clientId);
    if (!player || key != static_cast<uint8_t>(clientId & 0xFF))
        return;
    if (!RollShare(*player, true)) {
        pctl::SendToClient(clientId, kPcBossItemFailed, {});
        SendItemFailureTexts(*player, clientId, true);
        return;
    }
    // The boss's item operation and its result (491) come with the boss family; until then the
    // event is refused so that the client does not wait.
    pctl::SendToClient(clientId, kPcBossItemFailed, {});
}
