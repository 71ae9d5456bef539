// The enemy pick dialog of a portal and the room's map text dialog (opened from the floor-map
// view's room menu), in the editor on the bench with an area loaded from the fixture slot.
#include "EditorBench.h"

#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/ItemLevelTables.h"
#include "area/RoomObject.h"
#include "data/NGWordList.h"
#include "editor/FloorMapView.h"
#include "editor/ObjectDialogs.h"
#include "game/records/GameRecords.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ListView.h"
#include "ui/controls/TextArea.h"

#include "ui/window/BoundedFormat.h"

#include <map>

namespace {

// Fixture for the object dialogs: an editor with the fixture area loaded, a shown world whose
// first dungeon's first floor has at least one room, and the first enemy id of each group size in
// the record table.
class ObjectDialogsBench : public EditorBench {
protected:
    void SetUp() override
    {
        EditorBench::SetUp();
        // A failed base setup leaves no bench to open an editor on, so the rest of the setup is
        // skipped.
        if (HasFatalFailure())
            return;
        editor = OpenLoadedEditor();
        ASSERT_NE(editor, nullptr);
        world = FindWorld([](CWorldData& w) {
            return w.Dungeon1() != nullptr && w.Dungeon1()->Floor(0) != nullptr && !w.Dungeon1()->Floor(0)->Rooms().empty();
        });
        ASSERT_NE(world, nullptr);
        // Dungeon 1 is shown, and the view must sit on floor 0 because the room-menu test edits
        // room 0 of Floor(0).
        ShowWorld(world, 1);
        view = g_pFloorMapView1;
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->floorIndex, 0);
        // The first enemy of each size class in the record table.
        for (int32_t id = 0; id < 4096; ++id)
            if (const EnemyRecord* r = GetEnemyRecord(id))
                byClass.emplace(static_cast<int32_t>(r->groupSize), id);
        // emplace never replaces an existing key, so each class keeps its lowest id; a map count
        // is 0 or 1, so a sum of 3 means classes 1, 3 and 4 are all present and the tests'
        // byClass[] lookups never insert a zero.
        ASSERT_EQ(byClass.count(1) + byClass.count(3) + byClass.count(4), 3u);
    }
    void TearDown() override
    {
        // A dialog left open by a failed check is closed, and the frames let that close take
        // effect before the base teardown.
        if (editor != nullptr && editor->dialogChild != nullptr)
            editor->dialogChild->Close();
        RunFrames(20);
        EditorBench::TearDown();
    }

    // The dialog of the portal, its world enemies set to the given ids.
    CEnemyPickDialog* OpenPick(const int32_t (&ids)[3])
    {
        // The dialog edits the fixture's own portal; the frames let it appear as the editor's
        // dialog child before its world enemies are replaced.
        OpenEnemyPickDialogForPortal(editor, &portal, world, 1);
        RunFrames(30);
        auto* dialog = dynamic_cast<CEnemyPickDialog*>(editor->dialogChild);
        // A null dialog is passed through so the caller's ASSERT reports it.
        if (dialog != nullptr)
            dialog->SetWorldEnemies(ids);
        return dialog;
    }
    // Clicks a row of a list, then presses the button.
    static void Pick(CEnemyPickDialog* d, CListView* list, int32_t row, CControl* button)
    {
        // Setting the row and sending the list's control event makes the dialog update its buttons
        // as a real click would, before the button is pressed.
        list->selectedRow = row;
        d->OnControl(list);
        d->OnControl(button);
    }
    // The box open over the dialog as "title|text|value", answered; "none" without one.
    std::string AnswerBoxOver(CWindowBase* dialog)
    {
        RunFrames(3);
        // Three frames give a box raised by the dialog time to open.
        auto* box = dynamic_cast<CMessageBox*>(dialog->messageBoxChild);
        if (box == nullptr)
            return "none";
        const std::string out = std::string(box->caption != nullptr ? box->caption : "") + "|" + box->Text() + "|"
            + std::to_string(box->resultValue);
        // The box is answered with its first slot, or with its third when the first is empty.
        box->OnControl(box->slots[0] != nullptr ? box->slots[0] : box->slots[2]);
        RunFrames(20);
        return out;
    }
    // The row stays selected after the call, so a later bare press of the add button acts on the
    // last row checked.
    static bool CanAdd(CEnemyPickDialog* d, int32_t row)
    {
        d->worldList->selectedRow = row;
        d->OnControl(d->worldList);
        return d->addButton->enabled != 0;
    }

    CAreaEditorWindow* editor = nullptr;
    CWorldData* world = nullptr;
    CFloorMapView* view = nullptr;
    std::map<int32_t, int32_t> byClass;
    // Default-constructed each test; the pick dialog writes its choices into enemyChoices.
    CRoomObject portal;
};

