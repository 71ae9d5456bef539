// The player-control family's dispatch and the reports of the player's own unit: moves, actions,
// chat, knock-downs, hits and their status answers.
#include "net/messages/PlayerControlFamily.h"

#include <algorithm>
#include <cstring>

#include "data/NGWordList.h"
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "game/text/ColourCodes.h"
#include "game/units/Unit.h"
#include "net/link/Packet.h"
#include "net/messages/BrowserWire.h"
#include "net/messages/InfoFamily.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PlayerControlWire.h"
#include "platform/ByteOrder.h"

CPlayerControlHandler* g_pPlayerControlHandler = nullptr;

namespace {

// A hit-status answer of this kind is final: it also sets the sender's sync code and sends full
// status.
constexpr int16_t kFinalStatusKind = -2;
constexpr int32_t kHitStatusSyncCode = 374;
// This flagWord bit is set on every reported move.
constexpr uint16_t kReportMoved = 0x08;
// While this noticeFlags bit is set, the player is not sent another hit notice; its hit-status
// answer clears it.
constexpr uint16_t kHitNotified = 0x01;
constexpr uint8_t kNoticeDown = 0x01;
// Holds two 32-bit flag words, client flags then client flags 2, little-endian.
constexpr size_t kFlagBlockBytes = 8;
// Must match sizeof(StatusBlock), which OnHitStatus asserts before copying over unit.status.
constexpr size_t kStatusBlockBytes = 36;
constexpr size_t kModifierBlockBytes = 32;

// A player's key is the low byte of its client id.
uint8_t KeyOf(uint16_t clientId)
{
    return static_cast<uint8_t>(clientId & 0xFF);
}

// The point nearest to the unit's present position among the wrapped world's images of `point`.
void StoreWrappedPosition(CUnit& unit, const float* point)
{
    // Only x and y are shifted by the wrap offset; z is taken from the point as given.
    float offset[4];
    unit.GetWrappedOffset(offset, point);
    unit.position[0] += offset[0];
    unit.position[1] += offset[1];
    unit.position[2] = point[2];
}

} // namespace

namespace pctl {

// The player's client reported other status or modifier flags than the server keeps: unless a
// request is already out, the client is asked for its status (522) or its profile (524). Then
// the reported words are kept.
void StoreReportedFlags(CUnit& unit, const uint8_t* block)
{
    const uint32_t reported = plat::LoadLe32(block);
    if (g_pInfoHandler) {
        if (!unit.EqualFlagsHigh(reported) && (unit.noticeBits & kNoticeStatusSent) == 0)
            g_pInfoHandler->NotifyActorStatus(unit);
        if (!unit.EqualFlagsLow(reported) && (unit.noticeBits & kNoticeProfileSent) == 0)
            g_pInfoHandler->NotifyActorProfile(unit);
    }
    // The new words are stored only after the comparisons, so those comparisons see the previously
    // kept flags.
    unit.clientFlags = reported;
    unit.clientFlags2 = plat::LoadLe32(block + 4);
}

} // namespace pctl

namespace {

// Writes the kept flag words in the same layout StoreReportedFlags reads, so relays carry the
// server's copy.
void FlagBlock(const CUnit& unit, uint8_t* block)
{
    plat::StoreLe32(block, unit.clientFlags);
    plat::StoreLe32(block + 4, unit.clientFlags2);
}

} // namespace

// Registers this object as the player-control handler, sender and chat sender. The destructor
// clears only the pointers that still name this object.
CPlayerControlHandler::CPlayerControlHandler()
    : CFamilyHandler(MSG_AD_PLAYER_CONTROL, "MSG_AD_PLAYER_CONTROL")
{
    g_pPlayerControlHandler = this;
    g_pPlayerControlSender = this;
    g_pChatSender = this;
}

CPlayerControlHandler::~CPlayerControlHandler()
{
    m_hitPairs.clear();
    if (g_pPlayerControlHandler == this)
        g_pPlayerControlHandler = nullptr;
    if (g_pPlayerControlSender == this)
        g_pPlayerControlSender = nullptr;
    if (g_pChatSender == this)
        g_pChatSender = nullptr;
}

