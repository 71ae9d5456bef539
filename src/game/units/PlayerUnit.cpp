/*
 * Holds the action checks of the player's unit: CanAct decides from actionId, subAction and
 * actionState whether an action type may start, and CanRegenerate gates faster SP regeneration.
 */
#include "game/units/PlayerUnit.h"

#include "platform/CRand.h"

CPlayerUnit::CPlayerUnit()
    : randomSeed(plat::rand() >> 3)
{
}

CPlayerUnit::~CPlayerUnit() = default;

bool CPlayerUnit::CanAct(int32_t action) const
{
    // An action id below 2 means no skill of its own is under way.
    bool free = actionId < 2;
    bool idle = subAction == 0;
    int16_t s = actionState;
    bool in15or16 = s == 15 || s == 16;
    // Example: actionId 5, subAction 0 and state 3 allow action 0 (idle, state below 7) but not
    // action 1, which also needs actionId below 2.
    switch (action) {
    case 0:
        return (free || idle) && s < 7;
    case 1:
        return free && idle && s < 5;
    case 2:
        return s != 7 && s != 8 && s != 9 && !in15or16;
    case 3:
        return free && (in15or16 || (idle && s < 7));
    case 4:
        return free && idle && (s == 5 || s == 6);
    case 5:
        return s == 0;
    case 6:
    case 7:
        return free && (in15or16 || (idle && s < 9));
    default:
        return false;
    }
}

bool CPlayerUnit::CanRegenerate() const
{
    return (flagByte & kFlagSlowSpRegen) == 0 && actionId == 0;
}
