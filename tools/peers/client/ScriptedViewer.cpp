/*
 * Implements the watcher declared in ScriptedViewer.h on top of the client link. Pump drains the
 * link into Take. Take drops client-left notices, counts keep-alives, and records every other
 * message as a (family, code) pair in m_received, with its body at the same index in m_bodies. It
 * then hands the message to the first matching handler: the party records in TakeParty, the probe
 * echoes, the browser-entry chain in OnEntry, the preview flag, or the party-step answers in
 * OnPartyStep. Callers take Mark() before sending and pass it to AwaitCode, so only answers taken
 * after that point satisfy the wait.
 */
#include "client/ScriptedViewer.h"

#include <algorithm>

#include "client/FieldTownCodec.h"
#include "client/KeepDecoded.h"
#include "client/PartyMoveCodec.h"
#include "client/WorldCodec.h"

namespace peers {

namespace {

// Take counts keep-alive-family messages carrying this code instead of recording them, so they
// never shift Mark() or satisfy Received.
constexpr int16_t kKeepAliveCode = 513;

// The body is only the code, so this sends requests that carry no fields.
bool SendEntry(ScriptedClient& client, int16_t code)
{
    return client.Send(kBrowserEntryFamily, EncodeBrowserCode(code));
}

} // namespace

// Only the first Receive waits up to timeoutMs. After each message the wait drops to 0, so queued
// messages are drained without further waiting. With timeoutMs 50 and three queued messages, there
// are three Takes and then one zero-wait look that ends the loop.
void ScriptedWatcher::Pump(int timeoutMs)
{
    ClientMessage message;
    int wait = timeoutMs;
    while (m_client.Receive(message, wait) == LinkResult::kGot) {
        Take(message);
        wait = 0;
    }
}

// Each round, PumpUntil is given the Received check from `since` and a 5 ms pump as its step,
// bounded by timeoutMs.
bool ScriptedWatcher::AwaitCode(uint16_t family, int16_t code, int timeoutMs, size_t since)
{
    return PumpUntil([&] { return Received(family, code, since); }, timeoutMs, [&] { Pump(5); });
}

bool ScriptedWatcher::Received(uint16_t family, int16_t code, size_t since) const
{
    const ReceivedCode wanted { family, code };
    // `since` is clamped to the size, so a mark past the end searches an empty range and yields
    // false instead of reading out of range. For example, since 10 with 4 entries starts the
    // search at end().
    return std::find(m_received.begin() + static_cast<std::ptrdiff_t>(std::min(since, m_received.size())),
                     m_received.end(), wanted)
        != m_received.end();
}

const Bytes* ScriptedWatcher::LastBody(uint16_t family, int16_t code) const
{
    const ReceivedCode wanted { family, code };
    // Walking backwards makes the latest match win. The index is valid in m_bodies because Take
    // pushes onto both vectors together.
    for (size_t i = m_received.size(); i-- > 0;)
        if (m_received[i] == wanted)
            return &m_bodies[i];
    return nullptr;
}

bool ScriptedWatcher::Leave(uint8_t flag, int timeoutMs)
{
    // The mark is taken before sending, so a left answer (466) already recorded from an earlier
    // leave cannot end this wait.
    const size_t mark = Mark();
    return m_client.Send(kBrowserEntryFamily, EncodeBrowserFlag(kBeLeave, flag))
        && AwaitCode(kBrowserEntryFamily, kBeLeft, timeoutMs, mark);
}

uint8_t ScriptedWatcher::LastEnterKind() const
{
    uint8_t kind = 0;
    const Bytes* body = LastBody(kBrowserControlFamily, kBcEnter);
    // kind stays 0 both when no enter body was taken and when its body fails to decode.
    return body != nullptr && DecodeViewerEnter(*body, kind) ? kind : 0;
}

void ScriptedWatcher::Take(const ClientMessage& message)
{
    // Client-left notices are dropped before anything is recorded or answered.
    if (message.family == ScriptedClient::kFamilyClientLeft)
        return;
    const int16_t code = BodyCode(message.body);
    if (message.family == kKeepAliveFamily && code == kKeepAliveCode) {
        ++m_keepAlives;
        return;
    }
    // Recording happens before any dispatch, so even messages that are answered, or whose body
    // later fails to decode, appear in m_received.
    m_received.push_back({ message.family, code });
    m_bodies.push_back(message.body);
    // The host's liveness probes during a party step: the same value back, and for the last call
    // any game-packet message.
    if (TakeParty(message.family, code, message.body))
        return;
    // The probe is echoed with its body unchanged; the wait probe is answered on the game family
    // rather than its own.
    if (message.family == kInfoFamily && code == kCodeProbe)
        m_client.Send(kInfoFamily, message.body);
    else if (message.family == kGameAnswerFamily && code == kCodeWaitProbe)
        m_client.Send(kGameFamily, CodeBody(kCodeWordCountRequest));
    else if (message.family == kBrowserEntryFamily)
        OnEntry(message.body);
    else if (message.family == kBrowserControlFamily && code == kBcEnter)
        m_previewing = true;
    else if (message.family == kBrowserControlFamily && code == kBcPreviewEnded)
        m_previewing = false;
    else if (message.family == kBrowserControlFamily && code == kBcMove && !m_previewing)
        // Watching, a move brings it into the party's place again; walking the edited area the
        // script's owner decides when it goes on (462).
        SendEntry(m_client, kBeDescriptionRequest);
    else if (message.family == kBrowserControlFamily && (code == kBcPreviewField || code == kBcPreviewDungeon))
        TakePreviewInfo(message.body);
    else
        OnPartyStep(message.family, code, message.body);
}

// Each recognised message returns true even when its body fails to decode; that failure is counted
// once in m_badBodies. The acknowledgements for joiners and leavers go out only after a successful
// decode.
bool ScriptedWatcher::TakeParty(uint16_t family, int16_t code, const Bytes& body)
{
    bool ok = true;
    uint8_t first = 0;
    if (family == kGameAnswerFamily && code == kCodeJoinerAnnounced) {
        PartyMember joiner;
        ok = DecodeJoinerAnnouncement(body, joiner);
        if (ok) {
            m_announced.push_back(joiner);
            m_client.Send(kGameFamily, CodeByteBody(kCodeJoinAcknowledge, joiner.clientId));
        }
    } else if (family == kGameAnswerFamily && code == kCodeJoinComplete) {
        // A join-complete body must be exactly 3 bytes including its code; otherwise it counts as
        // bad.
        ok = DecodeFirstByte(body, first) && body.size() == 3;
        if (ok)
            m_joinsCompleted.push_back(first);
    } else if (family == kGameAnswerFamily && code == kCodeLeft) {
        ok = DecodeFirstByte(body, first);
        if (ok) {
            m_leavers.push_back(first);
            m_client.Send(kGameFamily, CodeByteBody(kCodeLeaveAcknowledge, first));
        }
    } else if (family == kGameAnswerFamily && code == kCodeTransition) {
        uint16_t floor = 0, room = 0;
        ok = DecodeTransition(body, floor, room);
        if (ok)
            m_transitions.emplace_back(floor, room);
    } else if (family == kPlayerControlFamily && code == kPcCodeLeader) {
        ok = DecodeFirstByte(body, first);
        if (ok)
            m_leaders.push_back(first);
    } else if (family == kPlayerControlFamily
               && (code == kPcCodeKnockedDown || code == kPcCodePlayerStats || code == kPcCodeEquip
                   || code == kPcCodePauseBegin || code == kPcCodePauseEnd)) {
        ok = KeepDecoded(m_playerNotices, DecodePlayerNotice, body);
    } else if (family == kInfoFamily && code == kInfoCodeFullStatus) {
        ok = KeepDecoded(m_fullStatuses, DecodeFullStatus, body);
    } else {
        return false;
    }
    m_badBodies += ok ? 0 : 1;
    return true;
}

void ScriptedWatcher::TakePreviewInfo(const Bytes& body)
{
    PreviewInfo info;
    if (DecodePreviewInfo(body, info))
        m_previewInfos.push_back(info);
    else
        ++m_badBodies;
}

void ScriptedWatcher::Answer(uint16_t family, const Bytes& body)
{
    if (m_client.Send(family, body))
        ++m_stepAnswers;
}

void ScriptedWatcher::OnPartyStep(uint16_t family, int16_t code, const Bytes& body)
{
    // A choose (308) is answered only when a go (422) came first, and the flag is cleared on
    // answering. A choose without a pending go, or a second choose, gets no answer.
    if (family == kWorldFamily) {
        // 422 names the world the party goes to; its description (308) starts the field's step.
        if (code == kWdGo) {
            m_worldGoing = true;
        } else if (code == kWdChoose && m_worldGoing) {
            m_worldGoing = false;
            Answer(kFieldFamily, EncodeFieldReady(0));
        }
        return;
    }
    if (family == kPartyMoveFamily) {
        std::optional<PartyMoveMessage> message = DecodePartyMove(body);
        // An undecodable party-move body is counted and gets no answer, whatever its code.
        if (!message) {
            ++m_badBodies;
            return;
        }
        if (code == kPmExitGo)
            Answer(kPartyMoveFamily, EncodeReady(0));
        else if (code == kPmLeaveAnswer && message->accepted)
            Answer(kFieldFamily, EncodeFieldReady(0));
        else if (code == kPmAllReady)
            Answer(kPartyMoveFamily, EncodePartyMoveCode(kPmArrived));
        return;
    }
    if (family == kFieldFamily) {
        if (code == kFdAllReady) {
            Answer(kFieldFamily, EncodeCode(kFdArrived));
        } else if (code == kFdLeaveAnswer) {
            uint8_t requester = 0;
            bool accepted = false;
            // Only an accepted leave answer sends the town ready; a refused one is recorded by
            // Take and left unanswered.
            if (!DecodeFieldLeaveAnswer(body, requester, accepted))
                ++m_badBodies;
            else if (accepted)
                Answer(kTownFamily, EncodeCode(kTnReady));
        }
        return;
    }
    if (family == kTownFamily && code == kTnAllReady)
        Answer(kTownFamily, EncodeCode(kTnArrived));
}

// Each host answer triggers the next request: return or location change, then description request;
// a town, field or dungeon description, then players request; the players, then enter game;
// entered, then counted.
void ScriptedWatcher::OnEntry(const Bytes& body)
{
    const int16_t code = BodyCode(body);
    switch (code) {
    case kBeReturn:
    case kBeLocationChanged:
        SendEntry(m_client, kBeDescriptionRequest);
        break;
    case kBeTown:
    case kBeField:
    case kBeDungeon: {
        AreaDescription d;
        // A body that fails to decode stops the chain here, so no further request is sent for this
        // round.
        if (!DecodeAreaDescription(body, d)) {
            ++m_badBodies;
            return;
        }
        m_descriptions.push_back(d);
        SendEntry(m_client, kBePlayersRequest);
        break;
    }
    case kBePlayers:
        if (!DecodeWatchedPlayers(body, m_players)) {
            ++m_badBodies;
            return;
        }
        SendEntry(m_client, kBeEnterGame);
        break;
    case kBeEntered:
        ++m_entries;
        break;
    default:
        break;
    }
}

} // namespace peers
