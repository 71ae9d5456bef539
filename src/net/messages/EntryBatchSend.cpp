/*
 * Implements the entry task's batch sender by routing each batch to the message family that writes
 * it. Unit action flags and status flags go straight to the party under MSG_AD_PLAYER_CONTROL.
 * Object records, removal notices and object states are handed to the entry-object handler. Status
 * lists, positions, actions, targets, lost targets and notices go to the enemy-control handler,
 * and single unit status and profiles go to the info handler. Each forward is skipped when its
 * handler's global is null. The sender publishes itself in g_pEntryBatchSender for as long as it
 * exists.
 */
#include "net/messages/EntryBatchSend.h"

#include <algorithm>

#include "game/flow/EntryTask.h"
#include "net/link/ByteStream.h"
#include "net/messages/EnemyControlFamily.h"
#include "net/messages/EntryObjectFamily.h"
#include "net/messages/InfoFamily.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyBody.h"

namespace {

constexpr int16_t kCodeActionFlags = 507;
constexpr int16_t kCodeStatusFlags = 508;
// Each entry is a u8 unit id plus the i32 kind bits: 1 + 4 = 5 bytes.
constexpr size_t kUnitFlagBytes = 5;
constexpr size_t kCodeAndCountBytes = 3;

// {u8 unit id, i32 flags} entries to the party. The count is one byte and a message has a largest
// size, so a long batch leaves in several messages, each counting its own entries.
void SendUnitFlags(int16_t code, const std::vector<EntryUnit>& units)
{
    CMessageHub* hub = g_pMessageHub;
    if (!hub)
        return;
    // With a body of 200, (200 - 3) / 5 = 39 entries fit, so 100 units go out as 39, 39 and 22.
    const size_t fit = (MaxClientBody() - kCodeAndCountBytes) / kUnitFlagBytes;
    const size_t perMessage = std::min<size_t>(fit, 255);
    if (perMessage == 0)
        return;
    for (size_t first = 0; first < units.size(); first += perMessage) {
        const size_t n = std::min(perMessage, units.size() - first);
        SendBodyToParty(*hub, MSG_AD_PLAYER_CONTROL, [&](CNetOutStream& out) {
            out.WriteI16(code).WriteU8(static_cast<uint8_t>(n));
            for (size_t i = first; i < first + n; ++i)
                out.WriteU8(units[i].id).WriteI32(units[i].kindBits);
        });
    }
}

} // namespace

CProgramEntryBatchSender::CProgramEntryBatchSender()
{
    g_pEntryBatchSender = this;
}

CProgramEntryBatchSender::~CProgramEntryBatchSender()
{
    // The global is cleared only if it still names this sender.
    if (g_pEntryBatchSender == this)
        g_pEntryBatchSender = nullptr;
}

void CProgramEntryBatchSender::SendActionFlagBatch(const std::vector<EntryUnit>& units)
{
    SendUnitFlags(kCodeActionFlags, units);
}

void CProgramEntryBatchSender::SendStatusFlagBatch(const std::vector<EntryUnit>& units)
{
    SendUnitFlags(kCodeStatusFlags, units);
}

void CProgramEntryBatchSender::SendObjectRecords(const std::vector<EntryObjectRecord>& records)
{
    if (g_pEntryObjectHandler)
        g_pEntryObjectHandler->SendObjectRecords(records);
}

void CProgramEntryBatchSender::SendRemovalNotices(const std::vector<EntryRemovalNotice>& notices)
{
    if (g_pEntryObjectHandler)
        g_pEntryObjectHandler->SendKeyValues(notices);
}

void CProgramEntryBatchSender::SendObjectStates(const std::vector<ActorReference>& references)
{
    if (g_pEntryObjectHandler)
        g_pEntryObjectHandler->SendObjectStates(references);
}

void CProgramEntryBatchSender::SendChangedStatus(const std::vector<EntryUnit>& units)
{
    if (g_pEnemyControlHandler)
        g_pEnemyControlHandler->SendTargetList(units);
}

void CProgramEntryBatchSender::SendUnitValues(const std::vector<EntryUnitValue>& values)
{
    if (g_pEnemyControlHandler)
        g_pEnemyControlHandler->SendEnemyPositions(values);
}

void CProgramEntryBatchSender::SendEnemyActions(const std::vector<EntryEnemyAction>& actions)
{
    if (g_pEnemyControlHandler)
        g_pEnemyControlHandler->SendEnemyActions(actions);
}

void CProgramEntryBatchSender::SendDefeatedIds(const std::vector<uint8_t>& ids)
{
    // These ids go out under kEcVanishReport through SendBatch347. An empty list sends nothing.
    if (g_pEnemyControlHandler)
        g_pEnemyControlHandler->SendBatch347(ids);
}

void CProgramEntryBatchSender::SendEnemyStates(const std::vector<EntryEnemyState>& states)
{
    if (g_pEnemyControlHandler)
        g_pEnemyControlHandler->SendStateChanges(states);
}

void CProgramEntryBatchSender::SendNewEnemyIds(std::vector<uint8_t>& ids)
{
    if (g_pEnemyControlHandler)
        g_pEnemyControlHandler->SendBatch345(ids);
    // The caller's list is emptied after the send, so the same ids are not handed over again on
    // the next flush.
    ids.clear();
}

void CProgramEntryBatchSender::SendActorStatus(CUnit& unit)
{
    if (g_pInfoHandler)
        g_pInfoHandler->SendActorStatus(unit, CInfoHandler::kToParty);
}

void CProgramEntryBatchSender::SendActorProfile(CUnit& unit)
{
    if (g_pInfoHandler)
        g_pInfoHandler->SendActorProfile(unit, CInfoHandler::kToParty);
}

void CProgramEntryBatchSender::SendActorNotices(const std::vector<EntryUnit>& units)
{
    // The false flag selects kEcActorNotices, which lists only units that are not in state 0.
    if (g_pEnemyControlHandler)
        g_pEnemyControlHandler->SendActorNotices(units, false);
}

void CProgramEntryBatchSender::SendActorNoticesAll(const std::vector<EntryUnit>& units)
{
    // The true flag selects kEcActorNoticesAll, which lists every registered unit in the batch.
    if (g_pEnemyControlHandler)
        g_pEnemyControlHandler->SendActorNotices(units, true);
}
