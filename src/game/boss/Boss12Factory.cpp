// The factory of boss index 16, which the boss of model set e6b1 takes over.
#include "game/boss/Boss.h"
#include "game/boss/BossTables.h"

CBoss* CreateBoss12()
{
    return nullptr;
}
