#pragma once
// The scripted player in the game: it joins the party through the game-packet family (301, then
// 420 and 298, the roster 300, 302, then 303) and, while it is pumped, does a member's duties:
// 299 is acknowledged with 520, 385 with 539, an info probe 526 {v} is echoed, and the wait probe
// 550 is answered with a party-step message; a hit notice 373 {hitter} is answered with its own
// status 374, the final-status request 373 {254} with 374 of kind -2. The trade probe 526 {360} is
// not echoed: the script acknowledges it when it finishes a trade. Every message taken is recorded.
//
// Moving with the party: the scripts send the requests (world selection, votes, exits, leaves) and
// the steps that follow are duties. After the world's go (422, sent or relayed) the description 308
// is answered with the field's 366; 324 and a dungeon leave 335 {C, 1} with 367 or 366; 363, 364
// and 362 with the arrivals 332, 325 and 338; a field leave 337 {C, 1} with the town's 365. 366 and
// 367 always carry `readyMode`.
//
// Entering the objects: when the field's, dungeon's or town's all-ready (363, 364, 362) comes, the
// player first fetches the area's objects - 391 -> 392, 393 in chunks of `entryChunk` -> 394,
// 456 -> 457, 368 -> 312 - reports 314 and only then sends its arrival (332, 325, 338), as the
// steps' order has it. A status or profile request about its own unit (522, 524) is answered with
// `ownStatus` (523) or zero modifiers (525). The flush's object, enemy and info messages are kept.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "client/BossCodec.h"
#include "client/EnemyControlCodec.h"
#include "client/EnemyItemCodec.h"
#include "client/EntryObjectCodec.h"
#include "client/EventCodec.h"
#include "client/FieldTownCodec.h"
#include "client/GameCodec.h"
#include "client/InfoCodec.h"
#include "client/PartyMoveCodec.h"
#include "client/PlayerControlCodec.h"
#include "client/ScriptedClient.h"
#include "client/TradeCodec.h"
#include "client/WorldCodec.h"

namespace peers {

struct ReceivedCode {
    uint16_t family = 0;
    int16_t code = 0;
    bool operator==(const ReceivedCode&) const = default;
};

class ScriptedGamePlayer {
public:
    explicit ScriptedGamePlayer(ScriptedClient& client)
        : m_client(client)
    {
    }

    // The character that 301 reports; JoinGame sets its name.
    PeerCharacter& Character() { return m_character; }

    // The whole join of an admitted client: 301, 420 and 298, 300, 302, 303. True once 303 came;
    // the duties run meanwhile.
    bool JoinGame(const std::string& name, int timeoutMs = kExpectMs);
    bool SendCharacterReport();
    bool SendJoinReady();

    // Takes every message that has arrived or arrives within `timeoutMs` and does the duties, as a
    // client does once a frame.
    void Pump(int timeoutMs = 0);
    // Pumps until `code` of `family` is among the messages taken from position `since` on; true
    // when it came in time.
    bool AwaitCode(uint16_t family, int16_t code, int timeoutMs = kExpectMs, size_t since = 0);
    // The position after the messages taken so far, for AwaitCode.
    size_t Mark() const { return m_received.size(); }
    bool Received(uint16_t family, int16_t code, size_t since = 0) const;

    // Every message taken but the keep-alives (513), in order.
    const std::vector<ReceivedCode>& ReceivedCodes() const { return m_received; }
    // The last roster (300) and its names.
    const std::vector<PartyMember>& Roster() const { return m_roster; }
    std::vector<std::string> RosterNames() const;
    const AreaInfo& Area() const { return m_area; }
    const JoinInfo& Join() const { return m_joinInfo; }
    // Joiners announced by 299 and leavers named by 385, in order.
    const std::vector<PartyMember>& Announced() const { return m_announced; }
    const std::vector<uint8_t>& Leavers() const { return m_leavers; }
    // The leader's unit ids told by 419, the operator's transitions (418 {floor, room}) and the
    // world selections closed (349), in order.
    const std::vector<uint8_t>& Leaders() const { return m_leaders; }
    const std::vector<std::pair<uint16_t, uint16_t>>& Transitions() const { return m_transitions; }
    int WorldCloses() const { return m_worldCloses; }

    // A player-control message (0x7015) from this player.
    bool SendControl(const Bytes& body) { return m_client.Send(kPlayerControlFamily, body); }
    // Chat lines heard (speaker, text), hitters named by 373 and the key of every 309 heard.
    const std::vector<std::pair<uint8_t, std::string>>& Chats() const { return m_chats; }
    const std::vector<uint8_t>& Hitters() const { return m_hitters; }
    const std::vector<uint8_t>& MovedKeys() const { return m_movedKeys; }
    // What the party was told of its players (348, 371, 376, 388, 389), the pause states (518) and
    // the answers to its own pause requests (519), in order.
    const std::vector<PlayerNotice>& PlayerNotices() const { return m_playerNotices; }
    const std::vector<uint8_t>& PauseStates() const { return m_pauseStates; }
    const std::vector<uint8_t>& PauseAnswers() const { return m_pauseAnswers; }
    // Full statuses (549) heard.
    const std::vector<FullStatus>& FullStatuses() const { return m_fullStatuses; }

