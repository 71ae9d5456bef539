#pragma once
// The object placement tool on the interface bench: the editor with an area loaded, a world whose
// first dungeon's first floor holds a room with its attribute map, every object of the dungeon
// removed, and the clicks, menus and dumps the tests use.
#include "EditorBench.h"

#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/ItemLevelTables.h"
#include "area/ObjectTypeTable.h"
#include "area/RoomObject.h"
#include "editor/AreaNameDialogs.h"
#include "editor/FloorMapView.h"
#include "editor/ObjectDialogs.h"
#include "editor/ObjectPlacementTool.h"
#include "game/records/GameRecords.h"
#include "platform/CRand.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ListView.h"
#include "ui/controls/TextArea.h"
#include "ui/menus/ContextMenu.h"
#include "ui/window/BoundedFormat.h"
#include "ui/window/UiFrame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace objtool_bench {

inline constexpr float kPi = std::numbers::pi_v<float>;

// Small item tables: kind 0 an equipment piece, kind 1 a usable item.
inline const uint32_t* FixtureItemTables(int32_t kind, int32_t)
{
    static uint32_t tables[2][kItemLevelEntries];
    for (int32_t i = 0; i < kItemLevelEntries; ++i) {
        tables[0][i] = MakeItemId(0, 0);
        tables[1][i] = MakeItemId(kFirstUsableCategory, 0);
    }
    return kind == 0 || kind == 1 ? tables[kind] : nullptr;
}

class ObjectToolBench : public EditorBench {
protected:
    void SetUp() override
    {
        EditorBench::SetUp();
        if (HasFatalFailure())
            return;
        editor = OpenLoadedEditor();
        ASSERT_NE(editor, nullptr);
        world = FindWorld([](CWorldData& w) {
            return w.Dungeon1() != nullptr && w.Dungeon1()->Floor(0) != nullptr && w.Dungeon1()->Floor(0)->Rooms().size() > 1;
        });
        ASSERT_NE(world, nullptr);
        ShowWorld(world, 1);
        view = g_pFloorMapView1;
        ASSERT_NE(view, nullptr);
        dungeon = world->Dungeon1();
        for (int pass = 0; pass < 2 && room == nullptr; ++pass) {
            // The rooms find their attribute maps once the selection has loaded the kind's maps.
            if (pass == 1)
                Floor()->ApplyRoomModels();
            for (CDungeonRoom* r : Floor()->Rooms())
                if (room == nullptr && r->mark == 0 && r->GetAttrMap() != nullptr)
                    room = r;
        }
        ASSERT_NE(room, nullptr);
        // The floor starts without objects, the room takes two portals and four objects.
        for (int32_t f = 0; f < kDungeonFloorSlots; ++f)
            if (CDungeonFloor* floor = dungeon->Floor(f))
                for (CDungeonRoom* r : floor->Rooms())
                    r->DeleteAllObjects();
        room->gimmickLimit = 2;
        room->gimmickCount = 4;
        Floor()->UpdateFreePortalSlots();
        Floor()->UpdateFreeObjectSlots();
    }
    void TearDown() override
    {
        for (int n = 0; n < 3; ++n)
            for (CWindowBase* w : { static_cast<CWindowBase*>(view), static_cast<CWindowBase*>(editor) })
                if (w != nullptr && w->dialogChild != nullptr) {
                    if (w->dialogChild->dialogChild != nullptr)
                        w->dialogChild->dialogChild->Close();
                    RunFrames(20);
                    if (w->dialogChild != nullptr)
                        w->dialogChild->Close();
                    RunFrames(20);
                }
        SetItemLevelTableLookup(nullptr);
        InstallGameRecordLookups();
        EditorBench::TearDown();
    }

    CDungeonFloor* Floor() const { return dungeon->Floor(0); }
    int32_t RoomIndex(const CDungeonRoom* r) const
    {
        const auto& rooms = Floor()->Rooms();
        return static_cast<int32_t>(std::find(rooms.begin(), rooms.end(), r) - rooms.begin());
    }

    // The floor-map view's room menu offers the tool; its item opens it over the editor window.
    CObjectPlacementTool* OpenTool()
    {
        view->OnContextMenuCommand(1, RoomIndex(room));
        RunFrames(30);
        return dynamic_cast<CObjectPlacementTool*>(editor->dialogChild);
    }
    // A tool on a room outside the floor (its own rotation, no attribute map).
    CObjectPlacementTool* OpenToolOn(CDungeonRoom* r)
    {
        OpenEditorDialog(OpenObjectPlacementTool(view, r, dungeon->Kind()));
        RunFrames(30);
        return dynamic_cast<CObjectPlacementTool*>(view->dialogChild);
    }
    void CloseTool(CObjectPlacementTool* tool)
    {
        tool->OnControl(tool->closeButton);
        RunFrames(30);
    }

