/*
 * Handles the skill message family: single skill uses sent by clients, and the party skill, which
 * fires once every slot has asked for the same skill on the same target. Dispatch reads the
 * leading code and routes to one handler. Party skill state is spread over each player's
 * partySkillMark, the client manager's gauge and first-request time, and the skill task's target,
 * id and last result. A request checks the gauge, busy players, agreeing marks and the target,
 * then either announces the join or, with all slots marked, FirePartySkill builds one action
 * record from the leader unit, resets the round, sends the use to the party and starts it locally.
 * Messages are dropped when there is no message hub.
 */
#include "net/messages/SkillFamily.h"

#include <utility>

#include "app/Random.h"
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "game/records/GameRecords.h"
#include "game/skills/ActionRecord.h"
#include "game/skills/ActionTargets.h"
#include "game/skills/SkillInstance.h"
#include "game/skills/SkillRules.h"
#include "game/skills/SkillTask.h"
#include "game/units/Unit.h"
#include "game/units/UnitLookup.h"
#include "net/link/Packet.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "platform/Time.h"

CSkillHandler* g_pSkillHandler = nullptr;

namespace {

// This is the highest valid skill id; OnSkillUse drops any id above it.
constexpr int32_t kLastSkill = kSkillRecordCount - 1;
constexpr int32_t kTargetEnemy = 2;
constexpr int32_t kUserPlayer = 1;
constexpr uint8_t kNoStatus = CTaskSkill::kNoResult;

// A key travels as the low byte of the client id.
uint8_t KeyOf(uint16_t clientId)
{
    // For example, client id 0x0102 gives key 0x02, the value compared with a skill use's userId.
    return static_cast<uint8_t>(clientId & 0xFF);
}

CUnit* LeaderUnit()
{
    CPlayer* leader = GetClientManager().leader;
    return leader != nullptr ? leader->unit : nullptr;
}

void WriteRecord(CNetOutStream& out, const ActionRecord& record)
{
    out.WriteI16(kSkillUse).WriteU8(record.userType).WriteU8(record.userId).WriteU8(record.targetType);
    out.WriteU8(record.targetCount);
    // No more than kActionTargetMax ids are written, whatever the count says.
    for (int32_t i = 0; i < record.targetCount && i < kActionTargetMax; ++i)
        out.WriteU8(record.targetIds[i]);
    out.WriteU16(record.skillId).WriteU16(record.mode).WriteU32(record.seed);
}

} // namespace

// Writes the mark of every active player; 0 clears all requests, as FirePartySkill and
// OnPartySkillCancel do.
void SetAllPlayerMarks(int32_t mark)
{
    CClientManager& clients = GetClientManager();
    for (int32_t i = 0; i < CClientManager::kSlots; ++i)
        if (CPlayer* player = clients.GetActivePlayerBySlot(i))
            player->partySkillMark = mark;
}

int32_t CountMarkedPlayers()
{
    CClientManager& clients = GetClientManager();
    int32_t count = 0;
    for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
        CPlayer* player = clients.GetActivePlayerBySlot(i);
        // The bool adds 1 for each active player whose mark is non-zero.
        count += player != nullptr && player->partySkillMark != 0;
    }
    return count;
}

// True when all non-zero marks are equal; unmarked slots are skipped, so no marks or a single mark
// also agree. For example, marks 5, 0, 5 agree, while 5, 0, 7 do not.
bool AllMarksAgree()
{
    CClientManager& clients = GetClientManager();
    int32_t seen = 0;
    for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
        CPlayer* player = clients.GetActivePlayerBySlot(i);
        if (player == nullptr || player->partySkillMark == 0)
            continue;
        if (seen != 0 && player->partySkillMark != seen)
            return false;
        seen = player->partySkillMark;
    }
    return true;
}

// Registers itself in the three global pointers; the destructor clears each one only if it still
// names this object.
CSkillHandler::CSkillHandler()
    : CFamilyHandler(MSG_AD_SKILL, nullptr)
{
    g_pSkillHandler = this;
    g_pSkillSender = this;
    g_pPartySkillSender = this;
}

CSkillHandler::~CSkillHandler()
{
    if (g_pSkillHandler == this)
        g_pSkillHandler = nullptr;
    if (g_pSkillSender == this)
        g_pSkillSender = nullptr;
    if (g_pPartySkillSender == this)
        g_pPartySkillSender = nullptr;
}

void CSkillHandler::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    int16_t code = 0;
    // The packet is opened only for its code and closed again, so each handler opens its own read.
    packet.BeginRead().ReadI16(code);
    packet.EndRead();
    using Handler = void (CSkillHandler::*)(CClientPacket&, uint16_t);
    static const std::pair<int16_t, Handler> kHandlers[] = {
        { kSkillUse, &CSkillHandler::OnSkillUse },
        { kPartySkillRequest, &CSkillHandler::OnPartySkillRequest },
        { kPartySkillCancel, &CSkillHandler::OnPartySkillCancel },
    };
    // The viewer watches; its skill messages change nothing.
    if (GetClientManager().ViewerSlot().IsViewer(clientId))
        return;
    // Codes not in the table are ignored.
    for (const auto& [handled, handler] : kHandlers)
        if (handled == code) {
            (this->*handler)(packet, clientId);
            return;
        }
}