    // A trade message (0x701D) from this player; the trade's acknowledgement (info 526 {360}).
    bool SendTrade(const Bytes& body) { return m_client.Send(kTradeFamily, body); }
    bool AcknowledgeTrade() { return m_client.Send(kInfoFamily, CodeShortBody(kCodeProbe, kTradeProbeValue)); }
    // Trade messages heard, in order; trade probes heard; direct-message replies heard {key, result}.
    const std::vector<TradeMessage>& Trades() const { return m_trades; }
    int TradeProbes() const { return m_tradeProbes; }
    const std::vector<std::pair<uint8_t, uint8_t>>& DirectReplies() const { return m_directReplies; }
    // Loot results (398) heard, refusals (492) heard, ids of woken enemies (552), in order.
    const std::vector<EnemyItemResult>& EnemyItemResults() const { return m_enemyItemResults; }
    int EnemyItemFailures() const { return m_enemyItemFailures; }
    const std::vector<uint8_t>& WokenEnemies() const { return m_wokenEnemies; }

    // The three word lists through 429 and 431; true when every list came whole.
    bool LoadWordLists(int timeoutMs = kExpectMs);
    const std::vector<PeerWord>& Words(int list) const { return m_words[list]; }
    // The id of the word with that display text in a list; -1 when it is not there.
    int32_t FindWord(int list, const std::string& text) const;
    // The world selection up to the description: 304 -> 305 {opener, 0}, 497 -> 498, 308 -> 421,
    // 453 -> 308. True when the selection opened and the world exists.
    bool ChooseWorld(const WorldWords& words, int timeoutMs = kExpectMs);
    // 422: the party goes to the chosen world.
    bool GoToWorld();
    bool SendVote(int8_t choice) { return m_client.Send(kPartyMoveFamily, EncodeVote(choice)); }
    bool SendExitRequest(float x, float z) { return m_client.Send(kPartyMoveFamily, EncodeExitRequest(x, z)); }
    bool SendDungeonLeave() { return m_client.Send(kPartyMoveFamily, EncodePartyMoveCode(kPmLeave)); }
    bool SendFieldLeave() { return m_client.Send(kFieldFamily, EncodeCode(kFdLeaveRequest)); }
    bool SendFloorRowsRequest(int16_t first, int16_t last)
    {
        return m_client.Send(kPartyMoveFamily, EncodeFloorRows(first, last));
    }
    bool SendPlacementRequest(int16_t first, int16_t last)
    {
        return m_client.Send(kFieldFamily, EncodeFieldPlacementRows(first, last));
    }
    // What the world selection answered: 305's status, 421's settings, the last description.
    uint8_t WorldOpenStatus() const { return m_worldOpenStatus; }
    const uint8_t (&WorldSettings() const)[8] { return m_worldSettings; }
    const WorldDescription& LastDescription() const { return m_description; }
    // Party-move messages heard (decoded), floor rows (320) and placement rows (416) gathered.
    const std::vector<PartyMoveMessage>& PartyMoves() const { return m_partyMoves; }
    const std::vector<std::vector<int16_t>>& FloorRows() const { return m_floorRows; }
    const std::vector<FieldPlacementRow>& PlacementRows() const { return m_placementRows; }

    // Entering the objects (see above): how many handshakes finished, and what the last one fetched.
    int EntriesDone() const { return m_entriesDone; }
    const EntryCounts& LastEntryCounts() const { return m_entryCounts; }
    const std::vector<EntryObject>& EntryObjects() const { return m_entryObjects; }
    const std::vector<uint16_t>& EnemyTypes() const { return m_enemyTypes; }
    const std::vector<MagicCircle>& MagicCircles() const { return m_magicCircles; }
    // Entry-object messages from this player, and what came back: touch results (395), objects
    // gone (396), conversions (434 {mode, items}), holder announcements (436), used-up ids (438).
    bool SendEntryObject(const Bytes& body) { return m_client.Send(kEntryObjectFamily, body); }
    const std::vector<TouchResult>& Touches() const { return m_touches; }
    const std::vector<int16_t>& GoneObjects() const { return m_goneObjects; }
    const std::vector<std::pair<uint8_t, std::vector<uint32_t>>>& Conversions() const { return m_conversions; }
    const std::vector<uint8_t>& Holders() const { return m_holders; }
    const std::vector<uint16_t>& UsedHoldables() const { return m_usedHoldables; }
    // The flush's object batches: 313 records, 400 states, 455 key values.
    const std::vector<ObjectRecord>& ObjectRecords() const { return m_objectRecords; }
    const std::vector<EntryObject>& ObjectStates() const { return m_objectStates; }
    const std::vector<KeyValue>& KeyValues() const { return m_keyValues; }

