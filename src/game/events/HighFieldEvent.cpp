// The high field: standing on a marked spot and confirming leads the party to field 13; clearing
// field 13 ends the world's event, and the last confirmation hands the party over to the field flow.
#include "app/GameCalls.h"
#include "app/UiCalls.h"
#include "data/TextTable.h"
#include "area/AreaCtrl.h"
#include "area/AreaSpawnLayout.h"
#include "area/WorldData.h"
#include "game/MessageSender.h"
#include "game/events/EventHooks.h"
#include "game/events/EventManager.h"
#include "game/events/WorldBoundEvents.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"

namespace {

// Goes to parameter word 0 through FillSpecialParams, with stage 0 and this sub-kind word
// overriding the world's own sub-kind.
constexpr int32_t kHighFieldNumber = 19;
constexpr int32_t kHighFieldSubKind = 9;
constexpr uint16_t kWorldFamily = 0x7022;
constexpr int16_t kCodeEventCleared = 504;
constexpr int32_t kFieldFamily = 0x7019;
constexpr int32_t kHandOverSyncCode = 336;
constexpr int32_t kTextLeaving = 296; // the field leave's game status

// Area mode kind 1 counts as the field; InHighField additionally needs the field number to equal
// kHighField (13).
bool InField() { return GetAreaModeCtrl().kind == 1; }
bool InHighField() { return InField() && GetAreaModeCtrl().field == kHighField; }

// False when no hooks are installed; otherwise the hooks judge whether the replies for this kind,
// the given state pair and the confirm code are all in.
bool RepliesComplete(int32_t state1, int32_t state2)
{
    IEventGroupHooks* hooks = g_pEventGroupHooks;
    return hooks && hooks->EventRepliesComplete(kEventKindHighField, state1, state2, kEventConfirmCode);
}

} // namespace

CHighFieldEventGrp::CHighFieldEventGrp(const CWorldData* world)
{
    kind = kEventKindHighField;
    state = 0;
    codeMask = kEventMaskHighField;
    FillSpecialParams(*this, world, kHighFieldNumber, 0, kHighFieldSubKind);
}

const char* CHighFieldEventGrp::Name() const
{
    return "\x8d\x82\x92\x6e\x82\xcc\x83\x43\x83\x78\x83\x93\x83\x67";
}

// States 0 and 1 answer 1; every later state answers -1.
int32_t CHighFieldEventGrp::ReplyCode() const { return state <= 1 ? 1 : -1; }

// Any code is accepted only while the area controller's current world key equals the group's key;
// with no controller nothing is accepted.
bool CHighFieldEventGrp::Accepts(uint32_t) { return IsCurrentEventWorld(*this); }

// Each accepted code sets the controller's boss mode, and while in the field all of this group's
// triggers are dropped before stepping.
bool CHighFieldEventGrp::Update(uint32_t code)
{
    if (!Accepts(code))
        return false;
    if (g_pAreaCtrl)
        g_pAreaCtrl->eventBossMode = 1;
    if (InField())
        g_pEventGrpManager->RemoveTriggersOf(this);
    return Step(code);
}

bool CHighFieldEventGrp::Step(uint32_t code)
{
    // States: 0 waits for area setup, 1 holds the spot trigger, 2 waits to arrive in the high
    // field, 3 is in the field, 4 waits for the hand-over confirmation, 5 is finished.
    switch (state) {
    case 0:
        // Entering the world zeroes the eight event words copied from the world but does not count
        // as acting.
        if (code == kEventWorldEntered) {
            for (int32_t i = kDefEventBlock; i < kDefEventBlock + 8; ++i)
                params.word[i] = 0;
            return false;
        }
        if (code != kEventAreaSetUp)
            return false;
        // Arriving directly in the high field skips the spot marking and goes straight to state 3.
        if (InHighField()) {
            state = 3;
            return true;
        }
        // Every event spot gets a trigger, but state 1 is reached only when a spot with mark 2
        // lies at the party's current floor and room.
        if (MarkEventSpots(*this, kHighFieldSpotMark) < 0)
            return false;
        state = 1;
        return true;
    case 1:
        return StepOnSpot(code);
    case 2:
        if (code != kEventAreaSetUp || !InHighField())
            return false;
        state = 3;
        return true;
    case 3:
        return StepInField(code);
    case 4:
        return code == kEventConfirmed && StepHandOver();
    default:
        return false;
    }
}

