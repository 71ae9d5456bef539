// Where a player starts in the area the party is in, offset by its place in the party line-up.
#include <iterator>

#include "area/AreaCtrl.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/players/Player.h"
#include "game/units/Unit.h"

namespace {

struct Start {
    float x, z, height, heading;
};

constexpr float kPi = 3.14159265f;
constexpr Start kTownStarts[] = {
    { 0.0f, 5600.0f, 600.0f, 0.0f },
    { 0.0f, 3500.0f, 0.0f, 0.0f },
    { 0.0f, 600.0f, 0.0f, 0.0f },
    { 0.0f, 6000.0f, 0.0f, 0.0f },
    { 600.0f, -3900.0f, 0.0f, kPi },
};

// The field where the special entry puts the whole party on one point.
constexpr int32_t kSharedEntryField = 12;
constexpr float kDungeonExitLift = 500.0f;

void Place(CPlayerUnit& unit, const AreaPos& at, bool withHeading)
{
    unit.position[0] = at.v[0];
    unit.position[1] = at.v[1];
    unit.position[2] = at.v[2];
    if (withHeading)
        unit.heading = at.v[3];
}

void Shift(CPlayerUnit& unit, float side, float x, float z, float height = 0.0f)
{
    if (side == 0.0f)
        return;
    unit.position[0] += x * side;
    unit.position[1] += z;
    unit.position[2] += height;
}

} // namespace

void CPlayer::SetSpawnPosition()
{
    const CAreaModeCtrl& mode = GetAreaModeCtrl();
    float side = partyPosition == 1 ? 1.0f : partyPosition == 2 ? -1.0f : 0.0f;
    if (mode.kind == 0) {
        if (mode.town >= 0 && mode.town < static_cast<int32_t>(std::size(kTownStarts))) {
            const Start& start = kTownStarts[mode.town];
            Place(combatUnit, AreaPos { { start.x, start.z, start.height, start.heading } }, true);
        }
        Shift(combatUnit, side, 200.0f, 100.0f);
    } else if (g_pAreaCtrl && mode.kind == 1) {
        SetFieldSpawn(side);
    } else if (g_pAreaCtrl && mode.kind == 2) {
        Place(combatUnit, g_pAreaCtrl->GetEntryPosition(), true);
        Shift(combatUnit, side, 300.0f, -150.0f);
    }
}

void CPlayer::SetFieldSpawn(float side)
{
    const CAreaModeCtrl& mode = GetAreaModeCtrl();
    const CAreaCtrl& area = *g_pAreaCtrl;
    if (mode.field != 0 && area.specialEntryFlag == 1) {
        Place(combatUnit, area.specialEntry, true);
        if (mode.field != kSharedEntryField)
            Shift(combatUnit, side, 300.0f, 150.0f);
        return;
    }
    if (mode.prevKind == 2) {
        // Out of a dungeon: beside its entrance, facing away from it.
        Place(combatUnit, area.GetReturnPosition(), false);
        combatUnit.position[2] += kDungeonExitLift;
        if (area.entranceType == kEntranceTowardsPlusZ) {
            combatUnit.position[1] += kDungeonExitStep;
            combatUnit.heading = kPi;
        } else if (area.entranceType == kEntranceTowardsPlusX) {
            combatUnit.position[0] += kDungeonExitStep;
            combatUnit.heading = 1.57f;
        } else {
            combatUnit.position[1] -= kDungeonExitStep;
            combatUnit.heading = 0.0f;
        }
    } else {
        Place(combatUnit, area.GetFieldStartPosition(), false);
    }
    Shift(combatUnit, side, 200.0f, 100.0f);
    // The field's ground wraps round its rectangle: a step out past its edge (an entrance on the
    // field's first row whose type steps towards -z) stands at the same place inside it.
    WrapWorldPosition(combatUnit.position, combatUnit.position);
}
