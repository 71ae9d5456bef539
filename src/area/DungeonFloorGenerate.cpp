// The floor generator: rooms grow from a first room in the middle of the grid through their rolled
// exits until the floor holds its room count; an attempt that runs out of exits, or has too few
// dead ends, starts again from the generator's current state.
#include <algorithm>

#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/DungeonWorld.h"
#include "area/RoomAnimation.h"

namespace {

// Tests the bit pattern itself, so 3 (two exits) or 0 (no exit) fails, whatever exitCount holds.
bool IsSingleExit(uint8_t exits) { return exits == 1 || exits == 2 || exits == 4 || exits == 8; }

} // namespace

void CDungeonFloor::Generate(uint8_t index)
{
    m_index = index;
    // The room count is the layout's budget plus a draw of Random(5); a total of 15 or more falls
    // back to 12, not 14, so a budget of 12 with a draw of 3 gives 12.
    int32_t count = m_layout->RoomBudget() + static_cast<int32_t>(Random(5));
    if (count >= 15)
        count = 12;
    m_roomCount = static_cast<uint8_t>(count);
    // Each failed attempt clears the grid and the rooms and draws again, so the generator's state
    // moves on between tries.
    for (;;) {
        if (!TryGrowRooms(count, 2))
            continue;
        // The goal is set before models are chosen because the goal flag enters the room's
        // pattern, which selects the record. The last floor gets no goal except in kind 8
        // dungeons, which matches what IsPlayable asks of the floors.
        if (!IsLastFloor() || m_layout->Kind() == 8)
            ChooseGoal();
        ChooseAllModels();
        return;
    }
}

void CDungeonFloor::GenerateBossFloor(uint8_t index, int32_t bossMode)
{
    m_index = index;
    int32_t count = m_layout->RoomBudget() + static_cast<int32_t>(Random(5));
    if (count >= 15)
        count = 12;
    // Boss floors need at least 8 rooms, so a budget and draw totalling 5 becomes 8.
    if (count < 8)
        count = 8;
    m_roomCount = static_cast<uint8_t>(count);
    // TryBossRooms regrows the whole floor on every failure, so this loop ends only when a floor
    // with a boss room and its aisle appears.
    while (!TryBossRooms(bossMode)) {
    }
}

bool CDungeonFloor::TryGrowRooms(int32_t target, int32_t deadEndsNeeded)
{
    CDungeonGrid& grid = m_layout->Grid();
    // The grid is shared by every floor of the layout, so it is wiped here and afterwards holds
    // only this floor.
    grid.Clear();
    DeleteAllRooms();

    auto* first = new CDungeonRoom(this, &grid);
    first->InitFirstRoom();
    InsertRoom(first, false);

    bool full = static_cast<int32_t>(m_rooms.size()) >= target;
    // The walk goes by index because InsertRoom grows m_rooms during it; the bound is re-read on
    // every pass, so rooms added during the walk get their turn too.
    for (size_t visit = 0; !full && visit < m_rooms.size(); ++visit) {
        CDungeonRoom* room = m_rooms[visit];
        for (uint8_t exit : {uint8_t{1}, uint8_t{2}, uint8_t{4}, uint8_t{8}}) {
            const uint8_t nc = room->neighbourClass[ExitIndex(exit)];
            // Only exits rolled with a neighbour class try to grow; a grown room's entry exit has
            // its class reset by RollExits, so it never grows back toward its parent.
            if (nc == kNoNeighbourClass)
                continue;
            int32_t nx, ny;
            // Example: a medium room (span 8) at (36, 36) growing a small room (span 4) through
            // exit 1 asks for the area at (38, 32).
            room->GetNeighbourCell(exit, nc, &nx, &ny);
            if (grid.IsAreaFree(nx, ny, nc)) {
                auto* grown = new CDungeonRoom(this, &grid);
                grown->PlaceAt(nx, ny, OppositeExit(exit), nc);
                grown->RollExits(0);
                InsertRoom(grown, false);
                if (static_cast<int32_t>(m_rooms.size()) >= target) {
                    full = true;
                    break;
                }
            } else {
                // A blocked exit is closed, so the room keeps no door that nothing can grow
                // behind.
                room->CloseExit(exit);
            }
        }
    }
    // Running out of exits before the target count is reached abandons the attempt.
    if (!full)
        return false;

    // The start room counts here too, since InitFirstRoom gives it a single exit; a need of 2
    // therefore means one dead end besides it.
    const auto deadEnds = std::count_if(m_rooms.begin(), m_rooms.end(), [](const CDungeonRoom* r) { return r->exitCount == 1; });
    if (deadEnds < deadEndsNeeded)
        return false;

    // Joins doors whose facing cells hold doors and closes exits left facing nothing, such as
    // those rolled on the last rooms added.
    grid.LinkDoorsClosing();
    Relink();
    m_start = m_rooms.front();
    m_goal = nullptr;
    return true;
}

