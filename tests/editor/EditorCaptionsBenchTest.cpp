// Every caption of the editor's screens against its box, screen by screen on the bench: each row of
// the table opens a screen over the editor (with an area loaded), and every window then shown, with
// its panels, has its captions measured with the font (see tests/ui/CaptionBoxes.h).
#include "../ui/CaptionBoxes.h"
#include "ObjectToolBench.h"

#include "editor/AreaPropertiesPanel.h"
#include "editor/AreaSlotDialogs.h"
#include "editor/AreaWordDialogs.h"
#include "editor/AreaWordEditor.h"
#include "editor/PlacementPalette.h"

#include <functional>

namespace {

using namespace objtool_bench;

// Fixture that adds two helpers to ObjectToolBench: one measures the captions of every open
// window, and one clears the dialog stack so each screen in the table starts from the bare editor.
class EditorCaptions : public ObjectToolBench {
protected:
    // Sweeps every non-null window in the window manager's list, not just the newest one. Any
    // caption that overflows anywhere on screen ends up in the returned list, and an empty list
    // means every caption fitted.
    std::vector<std::string> SweepAll()
    {
        std::vector<std::string> faults;
        for (const CWindowBase* w : g_pWindowManager->windows)
            if (w != nullptr)
                captions::Sweep(*w, faults);
        return faults;
    }
    // Closes the dialogs over the editor (and theirs), the top one first.
    void CloseDialogs()
    {
        // Each round closes the deepest dialog in the dialogChild chain, so a dialog's own child
        // goes first. With editor→A→B, round one closes B and round two closes A. The cap of four
        // ends the loop even if a dialog never clears.
        for (int n = 0; n < 4 && editor->dialogChild != nullptr; ++n) {
            CWindowBase* top = editor->dialogChild;
            while (top->dialogChild != nullptr)
                top = top->dialogChild;
            top->Close();
            // The loop reads editor->dialogChild again after these frames, so the close has to
            // take effect by then.
            RunFrames(30);
        }
    }
};

TEST_F(EditorCaptions, EveryCaptionOfTheEditorFitsItsBox)
{
    // The item-level lookup is installed before any screen opens, because screens such as chest
    // contents run after it.
    SetItemLevelTableLookup(FixtureItemTables);
    // tool and chest are captured by reference and carry over between rows. The chest placed in
    // the "object tool with a chest" row is reused by the chest, trap chest, enemy pick and statue
    // rows, so the table's order matters.
    CObjectPlacementTool* tool = nullptr;
    CRoomObject* chest = nullptr;
    struct Screen {
        const char* name;
        std::function<void()> open;
    };
    const Screen screens[] = {
        { "editor on a dungeon floor", [] {} },
        { "editor on the field", [&] { ShowWorld(world, 0); } },
        { "placement palette's tabs",
            [&] {
                // Clicks each category tab in turn. The single sweep afterwards only sees the
                // palette as the last tab left it.
                for (CTabButton* tab : g_pPlacementPalette->categoryTabs)
                    if (tab != nullptr)
                        g_pPlacementPalette->OnControl(tab);
            } },
        { "new area", [&] { OpenNewAreaDialog(editor); } },
        { "area name", [&] { OpenRenameAreaDialog(editor); } },
        { "free text", [&] { OpenAreaFreeTextDialog(editor); } },
        { "new world", [&] { OpenNewWorldDialog(editor); } },
        { "area settings", [&] { OpenAreaSettingsDialog(editor); } },
        { "load", [&] { OpenAreaLoadDialog(editor); } },
        { "save", [&] { OpenAreaSaveDialog(editor); } },
        { "word editor, each tab",
            [&] {
                OpenAreaWordEditor(editor);
                RunFrames(30);
                // An ASSERT inside this lambda returns from the lambda only, so the outer loop
                // still goes on to the later screens.
                auto* words = dynamic_cast<CAreaWordEditor*>(editor->dialogChild);
                ASSERT_NE(words, nullptr);
                // The sweep runs per tab here, because the outer sweep after open() would only
                // measure the last tab.
                for (int32_t k = 0; k < 4; ++k) {
                    words->tabControl->SelectTab(k);
                    words->OnControl(words->tabs[k]);
                    RunFrames(2);
                    for (const std::string& fault : SweepAll())
                        ADD_FAILURE() << "tab " << k << ": " << fault;
                }
            } },
        { "add word", [&] { OpenAddWordDialog(editor); } },
        { "word order", [&] { OpenWordOrderDialog(editor); } },
        { "object tool with a chest",
            [&] {
                ShowWorld(world, 1);
                tool = OpenTool();
                ASSERT_NE(tool, nullptr);
                chest = PlaceByClicks(tool, 0, 270);
                RightClickRoom(tool, 0, 0);
            } },
        { "object tool's counters at two digits",
            [&] {
                tool = OpenTool();
                ASSERT_NE(tool, nullptr);
                // Twelve gives the counter two digits, and UpdateCounters redraws it before the
                // sweep.
                room->gimmickCount = 12;
                tool->UpdateCounters();
            } },
        { "chest contents",
            [&] {
                tool = OpenTool();
                ASSERT_NE(tool, nullptr);
                // Fails this row alone if the earlier row placed no chest.
                ASSERT_NE(chest, nullptr);
                OpenChestContentsDialog(tool, chest, world, 1);
            } },
        { "trap chest contents",
            [&] {
                tool = OpenTool();
                ASSERT_NE(tool, nullptr);
                OpenTrapChestContentsDialog(tool, chest, world, 1);
            } },
        { "enemy pick", [&] { OpenEnemyPickDialogForPortal(editor, chest, world, 1); } },
        { "statue", [&] { OpenStatueDialog(editor, chest); } },
        { "room's map text", [&] { OpenMapTextDialogForRoom(editor, room); } },
    };
    // Faults are reported with ADD_FAILURE, not asserted, so every screen is measured.
    // SCOPED_TRACE labels each failure with its row's name.
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        screen.open();
        RunFrames(40);
        for (const std::string& fault : SweepAll())
            ADD_FAILURE() << fault;
        // Closing the dialogs leaves the world view as the row set it, for example
        // ShowWorld(world, 1), so later rows open over that view.
        CloseDialogs();
    }
}

} // namespace
