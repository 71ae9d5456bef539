// The editor's answer to the viewer's area query: the world the area select panel has selected,
// with its field grid, its dungeons' rooms, its words and its record.
#include "EditorBench.h"

#include "area/AreaWord.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/FieldLayout.h"
#include "area/FieldObject.h"
#include "net/messages/PartyMoveFamilyPreview.h"

#include <algorithm>

namespace {

// The query answers false twice: first with no editor, then with an editor and a loaded slot but
// no world selected. Only selecting a world makes it answer, and the fields are then checked
// against that world.
TEST_F(EditorBench, AreaQueryAnswersTheSelectedWorldOnly)
{
    EditedAreaView view;
    EXPECT_FALSE(services.ReadSelectedArea(view)) << "no editor";
    CAreaEditorWindow* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    LoadSlot(editor);
    EXPECT_FALSE(services.ReadSelectedArea(view)) << "no world selected";

    CAreaData* area = editor->area;
    ASSERT_FALSE(area->Worlds().empty());
    CWorldData* world = area->Worlds()[0];
    g_pAreaSelectPanel->SelectWorld(world);
    ASSERT_TRUE(services.ReadSelectedArea(view));

    const EditedWorldView& described = view.world;
    EXPECT_TRUE(described.selected);
    // The three word ids follow Id1, Id2 and Id3 in order. words[0] is the first area word found
    // for Id1.
    EXPECT_EQ(described.wordIds[0], world->Id1());
    EXPECT_EQ(described.wordIds[1], world->Id2());
    EXPECT_EQ(described.wordIds[2], world->Id3());
    const AreaWord* first = area->Words().FindFirstWord(world->Id1());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(described.words[0].exists);
    EXPECT_EQ(described.words[0].number, first->id);
    EXPECT_EQ(described.words[0].text, first->text);
    EXPECT_EQ(described.record[0], 19);
    EXPECT_EQ(described.record[4], static_cast<int32_t>(area->homeTown));
    EXPECT_EQ(described.record[10], world->Settings().fieldType);
    EXPECT_EQ(view.fieldKind, world->Settings().fieldType);
    EXPECT_EQ(view.areaLevel, world->Settings().level);

    // Every anchored object of the field, in grid order, with its cells.
    ASSERT_EQ(view.hasField, world->Field() != nullptr);
    if (const CFieldLayout* field = world->Field()) {
        std::vector<const CFieldObject*> anchored;
        // Walks x in the outer loop and z in the inner one, so the expected order is column by
        // column. With anchors at (1,0) and (0,5), the one at (0,5) comes first. Only anchor cells
        // count, so an object spanning several cells is listed once.
        for (int32_t x = 0; x < kLayoutCells; ++x)
            for (int32_t z = 0; z < kLayoutCells; ++z)
                if (const CFieldObject* o = field->AnchorAt(x, z))
                    anchored.push_back(o);
        ASSERT_EQ(view.fieldEntries.size(), anchored.size());
        for (size_t i = 0; i < anchored.size(); ++i) {
            const EditedFieldEntry& e = view.fieldEntries[i];
            EXPECT_EQ(e.type, anchored[i]->type);
            // cells holds the variant, then x, then z.
            EXPECT_EQ(e.cells[0], anchored[i]->variant);
            EXPECT_EQ(e.cells[1], anchored[i]->x);
            EXPECT_EQ(e.cells[2], anchored[i]->z);
            // Only type 4 entries carry items, and every type 4 entry must have some.
            EXPECT_EQ(e.items.empty(), e.type != 4) << "walls list their parts";
        }
    }

    // Each dungeon with every room of every floor.
    const CDungeonLayout* layouts[2] = { world->Dungeon1(), world->Dungeon2() };
    // There are two dungeon slots. present follows whether the layout is null. The expected room
    // count adds up the rooms of every non-null floor.
    for (int32_t d = 0; d < 2; ++d) {
        ASSERT_EQ(view.dungeons[d].present, layouts[d] != nullptr) << d;
        if (!layouts[d])
            continue;
        size_t rooms = 0;
        for (int32_t f = 0; f < layouts[d]->FloorCount(); ++f)
            if (const CDungeonFloor* floor = layouts[d]->Floor(f))
                rooms += floor->Rooms().size();
        EXPECT_EQ(view.dungeons[d].rooms.size(), rooms) << d;
        EXPECT_EQ(view.dungeons[d].playable, layouts[d]->IsPlayable()) << d;
    }
}

// The floor source the preview's floor query reads: installed with the editor, answering the selected
// world's dungeon floor in the clients' frame.
TEST_F(EditorBench, FloorSourceAnswersTheSelectedWorldsDungeonFloor)
{
    // The bench's services object is the installed floor source, so it answers both this query and
    // the area query.
    ASSERT_EQ(g_pEditedFloorSource, &services);
    EditedFloorView view;
    EXPECT_FALSE(g_pEditedFloorSource->ReadEditedFloor(0, 0, view)) << "no editor";
    CAreaEditorWindow* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    LoadSlot(editor);
    EXPECT_FALSE(g_pEditedFloorSource->ReadEditedFloor(0, 0, view)) << "no world selected";

    CWorldData* world = nullptr;
    // Takes the first world whose first dungeon has at least one floor.
    for (CWorldData* w : editor->area->Worlds())
        if (!world && w->Dungeon1() && w->Dungeon1()->FloorCount() > 0)
            world = w;
    ASSERT_NE(world, nullptr) << "the fixture slot has a world with a dungeon";
    g_pAreaSelectPanel->SelectWorld(world);
    const CDungeonLayout& layout = *world->Dungeon1();
    // The last floor is capped by the slot count. With 5 floors and more slots, last is 4; with
    // more floors than slots, it is the final slot.
    const int32_t last = std::min<int32_t>(layout.FloorCount(), kDungeonFloorSlots) - 1;
    // Checks both ends of the floor range.
    for (int32_t f : { 0, last }) {
        ASSERT_TRUE(g_pEditedFloorSource->ReadEditedFloor(0, f, view)) << f;
        const CDungeonFloor* floor = layout.Floor(f);
        ASSERT_NE(floor, nullptr);
        EXPECT_EQ(view.floorValue, floor->GetFloorNumber());
        EXPECT_EQ(view.floorCount, layout.FloorCount());
        EXPECT_EQ(view.worldValue, world->Settings().fieldType);
        // Only this floor's rooms and sent objects, each row telling its room.
        ASSERT_EQ(view.rooms.size(), floor->Rooms().size()) << f;
        size_t objects = 0;
        for (size_t i = 0; i < view.rooms.size(); ++i) {
            // Rooms come in the floor's own order. Each row holds the floor index in w[0] and the
            // room's number in w[1].
            EXPECT_EQ(view.rooms[i].w[0], f);
            EXPECT_EQ(view.rooms[i].w[1], floor->Rooms()[i]->number);
            // The expected object count is the sum of each room's CountClientObjects.
            objects += static_cast<size_t>(floor->Rooms()[i]->CountClientObjects());
        }
        ASSERT_EQ(view.objects.size(), objects) << f;
        for (const EditedPlacedObject& o : view.objects) {
            // Every object must name a room on this floor, face one of four directions and carry
            // no text.
            EXPECT_TRUE(std::any_of(floor->Rooms().begin(), floor->Rooms().end(),
                [&](const CDungeonRoom* r) { return r->number == o.room; })) << o.room;
            EXPECT_LT(o.direction, 4);
            EXPECT_TRUE(o.text.empty());
        }
    }
    // Floor indices past the last one, and below zero, are refused.
    EXPECT_FALSE(g_pEditedFloorSource->ReadEditedFloor(0, last + 1, view)) << "past the last floor";
    EXPECT_FALSE(g_pEditedFloorSource->ReadEditedFloor(0, -1, view));
    // Dungeon index 2 is refused. Index 1 answers only when the world has a second dungeon.
    EXPECT_FALSE(g_pEditedFloorSource->ReadEditedFloor(2, 0, view)) << "no third dungeon";
    EXPECT_EQ(g_pEditedFloorSource->ReadEditedFloor(1, 0, view), world->Dungeon2() != nullptr);
}

} // namespace
