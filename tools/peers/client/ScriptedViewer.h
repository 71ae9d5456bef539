#pragma once
// The viewer's watch script on top of the viewer client's link: once the host returns it to the
// running area (440), moves it (471, unless it walks the edited area) or tells it that its
// location changed (473), it asks for the area description (441), then for the players (445) and
// enters the game (447) as each answer comes; it leaves with 465 or 540. In the game it goes along with the party's steps: ready when
// the party sets off (a field, the dungeon or the town), arrived once all are ready, as a member
// does, and answers the host's liveness probes. Every message taken is recorded, and the
// keep-alives counted.
#include <cstdint>
#include <utility>
#include <vector>

#include "client/BrowserCodec.h"
#include "client/InfoCodec.h"
#include "client/PlayerControlCodec.h"
#include "client/ScriptedGamePlayer.h"
#include "client/ScriptedPlayer.h"

namespace peers {

class ScriptedWatcher {
public:
    explicit ScriptedWatcher(ScriptedClient& client)
        : m_client(client)
    {
    }

    // Takes every message that arrives within `timeoutMs` (at least one look) and answers it.
    void Pump(int timeoutMs = 0);
    // Pumps until `code` of `family` is among the messages taken from `since` on.
    bool AwaitCode(uint16_t family, int16_t code, int timeoutMs = kExpectMs, size_t since = 0);
    size_t Mark() const { return m_received.size(); }
    bool Received(uint16_t family, int16_t code, size_t since = 0) const;
    // The body of the last message of that code taken; null when none came.
    const Bytes* LastBody(uint16_t family, int16_t code) const;

    // 465 {flag} and its answer 466; 540 (no answer).
    bool Leave(uint8_t flag, int timeoutMs = kExpectMs);
    bool Disconnect() { return m_client.Send(kBrowserEntryFamily, EncodeBrowserCode(kBeDisconnect)); }

    // The walk of the edited area: 462 (answered by 463, in the game); 469 {flag} (answered by
    // 470 once the walk ended); 541 (the walk quit, no answer). The host answers on its own
    // frames, so the caller waits for the answer (Received) while it runs them.
    bool SendPreviewEnterGame() { return m_client.Send(kBrowserControlFamily, EncodeBrowserCode(kBcPreviewEnterGame)); }
    bool SendPreviewEnd(uint8_t flag) { return m_client.Send(kBrowserControlFamily, EncodeBrowserFlag(kBcPreviewEnd, flag)); }
    bool SendPreviewQuit() { return m_client.Send(kBrowserControlFamily, EncodeBrowserCode(kBcPreviewQuit)); }
    // The kind byte of the last operator's enter (458) taken; 0 when none came.
    uint8_t LastEnterKind() const;

    const std::vector<ReceivedCode>& ReceivedCodes() const { return m_received; }
    const std::vector<AreaDescription>& Descriptions() const { return m_descriptions; }
    const std::vector<WatchedPlayer>& Players() const { return m_players; }
    // The previewed place's answers to 459 (460 or 461), in order.
    const std::vector<PreviewInfo>& PreviewInfos() const { return m_previewInfos; }
    // How many times the host let the viewer into the game (448).
    int Entries() const { return m_entries; }
    int KeepAlives() const { return m_keepAlives; }
    int BadBodies() const { return m_badBodies; }
    // The party-step answers sent (ready and arrived).
    int StepAnswers() const { return m_stepAnswers; }
    // Watching in the game it hears of the party as a member does: joiners (299, acknowledged with
    // 520, and completed by 521), leavers (385, acknowledged with 539), the leader (419), the operator's transitions
    // (418), full statuses (549) and the players' notices (348, 371, 376, 388, 389), among them
    // those held back while it was joining.
    const std::vector<PartyMember>& Announced() const { return m_announced; }
    const std::vector<uint8_t>& JoinsCompleted() const { return m_joinsCompleted; }
    const std::vector<uint8_t>& Leavers() const { return m_leavers; }
    const std::vector<uint8_t>& Leaders() const { return m_leaders; }
    const std::vector<std::pair<uint16_t, uint16_t>>& Transitions() const { return m_transitions; }
    const std::vector<FullStatus>& FullStatuses() const { return m_fullStatuses; }
    const std::vector<PlayerNotice>& PlayerNotices() const { return m_playerNotices; }

private:
    void Take(const ClientMessage& message);
    void OnEntry(const Bytes& body);
    // The party's steps, each answered as a member answers it.
    void OnPartyStep(uint16_t family, int16_t code, const Bytes& body);
    void Answer(uint16_t family, const Bytes& body);
    void TakePreviewInfo(const Bytes& body);
    // The party's messages a watcher keeps; false when the message is none of them.
    bool TakeParty(uint16_t family, int16_t code, const Bytes& body);

    ScriptedClient& m_client;
    std::vector<ReceivedCode> m_received;
    std::vector<Bytes> m_bodies; // beside m_received
    std::vector<AreaDescription> m_descriptions;
    std::vector<WatchedPlayer> m_players;
    std::vector<PreviewInfo> m_previewInfos;
    int m_entries = 0;
    int m_keepAlives = 0;
    int m_badBodies = 0;
    int m_stepAnswers = 0;
    std::vector<PartyMember> m_announced;
    std::vector<uint8_t> m_joinsCompleted;
    std::vector<uint8_t> m_leavers;
    std::vector<uint8_t> m_leaders;
    std::vector<std::pair<uint16_t, uint16_t>> m_transitions;
    std::vector<FullStatus> m_fullStatuses;
    std::vector<PlayerNotice> m_playerNotices;
    bool m_worldGoing = false;
    bool m_previewing = false; // from the operator's enter (458) to the walk's end (470)
};

} // namespace peers
