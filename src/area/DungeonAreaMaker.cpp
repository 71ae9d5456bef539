// The dungeon maker of the program's area builder table: the controller's and the party's values
// handed to a new play dungeon.
#include "area/AreaBuilderTable.h"
#include "area/AreaCtrl.h"
#include "area/AreaGameServices.h"
#include "area/DungeonArea.h"
#include "area/WorldData.h"

// Party fields are filled before the controller check, so with no controller (g_pAreaCtrl null)
// the setup still carries index, location, last town and party field, while every controller field
// keeps its default.
DungeonAreaSetup DungeonSetupFromController(int32_t index, const AreaLocation& where)
{
    DungeonAreaSetup s;
    s.index = index;
    s.location = where;
    const PartyLocation party = AreaGame().GetPartyLocation();
    s.lastTown = party.lastTown;
    // A zero or negative field is stored as 0, which PlaceBlocker reads as no blocker.
    s.partyField = party.field > 0 ? party.field : 0;
    const CAreaCtrl* ctrl = g_pAreaCtrl;
    if (!ctrl)
        return s;
    s.kind = ctrl->GetDungeonKindOf(index);
    s.floorCount = ctrl->GetFloorCount();
    s.roomBudget = ctrl->GetRoomBudget();
    s.areaNumber = ctrl->GetAreaNumber();
    s.definitionVariant = ctrl->GetDefinitionVariant();
    s.altRoomSet = ctrl->GetAltRoomSetFlag();
    s.worldType = ctrl->GetWorldType();
    s.element = ctrl->GetWorldElement();
    s.word131 = ctrl->GetWord131Flag();
    s.foodType = ctrl->GetAreaFoodType();
    s.eventBossMode = ctrl->eventBossMode;
    s.world = ctrl->GetCurrentWorld();
    if (s.world)
        s.layout = index == 0 ? s.world->Dungeon1() : index == 1 ? s.world->Dungeon2() : nullptr;
    return s;
}

void RegisterDungeonMaker(CAreaBuilderTable& table)
{
    table.SetDungeonMaker([](int32_t index, const AreaLocation& where) -> IAreaPlayDungeon* {
        // Each call allocates a new dungeon with new and hands the raw pointer back through the
        // interface; the maker keeps no reference to it.
        return new CDungeonArea(DungeonSetupFromController(index, where));
    });
}
