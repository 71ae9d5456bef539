#pragma once
// The player-control family (0x7015): what a player client reports about its own character while
// the party plays (moves, actions, chat, hits and the status answers, knock-downs, equipment, the
// party pause, warps, the item-taking events), kept in the player's unit and relayed to the party;
// and the messages of this family that the game's rules send through IPlayerControlSender.
#include <cstdint>
#include <string>
#include <vector>

#include "game/ChatSender.h"
#include "game/PlayerControlSender.h"
#include "net/messages/FamilyHandler.h"

class CClientPacket;
class CNetOutStream;
class CPlayer;

class CPlayerControlHandler : public CFamilyHandler, public IPlayerControlSender, public IChatSender {
public:
    // A chat line's length byte counts the NUL and is a signed byte.
    static constexpr size_t kMaxChatBytes = 126;
    static constexpr uint16_t kAllClients = 0xFFFF;

    struct HitPair {
        uint8_t hit;
        uint8_t hitter;
        bool operator==(const HitPair&) const = default;
    };

    CPlayerControlHandler();
    ~CPlayerControlHandler() override;

    void Dispatch(CClientPacket& packet, uint16_t clientId) override;

    // IPlayerControlSender.
    void SendPlayerStats(uint8_t key, uint16_t level, uint16_t exp, const LevelGains& gains) override;
    void SendPartyValues(const std::vector<PartyValue>& values) override;
    void SendHitNotice(uint8_t hitPlayerKey, uint8_t hitterKey) override;
    void LogAndBroadcast399() override;
    void BroadcastPauseState(uint8_t value) override;
    void ClearList() override { m_hitPairs.clear(); }

    // A chat line from `speaker` (255 the system): to the party when `target` is 255 or more, else
    // to everybody but the target when `others` is set, else to the target alone. "#0" and "#1"
    // vanish and NG words are masked; an empty line is not sent.
    void SendChat(uint16_t target, const std::string& text, uint8_t speaker, bool others);
    // IChatSender: the game's system lines (share announcements, item-event failures).
    void SendChat(uint8_t speaker, const char* text, ChatTarget target, uint16_t client) override;
    // 419: the id of the party leader's unit, to one client or to the party.
    void SendCode419To(uint16_t clientId);
    void BroadcastCode419();
    // 512: the result of an equipment change, to the client of the key.
    void SendEquipResult(uint8_t key, uint8_t result);
    // 468 {key, result} to the client of the key (0: the direct message was not delivered).
    void SendDirectMessageReply(uint8_t key, uint8_t result);

    // A player at the pause code 388 leaves: the others and the viewer hear 389 {its key}.
    void EndPauseOfLeaver(uint16_t clientId);
    // The client went: the hits it made or took wait for no answer any more, and the viewer is not
    // told later what it did, so that the next client given its key inherits none of it; only the
    // end of its pause still reaches the viewer.
    void ForgetClient(uint16_t clientId);

    const std::vector<HitPair>& HitPairs() const { return m_hitPairs; }

private:
    void OnMove(CClientPacket& packet, uint16_t clientId);
    void OnAction(CClientPacket& packet, uint16_t clientId);
    void OnChat(CClientPacket& packet, uint16_t clientId);
    void OnKnockedDown(CClientPacket& packet, uint16_t clientId);
    void OnHitPlayers(CClientPacket& packet, uint16_t clientId);
    void OnHitStatus(CClientPacket& packet, uint16_t clientId);
    void OnEquip(CClientPacket& packet, uint16_t clientId);
    void OnPauseBegin(CClientPacket& packet, uint16_t clientId);
    void OnPauseEnd(CClientPacket& packet, uint16_t clientId);
    void OnWarp(CClientPacket& packet, uint16_t clientId);
    void OnEnemyItemEvent(CClientPacket& packet, uint16_t clientId);
    void OnRelay405(CClientPacket& packet, uint16_t clientId);
    void OnBossItemEvent(CClientPacket& packet, uint16_t clientId);
    void OnStatusReport(CClientPacket& packet, uint16_t clientId);
    void OnAttackTarget(CClientPacket& packet, uint16_t clientId);
    // The client's pause is over: its sync code and pause byte cleared, the joining viewer's
    // notice {389, byte} queued, and, when no other player holds the pause (its pause byte or its
    // sync code 388), the pause bit cleared and 518 {1} to the party.
    void EndPause(uint16_t clientId, uint8_t noticeByte);
    void OnDirectMessage(CClientPacket& packet, uint16_t clientId);
    void OnDirectMessageReply(CClientPacket& packet, uint16_t clientId);

    std::vector<HitPair> m_hitPairs;
};

extern CPlayerControlHandler* g_pPlayerControlHandler;

// Family 0x7015 codes.
enum PlayerControlCode : int16_t {
    kPcMove = 309,
    kPcAction = 310,
    kPcChat = 311,
    kPcKnockedDown = 348,
    kPcPlayerStats = 371,
    kPcPartyValues = 372,
    kPcHitNotice = 373,
    kPcHitStatus = 374,
    kPcEquip = 376,
    kPcPauseBegin = 388,
    kPcPauseEnd = 389,
    kPcWarp = 390,
    kPcEnemyItemEvent = 397,
    kPcEnemyItemResult = 398,
    kPcWipeOut = 399,
    kPcRelay405 = 405,
    kPcDirectMessage = 467,
    kPcDirectReply = 468,
    kPcLeader = 419,
    kPcBossItemEvent = 490,
    kPcEnemyItemFailed = 492,
    kPcBossItemFailed = 493,
    kPcEquipResult = 512,
    kPcPauseState = 518,
    kPcPauseAnswer = 519,
    kPcStatusReport = 544,
    kPcAttackTarget = 546,
};

// A chat text as it goes on the wire: codes removed, NG words masked and cut on a character
// boundary to kMaxChatBytes.
std::string PrepareChatText(const std::string& text);