bool CHighFieldEventGrp::StepOnSpot(uint32_t code)
{
    // Confirmation counts only once the replies for states 2 and 1 are complete; then the state is
    // sent and the trigger at the party's current spot is dropped.
    if (code == kEventConfirmed) {
        if (!RepliesComplete(2, 1))
            return false;
        g_pEventGroupHooks->SendEventGroupState();
        g_pEventGrpManager->RemoveTrigger(this, CurrentAreaValue(), CurrentSpotValue());
        state = 2;
        return true;
    }
    if (code != kEventAreaSetUp)
        return false;
    if (InHighField()) {
        state = 3;
        g_pEventGrpManager->RemoveTrigger(this, triggerKey[0], triggerKey[1]);
        return true;
    }
    // Re-arms a trigger with value -1 at the first layout object that has mark 2, remembering it
    // as the group's trigger key; later marked objects are ignored.
    for (const SpawnObjectSlot& spot : TheAreaSpawnLayout().objects) {
        if (spot.value != static_cast<int32_t>(kHighFieldSpotMark))
            continue;
        triggerKey[0] = CurrentAreaValue();
        triggerKey[1] = EventAreaPair(spot.a, spot.b);
        g_pEventGrpManager->AddTrigger(this, triggerKey[0], triggerKey[1], -1);
        return true;
    }
    return false;
}

bool CHighFieldEventGrp::StepInField(uint32_t code)
{
    // In town (mode kind 0) no field code is handled.
    if (GetAreaModeCtrl().kind == 0)
        return false;
    // A flag check returns to state 2, so the next area setup inside the high field brings the
    // group back to state 3.
    if (code == kEventCtrlFlagCheck) {
        state = 2;
        return true;
    }
    if (code != kEventCtrlFlagPlayer)
        return false;
    // Sets bit 0x02 on the controller and clears the world's event flag; EventWorldFor then
    // refuses this world, so no new group of either kind is created for it.
    if (InHighField() && g_pAreaCtrl) {
        g_pAreaCtrl->flags |= 0x02;
        if (CWorldData* world = g_pAreaCtrl->GetCurrentWorld())
            world->SetEventFlag(0);
    }
    PostRefreshViewerCommandState(0);
    if (g_pGameMessageSender)
        g_pGameMessageSender->BroadcastCode(kWorldFamily, kCodeEventCleared);
    // Every reply mark is reset before state 4, which waits for the state 4 and 4 replies.
    GetClientManager().SetAllReplyMarks(0);
    state = 4;
    return true;
}

bool CHighFieldEventGrp::StepHandOver()
{
    if (!RepliesComplete(4, 4))
        return false;
    CClientManager& clients = GetClientManager();
    // Only the first active player found in slots 0 to 2 gets sync code 336; the party is moved to
    // family 0x7019 and the leaving status is shown once.
    for (int32_t slot = 0; slot < 3; ++slot) {
        CPlayer* player = clients.GetActivePlayerBySlot(slot);
        if (!player)
            continue;
        clients.SetPlayerSyncCode(kHandOverSyncCode, static_cast<uint16_t>(player->playerKey));
        clients.partyFamily = kFieldFamily;
        clients.partyCode = kHandOverSyncCode;
        if (g_pEventGroupHooks)
            g_pEventGroupHooks->RememberLeaveRequester(static_cast<uint8_t>(player->slotIndex));
        PostShowGameStatus(GetText(kTextLeaving));
        break;
    }
    // The group finishes whether or not any player was found in those slots.
    state = 5;
    flags |= kEventFinished;
    return true;
}