void CSkillHandler::OnSkillUse(CClientPacket& packet, uint16_t sender)
{
    ActionRecord record;
    CNetInStream& in = packet.BeginRead();
    in.ReadU8(record.userType).ReadU8(record.userId).ReadU8(record.targetType).ReadU8(record.targetCount);
    // More targets than a record holds: the record cannot be built, so the use is dropped.
    if (record.targetCount > kActionTargetMax) {
        packet.EndRead();
        return;
    }
    for (int32_t i = 0; i < record.targetCount; ++i)
        in.ReadU8(record.targetIds[i]);
    in.ReadU16(record.skillId).ReadU16(record.mode).ReadU32(record.seed).ReadU8(record.variant);
    packet.EndRead();
    // Skill ids past the table, and a use that names another player as its user, are dropped.
    if (record.skillId > kLastSkill)
        return;
    // A player-type user must be the sender's own key; users of other types pass this check.
    if (record.userType == kUserPlayer && record.userId != KeyOf(sender))
        return;
    FillActionRandomStates(record);
    // While the party family is a party session family, the use stops here and is neither started
    // nor relayed.
    if (IsPartySessionFamily(GetClientManager().partyFamily))
        return;
    StartSkillFromAction(record);
    // The sender's packet goes unchanged to the others and is not echoed back to the sender.
    if (g_pMessageHub)
        g_pMessageHub->SendToOthers(sender, packet);
}

void CSkillHandler::OnPartySkillRequest(CClientPacket& packet, uint16_t sender)
{
    uint16_t skillId = 0;
    uint8_t targetId = 0;
    packet.BeginRead().ReadU16(skillId).ReadU8(targetId);
    packet.EndRead();
    // Ids outside the party skill range are ignored without any reply.
    if (skillId < kFirstPartySkill || skillId > kLastPartySkill)
        return;
    CClientManager& clients = GetClientManager();
    CPlayer* asker = clients.FindActivePlayer(sender);
    if (asker == nullptr)
        return;
    CTaskSkill* task = g_pTaskSkill;
    // With the gauge below full, a stored task result goes back to the asker alone as a party
    // skill end; with no stored result, a gauge-not-full end goes through StartPartySkill.
    if (clients.partyGauge < kGaugeFull) {
        if (task != nullptr && task->lastResult != kNoStatus) {
            if (g_pMessageHub)
                g_pMessageHub->SendCodeByteTo(MSG_AD_SKILL, kPartySkillEnd, static_cast<int8_t>(task->lastResult),
                                              sender);
        } else {
            StartPartySkill(kPartySkillGaugeNotFull);
        }
        return;
    }
    // Once the gauge is full, the stored result is cleared so that a later request does not repeat
    // it.
    if (task != nullptr)
        task->lastResult = kNoStatus;
    if (clients.CountBusyPlayers() > 0) {
        StartPartySkill(kPartySkillPlayerDown);
        return;
    }
    // The first mark of a round fixes the task's target and skill, and later askers are compared
    // against them.
    if (CountMarkedPlayers() == 0 && task != nullptr) {
        task->partySkillTarget = targetId;
        task->partySkillId = static_cast<int16_t>(skillId);
    }
    // The mark is set before AllMarksAgree runs, so a differing skill is caught on this same
    // request.
    asker->partySkillMark = skillId;
    if (!AllMarksAgree()) {
        StartPartySkill(kPartySkillDifferentSkills);
        return;
    }
    if (task != nullptr && task->partySkillTarget != targetId) {
        StartPartySkill(kPartySkillOtherTarget);
        return;
    }
    int32_t marked = CountMarkedPlayers();
    // The time is taken only when this request is the sole mark, that is, the first of a round.
    if (marked == 1)
        clients.firstRequestTime = static_cast<int32_t>(plat::timeGetTime());
    // Only a request from the leader checks that an enemy with the target id exists; other
    // players' requests skip this check.
    if (asker->unit != nullptr && asker->unit == LeaderUnit() && FindUnitByTargetType(targetId, kTargetEnemy) == nullptr) {
        StartPartySkill(kPartySkillNoTarget);
        return;
    }
    // The skill fires only when the marks reach kSlots; below that, the join is announced to the
    // party.
    if (marked < CClientManager::kSlots) {
        SendPartySkillJoin(KeyOf(sender), skillId, targetId);
        return;
    }
    FirePartySkill(skillId, targetId);
}

