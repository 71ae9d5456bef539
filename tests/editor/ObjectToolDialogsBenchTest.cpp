// The object placement tool on the bench: the object dialogs opened from it and the saved result,
// the icon states and counters, and the edit lock.
#include "ObjectToolBench.h"

namespace {

using namespace objtool_bench;

TEST_F(ObjectToolBench, DialogsFromTheToolAndTheRoomMenuAreSavedExactly)
{
    SetItemLevelTableLookup(FixtureItemTables);
    CObjectPlacementTool* t = OpenTool();
    ASSERT_NE(t, nullptr);
    CRoomObject* portal = PlaceByClicks(t, 15, 600);
    ASSERT_NE(portal, nullptr);
    CRoomObject* chest = PlaceByClicks(t, 0, 270);
    ASSERT_NE(chest, nullptr);
    CRoomObject* trap = PlaceByClicks(t, 1, 270);
    ASSERT_NE(trap, nullptr);
    RightClickRoom(t, 0, 0);
    // A statue as a statue room's gimmick file makes it: fixed, no flags.
    float sx = 0.0f, sz = 0.0f;
    ASSERT_TRUE(FindSpot(t, 500, &sx, &sz));
    auto* statue = new CRoomObject;
    statue->type = 40;
    statue->SetPosition(sx, sz);
    statue->SetSize(500);
    statue->stateFlags = kStateGenerated;
    room->AddObject(statue);

    // The chest: item 2 lists rows from 1 with both tables; row 5, OK.
    EXPECT_EQ(MenuOf(t, chest), "2+ 3+ 0+ ");
    Choose(t, 2);
    auto* chestDialog = dynamic_cast<CChestContentsDialog*>(t->dialogChild);
    ASSERT_NE(chestDialog, nullptr);
    ASSERT_GT(chestDialog->list->RowCount(), 5);
    EXPECT_STREQ(chestDialog->list->rows[0]->texts[0], "1");
    EXPECT_EQ(
        std::string(chestDialog->list->rows[0]->texts[1]), GetEquipmentRecordById(MakeItemId(0, 0))->name);
    chestDialog->list->selectedRow = 5;
    chestDialog->OnControl(chestDialog->okButton);
    RunFrames(30);
    EXPECT_EQ(chest->variant, 5);

    // The trap chest numbers its rows from 0; row 3, OK.
    EXPECT_EQ(MenuOf(t, trap), "2+ 3+ 0+ ");
    Choose(t, 2);
    auto* trapDialog = dynamic_cast<CTrapChestContentsDialog*>(t->dialogChild);
    ASSERT_NE(trapDialog, nullptr);
    EXPECT_STREQ(trapDialog->list->rows[0]->texts[0], "0");
    trapDialog->list->selectedRow = 3;
    trapDialog->OnControl(trapDialog->okButton);
    RunFrames(30);
    EXPECT_EQ(trap->variant, 3);

    // The statue: row 3, OK; its caption names it by the type table.
    EXPECT_EQ(MenuOf(t, statue), "2+ ");
    Choose(t, 2);
    auto* statueDialog = dynamic_cast<CStatueDialog*>(t->dialogChild);
    ASSERT_NE(statueDialog, nullptr);
    EXPECT_EQ(statueDialog->caption, ui::FormatText(GetText(327), "Statue"));
    statueDialog->list->selectedRow = 3;
    statueDialog->OnControl(statueDialog->okButton);
    RunFrames(30);
    EXPECT_EQ(statue->variant, 3);

    // The portal's enemies: the rolled ones removed, one added.
    EXPECT_EQ(MenuOf(t, portal), "1+ 0+ ");
    Choose(t, 1);
    auto* pick = dynamic_cast<CEnemyPickDialog*>(t->dialogChild);
    ASSERT_NE(pick, nullptr);
    while (!portal->enemyChoices.empty()) {
        pick->choiceList->selectedRow = 0;
        pick->OnControl(pick->choiceList);
        pick->OnControl(pick->removeButton);
    }
    pick->worldList->selectedRow = 2;
    pick->OnControl(pick->worldList);
    pick->OnControl(pick->addButton);
    EXPECT_EQ(portal->enemyChoices, std::vector<int32_t>({ 2 }));
    pick->OnControl(pick->closeButton);
    RunFrames(30);
    EXPECT_EQ(t->dialogChild, nullptr);
    CloseTool(t);

    // The room's map text from the floor-map room menu.
    view->OnContextMenuCommand(5, RoomIndex(room));
    RunFrames(30);
    auto* text = dynamic_cast<CMapTextDialog*>(editor->dialogChild);
    ASSERT_NE(text, nullptr);
    text->textArea->SetText("hall");
    text->OnControl(text->okButton);
    RunFrames(30);
    EXPECT_EQ(room->name, "hall");

    // The dump shows exactly these objects in the room's order.
    const std::vector<std::string> lines = SavedRoomLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("text \"hall\""), std::string::npos) << lines[0];
    const char* expected[] = {
        "object type 15 parameter 0 variant 0 at",
        "object type 0 parameter 0 variant 5 at",
        "object type 1 parameter 0 variant 3 at",
        "object type 40 parameter 0 variant 3 at",
    };
    const char* flags[]
        = { "flags 3 0 enemies [2]", "flags 7 0 enemies", "flags 7 0 enemies", "flags 0 1 enemies" };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NE(lines[i + 1].find(expected[i]), std::string::npos) << lines[i + 1];
        EXPECT_NE(lines[i + 1].find(flags[i]), std::string::npos) << lines[i + 1];
    }
    EXPECT_NE(lines[1].find("size 600"), std::string::npos) << lines[1];

    // Cancel in each dialog leaves the saved area as it was.
    const std::vector<char> saved = ReadFile(dir.File("save/AreaData00.dat"));
    t = OpenTool();
    ASSERT_NE(t, nullptr);
    for (CRoomObject* o : { chest, trap, statue }) {
        RightClickRoom(t, o->x, o->z);
        Choose(t, 2);
        ASSERT_NE(t->dialogChild, nullptr);
        if (auto* d = dynamic_cast<CChestContentsDialog*>(t->dialogChild)) {
            d->list->selectedRow = 1;
            d->OnControl(d->cancelButton);
        } else if (auto* s = dynamic_cast<CStatueDialog*>(t->dialogChild)) {
            s->list->selectedRow = 1;
            s->OnControl(s->cancelButton);
        }
        RunFrames(30);
        EXPECT_EQ(t->dialogChild, nullptr);
    }
    CloseTool(t);
    view->OnContextMenuCommand(5, RoomIndex(room));
    RunFrames(30);
    text = dynamic_cast<CMapTextDialog*>(editor->dialogChild);
    ASSERT_NE(text, nullptr);
    text->textArea->SetText("other");
    text->OnControl(text->cancelButton);
    RunFrames(30);
    ASSERT_EQ(editor->SaveToSlot(0), 1);
    EXPECT_EQ(ReadFile(dir.File("save/AreaData00.dat")), saved);

    // Save, load, save: the same bytes.
    LoadSlot(editor);
    ASSERT_EQ(editor->SaveToSlot(0), 1);
    EXPECT_EQ(ReadFile(dir.File("save/AreaData00.dat")), saved);
}