TEST_F(ObjectDialogsBench, EnemyPicksStayWithinFourAndAWeightOfFour)
{
    const int32_t large = byClass[1], middle = byClass[3], small = byClass[4];
    CEnemyPickDialog* d = OpenPick({ large, middle, small });
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->worldList->RowCount(), 3);
    // Both buttons stay disabled until a row of their list is chosen.
    EXPECT_EQ(d->addButton->enabled, 0) << "no row chosen";
    EXPECT_EQ(d->removeButton->enabled, 0);

    // One large enemy fills the group.
    editor->editMark = 0;
    Pick(d, d->worldList, 0, d->addButton);
    // A choice is stored as the row index in the world list (0), not as the enemy's record id.
    EXPECT_EQ(portal.enemyChoices, std::vector<int32_t>({ 0 }));
    // Any accepted change sets the editor's edit mark.
    EXPECT_EQ(editor->editMark, 1);
    // With a weight of 4.0 already chosen, every row is refused, the large one included.
    for (int32_t row = 0; row < 3; ++row)
        EXPECT_FALSE(CanAdd(d, row)) << row;
    // Removing it makes room again; two middle ones (3.0) leave no room for a third (4.5).
    Pick(d, d->choiceList, 0, d->removeButton);
    EXPECT_TRUE(portal.enemyChoices.empty());
    Pick(d, d->worldList, 1, d->addButton);
    Pick(d, d->worldList, 1, d->addButton);
    EXPECT_FALSE(CanAdd(d, 1));
    EXPECT_TRUE(CanAdd(d, 2)) << "3.0 + 1.0";
    // Row 2 is still selected from CanAdd(d, 2), so pressing add takes the small enemy: 1.5 + 1.5
    // + 1.0 = 4.0.
    d->OnControl(d->addButton);
    EXPECT_EQ(portal.enemyChoices, std::vector<int32_t>({ 1, 1, 2 }));
    EXPECT_EQ(d->choiceList->RowCount(), 3);
    // A removed choice lets the later ones move up.
    Pick(d, d->choiceList, 0, d->removeButton);
    // Removing choice row 0 (the first middle enemy) leaves the second middle one and the small
    // one in order.
    EXPECT_EQ(portal.enemyChoices, std::vector<int32_t>({ 1, 2 }));
}

TEST_F(ObjectDialogsBench, FourSmallEnemiesFillTheGroupExactlyAndNoFifthIsTaken)
{
    const int32_t small = byClass[4];
    CEnemyPickDialog* d = OpenPick({ small, small, small });
    ASSERT_NE(d, nullptr);
    for (int32_t n = 0; n < 4; ++n)
        Pick(d, d->worldList, 0, d->addButton);
    EXPECT_EQ(portal.enemyChoices, std::vector<int32_t>({ 0, 0, 0, 0 }));
    EXPECT_FALSE(CanAdd(d, 1));
    // Calling AddChoice directly skips the disabled button and still adds nothing.
    d->AddChoice();
    EXPECT_EQ(portal.enemyChoices.size(), 4u);
}

TEST_F(ObjectDialogsBench, AnEnemyWithoutARecordShowsAnEmptyRowAndComesAlone)
{
    // Row 0 has an id with no record, row 1 a small enemy, and row 2 the id -1.
    CEnemyPickDialog* d = OpenPick({ 1 << 20, byClass[4], -1 });
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->worldList->RowCount(), 3);
    EXPECT_TRUE(d->worldList->rows[0]->texts[0] != nullptr && d->worldList->rows[0]->texts[0][0] == '\0');
    EXPECT_TRUE(d->worldList->rows[2]->texts[2] == nullptr || d->worldList->rows[2]->texts[2][0] == '\0');
    // The third column names the size class; a recordless id leaves it empty.
    EXPECT_STREQ(d->worldList->rows[1]->texts[2], GetText(382)) << "a small enemy";
    Pick(d, d->worldList, 1, d->addButton);
    // The recordless enemy counts as 4.0, so it can only come alone: 1.0 + 4.0 is over the limit.
    EXPECT_FALSE(CanAdd(d, 0)) << "1.0 + 4.0";
    EXPECT_EQ(portal.enemyChoices, std::vector<int32_t>({ 1 }));
}

