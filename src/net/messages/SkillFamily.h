#pragma once
// The skill family (0x701B): a player's skill use is replayed on the host with the same random
// states as on the clients and relayed; three players who ask for the same party skill against one
// target while the party gauge is full make the host build and start one combined action; the gauge
// goes to the party whenever it changes.
#include <cstdint>

#include "game/PartySkillSender.h"
#include "game/SkillSender.h"
#include "net/messages/FamilyHandler.h"

class CClientPacket;
struct ActionRecord;

enum SkillCode : int16_t {
    kSkillUse = 342,
    kPartySkillList = 406,
    kPartySkillRequest = 407,
    kPartySkillStart = 408,
    kPartySkillEnd = 409,
    kPartySkillValue = 410,
    kPartySkillJoin = 411,
    kPartySkillCancel = 474,
    kPartySkillCancelled = 475,
};

// Why a gathering of a party skill ended (409).
enum PartySkillReason : uint8_t {
    kPartySkillPlayerDown = 0,
    kPartySkillDifferentSkills = 2,
    kPartySkillNoTarget = 3,
    kPartySkillGaugeNotFull = 4,
    kPartySkillTimedOut = 5,
    kPartySkillLeftList = 6,
    kPartySkillOtherTarget = 8,
    kPartySkillOutOfRange = 9,
};

class CSkillHandler : public CFamilyHandler, public ISkillSender, public IPartySkillSender {
public:
    static constexpr int32_t kGaugeFull = 100;
    static constexpr int32_t kGaugeAfterEnd = 50;
    static constexpr uint8_t kCancelledStatus = 11;

    CSkillHandler();
    ~CSkillHandler() override;

    void Dispatch(CClientPacket& packet, uint16_t clientId) override;

    // 342 with the record (no trailing byte) to the party.
    void SendSkillUse(const ActionRecord& record);
    // 406 with the client manager's party-skill list: to the party, or to the viewer alone (when it
    // is in the game).
    void SendPartySkillList(bool viewerOnly);
    void SendPartySkillList() override { SendPartySkillList(false); }
    void BroadcastPartySkillStart(int16_t skillId);
    // Ends the gathering: 409 {reason} to the party, marks cleared, no first request, gauge 50, and
    // the SKILL task's result = reason with no pending skill.
    void StartPartySkill(uint8_t reason) override;
    // 410 with the gauge when it differs from the last value sent.
    void BroadcastPartySkillValue() override;
    void SendPartySkillJoin(uint8_t key, uint16_t skillId, uint8_t targetId);
    void BroadcastPartySkillCancel();

private:
    void OnSkillUse(CClientPacket& packet, uint16_t sender);
    void OnPartySkillRequest(CClientPacket& packet, uint16_t sender);
    void OnPartySkillCancel(CClientPacket& packet, uint16_t sender);
    // Steps 9 and 10 of a request once three players agree.
    void FirePartySkill(uint16_t skillId, uint8_t targetId);
};

extern CSkillHandler* g_pSkillHandler;

// The party-skill marks of the active players (each player's partySkillMark).
void SetAllPlayerMarks(int32_t mark);
int32_t CountMarkedPlayers();
// All non-zero marks are equal.
bool AllMarksAgree();