TEST_F(ObjectToolBench, IconsFollowTheRoomMarkTheVirusCoreAndTheFreeSlots)
{
    // A marked room: every icon off, the counters without numbers.
    room->mark = 2;
    CObjectPlacementTool* t = OpenTool();
    ASSERT_NE(t, nullptr);
    for (int32_t i = 0; i < CObjectPlacementTool::kIconCount; ++i)
        if (t->icons[i]->hidden == 0) {
            EXPECT_EQ(t->icons[i]->enabled, 0) << i;
        }
    EXPECT_STREQ(t->counterText1, GetText(316));
    EXPECT_STREQ(t->counterText2, GetText(317));
    CloseTool(t);
    room->mark = 0;

    t = OpenTool();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t->counterText1), ui::FormatText(GetText(318), 0, 2));
    EXPECT_EQ(std::string(t->counterText2), ui::FormatText(GetText(319), 0, 4));
    const int32_t core = IconOf(t, 6);
    ASSERT_GE(core, 0);
    EXPECT_EQ(t->icons[core]->enabled, 1);

    // The virus core's sub value comes from the seeded generator.
    plat::srand(77);
    const int32_t expected = plat::rand() % 26;
    plat::srand(77);
    CRoomObject* placed = PlaceByClicks(t, 6, 270);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->parameter, expected);
    // A second core may not be picked anywhere in the dungeon; the pending one went.
    EXPECT_EQ(t->icons[core]->enabled, 0);
    EXPECT_EQ(t->pendingObject, nullptr);
    EXPECT_EQ(std::string(t->counterText2), ui::FormatText(GetText(319), 1, 4));
    EXPECT_EQ(MenuOf(t, placed), "0+ ");
    Choose(t, 0);
    EXPECT_TRUE(room->objects.empty());
    EXPECT_EQ(t->icons[core]->enabled, 1) << "on again after the delete";

    // No free portal slot on the floor: the portal icon goes off and a pending portal is dropped.
    ClickIcon(t, 0);
    ASSERT_NE(t->pendingObject, nullptr);
    CDungeonRoom* other = nullptr;
    for (CDungeonRoom* r : Floor()->Rooms())
        if (r != room)
            other = r;
    ASSERT_NE(other, nullptr);
    for (int n = 0; n < 5; ++n) {
        auto* p = new CRoomObject;
        p->type = 15;
        other->AddObject(p);
    }
    EXPECT_EQ(Floor()->UpdateFreePortalSlots(), 0);
    t->UpdateIconStates();
    EXPECT_EQ(t->icons[0]->enabled, 0);
    EXPECT_EQ(t->pendingObject, nullptr);
    EXPECT_EQ(t->pickingMode, 0);
    EXPECT_EQ(t->icons[1]->enabled, 1);

    // No free object slot: every other icon off and released.
    ClickIcon(t, 1);
    ASSERT_NE(t->pendingObject, nullptr);
    for (int n = 0; n < 10; ++n) {
        auto* o = new CRoomObject;
        o->type = 2;
        other->AddObject(o);
    }
    Floor()->UpdateFreeObjectSlots();
    ASSERT_EQ(Floor()->FreeObjectSlots(), 0);
    t->UpdateIconStates();
    EXPECT_EQ(t->pendingObject, nullptr);
    for (int32_t i = 1; i < CObjectPlacementTool::kIconCount; ++i) {
        if (t->icons[i]->hidden == 0) {
            EXPECT_EQ(t->icons[i]->enabled, 0) << i;
        }
        EXPECT_EQ(t->icons[i]->state, 0) << i;
    }
    CloseTool(t);
}

