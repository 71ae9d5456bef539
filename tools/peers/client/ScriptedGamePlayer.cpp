/*
 * Runs the scripted player's side of the party protocol over a shared ScriptedClient. JoinGame
 * sends the character report, waits for the area, join and roster answers, sends join-ready and
 * waits for acceptance, all under one deadline. Pump and AwaitCode pull messages off the client
 * and hand each to Take. Take records the family and code in m_received and dispatches by family
 * to a handler that decodes the body into the player's record lists and, where its switch is on,
 * sends the answer. Failed decodes and bad receives add to m_badBodies instead of stopping the
 * player.
 */
#include "client/ScriptedGamePlayer.h"

#include <algorithm>
#include <chrono>

#include "client/KeepDecoded.h"
#include "client/ScriptedPlayer.h"

namespace peers {

namespace {

using Clock = std::chrono::steady_clock;

// Clamps at 0, so a deadline already passed gives a zero-wait receive rather than a negative
// timeout; 30 ms past the deadline gives 0.
int MsLeft(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

bool ScriptedGamePlayer::SendCharacterReport()
{
    return m_client.Send(kGameFamily, EncodeCharacterReport(m_character));
}

bool ScriptedGamePlayer::SendJoinReady()
{
    return m_client.Send(kGameFamily, CodeBody(kCodeJoinReady));
}

bool ScriptedGamePlayer::JoinGame(const std::string& name, int timeoutMs)
{
    // One deadline covers the whole join, so each wait gets only what the earlier ones left: with
    // 5000 ms and the area info arriving after 1200, the join-info wait has about 3800 ms.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    m_character.name = name;
    // Codes taken before this point, such as answers from an earlier join, cannot satisfy the
    // waits below.
    size_t mark = Mark();
    if (!SendCharacterReport())
        return false;
    // Each search starts at the mark rather than after the previous answer, so the three answers
    // may arrive in any order; an answer taken while awaiting an earlier one is found at once.
    if (!AwaitCode(kGameAnswerFamily, kCodeAreaInfo, MsLeft(deadline), mark)
        || !AwaitCode(kGameAnswerFamily, kCodeJoinInfo, MsLeft(deadline), mark)
        || !AwaitCode(kGameAnswerFamily, kCodeRoster, MsLeft(deadline), mark))
        return false;
    if (!SendJoinReady())
        return false;
    // m_joined changes only here, so a failure at an earlier step returns false and leaves it as
    // it was.
    m_joined = AwaitCode(kGameAnswerFamily, kCodeJoinAccepted, MsLeft(deadline), mark);
    return m_joined;
}

void ScriptedGamePlayer::Pump(int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Past the deadline each look is a bare one, so the loop ends once the arrived ones are taken.
    while (!m_closed) {
        ClientMessage message;
        LinkResult got = m_client.Receive(message, MsLeft(deadline));
        // A timeout ends the pump quietly; nothing is marked closed or bad.
        if (got == LinkResult::kTimeout)
            return;
        if (got != LinkResult::kGot) {
            // Only kClosed latches m_closed, which makes later pumps and waits stop at once; kBad
            // adds one to the bad-body count through the bool-to-int conversion.
            m_closed = got == LinkResult::kClosed;
            m_badBodies += got == LinkResult::kBad;
            return;
        }
        Take(message);
    }
}

bool ScriptedGamePlayer::AwaitCode(uint16_t family, int16_t code, int timeoutMs, size_t since)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Checked before any receive, so a code already taken, for instance by Pump, returns true
    // without reading.
    while (!Received(family, code, since)) {
        if (m_closed || MsLeft(deadline) == 0)
            return false;
        ClientMessage message;
        // Receives in slices of at most 50 ms and rechecks the wanted code and the deadline after
        // each.
        LinkResult got = m_client.Receive(message, std::min(MsLeft(deadline), 50));
        if (got == LinkResult::kGot)
            Take(message);
        else if (got != LinkResult::kTimeout) {
            m_closed = got == LinkResult::kClosed;
            m_badBodies += got == LinkResult::kBad;
            return Received(family, code, since);
        }
    }
    return true;
}

bool ScriptedGamePlayer::Received(uint16_t family, int16_t code, size_t since) const
{
    ReceivedCode wanted { family, code };
    // A `since` beyond the recorded count yields false instead of forming an iterator past the
    // end.
    return since <= m_received.size()
        && std::find(m_received.begin() + static_cast<std::ptrdiff_t>(since), m_received.end(), wanted)
        != m_received.end();
}

std::vector<std::string> ScriptedGamePlayer::RosterNames() const
{
    std::vector<std::string> names;
    for (const PartyMember& member : m_roster)
        names.push_back(member.character.name);
    return names;
}

void ScriptedGamePlayer::Take(const ClientMessage& message)
{
    // The link's client-left notices carry no code; the scripted client answers them itself.
    if (message.family == ScriptedClient::kFamilyClientLeft)
        return;
    // BodyCode gives INT16_MIN for a body shorter than two bytes, and such a message is still
    // recorded with that code.
    int16_t code = BodyCode(message.body);
    // Keep-alives are only counted, so they neither grow m_received nor satisfy AwaitCode.
    if (message.family == kGameAnswerFamily && code == kCodeKeepAlive) {
        ++m_keepAlives;
        return;
    }
    // Recorded before dispatch, so a message whose body then fails to decode still counts for
    // Received and AwaitCode.
    m_received.push_back(ReceivedCode { message.family, code });
    if (message.family == kGameAnswerFamily)
        TakeGameAnswer(code, message.body);
    else if (message.family == kPlayerControlFamily)
        TakePlayerControl(code, message.body);
    else if (message.family == kEnemyControlFamily)
        TakeEnemyControl(code, message.body);
    else if (message.family == kBossFamily)
        TakeBoss(code, message.body);
    else if (message.family == kEventFamily)
        TakeEvent(message.body);
    else if (message.family == kWorldFamily)
        TakeWorld(code, message.body);
    else if (message.family == kPartyMoveFamily)
        TakePartyMove(message.body);
    else if (message.family == kFieldFamily || message.family == kTownFamily)
        TakeFieldTown(message.family, code, message.body);
    else if (message.family == kTradeFamily) {
        TradeMessage trade;
        // Trade messages are decoded whole rather than by code, and a failed decode counts as a
        // bad body.
        if (DecodeTradeMessage(message.body, trade))
            m_trades.push_back(trade);
        else
            ++m_badBodies;
    } else if (message.family == kInfoFamily)
        TakeInfo(code, message.body);
    else if (message.family == kEntryObjectFamily)
        TakeEntryObject(code, message.body);
}

void ScriptedGamePlayer::TakeGameAnswer(int16_t code, const Bytes& body)
{
    // Codes with no case leave ok true, so they are recorded but not counted as bad.
    bool ok = true;
    switch (code) {
    case kCodeAreaInfo:
        ok = DecodeAreaInfo(body, m_area);
        break;
    case kCodeJoinInfo:
        ok = DecodeJoinInfo(body, m_joinInfo);
        break;
    case kCodeRoster:
        ok = DecodePartyRoster(body, m_roster);
        break;
    case kCodeJoinerAnnounced: {
        PartyMember joiner;
        ok = DecodeJoinerAnnouncement(body, joiner);
        if (ok) {
            m_announced.push_back(joiner);
            // The joiner is recorded whether or not the acknowledgement is switched on or gets
            // sent.
            if (acknowledgeJoiners)
                m_client.Send(kGameFamily, CodeByteBody(kCodeJoinAcknowledge, joiner.clientId));
        }
        break;
    }
    case kCodeLeft: {
        WireReader r(body);
        // Skips the two code bytes; the leaver id is the following byte, and r.ok() decides
        // whether the body held both.
        r.U16();
        uint8_t leaver = r.U8();
        ok = r.ok();
        if (ok) {
            m_leavers.push_back(leaver);
            if (acknowledgeLeavers)
                m_client.Send(kGameFamily, CodeByteBody(kCodeLeaveAcknowledge, leaver));
        }
        break;
    }
    case kWordCounts:
        ok = DecodeWordCounts(body, m_wordCounts);
        break;
    case kWordList: {
        int8_t list = 0;
        std::vector<PeerWord> words;
        // The list index must be 0, 1 or 2 to index m_words; -1 or 3 counts as a bad body and
        // stores nothing.
        ok = DecodeWordList(body, list, words) && list >= 0 && list < 3;
        if (ok)
            m_words[list].insert(m_words[list].end(), words.begin(), words.end());
        break;
    }
    case kCodeTransition: {
        uint16_t floor = 0, room = 0;
        ok = DecodeTransition(body, floor, room);
        if (ok)
            m_transitions.emplace_back(floor, room);
        break;
    }
    case kCodeWaitProbe:
        // Any message of the game-packet family tells the host the client is alive; the word-count
        // request changes nothing on the host.
        if (answerWaitProbes)
            m_client.Send(kGameFamily, CodeBody(kCodeWordCountRequest));
        break;
    default:
        break;
    }
    if (!ok)
        ++m_badBodies;
}

void ScriptedGamePlayer::TakePlayerControl(int16_t code, const Bytes& body)
{
    bool ok = true;
    // Shared by every case that reads a leading byte: speaker, key, leader or hitter.
    uint8_t first = 0;
    switch (code) {
    case kPcCodeChat: {
        std::string text;
        ok = DecodeChat(body, first, text);
        if (ok)
            m_chats.emplace_back(first, text);
        break;
    }
    case kPcCodeMove:
        ok = DecodeFirstByte(body, first);
        if (ok)
            m_movedKeys.push_back(first);
        break;
    case kPcCodeDirectReply: {
        uint8_t result = 0;
        ok = DecodeDirectReply(body, first, result);
        if (ok)
            m_directReplies.emplace_back(first, result);
        break;
    }
    case kPcCodeEnemyItemResult: {
        EnemyItemResult result;
        ok = DecodeEnemyItemResult(body, result);
        if (ok)
            m_enemyItemResults.push_back(std::move(result));
        break;
    }
    case kPcCodeEnemyItemFailed:
        ok = IsEnemyItemFailed(body);
        // A body that is not a valid failure notice is not counted and adds a bad body instead.
        m_enemyItemFailures += ok ? 1 : 0;
        break;
    case kPcCodeKnockedDown:
    case kPcCodePlayerStats:
    case kPcCodeEquip:
    case kPcCodePauseBegin:
    case kPcCodePauseEnd:
        // These five codes share the player-notice decoder and one record list.
        ok = KeepDecoded(m_playerNotices, DecodePlayerNotice, body);
        break;
    case kPcCodeLeader:
        ok = DecodeFirstByte(body, first);
        if (ok)
            m_leaders.push_back(first);
        break;
    case kPcCodePauseState:
    case kPcCodePauseAnswer:
        ok = DecodeFirstByte(body, first);
        if (ok)
            (code == kPcCodePauseState ? m_pauseStates : m_pauseAnswers).push_back(first);
        break;
    case kPcCodeHitPlayers:
        ok = DecodeFirstByte(body, first);
        if (!ok)
            break;
        m_hitters.push_back(first);
        if (answerHits) {
            // Reports the character's maximum HP and SP, narrowed to 16 bits, under the client id
            // from the join info.
            PeerStatus status { m_joinInfo.clientId, static_cast<uint16_t>(m_character.block.maxHp),
                                static_cast<uint16_t>(m_character.block.maxSp) };
            // A hitter byte equal to kFinalStatusRequest is answered with kind -2; any other
            // hitter with kind 0.
            SendControl(EncodeHitStatus(first == kFinalStatusRequest ? -2 : 0, status));
        }
        break;
    default:
        break;
    }
    if (!ok)
        ++m_badBodies;
}

} // namespace peers