TEST_F(ObjectDialogsBench, ThePickDialogStaysUntilTheTargetHasAChoiceAndIgnoresALockedEdit)
{
    CEnemyPickDialog* d = OpenPick({ byClass[4], byClass[3], byClass[1] });
    ASSERT_NE(d, nullptr);
    // Both the close button and the window's close box are tried while the portal has no choice.
    for (int32_t via = 0; via < 2; ++via) {
        if (via == 0)
            d->OnControl(d->closeButton);
        else
            d->OnCloseBox();
        EXPECT_EQ(AnswerBoxOver(d), Expect(385, 386, 0)) << via;
        // Answering the warning keeps the pick dialog open.
        EXPECT_EQ(editor->dialogChild, d) << via;
    }
    // While the viewer is in the game an add does nothing.
    viewerInGame = true;
    Pick(d, d->worldList, 0, d->addButton);
    EXPECT_TRUE(portal.enemyChoices.empty());
    viewerInGame = false;
    Pick(d, d->worldList, 0, d->addButton);
    // With one choice the close button closes the dialog without a box.
    d->OnControl(d->closeButton);
    RunFrames(30);
    EXPECT_EQ(editor->dialogChild, nullptr);
    EXPECT_EQ(portal.enemyChoices, std::vector<int32_t>({ 0 }));
}

TEST_F(ObjectDialogsBench, TheRoomMenuOpensTheMapTextWhichRefusesExtensionCharactersThenNgWords)
{
    // A one-word list whose text is 12 bytes long: 1 + 2 + 7 + 2 for the count, the word and two
    // line breaks.
    GetNGWordList().LoadText("1\r\nbadword\r\n", 12);
    CDungeonRoom* room = view->dungeon->Floor(0)->Rooms()[0];
    room->name = "old";
    const auto open = [&] {
        // Room-menu command 5 on room index 0 opens the map text dialog over the editor.
        view->OnContextMenuCommand(5, 0);
        RunFrames(30);
        return dynamic_cast<CMapTextDialog*>(editor->dialogChild);
    };
    CMapTextDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->textArea->GetText(), "old");

    struct Case {
        const char* text;
        int32_t refusal;
    };
    // The first text holds both an extension character and the NG word and is refused with 162, so
    // the character check runs first; the second holds only the NG word and is refused with 163.
    for (const Case& c : { Case { "a\xED\x40 badword", 162 }, Case { "x badword", 163 } }) {
        d->textArea->SetText(c.text);
        d->OnControl(d->okButton);
        EXPECT_EQ(AnswerBoxOver(d), Expect(113, c.refusal, 0)) << c.text;
        EXPECT_EQ(editor->dialogChild, d);
        EXPECT_EQ(d->textArea->GetText(), c.text) << "kept for correction";
        EXPECT_EQ(room->name, "old");
    }
    // Cancel keeps the stored text; a locked OK stores nothing and keeps the dialog.
    d->textArea->SetText("new");
    // Cancel closes without storing the edited text.
    d->OnControl(d->cancelButton);
    RunFrames(30);
    EXPECT_EQ(room->name, "old");
    d = open();
    ASSERT_NE(d, nullptr);
    d->textArea->SetText("new");
    // A locked OK leaves the dialog open, so the same dialog then takes the clear.
    viewerInGame = true;
    d->OnControl(d->okButton);
    EXPECT_EQ(room->name, "old");
    viewerInGame = false;
    // Clear empties the text; an empty text is stored as empty and marks the area edited.
    editor->editMark = 0;
    // Clear and OK store an empty name; that still counts as an edit and closes the dialog.
    d->OnControl(d->clearButton);
    d->OnControl(d->okButton);
    RunFrames(30);
    EXPECT_EQ(room->name, "");
    EXPECT_EQ(editor->editMark, 1);
    EXPECT_EQ(editor->dialogChild, nullptr);
    // An empty word list is loaded so later tests see no NG words.
    GetNGWordList().LoadText("0\r\n", 3);
}

TEST_F(ObjectDialogsBench, TheStatueDialogShowsTheStoredKindAndStoresOnlyOnOk)
{
    // The stub names type 40, whose name goes into the dialog's caption.
    SetObjectTypeNameLookup([](int32_t type) { return type == 40 ? "idol" : "other"; });
    CRoomObject statue;
    statue.type = 40;
    const auto open = [&] {
        OpenStatueDialog(editor, &statue);
        RunFrames(30);
        return dynamic_cast<CStatueDialog*>(editor->dialogChild);
    };
    struct Case {
        int32_t stored, picked;
        bool ok;
        int32_t shown, after;
    };
    const Case cases[] = {
        { 3, 1, false, 3, 3 }, // Cancel keeps the kind
        { 3, 1, true, 3, 1 },  // OK stores the row
        { 7, -1, true, -1, 7 }, // a kind beyond the rows selects nothing and OK keeps it
    };
    // Each case reopens the dialog on the same statue with the stored variant set first.
    for (const Case& c : cases) {
        statue.variant = c.stored;
        CStatueDialog* d = open();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->caption, ui::FormatText(GetText(327), "idol"));
        EXPECT_EQ(d->list->RowCount(), 5);
        // A stored variant of 7 with five rows selects nothing (-1), and OK with no row keeps 7.
        EXPECT_EQ(d->list->selectedRow, c.shown) << c.stored;
        d->list->selectedRow = c.picked;
        d->OnControl(c.ok ? d->okButton : d->cancelButton);
        RunFrames(30);
        EXPECT_EQ(statue.variant, c.after) << c.stored;
        EXPECT_EQ(editor->dialogChild, nullptr);
    }
    // While the viewer is in the game OK changes nothing and the dialog stays.
    CStatueDialog* d = open();
    ASSERT_NE(d, nullptr);
    d->list->selectedRow = 2;
    viewerInGame = true;
    d->OnControl(d->okButton);
    EXPECT_EQ(statue.variant, 7);
    EXPECT_EQ(editor->dialogChild, d);
    viewerInGame = false;
    // The default type-name lookup is restored for later tests.
    SetObjectTypeNameLookup(nullptr);
}

