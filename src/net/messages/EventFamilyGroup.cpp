// The event group the family reports: the one at the area controller's world, with the trigger at
// the area controller's area and the party's floor and room.
#include "area/AreaCtrl.h"
#include "game/events/EventManager.h"
#include "game/flow/AreaModeCtrl.h"
#include "net/messages/EventFamily.h"

namespace {

CEventGrp* CurrentGroup()
{
    if (!g_pEventGrpManager || !g_pAreaCtrl)
        return nullptr;
    // The current group is looked up by the area controller's three word ids. It is null when
    // either the manager or the controller is missing.
    return g_pEventGrpManager->FindCurrentGroup(
        g_pAreaCtrl->GetWordId(0), g_pAreaCtrl->GetWordId(1), g_pAreaCtrl->GetWordId(2));
}

} // namespace

EventGroupBytes CurrentEventGroupReply()
{
    CEventGrp* group = CurrentGroup();
    if (!group)
        return {};
    const CAreaModeCtrl& modes = GetAreaModeCtrl();
    const EventTrigger* trigger = g_pEventGrpManager->FindTrigger(
        group, g_pAreaCtrl->GetAreaNumber(), EventAreaPair(modes.floor, modes.room));
    if (!trigger)
        return {};
    // The lookup also updates the group: the trigger's value, when it has one, becomes the group's
    // state before the reply code is taken.
    if (trigger->HasValue())
        group->state = static_cast<uint8_t>(trigger->value);
    return { group->kind, static_cast<uint8_t>(group->ReplyCode()) };
}

EventGroupBytes CurrentEventGroupState()
{
    if (CEventGrp* group = CurrentGroup())
        return { group->kind, group->state };
    return {};
}

EventGroupBytes CurrentDateGroupReply()
{
    if (!g_pEventGrpManager || !g_pAreaCtrl)
        return {};
    const CAreaCtrl& ctrl = *g_pAreaCtrl;
    const CEventGrp* dated
        = g_pEventGrpManager->FindCurrentDateGroup(ctrl.GetWordId(0), ctrl.GetWordId(1), ctrl.GetWordId(2));
    // A dated group is reported only while it carries the kEventDated flag.
    if (!dated || !dated->Has(kEventDated))
        return {};
    return { dated->kind, static_cast<uint8_t>(dated->ReplyCode()) };
}
