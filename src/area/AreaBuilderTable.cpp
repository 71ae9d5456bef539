#include "area/AreaBuilderTable.h"

#include "area/DungeonArea.h"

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
    // Play dungeon.
    RegisterDungeonMaker(table);
    g_pAreaBuilders = &table;
}

void RemoveAreaBuilders()
{
    g_pAreaBuilders = nullptr;
}
