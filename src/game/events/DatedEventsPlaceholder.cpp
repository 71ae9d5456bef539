// Until the dated groups are built, no date row makes a group.
#include "game/events/EventCreators.h"

CEventGrp* CreateDateGroup(int32_t, uint32_t) { return nullptr; }
