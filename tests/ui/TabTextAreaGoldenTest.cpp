// A dialog with a tab control and a text area on the real operator start-up: probes of the tabs'
// cut corners and of the panel edge the selected tab covers, and golden snapshots of the tab row
// and of the text area with a selection. After an intended change regenerate them with
// VELDRAN_REGENERATE_GOLDEN=1 and look at them.
#include "UiBench.h"

#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "platform/gfx/ImageIo.h"
#include "ui/controls/TabControl.h"
#include "ui/controls/TextArea.h"

#include <cstdlib>

namespace {

class TabsDialog : public CWindowBase {
public:
    TabsDialog() { runningPhase = StandardRunningPhase; }
    void Open() override
    {
        CWindowBase::Open();
        interactive = 1;
        state = WINDOW_SHOWN;
        caption = "Tabs";
        SetSize(360, 240);
        MoveTo(100, 100);
        tabs = CreateTabControl(this, 10, 10, 330, 90);
        for (const char* name : { "Map", "Units", "Words" })
            tabs->AddTab(CreateTabButton(this, 70, 20, name));
        tabs->tabs[2]->enabled = 0;
        tabs->SelectTab(0);
        area = CreateTextArea(this, 10, 120, 40, 3);
    }
    void Draw() override
    {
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
    void OnControl(CControl* control) override { reported = control; }

    CTabControl* tabs = nullptr;
    CTextArea* area = nullptr;
    CControl* reported = nullptr;
};

class TabTextAreaGolden : public UiBench {
protected:
    // The dialog's client area starts at (102, 121).
    static constexpr int32_t kClientX = 102, kClientY = 121;

    TabsDialog* Open()
    {
        auto* dialog = new TabsDialog();
        g_pWindowManager->OpenWindow(dialog, 1);
        RunFrames(2);
        return dialog;
    }
};

TEST_F(TabTextAreaGolden, TabsJoinThePanelAndCutTheirCorners)
{
    TabsDialog* dialog = Open();
    MouseTo(790, 590);
    RunFrames(1);
    const int32_t row = kClientY + 10;
    // Tab 0 is selected: lifted 3 pixels, its body grey and joined to the panel; tab 1 starts inset
    // at 185 and tab 2 at 255, both with the top corners cut.
    EXPECT_EQ(Probe(150, row - 3 + 8), 0xAAAAAAu);
    EXPECT_EQ(Probe(150, row + 20), 0xAAAAAAu) << "the panel's light edge under the selected tab";
    EXPECT_EQ(Probe(220, row + 20), 0xEEEEEEu) << "the panel's light edge beside it";
    // The cut corners show the window's background, as the row above the tab does.
    for (int32_t x : { 255, 324 }) {
        EXPECT_NE(Probe(x, row), 0xAAAAAAu) << x;
        EXPECT_NE(Probe(x, row), 0xFFFFFFu) << x;
        EXPECT_TRUE(Near(Probe(x, row), Probe(x, row - 1))) << x;
    }
    EXPECT_EQ(Probe(258, row), 0xFFFFFFu) << "tab 2's light top edge";
    ExpectGolden("tabs_row.png", Crop(kClientX, kClientY, 340, 105), 340, 105);
    // A click on tab 1 selects it and reports the tab; the disabled tab 2 takes no click.
    Click(230, row + 10);
    EXPECT_EQ(dialog->reported, dialog->tabs->tabs[1]);
    dialog->reported = nullptr;
    Click(290, row + 10);
    EXPECT_EQ(dialog->reported, nullptr);
    EXPECT_EQ(dialog->tabs->selectedTab, dialog->tabs->tabs[1]);
}

TEST_F(TabTextAreaGolden, TextAreaWithASelection)
{
    TabsDialog* dialog = Open();
    EXPECT_EQ(dialog->area->width, 322);
    EXPECT_EQ(dialog->area->height, 53);
    Click(kClientX + 20, kClientY + 130);
    Type("The north gate\ropens at dawn.");
    CTextAreaModel& m = dialog->area->model;
    m.caretCol = m.anchorCol = m.remembered = 4;
    m.caretRow = m.anchorRow = 0;
    m.CaretDown(true);
    MouseTo(790, 590);
    RunFrames(1);
    EXPECT_EQ(dialog->area->GetText(), "The north gate\nopens at dawn.");
    ExpectGolden("text_area_selection.png", Crop(kClientX, kClientY + 115, 335, 62), 335, 62);
}

} // namespace
