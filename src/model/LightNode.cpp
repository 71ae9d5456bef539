#include "model/LightNode.h"

CLightNode* CreateLightNode(LightRecord* record)
{
    if (!record || record->type < 1 || record->type > 4)
        return nullptr;
    return new CLightNode(record);
}