    // Enemy control (0x7017) from this player; what the flush told: the last position of each
    // enemy seen in 315 and how many 315 and 316 came, actions, targets (344), lost targets (345),
    // defeats (346) and removals (347) heard, actor notices (499, 500), status entries (527).
    bool SendEnemyControl(const Bytes& body) { return m_client.Send(kEnemyControlFamily, body); }
    const std::map<uint8_t, EnemyPosition>& EnemyPositions() const { return m_enemyPositions; }
    const std::vector<EnemyPosition>& LastPositions() const { return m_lastPositions; }
    int PositionMessages() const { return m_positionMessages; }
    int ActionMessages() const { return m_actionMessages; }
    const std::vector<EnemyAction>& EnemyActions() const { return m_enemyActions; }
    const std::vector<EnemyTarget>& EnemyTargets() const { return m_enemyTargets; }
    const std::vector<uint8_t>& LostTargets() const { return m_lostTargets; }
    const std::vector<uint8_t>& DefeatedEnemies() const { return m_defeatedEnemies; }
    const std::vector<uint8_t>& RemovedEnemies() const { return m_removedEnemies; }
    const std::vector<uint8_t>& ActorNotices() const { return m_actorNotices; }
    const std::vector<uint8_t>& ActorNoticesAll() const { return m_actorNoticesAll; }
    const std::vector<UnitStatusEntry>& StatusEntries() const { return m_statusEntries; }

    // Info (0x7023) from this player; statuses (523) heard, and requests about its own unit (522)
    // heard. AnswerOwnStatus sends 523 for its own unit now (for a test that held it back).
    bool SendInfo(const Bytes& body) { return m_client.Send(kInfoFamily, body); }
    bool AnswerOwnStatus();
    const std::vector<std::pair<InfoUnit, Bytes>>& Statuses() const { return m_statuses; }
    int OwnStatusRequests() const { return m_ownStatusRequests; }
    // The boss battle (ScriptedBoss.cpp). The script says when the party stands in the boss stage:
    // the player declares itself ready (486) then and stays pending until the battle's end (487).
    bool EnterBossStage();
    bool BossStepPending() const { return m_bossPending; }
    bool SendBossDefeatReport() { return m_client.Send(kBossFamily, EncodeBossDefeatReport()); }
    // Boss messages heard, in order: positions (488), actions (489), ends (487 ids), form changes
    // (555), info answers (505) and event ends (504).
    const std::vector<BossPosition>& BossPositions() const { return m_bossPositions; }
    const std::vector<BossAction>& BossActions() const { return m_bossActions; }
    const std::vector<uint8_t>& BossEnds() const { return m_bossEnds; }
    const std::vector<uint8_t>& BossFormChanges() const { return m_bossFormChanges; }
    const std::vector<BossInfo>& BossInfos() const { return m_bossInfos; }
    int BossEventEnds() const { return m_bossEventEnds; }
    // The event family: the script sends its votes, exits and requests; every host message of the
    // family is kept, in order (ScriptedEvent.cpp).
    bool SendEvent(const Bytes& body) { return m_client.Send(kEventFamily, body); }
    const std::vector<EventMessage>& Events() const { return m_events; }
    // The notice lines (503) heard, each notice as its lines.
    std::vector<std::vector<std::string>> Notices() const;

    bool Joined() const { return m_joined; }
    bool Closed() const { return m_closed; }
    int BadBodies() const { return m_badBodies; }
    int KeepAlives() const { return m_keepAlives; }

    // Switches for tests of a member that misbehaves: each duty can be left undone.
    bool acknowledgeJoiners = true;
    bool acknowledgeLeavers = true;
    bool echoProbes = true;
    bool answerWaitProbes = true;
    bool answerHits = true;
    bool answerSteps = true;
    uint8_t readyMode = 1;
    bool enterObjects = true;
    bool answerInfoRequests = true;
    int16_t entryChunk = 8;
    // The 36-byte status as the host lays it out: no ailments and the normal speed factor (1.2)
    // until the host tells the player its own status.
    Bytes ownStatus = DefaultStatus();
    static Bytes DefaultStatus();

