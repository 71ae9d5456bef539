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
#include <cstdint>
#include <string>
#include <vector>

#include "client/BossCodec.h"
#include "client/EnemyItemCodec.h"
#include "client/FieldTownCodec.h"
#include "client/GameCodec.h"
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
    bool JoinGame(const std::string& name, int timeoutMs = 5000);
    bool SendCharacterReport();
    bool SendJoinReady();

    // Takes every message that arrives within `timeoutMs` (at least one look) and does the duties.
    void Pump(int timeoutMs = 0);
    // Pumps until `code` of `family` is among the messages taken from position `since` on; true
    // when it came in time.
    bool AwaitCode(uint16_t family, int16_t code, int timeoutMs = 2000, size_t since = 0);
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

    // A player-control message (0x7015) from this player.
    bool SendControl(const Bytes& body) { return m_client.Send(kPlayerControlFamily, body); }
    // Chat lines heard (speaker, text), hitters named by 373 and the key of every 309 heard.
    const std::vector<std::pair<uint8_t, std::string>>& Chats() const { return m_chats; }
    const std::vector<uint8_t>& Hitters() const { return m_hitters; }
    const std::vector<uint8_t>& MovedKeys() const { return m_movedKeys; }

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
    bool LoadWordLists(int timeoutMs = 3000);
    const std::vector<PeerWord>& Words(int list) const { return m_words[list]; }
    // The id of the word with that display text in a list; -1 when it is not there.
    int32_t FindWord(int list, const std::string& text) const;
    // The world selection up to the description: 304 -> 305 {opener, 0}, 497 -> 498, 308 -> 421,
    // 453 -> 308. True when the selection opened and the world exists.
    bool ChooseWorld(const WorldWords& words, int timeoutMs = 3000);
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
    bool SendFieldReady() { return m_client.Send(kFieldFamily, EncodeFieldReady(static_cast<int8_t>(readyMode))); }

    ScriptedClient& m_client;
    PeerCharacter m_character;
    std::vector<ReceivedCode> m_received;
    std::vector<PartyMember> m_roster;
    std::vector<PartyMember> m_announced;
    std::vector<uint8_t> m_leavers;
    std::vector<std::pair<uint8_t, std::string>> m_chats;
    std::vector<uint8_t> m_hitters;
    std::vector<uint8_t> m_movedKeys;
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
    int m_enemyItemFailures = 0;
    int m_tradeProbes = 0;
    bool m_bossPending = false;
    std::vector<BossPosition> m_bossPositions;
    std::vector<BossAction> m_bossActions;
    std::vector<uint8_t> m_bossEnds;
    std::vector<uint8_t> m_bossFormChanges;
    std::vector<BossInfo> m_bossInfos;
    int m_bossEventEnds = 0;
    AreaInfo m_area;
    JoinInfo m_joinInfo;
    bool m_joined = false;
    bool m_closed = false;
    int m_badBodies = 0;
    int m_keepAlives = 0;
};

} // namespace peers
