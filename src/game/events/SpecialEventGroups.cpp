/*
 * Both creators answer null for any code, so they never make a group.
 */
#include "game/events/EventCreators.h"

CEventGrp* CreateTowerGroup(uint32_t) { return nullptr; }
CEventGrp* CreateHighFieldGroup(uint32_t) { return nullptr; }