// Small item tables: kind 0 an equipment piece, kind 1 a usable item, except entry 2 of kind 1,
// which names no item.
const uint32_t* FixtureItemTables(int32_t kind, int32_t)
{
    // The tables are static and refilled on every call; the level argument is ignored.
    static uint32_t tables[2][kItemLevelEntries];
    for (int32_t i = 0; i < kItemLevelEntries; ++i) {
        tables[0][i] = MakeItemId(0, 0);
        // Category 99 makes an id that no equipment or usable record matches.
        tables[1][i] = i == 2 ? MakeItemId(99, 0) : MakeItemId(kFirstUsableCategory, 0);
    }
    // Kinds other than 0 and 1 get no table.
    return kind == 0 || kind == 1 ? tables[kind] : nullptr;
}

TEST_F(ObjectDialogsBench, ChestDialogsListTheFloorsItemRowsAndStoreTheRowIndexOnOk)
{
    SetItemLevelTableLookup(FixtureItemTables);
    // Names are read through the game record lookups so the cells can be compared to them.
    const std::string piece = GetEquipmentRecordById(MakeItemId(0, 0))->name;
    const std::string usable = GetUsableItemRecord(MakeItemId(kFirstUsableCategory, 0))->name;
    CRoomObject chest;
    for (const bool trap : { false, true }) {
        chest.type = trap ? 1 : 0;
        chest.variant = 3;
        const auto open = [&] {
            if (trap)
                OpenTrapChestContentsDialog(editor, &chest, world, 1);
            else
                OpenChestContentsDialog(editor, &chest, world, 1);
            RunFrames(30);
            return dynamic_cast<CChestContentsDialog*>(editor->dialogChild);
        };
        CChestContentsDialog* d = open();
        ASSERT_NE(d, nullptr);
        ASSERT_GT(d->list->RowCount(), 5) << trap;
        EXPECT_EQ(d->list->selectedRow, 3);
        const auto cell = [&](int32_t row, int32_t column) {
            const char* text = d->list->rows[static_cast<size_t>(row)]->texts[column];
            return std::string(text != nullptr ? text : "");
        };
        // The first column numbers a plain chest's rows from 1 and a trap chest's rows from 0.
        EXPECT_EQ(cell(0, 0), trap ? "0" : "1");
        EXPECT_EQ(cell(5, 0), trap ? "5" : "6");
        if (!trap) {
            EXPECT_EQ(cell(0, 1), piece);
        }
        // A plain chest has an equipment column first, so its usable-item column is 2 rather than
        // 1.
        const int32_t b = trap ? 1 : 2;
        EXPECT_EQ(cell(0, b), usable);
        EXPECT_EQ(cell(2, b), "") << "an id of no item";
        // Cancel after a change keeps the variant; OK stores the row index, not the shown number.
        d->list->selectedRow = 5;
        d->OnControl(d->cancelButton);
        RunFrames(30);
        EXPECT_EQ(chest.variant, 3);
        d = open();
        ASSERT_NE(d, nullptr);
        d->list->selectedRow = 5;
        viewerInGame = true;
        d->OnControl(d->okButton);
        EXPECT_EQ(chest.variant, 3) << "locked";
        EXPECT_EQ(editor->dialogChild, d);
        viewerInGame = false;
        d->OnControl(d->okButton);
        RunFrames(30);
        // Row 5, shown as 6 in a plain chest, is stored as 5.
        EXPECT_EQ(chest.variant, 5);
        EXPECT_EQ(editor->dialogChild, nullptr);
    }
    // Without item tables the list is empty, and OK keeps the variant.
    SetItemLevelTableLookup(nullptr);
    OpenChestContentsDialog(editor, &chest, world, 1);
    RunFrames(30);
    auto* d = dynamic_cast<CChestContentsDialog*>(editor->dialogChild);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->list->RowCount(), 0);
    d->OnControl(d->okButton);
    EXPECT_EQ(chest.variant, 5);
    // The game's record lookups are reinstalled for later tests.
    InstallGameRecordLookups();
}

} // namespace
