// The operator's viewer commands from the game queue: the viewer slot takes the state the browser
// families test, the viewer's location follows, and the families tell the viewer.
#include "area/AreaStore.h"
#include "game/ViewerSender.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/GameServices.h"
#include "game/players/ViewPlayer.h"

namespace {

int16_t Word(int32_t value)
{
    return static_cast<int16_t>(value);
}

// A target's six values: kind, town, field, dungeon, floor, room.
void MoveViewerTo(CViewPlayer& viewer, const ViewerTarget& target)
{
    const int32_t* v = target.values;
    viewer.SetLocationByKind(Word(v[0]), Word(v[1]), Word(v[2]), Word(v[3]), Word(v[4]), Word(v[5]));
}

} // namespace

void CGameServices::ViewerReturn()
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    slot.state = 2;
    CViewPlayer* viewer = slot.ViewPlayer();
    if (!viewer)
        return;
    if (g_pViewerSender)
        g_pViewerSender->SendViewerReturn();
    const CAreaModeCtrl& mode = GetAreaModeCtrl();
    viewer->SetLocationByKind(Word(mode.kind), Word(mode.town), Word(mode.field), Word(mode.dungeon), Word(mode.floor), Word(mode.room));
}

void CGameServices::ViewerEnter(const ViewerTarget& target)
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    slot.state = 2;
    CViewPlayer* viewer = slot.ViewPlayer();
    if (!viewer)
        return;
    viewer->SetLocation(-1, -1, -1, -1);
    MoveViewerTo(*viewer, target);
    if (g_pViewerSender)
        g_pViewerSender->SendViewerEnter();
}

void CGameServices::ViewerMove(const ViewerTarget& target)
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    CViewPlayer* viewer = slot.ViewPlayer();
    if (!viewer || slot.state != 3)
        return;
    viewer->SetLocation(-1, -1, -1, -1);
    MoveViewerTo(*viewer, target);
    if (g_pViewerSender)
        g_pViewerSender->SendViewerMove();
}

void CGameServices::ViewerJump(const ViewerTarget& target)
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    CViewPlayer* viewer = slot.ViewPlayer();
    if (!viewer || (slot.state != 2 && slot.state != 3))
        return;
    const int32_t* v = target.values;
    // Another place needs the party's transition; within the same place the viewer only moves.
    bool samePlace = viewer->IsAtLocation(v[0], v[1], v[2], v[3]);
    if (g_pViewerSender) {
        if (samePlace)
            g_pViewerSender->SendViewerMove();
        else
            g_pViewerSender->BroadcastTransition(target);
    }
    MoveViewerTo(*viewer, target);
}

void CGameServices::ResendViewerState()
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    if (!slot.ViewPlayer() || (slot.state != 2 && slot.state != 3))
        return;
    CAreaStore* store = GetAreaStore();
    if (!store || store->mode.load() != 2)
        return;
    if (g_pViewerSender)
        g_pViewerSender->SendViewerRefresh();
}
