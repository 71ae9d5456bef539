#include "area/AreaBuilderTable.h"

#include "area/AreaSpawnLayout.h"
#include "area/DungeonArea.h"
#include "area/FieldArea.h"
#include "area/StageGimmicks.h"
#include "area/TownStages.h"

namespace {

CAreaBuilderTable& ProgramTable()
{
    static CAreaBuilderTable table;
    return table;
}

} // namespace

void InstallAreaBuilders()
{
    CAreaBuilderTable& table = ProgramTable();
    // Each builder of the area library adds its registration here.
    // The field area.
    RegisterFieldMaker(table);
    // Play dungeon.
    RegisterDungeonMaker(table);
    // Towns and stage gimmicks: the five towns with the blank one, and the numbered stages.
    table.SetTownMaker([](int32_t town, const AreaLocation& where) -> IAreaTownStage* {
        return MakeTownStage(town, where).release();
    });
    table.SetStageMaker([](int32_t area, const AreaLocation& where) -> IAreaStageGimmick* {
        return MakeStageGimmick(area, where).release();
    });
    // Spawn layout: the dungeon registration fills the program's one layout.
    table.SetSpawnSlots(&TheAreaSpawnLayout());
    g_pAreaBuilders = &table;
}

void RemoveAreaBuilders()
{
    g_pAreaBuilders = nullptr;
}
