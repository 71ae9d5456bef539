// The player-control messages the game's rules send: stats, party values, the wipe-out, the pause
// state, the party leader and the equipment answer.
#include "app/UiCalls.h"
#include "data/TextTable.h"
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PlayerControlFamily.h"
#include "net/messages/PlayerControlWire.h"

namespace {

// The text-table entry shown on this machine's game status when the party is wiped out (399).
constexpr int32_t kTextWipeOut = 296;

// The id of the party leader's unit: the first player by connect order.
uint8_t LeaderId()
{
    CPlayer* leader = GetClientManager().GetPlayerByOrder(0);
    // With no player in connect order 0, 255 goes out as the leader id.
    return leader ? leader->combatUnit.idByte : 255;
}

} // namespace

void CPlayerControlHandler::SendPlayerStats(uint8_t key, uint16_t level, uint16_t exp, const LevelGains& gains)
{
    // Level and exp go high byte first, unlike the gain block below; level 300 becomes 0x01, 0x2C.
    std::vector<uint8_t> body = { key, static_cast<uint8_t>(level >> 8), static_cast<uint8_t>(level),
                                  static_cast<uint8_t>(exp >> 8), static_cast<uint8_t>(exp) };
    // A block keeps the memory's (little-endian) order of its words.
    auto putWord = [&](int16_t word) {
        body.push_back(static_cast<uint8_t>(word));
        body.push_back(static_cast<uint8_t>(word >> 8));
    };
    // An hp gain of 5 becomes 0x05, 0x00 here.
    putWord(gains.hp);
    putWord(gains.sp);
    for (int16_t stat : gains.stats)
        putWord(stat);
    // The party is sent the block before the body is moved into the viewer notice, which leaves
    // body empty.
    pctl::SendToParty(kPcPlayerStats, [&](CNetOutStream& out) { pctl::WriteBlock(out, body.data(), body.size()); });
    pctl::QueueViewerNotice(kPcPlayerStats, key, std::move(body));
}

void CPlayerControlHandler::SendPartyValues(const std::vector<PartyValue>& values)
{
    // An empty list sends nothing at all, not a message with count 0.
    if (values.empty())
        return;
    pctl::SendToParty(kPcPartyValues, [&](CNetOutStream& out) {
        out.WriteU8(static_cast<uint8_t>(values.size()));
        for (const PartyValue& v : values)
            out.WriteU8(v.key).WriteU16(v.slot).WriteU16(v.value);
    });
}

void CPlayerControlHandler::LogAndBroadcast399()
{
    // Shown here first, then 399 goes to the party with an empty body.
    PostShowGameStatus(GetText(kTextWipeOut));
    pctl::SendToParty(kPcWipeOut, {});
}

void CPlayerControlHandler::BroadcastPauseState(uint8_t value)
{
    // Without a message hub the pause state reaches no one.
    if (CMessageHub* hub = g_pMessageHub)
        hub->BroadcastCodeByte(MSG_AD_PLAYER_CONTROL, kPcPauseState, static_cast<int8_t>(value));
}

void CPlayerControlHandler::SendCode419To(uint16_t clientId)
{
    // The leader is looked up once per call, so it reflects the connect order at this moment.
    uint8_t leader = LeaderId();
    pctl::SendToClient(clientId, kPcLeader, [&](CNetOutStream& out) { out.WriteU8(leader); });
}

void CPlayerControlHandler::BroadcastCode419()
{
    uint8_t leader = LeaderId();
    pctl::SendToParty(kPcLeader, [&](CNetOutStream& out) { out.WriteU8(leader); });
}

void CPlayerControlHandler::SendEquipResult(uint8_t key, uint8_t result)
{
    // The key serves as the client id here, and the body carries it again before the result.
    pctl::SendToClient(key, kPcEquipResult, [&](CNetOutStream& out) { out.WriteU8(key).WriteU8(result); });
}