    ScriptedClient& Client() { return m_client; }

private:
    void Take(const ClientMessage& message);
    void TakeGameAnswer(int16_t code, const Bytes& body);
    void TakePlayerControl(int16_t code, const Bytes& body);
    void TakeEnemyControl(int16_t code, const Bytes& body);
    void TakeWorld(int16_t code, const Bytes& body);
    void TakePartyMove(const Bytes& body);
    void TakeFieldTown(uint16_t family, int16_t code, const Bytes& body);
    void TakeBoss(int16_t code, const Bytes& body);
    void TakeEvent(const Bytes& body);
    bool SendFieldReady() { return m_client.Send(kFieldFamily, EncodeFieldReady(static_cast<int8_t>(readyMode))); }
    void TakeEntryObject(int16_t code, const Bytes& body);
    bool TakeEntryStep(int16_t code, const Bytes& body);
    bool TakeEnemyFlush(int16_t code, const Bytes& body);
    void TakeInfo(int16_t code, const Bytes& body);
    // Enters the objects, then sends the arrival `arrival` of `family`.
    void Arrive(uint16_t family, const Bytes& arrival);
    void AskNextObjects();

    ScriptedClient& m_client;
    PeerCharacter m_character;
    std::vector<ReceivedCode> m_received;
    std::vector<PartyMember> m_roster;
    std::vector<PartyMember> m_announced;
    std::vector<uint8_t> m_leavers;
    std::vector<std::pair<uint8_t, std::string>> m_chats;
    std::vector<uint8_t> m_hitters;
    std::vector<uint8_t> m_movedKeys;
    std::vector<PlayerNotice> m_playerNotices;
    std::vector<uint8_t> m_pauseStates;
    std::vector<uint8_t> m_pauseAnswers;
    std::vector<FullStatus> m_fullStatuses;
    std::vector<uint8_t> m_leaders;
    std::vector<std::pair<uint16_t, uint16_t>> m_transitions;
    int m_worldCloses = 0;
    std::vector<TradeMessage> m_trades;
    std::vector<std::pair<uint8_t, uint8_t>> m_directReplies;
    std::vector<EnemyItemResult> m_enemyItemResults;
    std::vector<uint8_t> m_wokenEnemies;
    std::vector<PeerWord> m_words[3];
    uint8_t m_wordCounts[3] = {};
    uint8_t m_worldOpenStatus = 255;
    uint8_t m_worldSettings[8] = {};
    bool m_worldExists = false;
    bool m_worldGoing = false;
    WorldDescription m_description;
    std::vector<PartyMoveMessage> m_partyMoves;
    std::vector<std::vector<int16_t>> m_floorRows;
    std::vector<FieldPlacementRow> m_placementRows;
    enum class EntryStage { kIdle, kCounts, kObjects, kTypes, kCircles };
    EntryStage m_entryStage = EntryStage::kIdle;
    uint16_t m_arrivalFamily = 0;
    Bytes m_arrival;
    int16_t m_nextObject = 0;
    int m_entriesDone = 0;
    EntryCounts m_entryCounts;
    std::vector<EntryObject> m_entryObjects;
    std::vector<uint16_t> m_enemyTypes;
    std::vector<MagicCircle> m_magicCircles;
    std::vector<TouchResult> m_touches;
    std::vector<int16_t> m_goneObjects;
    std::vector<std::pair<uint8_t, std::vector<uint32_t>>> m_conversions;
    std::vector<uint8_t> m_holders;
    std::vector<uint16_t> m_usedHoldables;
    std::vector<ObjectRecord> m_objectRecords;
    std::vector<EntryObject> m_objectStates;
    std::vector<KeyValue> m_keyValues;
    std::map<uint8_t, EnemyPosition> m_enemyPositions;
    std::vector<EnemyPosition> m_lastPositions;
    int m_positionMessages = 0;
    int m_actionMessages = 0;
    std::vector<EnemyAction> m_enemyActions;
    std::vector<EnemyTarget> m_enemyTargets;
    std::vector<uint8_t> m_lostTargets;
    std::vector<uint8_t> m_defeatedEnemies;
    std::vector<uint8_t> m_removedEnemies;
    std::vector<uint8_t> m_actorNotices;
    std::vector<uint8_t> m_actorNoticesAll;
    std::vector<UnitStatusEntry> m_statusEntries;
    std::vector<std::pair<InfoUnit, Bytes>> m_statuses;
    int m_ownStatusRequests = 0;
    int m_enemyItemFailures = 0;
    int m_tradeProbes = 0;
    bool m_bossPending = false;
    std::vector<BossPosition> m_bossPositions;
    std::vector<BossAction> m_bossActions;
    std::vector<uint8_t> m_bossEnds;
    std::vector<uint8_t> m_bossFormChanges;
    std::vector<BossInfo> m_bossInfos;
    int m_bossEventEnds = 0;
    std::vector<EventMessage> m_events;
    AreaInfo m_area;
    JoinInfo m_joinInfo;
    bool m_joined = false;
    bool m_closed = false;
    int m_badBodies = 0;
    int m_keepAlives = 0;
};

} // namespace peers
