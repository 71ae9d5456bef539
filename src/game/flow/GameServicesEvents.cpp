// The area controller's and the area builders' calls of the event group manager.
#include "game/events/EventManager.h"
#include "game/flow/GameServices.h"

// The signed code is cast to unsigned for the manager, so a negative code arrives as a large
// value; g_pEventGrpManager must already exist, since none of these calls test it.
void CGameServices::CreateEventGroups(int32_t code)
{
    g_pEventGrpManager->CreateGroups(static_cast<uint32_t>(code));
}

const AreaDefinition* CGameServices::FindEventParamsAt(int32_t id1, int32_t id2, int32_t id3)
{
    return g_pEventGrpManager->FindParamsAt(id1, id2, id3);
}

const AreaDefinition* CGameServices::FindEventParamsByCodeHere(int32_t number)
{
    return g_pEventGrpManager->FindParamsByCodeHere(number);
}

void CGameServices::SelectEventGroupAt(int32_t id1, int32_t id2, int32_t id3)
{
    g_pEventGrpManager->SelectGroupAt(id1, id2, id3);
}

bool CGameServices::UpdateEventGroups(int32_t code)
{
    return g_pEventGrpManager->Update(static_cast<uint32_t>(code));
}

uint32_t CGameServices::GetEventGroupFlags()
{
    // Bit 0 of these flags is the one LeaveAndQueue clears before each area change update.
    return g_pEventGrpManager->flags;
}
