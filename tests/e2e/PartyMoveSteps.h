#pragma once
// What the road tests that move a party through the demo area's first world need to know of it: the
// world's words as a scripted player's word lists number them, and the stairs of its dungeon's
// floors.
#include "area/AreaData.h"
#include "area/DungeonAreaInternal.h"
#include "area/DungeonClientTables.h"
#include "area/RoomAnimation.h"
#include "area/WorldData.h"

#include "client/ScriptedGamePlayer.h"
#include "support/seams/AreaGameServicesBase.h"

namespace party_move {

// A cell inside the floor's room of the pattern bit (the start room: the stairs up; the goal room:
// the stairs down), away from its doors.
inline bool StairsOf(const CWorldData& world, int32_t floor, uint8_t pattern, float& x, float& y)
{
    // The tables ask the game whether to announce room names; this side of the test has no game.
    ScopedAreaGameBase game;
    DungeonClientTables* tables = BuildClientTables(world.Dungeon1(), 0, ClientTableContext {});
    if (!tables)
        return false;
    for (const DungeonRoomRow& row : tables->rooms) {
        if (row.w[0] != floor || !(row.w[9] & pattern))
            continue;
        x = (static_cast<float>(row.w[2]) + 1.5f) * kPlayCell;
        y = (static_cast<float>(row.w[3]) + 1.5f) * kPlayCell;
        return true;
    }
    return false;
}

// The stairs down of the first floor.
inline bool StairsOfFirstFloor(const CWorldData& world, float& x, float& y)
{
    return StairsOf(world, 0, kPatternGoal, x, y);
}

// The numbers of the world's three words in the player's word lists (which it loads first); false
// when a list cannot be loaded or lacks a word.
inline bool WordsOfWorld(const CAreaData& area, const CWorldData& world, peers::ScriptedGamePlayer& player,
                         peers::WorldWords& words)
{
    const AreaWord* texts[3] = { area.Words().FindFirstWord(world.Id1()), area.Words().FindSecondWord(world.Id2()),
                                 area.Words().FindThirdWord(world.Id3()) };
    if (!texts[0] || !texts[1] || !texts[2] || !player.LoadWordLists())
        return false;
    for (int list = 0; list < 3; ++list) {
        words.id[list] = player.FindWord(list, texts[list]->text);
        if (words.id[list] < 0)
            return false;
    }
    return true;
}

} // namespace party_move
