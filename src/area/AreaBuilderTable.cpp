#include "area/AreaBuilderTable.h"

#include "area/DungeonArea.h"
#include "area/FieldArea.h"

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
    g_pAreaBuilders = &table;
}

void RemoveAreaBuilders()
{
    g_pAreaBuilders = nullptr;
}
