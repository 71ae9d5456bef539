#pragma once
// The single receiver and sender of client messages. The server socket task hands it every message,
// new and closed connection and full send ring; it gates each message, hands it to its family's
// handler, admits players and the viewer, runs the per-frame liveness counters, keep-alives and
// votes, and sends through a few operations that pick the recipients.
#include <cstdint>
#include <functional>
#include <vector>

#include "game/MessageSender.h"
#include "game/ViewerSender.h"
#include "game/flow/TaskIds.h"
#include "net/link/ServerSocketTask.h"
#include "net/messages/AffectFamily.h"
#include "net/messages/BossFamily.h"
#include "net/messages/BrowserControlFamily.h"
#include "net/messages/BrowserEntryFamily.h"
#include "net/messages/EnemyControlFamily.h"
#include "net/messages/EntryObjectFamily.h"
#include "net/messages/FamilyHandler.h"
#include "net/messages/EventFamily.h"
#include "net/messages/HubGame.h"
#include "net/messages/HubNetwork.h"
#include "net/messages/InfoFamily.h"
#include "net/messages/PartyMoveFamily.h"
#include "net/messages/ItemFamily.h"
#include "net/messages/PlayerControlFamily.h"
#include "net/messages/SkillFamily.h"
#include "net/messages/TradeFamily.h"
#include "net/messages/FieldFamily.h"
#include "net/messages/TownFamily.h"
#include "net/messages/WorldFamily.h"

class CClientPacket;
class CNetOutStream;

// How far a client has come through admission; the hub refuses every message that skips a step.
enum class Admission : uint8_t {
    kConnected, // nothing asked yet
    kJoinTaken, // answered 0x7001: may send the area identifier
    kPasswordAsked, // answered 0x7003: may send the password
    kAdmitted, // answered 0x7007: a player
    kViewer, // answered 0x700A: the viewer
};

class CMessageHub : public IServerMessageHub, public IGameMessageSender, public IViewerSession {
public:
    static constexpr uint16_t kEnabledFlags = 5;
    static constexpr int32_t kTradeNotice1 = 150;
    static constexpr int32_t kTradeNotice2 = 300;
    static constexpr int32_t kTradeSilenceLimit = 600;
    static constexpr int32_t kReplyProbe = 1200;
    static constexpr int32_t kReplyLimit = 1500;
    static constexpr uint32_t kKeepAliveMs = 10000;
    // A client that asked to leave (0x700F) is closed on the second frame after the answer.
    static constexpr uint8_t kLeaveFrames = 2;
    static constexpr uint16_t kTaskEntry = kTaskIdEntry;
    static constexpr uint16_t kTaskGameCtrl = kTaskIdGameCtrl;
    static constexpr uint16_t kTaskMother = kTaskIdMother;
    static constexpr uint16_t kTaskSkill = kTaskIdSkill;

    explicit CMessageHub(IHubGame& game, IHubNetwork& network = ProcessNetwork());
    ~CMessageHub() override;
    CMessageHub(const CMessageHub&) = delete;
    CMessageHub& operator=(const CMessageHub&) = delete;

    // The server socket task's calls.
    bool Init(uint16_t capacity) override;
    void Update() override;
    void Dispatch(CClientPacket& packet, uint16_t clientId) override;
    bool OnClientAccept(uint16_t clientId) override;
    void OnClientClosed(uint16_t clientId) override;
    // The client asked to leave the game (game-packet code 377).
    void LeaveGame(uint16_t clientId);
    bool OnSendBlocked(uint16_t clientId, mtFrameView* view, uint32_t attempt) override;
    void ReleaseClientTables() override;

    // The gate of the dispatcher: whether the area and the windows let the family through.
    bool IsFamilyAllowed(uint16_t family);
    // The viewer takes part in the family's step (asked by the operator's and editor's screens).
    bool IsViewerInGame(uint16_t family);
    // The same, asked with the family of the party step now running (the editor's edit lock).
    bool IsViewerInGame();
    void ClearJoinQueue();

    // The viewer's task goes while the viewer watches (MessageHubViewer.cpp).
    void EndViewerSession() override;
    void RemoveViewerRequests(uint16_t clientId) override;

    // Send operations.
    void BroadcastCode(uint16_t family, int16_t code) override;
    void BroadcastCodeByte(uint16_t family, int16_t code, int8_t value) override;
    void BroadcastCodeShort(uint16_t family, int16_t code, int16_t value) override;
    void BroadcastIdValues(uint16_t family, int16_t code, const std::vector<IdValue>& values) override;
    void SendCodeToOthers(uint16_t family, int16_t code, uint16_t excluded) override;
    void SendCodeByteToOthers(uint16_t family, int16_t code, int8_t value, uint16_t excluded) override;
    void SendFamilyTo(uint16_t family, uint16_t client) override;
    void SendCodeTo(uint16_t family, int16_t code, uint16_t client) override;
    void SendCodeByteTo(uint16_t family, int16_t code, int8_t value, uint16_t client) override;
    void SendCodeShortTo(uint16_t family, int16_t code, int16_t value, uint16_t client) override;
    // Code 550 to the party and the viewer (the operator's ping).
    void PingClients();
    // The slot byte of the player a field leave is asked for; the field step answers with it.
    void RememberLeaveRequester(uint8_t slot) { m_field.SetRequester(slot); }