void CSkillHandler::FirePartySkill(uint16_t skillId, uint8_t targetId)
{
    CClientManager& clients = GetClientManager();
    CUnit* target = FindUnitByTargetType(targetId, kTargetEnemy);
    CUnit* leader = LeaderUnit();
    const SkillRecord* skill = GetSkillRecord(skillId);
    // Any missing piece ends the gathering as no target.
    if (target == nullptr || leader == nullptr || skill == nullptr) {
        StartPartySkill(kPartySkillNoTarget);
        return;
    }
    // Range is measured from the leader's unit, not the asker's, using the wrapped distance.
    if (!IsInSkillRange(skillId, leader->GetWrappedDistance(target->position))) {
        StartPartySkill(kPartySkillOutOfRange);
        return;
    }
    int32_t types[kActionTargetMax] = {};
    int32_t ids[kActionTargetMax] = {};
    // Targets are collected around the leader, and types[0] supplies the record's target type.
    int32_t count = CollectActionTargets(leader, target, *skill, types, ids);
    if (count <= 0) {
        StartPartySkill(kPartySkillNoTarget);
        return;
    }
    ActionRecord record;
    BuildTargetActionRecord(record, *leader, static_cast<uint8_t>(types[0]), count, ids, MtRandom());
    record.skillId = skillId;
    record.mode = 0;
    BroadcastPartySkillStart(static_cast<int16_t>(skillId));
    // The gauge, the marks and the first-request time are reset together so the next round starts
    // from zero.
    clients.partyGauge = 0;
    SetAllPlayerMarks(0);
    clients.firstRequestTime = 0;
    SendSkillUse(record);
    // Random states are filled after the send and before the local start, in the same
    // fill-then-start order that OnSkillUse uses.
    FillActionRandomStates(record);
    if (CTaskSkill* task = g_pTaskSkill) {
        task->SetPartySkillRunning(true);
        // The task keeps a copy of the record while the party skill runs.
        task->partyAction = record;
    }
    StartSkillFromAction(record);
}

void CSkillHandler::OnPartySkillCancel(CClientPacket&, uint16_t)
{
    CClientManager& clients = GetClientManager();
    CTaskSkill* task = g_pTaskSkill;
    // Ignored while a party skill is already running or when nobody has asked.
    if ((task != nullptr && task->IsPartySkillRunning()) || CountMarkedPlayers() == 0)
        return;
    // The gauge is set to kGaugeAfterEnd rather than zero.
    clients.partyGauge = kGaugeAfterEnd;
    SetAllPlayerMarks(0);
    clients.firstRequestTime = 0;
    if (task != nullptr) {
        // The cancelled status stays in lastResult, so a request made before the gauge fills again
        // is answered with it.
        task->lastResult = kCancelledStatus;
        task->partySkillId = 0;
    }
    BroadcastPartySkillCancel();
}

void CSkillHandler::SendSkillUse(const ActionRecord& record)
{
    if (g_pMessageHub)
        g_pMessageHub->SendBody(MSG_AD_SKILL, g_pMessageHub->PartyIds(),
                                [&](CNetOutStream& out) { WriteRecord(out, record); });
}

void CSkillHandler::SendPartySkillList(bool viewerOnly)
{
    CMessageHub* hub = g_pMessageHub;
    if (hub == nullptr)
        return;
    CClientManager& clients = GetClientManager();
    std::vector<uint16_t> ids;
    if (viewerOnly) {
        CViewerSlot& slot = clients.ViewerSlot();
        if (!slot.InGame())
            return;
        // The viewer's playerKey serves as its client id.
        ids.push_back(static_cast<uint16_t>(slot.viewer->playerKey));
    } else {
        ids = hub->PartyIds();
    }
    const std::vector<int16_t>& skills = clients.partySkills;
    hub->SendBody(MSG_AD_SKILL, ids, [&](CNetOutStream& out) {
        // A one-byte count precedes the 16-bit ids.
        out.WriteI16(kPartySkillList).WriteU8(static_cast<uint8_t>(skills.size()));
        for (int16_t id : skills)
            out.WriteI16(id);
    });
}

void CSkillHandler::BroadcastPartySkillStart(int16_t skillId)
{
    if (g_pMessageHub)
        g_pMessageHub->BroadcastCodeShort(MSG_AD_SKILL, kPartySkillStart, skillId);
}

void CSkillHandler::StartPartySkill(uint8_t reason)
{
    // Every refusal reason from the request path ends the gathering through here.
    EndPartySkillGathering(reason);
}

void CSkillHandler::BroadcastPartySkillValue()
{
    CClientManager& clients = GetClientManager();
    // Sends only on a change. lastGaugeSent is updated even without a hub, so that value is not
    // sent later either.
    if (clients.partyGauge == clients.lastGaugeSent)
        return;
    clients.lastGaugeSent = clients.partyGauge;
    if (g_pMessageHub)
        g_pMessageHub->BroadcastCodeShort(MSG_AD_SKILL, kPartySkillValue, static_cast<int16_t>(clients.partyGauge));
}

void CSkillHandler::SendPartySkillJoin(uint8_t key, uint16_t skillId, uint8_t targetId)
{
    if (g_pMessageHub)
        g_pMessageHub->SendBody(MSG_AD_SKILL, g_pMessageHub->PartyIds(), [&](CNetOutStream& out) {
            out.WriteI16(kPartySkillJoin).WriteU8(key).WriteU16(skillId).WriteU8(targetId);
        });
}

void CSkillHandler::BroadcastPartySkillCancel()
{
    if (g_pMessageHub)
        g_pMessageHub->BroadcastCode(MSG_AD_SKILL, kPartySkillCancelled);
}
