#pragma once
// A viewer (client 9) previewing a small edited area through a test editor service, under the
// party-move fixture's hub with no player in the game. The edited area: a field (number 6) whose
// grid holds a feature and a spawn point, chests (type-7 entries of every variant 38-44), a large
// object of variant 40 (no record: only types 7 and 8 make one) and a text; dungeon 0 with three
// rooms of sizes 0, 1 and 2 on its first floor and one room on its second, dungeon 1 with one room,
// between them every exit kind (the four wall exits, stairs up and stairs down). Floor 0 of
// dungeon 0 carries placed objects of every kind group the floor description treats apart.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "EditedAreaFixture.h"
#include "app/services/EditorServices.h"
#include "game/players/ViewPlayer.h"
#include "messages/PartyMoveFixture.h"
#include "net/messages/BrowserControlFamily.h"
#include "net/messages/PartyMoveFamilyPreview.h"

// One anchored entry of the edited field's grid: type, variant, cell and the chest's level value.
inline EditedFieldEntry PreviewFieldEntry(uint8_t type, uint8_t variant, uint8_t x, uint8_t z, int32_t level = 0)
{
    EditedFieldEntry entry;
    entry.type = type;
    entry.cells[0] = variant;
    entry.cells[1] = x;
    entry.cells[2] = z;
    entry.level = level;
    return entry;
}

class PreviewEditor : public TestAreaEditor, public IEditedFloorSource {
public:
    bool ReadEditedFloor(int32_t dungeon, int32_t floor, EditedFloorView& out) override
    {
        auto it = floors.find({ dungeon, floor });
        if (!selected || it == floors.end())
            return false;
        out = it->second;
        return true;
    }

    std::map<std::pair<int32_t, int32_t>, EditedFloorView> floors;
};

// Cells are 750 units wide; a point in the middle of cell (x, z).
inline float PreviewCellMiddle(int32_t cell) { return (static_cast<float>(cell) + 0.5f) * 750.0f; }

inline EditedPlacedObject PreviewObject(int16_t room, int32_t kind, int32_t parameter, uint8_t direction = 0,
    std::string text = {}, float angle = 0.0f)
{
    EditedPlacedObject object;
    object.room = room;
    object.kind = kind;
    object.x = 1000.0f + 10.0f * static_cast<float>(kind);
    object.z = 2000.0f + 10.0f * static_cast<float>(kind);
    object.direction = direction;
    object.angle = angle;
    object.parameter = parameter;
    object.text = std::move(text);
    return object;
}

inline void FillPreviewArea(PreviewEditor& editor)
{
    EditedAreaView& area = editor.area;
    area.hasField = true;
    area.fieldNumber = 6;
    for (EditedDungeon& dungeon : area.dungeons)
        dungeon.present = dungeon.hasRoomList = dungeon.playable = true;
    // Exit cells: room 0's 0x08 exit at cells (3, 1) and (3, 2); room 1's 0x04 exit at (10, 3)
    // and (10, 4), its 0x02 exit at (13, 7) and (14, 7); room 2's 0x01 exit at (17, 20) and (18, 20).
    area.dungeons[0].rooms = {
        EditedRoom(0, 0, 0, 0, 0, 0x08 | 0x10, { { 3, 1 } }, 1),
        EditedRoom(0, 1, 10, 0, 1, 0x04 | 0x02, { { 2, 0 }, { 1, 2 } }),
        EditedRoom(0, 2, 10, 20, 2, 0x01 | 0x20, { { 0, 1 } }),
        EditedRoom(1, 0, 0, 0, 0, 0x10),
    };
    area.dungeons[1].rooms = { EditedRoom(0, 0, 0, 0, 1, 0x10) };

    area.areaLevel = 3;
    area.fieldEntries = { PreviewFieldEntry(7, 0, 2, 3), PreviewFieldEntry(8, 0, 5, 5) };
    for (uint8_t variant = 38; variant <= 44; ++variant)
        area.fieldEntries.push_back(PreviewFieldEntry(7, variant, static_cast<uint8_t>(variant - 30), 12, variant - 38));
    area.fieldEntries.push_back(PreviewFieldEntry(1, 40, 20, 20));
    area.placedTexts = { "a signpost" };

    EditedFloorView floor;
    floor.floorValue = 5;
    floor.floorCount = 2;
    floor.subValue = 7;
    floor.worldValue = 3;
    floor.rooms.resize(3);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t w = 0; w < kRoomRowWords; ++w)
            floor.rooms[static_cast<size_t>(r)].w[w] = 100 * r + w;
    floor.objects = {
        PreviewObject(0, 2, 9, 1, "mind the gap"),
        PreviewObject(0, 4, 0, 2),
        PreviewObject(1, 6, 5, 3),
        PreviewObject(1, 9, 44),
        PreviewObject(2, 17, 0),
        PreviewObject(2, 40, 77, 0, "a chest", 0.5f),
    };
    editor.floors[{ 0, 0 }] = floor;
    EditedFloorView upper;
    upper.floorValue = 6;
    upper.floorCount = 2;
    upper.rooms.resize(1);
    editor.floors[{ 0, 1 }] = upper;
}

class PreviewTest : public PartyMoveTest {
protected:
    static constexpr uint16_t kViewer = 9;

    PreviewTest()
    {
        FillPreviewArea(editor);
        g_pEditorServices = &editor;
        g_pEditedFloorSource = &editor;
        // The edited area is previewed without players in the game.
        for (CPlayer* player : players)
            clients.RemovePlayer(player->member.clientId);
        viewer.member.clientId = kViewer;
        viewer.playerKey = kViewer;
        clients.ViewerSlot().viewer = &viewer;
        clients.ViewerSlot().state = 2;
        viewer.member.syncCode = -1;
        g_pBrowserControlHandler->SendViewerEnter();
        // In the game, standing in dungeon 0, floor 0, room 0.
        clients.ViewerSlot().state = 3;
        viewer.locKind = 2;
        viewer.locSub = 0;
        viewer.locFloor = 0;
        viewer.locRoom = 0;
        viewer.member.syncCode = -1;
        net.sent.clear();
    }
    ~PreviewTest() override
    {
        clients.ViewerSlot().viewer = nullptr;
        clients.ViewerSlot().state = 0;
        clients.ViewerSlot().mode = 0;
        g_pEditedFloorSource = nullptr;
        g_pEditorServices = nullptr;
    }

    // The viewer stands in the middle of cell (x, z).
    void StandAt(int32_t cellX, int32_t cellZ)
    {
        viewer.combatUnit.position[0] = PreviewCellMiddle(cellX);
        viewer.combatUnit.position[2] = PreviewCellMiddle(cellZ);
    }
    ViewerLocation Where() const { return viewer.Location(); }

    PreviewEditor editor;
    CViewPlayer viewer { 3, 0 };
};

inline bool operator==(const ViewerLocation& a, const ViewerLocation& b)
{
    return a.kind == b.kind && a.sub == b.sub && a.floor == b.floor && a.room == b.room;
}