// Looks the code up in a fixed table and calls the first handler that matches; a code not in the
// table is logged for the client.
void CPlayerControlHandler::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    int16_t code = 0;
    packet.BeginRead().ReadI16(code);
    packet.EndRead();
    using Handler = void (CPlayerControlHandler::*)(CClientPacket&, uint16_t);
    static const std::pair<int16_t, Handler> kHandlers[] = {
        { kPcMove, &CPlayerControlHandler::OnMove },
        { kPcAction, &CPlayerControlHandler::OnAction },
        { kPcChat, &CPlayerControlHandler::OnChat },
        { kPcKnockedDown, &CPlayerControlHandler::OnKnockedDown },
        { kPcHitNotice, &CPlayerControlHandler::OnHitPlayers },
        { kPcHitStatus, &CPlayerControlHandler::OnHitStatus },
        { kPcEquip, &CPlayerControlHandler::OnEquip },
        { kPcPauseBegin, &CPlayerControlHandler::OnPauseBegin },
        { kPcPauseEnd, &CPlayerControlHandler::OnPauseEnd },
        { kPcWarp, &CPlayerControlHandler::OnWarp },
        { kPcEnemyItemEvent, &CPlayerControlHandler::OnEnemyItemEvent },
        { kPcRelay405, &CPlayerControlHandler::OnRelay405 },
        { kPcDirectMessage, &CPlayerControlHandler::OnDirectMessage },
        { kPcDirectReply, &CPlayerControlHandler::OnDirectMessageReply },
        { kPcBossItemEvent, &CPlayerControlHandler::OnBossItemEvent },
        { kPcStatusReport, &CPlayerControlHandler::OnStatusReport },
        { kPcAttackTarget, &CPlayerControlHandler::OnAttackTarget },
    };
    for (const auto& [handled, handler] : kHandlers)
        if (handled == code) {
            (this->*handler)(packet, clientId);
            return;
        }
    LogUndefinedCode(clientId);
}