    // The screen point over a room-local point.
    static std::pair<int32_t, int32_t> ScreenOf(const CObjectPlacementTool* t, float rx, float rz)
    {
        float wx = 0.0f, wz = 0.0f;
        t->RoomToWorld(rx, rz, &wx, &wz);
        const float scale = 352.0f / t->visibleWidth;
        const float px = 176.0f + (wx - t->roomCamera(3, 0)) * scale;
        const float py = 176.0f - (wz - t->roomCamera(3, 2)) * scale;
        return { ui::Trunc(t->clientX) + 10 + static_cast<int32_t>(px),
            ui::Trunc(t->clientY) + 10 + static_cast<int32_t>(py) };
    }
    // A point where a square of the side fits with room to spare for the pixel grid.
    static bool FindSpot(const CObjectPlacementTool* t, float side, float* rx, float* rz)
    {
        for (int32_t r = 2; r < 78; ++r)
            for (int32_t c = 2; c < 78; ++c) {
                const float x = -6000.0f + 150.0f * (static_cast<float>(c) + 0.5f);
                const float z = 6000.0f - 150.0f * (static_cast<float>(r) + 0.5f);
                if (t->FootprintFits(x, z, side + 160.0f)) {
                    *rx = x;
                    *rz = z;
                    return true;
                }
            }
        return false;
    }
    void ClickRoom(const CObjectPlacementTool* t, float rx, float rz)
    {
        const auto [x, y] = ScreenOf(t, rx, rz);
        Click(x, y);
    }
    void RightClickRoom(const CObjectPlacementTool* t, float rx, float rz)
    {
        const auto [x, y] = ScreenOf(t, rx, rz);
        MouseTo(x, y);
        Button(1, true);
        RunFrames(1);
        Button(1, false);
        RunFrames(1);
    }
    void ClickIcon(const CObjectPlacementTool* t, int32_t i)
    {
        Click(
            ui::Trunc(t->clientX) + 382 + 33 * (i % 5) + 16, ui::Trunc(t->clientY) + 282 + 33 * (i / 5) + 16);
    }
    // The icon of a type in the tool's grid.
    static int32_t IconOf(const CObjectPlacementTool* t, int32_t type)
    {
        for (int32_t i = 0; i < CObjectPlacementTool::kIconCount; ++i)
            if (t->iconEntries[i] != nullptr && t->iconEntries[i]->typeId == type)
                return i;
        return -1;
    }
    // Picks the type and places it on a free spot; the placed object, or null.
    CRoomObject* PlaceByClicks(CObjectPlacementTool* t, int32_t type, float size)
    {
        const int32_t icon = IconOf(t, type);
        EXPECT_GE(icon, 0) << type;
        ClickIcon(t, icon);
        EXPECT_EQ(t->pickingMode, 1);
        float x = 0.0f, z = 0.0f;
        if (!FindSpot(t, size, &x, &z))
            return nullptr;
        const size_t before = room->objects.size();
        ClickRoom(t, x, z);
        if (room->objects.size() != before + 1)
            return nullptr;
        return room->objects.back();
    }
    // The object menu opened by a right click on the object, as "command/text+" items; the menu stays.
    std::string MenuOf(const CObjectPlacementTool* t, const CRoomObject* o)
    {
        RightClickRoom(t, o->x, o->z);
        return MenuItemsOf(FindWindow<CObjectContextMenu>());
    }
    // Chooses the item of the open object menu as the operator would.
    void Choose(CObjectPlacementTool* t, uint8_t id)
    {
        auto* menu = FindWindow<CObjectContextMenu>();
        ASSERT_NE(menu, nullptr);
        const int32_t value = menu->items.front().value;
        menu->Close();
        RunFrames(10);
        t->OnContextMenuCommand(id, value);
        RunFrames(30);
    }
    // The room's lines of the saved slot's dump.
    std::vector<std::string> SavedRoomLines()
    {
        EXPECT_EQ(editor->SaveToSlot(0), 1);
        const std::vector<std::string> dump = DumpLines(dir.File("save/AreaData00.dat"));
        const std::string worldLine = "world " + std::to_string(world->Id1()) + " "
            + std::to_string(world->Id2()) + " " + std::to_string(world->Id3()) + ":";
        auto at = std::find_if(dump.begin(), dump.end(),
            [&](const std::string& l) { return l.find(worldLine) != std::string::npos; });
        at = std::find_if(at, dump.end(),
            [](const std::string& l) { return l.find("dungeon 1 kind") != std::string::npos; });
        const std::string head = "room " + std::to_string(room->number) + " cell " + std::to_string(room->x)
            + " " + std::to_string(room->y) + " ";
        at = std::find_if(
            at, dump.end(), [&](const std::string& l) { return l.find(head) != std::string::npos; });
        std::vector<std::string> lines;
        if (at == dump.end())
            return lines;
        lines.push_back(*at);
        for (++at; at != dump.end() && at->find("      object ") == 0; ++at)
            lines.push_back(*at);
        return lines;
    }

    CAreaEditorWindow* editor = nullptr;
    CWorldData* world = nullptr;
    CFloorMapView* view = nullptr;
    CDungeonLayout* dungeon = nullptr;
    CDungeonRoom* room = nullptr;
};

} // namespace objtool_bench