TEST_F(ObjectToolBench, NothingChangesWhileTheViewerIsInTheGame)
{
    CObjectPlacementTool* t = OpenTool();
    ASSERT_NE(t, nullptr);
    CRoomObject* chest = PlaceByClicks(t, 0, 270);
    ASSERT_NE(chest, nullptr);
    const size_t count = room->objects.size();
    const float x = chest->x, z = chest->z, fx = chest->facing[0], fz = chest->facing[2];
    editor->editMark = 0;
    viewerInGame = true;

    float sx = 0.0f, sz = 0.0f;
    ASSERT_TRUE(FindSpot(t, 270, &sx, &sz));
    ClickRoom(t, sx, sz);
    EXPECT_EQ(room->objects.size(), count) << "no placement";
    RightClickRoom(t, 0, 0);
    // A drag, a double click and the menu's turn and delete.
    const auto from = ScreenOf(t, x, z), to = ScreenOf(t, sx, sz);
    MouseTo(from.first, from.second);
    Button(0, true);
    RunFrames(1);
    MouseTo(to.first, to.second);
    RunFrames(2);
    Button(0, false);
    RunFrames(1);
    window->PostMessage({ WM_LBUTTONDBLCLK, 1, 0 });
    ClickRoom(t, x, z);
    for (uint8_t command : { 3, 0 }) {
        RightClickRoom(t, x, z);
        Choose(t, command);
    }
    EXPECT_EQ(room->objects.size(), count);
    EXPECT_EQ(chest->x, x);
    EXPECT_EQ(chest->z, z);
    EXPECT_EQ(chest->facing[0], fx);
    EXPECT_EQ(chest->facing[2], fz);
    EXPECT_EQ(editor->editMark, 0);
    viewerInGame = false;
    CloseTool(t);
}

} // namespace
