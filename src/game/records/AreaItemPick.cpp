// The area pick reads the open area: the area controller's definition, world settings, level factor
// and element, and the area mode controller's floor.
#include "area/AreaCtrl.h"
#include "area/AreaDefinition.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/records/GameRecords.h"

int32_t PickItemForArea(int32_t item, int32_t kind)
{
    AreaItemContext context;
    if (CAreaCtrl* area = g_pAreaCtrl) {
        if (const AreaDefinition* definition = area->GetCurrentAreaDefinition())
            context.definitionItemLevel = GetDefinitionItemLevel(*definition);
        context.levelValue = area->GetSettings().level;
        context.offset2 = area->GetSettings().offset2;
        context.levelFactor = area->GetAreaLevelFactor();
        context.element = area->GetWorldElement();
    }
    context.floorNumber = GetAreaModeCtrl().floor;
    return PickItemForAreaContext(item, kind, context);
}