// Moves are ignored while a party session step runs. Both players and the viewer have their
// position, heading, motion, HP and SP stored, but only an active player's flags are kept and its
// move relayed.
void CPlayerControlHandler::OnMove(CClientPacket& packet, uint16_t clientId)
{
    float point[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    float heading = 0.0f;
    int32_t motion = 0;
    uint16_t hp = 0, sp = 0;
    uint8_t flags[kFlagBlockBytes];
    CNetInStream& in = packet.BeginRead();
    in.ReadF32(point[0]).ReadF32(point[1]).ReadF32(point[2]).ReadF32(heading).ReadI32(motion);
    in.ReadU16(hp).ReadU16(sp);
    pctl::ReadBlock(in, flags, sizeof flags);
    packet.EndRead();

    CClientManager& clients = GetClientManager();
    if (IsPartySessionFamily(clients.partyFamily))
        return;
    CPlayer* player = clients.FindActivePlayerOrViewer(clientId);
    if (!player)
        return;
    bool active = clients.FindActivePlayer(clientId) == player;
    player->flagWord |= kReportMoved;
    StoreWrappedPosition(player->combatUnit, point);
    player->combatUnit.heading = heading;
    player->motion = motion;
    player->SetHp(static_cast<int16_t>(hp));
    player->SetSp(static_cast<int16_t>(sp));
    if (!active)
        return;
    pctl::StoreReportedFlags(player->combatUnit, flags);
    uint8_t stored[kFlagBlockBytes];
    FlagBlock(player->combatUnit, stored);
    // The relay carries the flags as the server now keeps them, not the raw reported block.
    pctl::SendToOthers(clientId, kPcMove, [&](CNetOutStream& out) {
        out.WriteU8(KeyOf(clientId)).WriteF32(point[0]).WriteF32(point[1]).WriteF32(point[2]).WriteF32(heading);
        out.WriteI32(motion).WriteU16(hp).WriteU16(sp);
        pctl::WriteBlock(out, stored, sizeof stored);
    });
}

// Unlike a move, an action is relayed for the viewer as well as for active players.
void CPlayerControlHandler::OnAction(CClientPacket& packet, uint16_t clientId)
{
    int16_t action = 0;
    float point[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    float heading = 0.0f;
    int32_t motion = 0;
    packet.BeginRead().ReadI16(action).ReadF32(point[0]).ReadF32(point[1]).ReadF32(point[2]).ReadF32(heading).ReadI32(motion);
    packet.EndRead();

    CClientManager& clients = GetClientManager();
    if (IsPartySessionFamily(clients.partyFamily))
        return;
    CPlayer* player = clients.FindActivePlayerOrViewer(clientId);
    if (!player)
        return;
    CPlayerUnit& unit = player->combatUnit;
    StoreWrappedPosition(unit, point);
    unit.heading = heading;
    player->motion = motion;
    pctl::SendToOthers(clientId, kPcAction, [&](CNetOutStream& out) {
        out.WriteU8(KeyOf(clientId)).WriteI16(action);
        // Others get the position after wrapping, not the one the sender reported.
        out.WriteF32(unit.position[0]).WriteF32(unit.position[1]).WriteF32(unit.position[2]).WriteF32(unit.heading);
        out.WriteI32(motion);
    });
}

void CPlayerControlHandler::OnChat(CClientPacket& packet, uint16_t clientId)
{
    uint8_t length = 0;
    CNetInStream& in = packet.BeginRead();
    in.ReadU8(length);
    std::string text(length, '\0');
    pctl::ReadBlock(in, reinterpret_cast<uint8_t*>(text.data()), length);
    packet.EndRead();
    if (!GetClientManager().FindActivePlayerOrViewer(clientId))
        return;
    SendChat(kAllClients, text, KeyOf(clientId), false);
}

// Strips message codes, masks words, then cuts at kMaxChatBytes without splitting a Shift JIS
// pair. For example, with a limit of 2, an ASCII byte followed by a pair keeps only the ASCII
// byte. A lead byte left alone at the end of the text is also dropped.
std::string PrepareChatText(const std::string& text)
{
    std::string masked = GetNGWordList().Mask(StripMessageCodes(text, false).c_str());
    // Cut before a character that would pass the limit, so no lead byte is left alone.
    size_t end = 0;
    while (end < masked.size()) {
        size_t next = end + (IsShiftJisLeadByte(static_cast<uint8_t>(masked[end])) ? 2 : 1);
        if (next > CPlayerControlHandler::kMaxChatBytes || next > masked.size())
            break;
        end = next;
    }
    masked.resize(end);
    return masked;
}

// Nothing is sent when preparation leaves the text empty. The length byte counts the trailing
// zero. A target of 255 or more goes to the whole party; otherwise the line goes to everyone but
// the target when others is set, and to the target alone when it is not.
void CPlayerControlHandler::SendChat(uint16_t target, const std::string& text, uint8_t speaker, bool others)
{
    std::string line = PrepareChatText(text);
    if (line.empty())
        return;
    auto write = [&](CNetOutStream& out) {
        out.WriteU8(speaker).WriteI8(static_cast<int8_t>(line.size() + 1));
        pctl::WriteBlock(out, reinterpret_cast<const uint8_t*>(line.data()), line.size());
        out.WriteU8(0);
    };
    if (target >= 255)
        pctl::SendToParty(kPcChat, write);
    else if (others)
        pctl::SendToOthers(target, kPcChat, write);
    else
        pctl::SendToClient(target, kPcChat, write);
}

// A null text sends nothing. For the party target, the client argument is not used.
void CPlayerControlHandler::SendChat(uint8_t speaker, const char* text, ChatTarget target, uint16_t client)
{
    if (!text)
        return;
    if (target == ChatTarget::kParty)
        SendChat(kAllClients, text, speaker, false);
    else
        SendChat(client, text, speaker, target == ChatTarget::kOthers);
}

// The fall is relayed and queued for the viewer every time, but a knock-down starts only from
// combat state 0. The party gauge then rises by 50 and is capped at 100, so 70 becomes 100.
void CPlayerControlHandler::OnKnockedDown(CClientPacket& packet, uint16_t clientId)
{
    uint8_t key = 0;
    packet.BeginRead().ReadU8(key);
    packet.EndRead();
    CClientManager& clients = GetClientManager();
    CPlayer* player = clients.FindActivePlayer(clientId);
    // Only the player itself may say that it fell.
    if (!player || key != KeyOf(clientId))
        return;
    if (CMessageHub* hub = g_pMessageHub)
        hub->SendCodeByteToOthers(MSG_AD_PLAYER_CONTROL, kPcKnockedDown, static_cast<int8_t>(key), clientId);
    if (player->combatUnit.state == 0) {
        player->BeginKnockDown();
        player->combatUnit.noticeBits |= kNoticeDown;
        clients.partyGauge = std::min(clients.partyGauge + 50, 100);
    }
    pctl::QueueViewerNotice(kPcKnockedDown, key, { key });
}

// The first byte is read and discarded. Only players found in combat states 0, 1 or 5 are sent a
// notice; unknown keys count as state -1 and are skipped.
void CPlayerControlHandler::OnHitPlayers(CClientPacket& packet, uint16_t clientId)
{
    uint8_t unused = 0, count = 0;
    CNetInStream& in = packet.BeginRead();
    in.ReadU8(unused).ReadU8(count);
    std::vector<uint8_t> keys(count);
    pctl::ReadBlock(in, keys.data(), count);
    packet.EndRead();
    CClientManager& clients = GetClientManager();
    if (!clients.FindActivePlayer(clientId))
        return;
    for (uint8_t key : keys) {
        CPlayer* hit = clients.FindActivePlayer(key);
        int16_t state = hit ? hit->combatUnit.state : -1;
        if (state == 0 || state == 1 || state == 5)
            SendHitNotice(key, KeyOf(clientId));
    }
}

// The hit pair is recorded once even when the notice is held back, so each hitter still gets the
// answer. A key with no active player gets the notice without any flag being set.
void CPlayerControlHandler::SendHitNotice(uint8_t hitPlayerKey, uint8_t hitterKey)
{
    HitPair pair { hitPlayerKey, hitterKey };
    if (std::find(m_hitPairs.begin(), m_hitPairs.end(), pair) == m_hitPairs.end())
        m_hitPairs.push_back(pair);
    CPlayer* hit = GetClientManager().FindActivePlayer(hitPlayerKey);
    if (hit) {
        if (hit->noticeFlags & kHitNotified)
            return;
        hit->noticeFlags |= kHitNotified;
    }
    pctl::SendToClient(hitPlayerKey, kPcHitNotice, [&](CNetOutStream& out) { out.WriteU8(hitterKey); });
}

// An HP of 0 means the packet ends there: no status blocks follow and the player is knocked down.
// Otherwise the status, modifiers and timers are copied in. Each distinct hitter of this player is
// then sent the packet and its pairs are removed.
void CPlayerControlHandler::OnHitStatus(CClientPacket& packet, uint16_t clientId)
{
    int8_t kind = 0;
    uint8_t key = 0;
    uint16_t hp = 0, sp = 0;
    uint8_t status[kStatusBlockBytes], modifiers[kModifierBlockBytes], timers[kModifierBlockBytes];
    CNetInStream& in = packet.BeginRead();
    in.ReadI8(kind).ReadU8(key).ReadU16(hp);
    if (hp != 0) {
        in.ReadU16(sp);
        pctl::ReadBlock(in, status, sizeof status);
        pctl::ReadBlock(in, modifiers, sizeof modifiers);
        pctl::ReadBlock(in, timers, sizeof timers);
    }
    packet.EndRead();

    CClientManager& clients = GetClientManager();
    CPlayer* player = clients.FindActivePlayer(clientId);
    // A status answer speaks for the sender's own character only.
    if (!player || key != KeyOf(clientId))
        return;
    CPlayerUnit& unit = player->combatUnit;
    if (hp != 0) {
        static_assert(sizeof(StatusBlock) == kStatusBlockBytes);
        std::memcpy(&unit.status, status, sizeof status);
        // A unit without modifier or timer storage skips that copy.
        if (int16_t* target = unit.GetStatModifiers())
            std::memcpy(target, modifiers, sizeof modifiers);
        if (int16_t* target = unit.GetStatModifierTimers())
            std::memcpy(target, timers, sizeof timers);
        player->SetHp(static_cast<int16_t>(hp));
        player->SetSp(static_cast<int16_t>(sp));
    } else {
        player->BeginKnockDown();
        unit.noticeBits |= kNoticeDown;
    }
    // Clearing the bit lets the next hit on this player send a notice again.
    player->noticeFlags &= static_cast<uint16_t>(~kHitNotified);
    // Each hitter hears the answer once, however often it hit.
    std::vector<HitPair> answered;
    for (const HitPair& pair : m_hitPairs)
        if (pair.hit == key && std::find(answered.begin(), answered.end(), pair) == answered.end())
            answered.push_back(pair);
    for (const HitPair& pair : answered) {
        if (CMessageHub* hub = g_pMessageHub)
            hub->SendToClient(pair.hitter, packet);
        // std::erase removes every equal pair, duplicates included.
        std::erase(m_hitPairs, pair);
    }
    if (kind == kFinalStatusKind) {
        // A final answer puts the sender at sync code 374 and sends its full status to the party
        // ids given for this client.
        clients.SetPlayerSyncCode(kHitStatusSyncCode, clientId);
        if (CMessageHub* hub = g_pMessageHub)
            SendFullStatus(*player, hub->PartyIds(clientId));
    }
}