void CDungeonFloor::ChooseGoal()
{
    // The dead-end test leaves a dead end besides the start room; the check keeps the walk finite
    // should a floor ever lack one.
    const bool any = std::any_of(m_rooms.begin(), m_rooms.end(),
                                 [this](const CDungeonRoom* r) { return r != m_start && IsSingleExit(r->exits); });
    if (!any)
        return;
    // Passes over the rooms repeat until a draw of Random(100) above 90 lands on a single-exit
    // room other than the start; rooms earlier in m_rooms get the first chance on each pass.
    for (;;) {
        for (CDungeonRoom* r : m_rooms) {
            if (!IsSingleExit(r->exits))
                continue;
            if (Random(100) > 90 && r != m_start) {
                r->goal = 1;
                m_goal = r;
                return;
            }
        }
    }
}

void CDungeonFloor::ChooseAllModels()
{
    const int32_t kind = m_layout->Kind();
    for (CDungeonRoom* r : m_rooms)
        ChooseRoomModel(r, GetRoomSetsBySize(kind, r->sizeClass), GetRoomSetCountBySize(kind, r->sizeClass));
}

void CDungeonFloor::ChooseRoomModel(CDungeonRoom* room, const RoomAnimationRecord* table, int32_t count)
{
    const uint8_t p = room->GetPattern();
    // On the last floor, a medium dead end that is neither start nor goal may become a special
    // room: mark 5 in kind 8 dungeons, otherwise the kind's mark from GetStatueMark when that is
    // nonzero. Either is skipped once the floor already reports such a room.
    if (IsLastFloor() && IsSingleExit(room->exits) && !(p & (kPatternStart | kPatternGoal)) && room->sizeClass == 1) {
        const int32_t kind = m_layout->Kind();
        if (kind == 8) {
            if (!FindPondRoom(nullptr)) {
                room->variant = static_cast<uint8_t>(FindDungeonRoomAnimation(5)->variant);
                room->mark = 5;
                return;
            }
        } else if (const int32_t m = GetStatueMark(kind); m != 0 && !FindStatueRoom(nullptr)) {
            room->variant = static_cast<uint8_t>(FindDungeonRoomAnimation(m)->variant);
            room->mark = static_cast<uint8_t>(m);
            return;
        }
    }
    // Other rooms draw a variant among the record's names for their pattern; with no matching
    // record the variant is left as it was.
    if (const RoomAnimationRecord* record = FindRoomRecord(table, count, p))
        room->variant = static_cast<uint8_t>(Random(static_cast<uint32_t>(record->nameCount)));
}

bool CDungeonFloor::TryBossRooms(int32_t bossMode)
{
    if (!TryGrowRooms(m_roomCount, 3))
        return false;
    ChooseAllModels();

    // A boss candidate is a medium dead end other than the start; because its exits field has a
    // single bit, it can be passed straight to GetNeighbour.
    auto isMediumDeadEnd = [](const CDungeonRoom* r) { return IsSingleExit(r->exits) && r->sizeClass == 1 && !r->start; };
    CDungeonRoom* boss = nullptr;
    CDungeonRoom* aisle = nullptr;
    for (CDungeonRoom* r : m_rooms) {
        if (!isMediumDeadEnd(r))
            continue;
        CDungeonRoom* n = r->GetNeighbour(r->exits);
        // The neighbour must be a medium straight room, with exits 3 (1 and 2) or 12 (4 and 8); it
        // becomes the aisle in front of the boss room.
        if (n && (n->exits == 3 || n->exits == 12) && n->sizeClass == 1) {
            boss = r;
            aisle = n;
            break;
        }
    }
    if (!boss)
        return false;
    // A second candidate must remain besides the boss room; failing either search makes the caller
    // regrow the whole floor.
    const bool second = std::any_of(m_rooms.begin(), m_rooms.end(),
                                    [&](const CDungeonRoom* r) { return r != boss && isMediumDeadEnd(r); });
    if (!second)
        return false;

    if (bossMode == 0)
        boss->variant = 5;
    else if (bossMode == 1)
        boss->variant = 16;
    // bossRole 1 marks the boss room and 2 marks its aisle, whose variant is reset to 0.
    boss->bossRole = 1;
    aisle->variant = 0;
    aisle->bossRole = 2;

    ApplyRoomModels();
    PlaceAllGimmicks(m_layout->Owner());
    // Gimmicks are placed for the whole floor first, then the boss room and the aisle are emptied,
    // so only the object added below remains in them.
    aisle->DeleteAllObjects();
    boss->DeleteAllObjects();

    auto* warning = new CRoomObject;
    warning->type = 19;
    warning->variant = 0;
    warning->parameter = 0;
    warning->facing[2] = 1.0f;
    warning->size = 0.0f;
    // The object sits at +2500 along z when the boss room's exit is 1 or 4, and at -2500 for 2 or
    // 8, so its side follows the way the boss room opens.
    warning->SetPosition(0.0f, (boss->exits == 1 || boss->exits == 4) ? 2500.0f : -2500.0f);
    aisle->AddObject(warning);
    return true;
}
