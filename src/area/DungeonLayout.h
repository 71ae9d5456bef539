#pragma once
// The dungeon of a world. Its rooms, floors, generation and block come with the dungeon code; until
// then a world holds no dungeon layouts and CWorldData treats a stored dungeon block as unreadable.
#include <cstdint>

class CDungeonLayout {
public:
    virtual ~CDungeonLayout() = default;
};
