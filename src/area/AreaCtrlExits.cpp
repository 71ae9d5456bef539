// Exits, ground heights, spawn registration and the per-frame field pass of the area controller.
#include <numbers>

#include "area/AreaCtrl.h"
#include "area/AreaGameServices.h"

namespace {

constexpr int32_t kKeep = -2;
constexpr int32_t kWayUp = 15;
constexpr int32_t kWayDown = -1;
constexpr int32_t kSpecialExit = -255;
constexpr int32_t kNoExit = -100;

// Maps a spawn row's direction code to a heading in radians: 1 gives pi, 2 gives pi/2, 3 gives
// -pi/2, and 0 or any other code gives 0.
float HeadingOfDirection(int32_t code)
{
    switch (code) {
    case 1: return std::numbers::pi_v<float>;
    case 2: return std::numbers::pi_v<float> / 2.0f;
    case 3: return -std::numbers::pi_v<float> / 2.0f;
    default: return 0.0f;
    }
}

} // namespace

// Only location kinds 1 and 2 have an exit; a request in any other kind does nothing.
void CAreaCtrl::HandleExitRequest(const AreaPos& at)
{
    if (m_location.kind == 1)
        FieldExit();
    else if (m_location.kind == 2)
        DungeonExit(at);
}

void CAreaCtrl::FieldExit()
{
    IAreaGameServices& game = AreaGame();
    const PartyLocation party = game.GetPartyLocation();
    m_areaNumber = party.field;
    const AreaDefinition* d = GetAreaDefinition(m_areaNumber);
    // With no field number, no definition, or a stage word other than 1, the entry position is
    // zeroed and the party goes by kind 2 to area 0.
    if (m_areaNumber == 0 || !d || d->word[kDefStage] != 1) {
        m_entryPos.Set(AreaPos{});
        game.ChangeAreaByKind(2, 0);
        return;
    }
    // Only area 16 goes on. For example, room 3 gives switch state 0, and room 0 or -1 gives state
    // 1.
    if (m_areaNumber != 16)
        return;
    // The room is the stage's two-state switch.
    const int32_t state = (party.room != 0 && party.room != -1) ? 0 : 1;
    game.ChangeArea(kKeep, kKeep, kKeep, kKeep, kKeep, state);
    if (m_stageObject)
        m_stageObject->SetSwitchState(state);
}

void CAreaCtrl::DungeonExit(const AreaPos& at)
{
    IAreaPlayDungeon* dungeon = GetCurrentDungeon();
    if (!dungeon)
        return;
    IAreaGameServices& game = AreaGame();
    const PartyLocation party = game.GetPartyLocation();
    const int32_t index = m_location.number;
    // The change is measured from the entry position held before this exit, so it must be read
    // before that position is replaced below.
    const int32_t change = dungeon->GetFloorChange(m_entryPos.Get(), at);
    // The dungeon moves the entry position through the door or onto the stairs it used.
    m_entryPos.Set(dungeon->GetEntryPosition());
    if (change == kWayUp) {
        // From any floor but 0 the way up climbs one floor and arrives in that floor's goal room.
        // From floor 0 the party leaves the dungeon; world type 4 instead goes back to the room
        // saved on the way down.
        if (party.floor != 0) {
            const int32_t floor = dungeon->StepFloorUp();
            game.ChangeArea(kKeep, kKeep, kKeep, kKeep, floor, dungeon->GetGoalRoom(floor));
        } else if (m_worldType != 4) {
            game.ChangeAreaByKind(1, m_areaNumber);
        } else {
            m_started[1 + index] = 0;
            game.ChangeArea(2, kKeep, kKeep, 0, 0, m_twoDungeonRoom);
        }
    } else if (change == kWayDown) {
        // In world type 4 the way down from dungeon 0 saves the party's room, which is used later
        // to come back. Every other way down goes one floor deeper, to room 0.
        if (m_worldType == 4 && index == 0) {
            m_started[1] = 0;
            m_twoDungeonRoom = party.room;
            game.ChangeArea(2, kKeep, kKeep, 1, 0, 0);
        } else {
            game.ChangeArea(kKeep, kKeep, kKeep, kKeep, party.floor + 1, 0);
        }
    } else if (change == kSpecialExit) {
        // The special exit acts only in area 19, leading by kind 1 to area 13. kNoExit changes
        // nothing, and any other value goes on as the target room.
        if (m_areaNumber == 19)
            game.ChangeAreaByKind(1, 13);
    } else if (change != kNoExit) {
        game.ChangeArea(kKeep, kKeep, kKeep, kKeep, kKeep, change);
    }
}

// Outside kind 2 nothing happens. In world type 4 only dungeon 1 can be left, back to the saved
// room; any other world type returns by kind 1 to its area number.
void CAreaCtrl::LeaveDungeon()
{
    if (m_location.kind != 2)
        return;
    if (m_worldType == 4) {
        if (m_location.number == 1) {
            m_started[2] = 0;
            AreaGame().ChangeArea(2, kKeep, kKeep, 0, 0, m_twoDungeonRoom);
        }
        return;
    }
    AreaGame().ChangeAreaByKind(1, m_areaNumber);
}

// Kinds 0 and 2 use the flat ground height. Kind 1 reads the field's height map unless the stage
// flag is set or there is no field area; every other case gives 0.
float CAreaCtrl::GetTerrainHeight(float x, float y) const
{
    const AreaPos at{{x, y, 0.0f, 1.0f}};
    if (m_location.kind == 0 || m_location.kind == 2)
        return GetFlatGroundHeight(at);
    if (m_location.kind == 1 && !m_stageFlag && m_fieldArea)
        return m_fieldArea->GetHeight(x, y);
    return 0.0f;
}

// Runs only while the party is in kind 2 and a dungeon, the slot builders and the client rows are
// all present. Each room row with a nonzero boss role adds an object slot, and each object row of
// type 2 adds a position slot with its heading.
void CAreaCtrl::RegisterDungeonSpawns()
{
    if (AreaGame().GetPartyLocation().kind != 2)
        return;
    IAreaPlayDungeon* dungeon = GetCurrentDungeon();
    IAreaSpawnSlots* slots = g_pAreaBuilders ? g_pAreaBuilders->SpawnSlots() : nullptr;
    const DungeonRoomSpawnRow* rooms = nullptr;
    const DungeonObjectSpawnRow* objects = nullptr;
    int32_t roomCount = 0, objectCount = 0;
    if (!dungeon || !slots || !dungeon->GetClientRows(&rooms, &roomCount, &objects, &objectCount))
        return;
    for (int32_t i = 0; i < roomCount; ++i)
        if (rooms[i].bossRole != 0)
            slots->AddObjectSlot(rooms[i].floor, rooms[i].room, rooms[i].bossRole);
    for (int32_t i = 0; i < objectCount; ++i) {
        const DungeonObjectSpawnRow& o = objects[i];
        if (o.type != 2)
            continue;
        const AreaPos at{{float(o.x), float(o.y), 0.0f, 1.0f}};
        slots->AddPositionSlot(o.floor, o.room, o.parameter, HeadingOfDirection(o.direction), at);
    }
}

void CAreaCtrl::Update()
{
    UpdateFieldObjects();
}

void CAreaCtrl::UpdateFieldObjects()
{
    // Runs only with no change under way, in kind 1 without the stage flag, and only when the game
    // has an actor manager.
    if (changeState != 0 || m_location.kind != 1 || m_stageFlag || !m_fieldArea)
        return;
    if (AreaGame().HasActorManager())
        m_fieldArea->ResetObjectStates();
}
