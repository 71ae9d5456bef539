#include "data/LevelTables.h"

LoadedLevelTables& GetLoadedLevelTables()
{
    // The enemy tables read 111 everywhere until the start-up loads "Enemy.lst".
    static LoadedLevelTables tables = [] {
        LoadedLevelTables t {};
        for (auto& row : t.enemy)
            for (int32_t& v : row)
                v = 111;
        return t;
    }();
    return tables;
}
