// The message hub and the viewer: the area description once the viewer asked for it, the catch-up
// once it is (back) in the game, its location kept with the party's, and the end of its session.
#include "app/GameCalls.h"
#include "app/UiCalls.h"
#include "game/ViewerSender.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/players/ViewPlayer.h"
#include "net/messages/FieldTownSteps.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyStepsShared.h"

namespace {

constexpr int32_t kDescriptionRequest = 441;
constexpr int32_t kBossField = 13;

void MoveToCurrentLocation(CViewPlayer& viewer)
{
    const CAreaModeCtrl& mode = GetAreaModeCtrl();
    auto word = [](int32_t value) { return static_cast<int16_t>(value); };
    viewer.SetLocationByKind(word(mode.kind), word(mode.town), word(mode.field), word(mode.dungeon), word(mode.floor), word(mode.room));
}

bool FollowsPartyLocation(uint16_t family)
{
    switch (family) {
    case MSG_AD_SESSION:
    case MSG_AD_WORLD:
    case MSG_AD_ENTRY_OBJECT:
    case MSG_AD_TOWN:
    case MSG_AD_FIELD:
    case MSG_AD_EVENT:
        return true;
    default:
        return false;
    }
}

} // namespace

void CMessageHub::ViewerStep()
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    CViewPlayer* viewer = slot.ViewPlayer();
    if (!viewer)
        return;
    if (slot.state == 2) {
        // Notices of a place the party is leaving would be stale once the viewer catches up.
        if (IsPartySessionFamily(m_game.PartySyncFamily()))
            viewer->ClearNotices();
        if (viewer->member.syncCode == kDescriptionRequest && partysteps::PlacementState() != 1) {
            if (g_pViewerSender)
                g_pViewerSender->SendAreaDescription();
            MoveToCurrentLocation(*viewer);
        }
        return;
    }
    if (slot.state != 3)
        return;
    // The object states that changed, and the actors that went, while the viewer was only placed.
    m_entryObject.SendViewerObjects();
    m_entryObject.SendViewerKeyValues();
    int16_t& countdown = viewer->combatUnit.arrivalCountdown;
    if (countdown == 1) {
        m_boss.SendBossInfo(viewer->member.clientId);
        const CAreaModeCtrl& mode = GetAreaModeCtrl();
        if (g_pViewerSender) {
            if (mode.kind == 1 && mode.field == kBossField)
                g_pViewerSender->SendViewerStatusList();
            g_pViewerSender->UpdateViewer();
        }
    }
    if (countdown > 0)
        --countdown;
}

void CMessageHub::ViewerLocationFixUp(uint16_t family)
{
    if (!FollowsPartyLocation(family))
        return;
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    CViewPlayer* viewer = slot.ViewPlayer();
    if (!viewer || slot.state != 2 || slot.mode == 2)
        return;
    const CAreaModeCtrl& mode = GetAreaModeCtrl();
    if (viewer->IsAtLocation(mode.kind, mode.town, mode.field, mode.dungeon))
        return;
    if (g_pViewerSender)
        g_pViewerSender->SendViewerLocation();
    MoveToCurrentLocation(*viewer);
}

void CMessageHub::EndViewerSession()
{
    partysteps::ResumeAfterViewerStep();
}

void CMessageHub::RemoveViewerRequests(uint16_t clientId)
{
    m_game.RemoveRequests(1, clientId);
}
