// A dialog with each list control and edit box on the real operator start-up, a drop-down and the
// edit menu open: a regression snapshot of their look. After an intended change regenerate it with VELDRAN_REGENERATE_GOLDEN=1
// and look at it.
#include "UiBench.h"

#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "platform/gfx/ImageIo.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ListView.h"
#include "ui/controls/ScrollBar.h"
#include "ui/menus/EditContextMenu.h"

#include <cstdlib>

namespace {

const char* const kItems[] = { "Plains", "Forest", "Marsh", "Desert", "Tundra", "Coast",
                               "Hills", "Caves", "Ruins", "Tower", "Keep", "Gate" };

class ControlsDialog : public CWindowBase {
public:
    ControlsDialog() { runningPhase = StandardRunningPhase; }
    void Open() override
    {
        CWindowBase::Open();
        interactive = 1;
        state = WINDOW_SHOWN;
        caption = "Controls";
        SetSize(360, 300);
        MoveTo(100, 100);
        combo = CreateComboBox(this, 10, 10, 150, 20);
        for (uint32_t i = 0; i < 12; ++i)
            combo->AddItem(kItems[i], i);
        combo->selectedIndex = 3;
        list = CreateListBox(this, 10, 130, 150, 5);
        const uint32_t colours[] = { 0x000000, 0x0000CC, 0x008800, 0x000000 };
        for (uint32_t i = 0; i < 8; ++i)
            list->AddItem(kItems[i], i, colours[i % 4]);
        list->selectedRow = 1;
        view = CreateListView(this, 175, 10, 6);
        view->AddColumn(30, "No");
        view->AddColumn(120, "Name");
        const char* const numbers[] = { "1", "2", "3", "4", "5", "6", "7", "8", "9" };
        for (uint32_t i = 0; i < 9; ++i) {
            view->AddRow(numbers[i], i);
            view->SetCellText(static_cast<int32_t>(i), 1, kItems[i]);
        }
        view->SetCellImage(0, 1, 14, 13, 17 / 512.0f, 450 / 512.0f, 31 / 512.0f, 463 / 512.0f, "Plains", 1);
        view->SetRowSelectable(4, 0);
        view->selectedRow = 2;
        edit = CreateEditBox(this, 175, 140, 16, 0, 20);
        number = CreateNumberEditBox(this, 175, 170, 6, 0, 20);
        masked = CreateAlnumEditBox(this, 240, 170, 8, 0, 20);
    }
    void Draw() override
    {
        // Frame and background first, then the controls' three passes, so an open drop-down covers
        // the text of the controls under it.
        if (g_pPrimitiveBatcher == nullptr)
            return;
        g_pFontRenderer->ResetQueues();
        g_pPrimitiveBatcher->Begin(100);
        DrawClientBackground();
        DrawFrame();
        g_pPrimitiveBatcher->End();
        g_pFontRenderer->Flush();
        DrawAllControls();
    }

    CComboBox* combo = nullptr;
    CListBox* list = nullptr;
    CListView* view = nullptr;
    CEditBox* edit = nullptr;
    CNumberEditBox* number = nullptr;
    CAlnumEditBox* masked = nullptr;
};

class ListGolden : public UiBench { };

TEST_F(ListGolden, ADialogWithEachControlAnOpenDropDownAndTheEditMenu)
{
    auto* dialog = new ControlsDialog();
    g_pWindowManager->OpenWindow(dialog, 1);
    RunFrames(2);
    const int32_t cx = 100 + 2, cy = 100 + 21;
    for (auto [box, text] : { std::pair<CEditBox*, const char*> { dialog->edit, "Veldran" },
                              { dialog->number, "1234" }, { dialog->masked, "secret" } }) {
        Click(cx + static_cast<int32_t>(box->x) + 5, cy + static_cast<int32_t>(box->y) + 5);
        Type(text);
    }
    EXPECT_EQ(dialog->masked->text, "secret");
    // The combo's arrow box opens its list.
    Click(100 + 2 + 10 + 150 - 6, 100 + 21 + 10 + 8);
    ASSERT_NE(dialog->combo->dropDown, nullptr);
    // The edit menu for the first box, Paste greyed (the clipboard is empty).
    ASSERT_NE(g_pEditContextMenu, nullptr);
    g_pEditContextMenu->ShowFor(dialog->edit, 280, 318);
    g_pEditContextMenu->SetItemEnabled(CEditContextMenu::CUT, 1);
    g_pEditContextMenu->SetItemEnabled(CEditContextMenu::COPY, 1);
    g_pEditContextMenu->SetItemEnabled(CEditContextMenu::PASTE, 0);
    MouseTo(790, 590);
    RunFrames(2);
    ASSERT_EQ(g_pEditContextMenu->state, WINDOW_SHOWN);
    ASSERT_NE(dialog->combo->dropDown->scrollBar, nullptr);
    ASSERT_NE(dialog->list->scrollBar, nullptr);
    ASSERT_NE(dialog->view->scrollBar, nullptr);
    ExpectGolden("controls_dialog.png", Crop(100, 100, 360, 300), 360, 300);
}

} // namespace