    // A message whose body `write` fills after the family, to the listed clients; a body that does
    // not fit is not sent.
    void SendBody(uint16_t family, const std::vector<uint16_t>& ids, const std::function<void(CNetOutStream&)>& write);

    // Recipient selectors: each hands a finished packet to the network with its list of ids.
    void SendToParty(CClientPacket& packet);
    void SendToConnected(CClientPacket& packet);
    void SendToOthers(uint16_t excluded, CClientPacket& packet);
    void SendToClient(uint16_t clientId, CClientPacket& packet);
    // The ids SendToParty / SendToOthers reach (0xFFFF excludes nobody).
    std::vector<uint16_t> PartyIds(uint16_t excluded = 0xFFFF);

    // The family's handler object; the game's game-packet handler, or a test, may replace it.
    CFamilyHandler* FamilyHandler(uint16_t family) const;
    void SetFamilyHandler(uint16_t family, CFamilyHandler* handler);

    // The client-wait task exists or the area main task is stopping: no party step may start.
    bool IsQuiet() { return m_game.ClientWaitTaskExists() || m_game.AreaStopping(); }

    IHubGame& Game() { return m_game; }
    int16_t ConnectionCount() const { return m_connections; }
    bool IsEnabled(uint16_t clientId) const { return clientId < kEnabledFlags && m_enabled[clientId] != 0; }
    bool IsAccepted(uint16_t clientId) const { return clientId < m_accepted.size() && m_accepted[clientId] != 0; }
    Admission AdmissionOf(uint16_t clientId) const
    {
        return clientId < m_admission.size() ? m_admission[clientId] : Admission::kConnected;
    }

private:
    struct HandlerEntry {
        uint16_t family;
        CFamilyHandler* handler;
    };
    // A packet of the pool for a message from the server; null without a network hub.
    CClientPacket* BeginPacket(uint16_t family);
    void FinishPacket(CClientPacket* packet);
    void SendIds(CClientPacket& packet);
    void AddId(uint16_t clientId);
    void AddPartyIds(uint16_t excluded);

    void ResetReplyWait(uint16_t family, uint16_t clientId);
    bool PassesAdmission(uint16_t family, uint16_t clientId);
    void HandleFamily(CClientPacket& packet, uint16_t family, uint16_t clientId);
    bool AcceptConditionHolds();
    HubMember* FindConnectedPlayer(uint16_t clientId);
    HubMember* FindActivePlayer(uint16_t clientId);
    bool IsPartyMember(uint16_t clientId);
    // The connected player, else the slot's viewer (`viewer` set), with the client id.
    HubMember* FindLeaver(uint16_t clientId, bool& viewer);
    void QueueLeave(HubMember& leaver, uint16_t clientId, bool viewer);
    void ReleaseQueueEntries(const HubMember& leaver, uint16_t clientId, bool viewer);
    void LogClosed(uint16_t clientId, bool viewer);

    // Admission (Admission.cpp).
    void OnJoinRequest(uint16_t clientId);
    int32_t JoinRefusal(uint16_t clientId);
    void OnAreaIdentifier(CClientPacket& packet, uint16_t clientId);
    void OnEntryPassword(CClientPacket& packet, uint16_t clientId);
    void OnViewerRequest(uint16_t clientId);
    void OnEcho(uint16_t clientId);
    void OnLeave(uint16_t clientId);
    void ReleaseJoin(uint16_t clientId);
    void SetAdmission(uint16_t clientId, Admission state);

    // Update steps (MessageHubUpdate.cpp).
    void PartyStep();
    void VoteStep();
    void LeaveStep();
    void KeepAliveStep();
    void TradeSilenceStep();
    void ReplyWaitStep();
    // The viewer: its description, its catch-up once in the game, and its location kept with the
    // party's (MessageHubViewer.cpp).
    void ViewerStep();
    void ViewerLocationFixUp(uint16_t family);

    IHubGame& m_game;
    IHubNetwork& m_network;

    CInfoHandler m_info;
    CSessionHandler m_partyMove;
    CFieldHandler m_field;
    CTownHandler m_town;
    CEnemyControlHandler m_enemyControl;
    CBossHandler m_boss;
    CPlayerControlHandler m_playerControl;
    CSkillHandler m_skill;
    CTradeHandler m_trade;
    CItemHandler m_item;
    CEntryObjectHandler m_entryObject;
    CBrowserEntryHandler m_browserEntry;
    CBrowserControlHandler m_browserControl;
    CEventHandler m_event;
    CWorldHandler m_world;
    CClientPacketGameHandler m_clientPacketGame;
    CAffectHandler m_affect;
    std::vector<HandlerEntry> m_handlers;

    uint8_t m_enabled[kEnabledFlags] = {};
    uint32_t m_lastKeepAlive = 0;
    uint16_t m_capacity = 0;
    std::vector<uint8_t> m_accepted;
    std::vector<Admission> m_admission;
    // Per client id: frames until the connection of a client that asked to leave is closed; 0 none.
    std::vector<uint8_t> m_leaving;
    std::vector<uint16_t> m_ids;
    int16_t m_connections = 0;
};

// The one hub of the process, set by its constructor and cleared by its destructor.
extern CMessageHub* g_pMessageHub;
