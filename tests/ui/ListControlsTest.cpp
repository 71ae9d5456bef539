// The combo box with its drop-down list, the list box and the list view driven frame by frame:
// sizes, what a click or a key selects and reports, and the states a window's changes leave.
#include "ListTestSupport.h"

#include "ui/controls/ComboBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ListView.h"
#include "ui/controls/ScrollBar.h"

#include <algorithm>
#include <map>
#include <thread>

namespace {

// A control that counts the presses the window hands it.
class Target : public CControl {
public:
    // Draws nothing and only counts presses. The count shows that a click outside an open
    // drop-down still reaches the control underneath.
    void Draw() override { }
    void OnMouseDown(float, float) override { ++presses; }
    int presses = 0;
};

// Twelve names, so a fixture helper can build at most twelve items.
const char* const kNames[] = { "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l" };

class Combo : public ListFixture {
protected:
    CComboBox* ComboWith(int32_t items)
    {
        CComboBox* combo = CreateComboBox(&window, 10, 10, 120, 20);
        for (int32_t i = 0; i < items; ++i)
            combo->AddItem(kNames[i], static_cast<uint32_t>(100 + i));
        window.SetFocusControl(combo);
        return combo;
    }
    // Row colours by the rows' screen y, from the glyphs of the last frame.
    std::map<int16_t, uint32_t> RowColours() const
    {
        // Later glyphs on the same y overwrite earlier ones. Each row's entry is therefore the
        // colour of its last glyph, which for these one-letter names is the row's colour.
        std::map<int16_t, uint32_t> out;
        for (const FontGlyph& g : Glyphs())
            out[g.y] = g.colour;
        return out;
    }
};

TEST_F(Combo, TheListTakesTheRowsItCanShowAndABarBeyondThem)
{
    CComboBox* combo = ComboWith(3);
    Idle(0, INPUT_KEY_CONFIRM);
    ASSERT_NE(combo->dropDown, nullptr);
    EXPECT_EQ(combo->dropDown->height, 82);
    // Three items fit, so the list gets no scroll bar.
    EXPECT_EQ(combo->dropDown->scrollBar, nullptr);
    Idle();
    // The combo's own text and the three rows.
    EXPECT_EQ(Glyphs().size(), 4u);
    combo->CloseList();
    combo->Clear();
    for (const char* name : kNames)
        combo->AddItem(name, 0);
    // With twelve items and index 9 selected, opening scrolls so that row 9 is visible.
    // firstVisible becomes 7, and rows 7 to 11 are shown.
    combo->selectedIndex = 9;
    combo->OpenList();
    Idle();
    CDropDownList* list = combo->dropDown;
    EXPECT_NE(list->scrollBar, nullptr);
    EXPECT_EQ(list->firstVisible, 7);
    EXPECT_EQ(list->highlighted, 9);
    const std::map<int16_t, uint32_t> rows = RowColours();
    const int16_t top = static_cast<int16_t>(SY(list, 1));
    ASSERT_EQ(rows.size(), 6u); // the combo's text and rows 7 to 11
    // Rows are 16 pixels apart, so top + 32 is row 9, the highlighted one, drawn red. The top row,
    // row 7, is black.
    EXPECT_EQ(rows.at(static_cast<int16_t>(top + 32)), 0xFFFF0000u);
    EXPECT_EQ(rows.at(top), 0xFF000000u);
}

TEST_F(Combo, ConfirmOpensWithoutChoosingThenChoosesEvenTheSameRow)
{
    CComboBox* combo = ComboWith(4);
    combo->selectedIndex = 2;
    Idle(0, INPUT_KEY_CONFIRM);
    ASSERT_NE(combo->dropDown, nullptr);
    EXPECT_TRUE(window.reports.empty());
    // The second confirm reports even though the row is still 2, the same row as before.
    Idle(0, INPUT_KEY_CONFIRM);
    EXPECT_EQ(window.reports, std::vector<std::string> { "control" });
    EXPECT_EQ(combo->selectedIndex, 2);
    Idle();
    // The list closes on the frame after the choice, not during the choice itself.
    EXPECT_EQ(combo->dropDown, nullptr);
    // Down, down (stopping at the last item), then confirm.
    Idle(0, INPUT_KEY_CONFIRM);
    Idle(INPUT_KEY_DOWN);
    // Starting at row 2, the first down reaches row 3, the last item, and the second down stays
    // there.
    Idle(INPUT_KEY_DOWN);
    Idle(0, INPUT_KEY_CONFIRM);
    EXPECT_EQ(combo->selectedIndex, 3);
    EXPECT_EQ(combo->GetSelectedValue(), 103u);
}

TEST_F(Combo, ClicksOnRowsTheBarColumnAndOutside)
{
    CComboBox* combo = ComboWith(12);
    auto* under = new Target();
    under->owner = &window;
    under->SetPosition(10, 200);
    under->SetControlSize(50, 20);
    window.AddControl(under, 1);
    // The combo's arrow box, 6 pixels in from the right edge of the 120-pixel-wide combo.
    const int32_t arrowX = SX(combo, 120 - 6), arrowY = SY(combo, 8);
    Click(arrowX, arrowY);
    CDropDownList* list = combo->dropDown;
    ASSERT_NE(list, nullptr);
    // The bar's column neither selects nor closes.
    Click(SX(list, list->width - 5), SY(list, 40));
    EXPECT_EQ(combo->dropDown, list);
    EXPECT_EQ(list->closeRequest, 0);
    EXPECT_TRUE(window.reports.empty());
    // A row: selected, reported, closed by the combo's next frame.
    Click(SX(list, 20), SY(list, 16 * 3 + 4));
    EXPECT_EQ(combo->selectedIndex, 3);
    EXPECT_EQ(window.reports.size(), 1u);
    Idle();
    EXPECT_EQ(combo->dropDown, nullptr);
    EXPECT_TRUE(window.overlayControls.empty());
    // A click outside closes the list and still reaches the control under it.
    Click(arrowX, arrowY);
    ASSERT_NE(combo->dropDown, nullptr);
    Click(SX(under, 5), SY(under, 5));
    Idle();
    EXPECT_EQ(combo->dropDown, nullptr);
    EXPECT_EQ(under->presses, 1);
    // The outside click added no report; the count is still the earlier row click's one.
    EXPECT_EQ(window.reports.size(), 1u);
    // A second arrow click closes at once.
    Click(arrowX, arrowY);
    ASSERT_NE(combo->dropDown, nullptr);
    Click(arrowX, arrowY);
    // The second arrow click closes the list immediately, without waiting for a frame.
    EXPECT_EQ(combo->dropDown, nullptr);
}

TEST_F(Combo, ClearingAnOpenComboIsSafeAnywhere)
{
    CComboBox* combo = ComboWith(12);
    combo->selectedIndex = 11;
    combo->OpenList();
    Idle();
    // Clearing while the list is open removes both the drop-down and its overlay entry right away.
    combo->Clear();
    EXPECT_EQ(combo->dropDown, nullptr);
    EXPECT_TRUE(window.overlayControls.empty());
    Idle();
    EXPECT_EQ(combo->GetSelectedValue(), 0u);
    // With no items, the combo draws no text at all.
    EXPECT_TRUE(Glyphs().empty());
    // A window that clears the combo in its report, from inside the list's frame.
    for (const char* name : kNames)
        combo->AddItem(name, 7);
    // The report arrives from inside the list's confirm handling, so Clear runs while the list is
    // still in the middle of its frame.
    window.onReport = [combo](CControl*) { combo->Clear(); };
    combo->OpenList();
    Idle();
    Idle(0, INPUT_KEY_CONFIRM);
    EXPECT_EQ(window.reports.size(), 1u);
    Idle();
    EXPECT_EQ(combo->dropDown, nullptr);
    EXPECT_TRUE(window.overlayControls.empty());
    // A selection the window set beyond the items.
    combo->AddItem("x", 5);
    // Index 4 lies beyond the single item. The value reads as 0, yet opening the list and
    // confirming still produces exactly one report.
    combo->selectedIndex = 4;
    Idle();
    EXPECT_EQ(combo->GetSelectedValue(), 0u);
    combo->OpenList();
    Idle();
    Idle(0, INPUT_KEY_CONFIRM);
    EXPECT_EQ(window.reports.size(), 1u);
}

TEST_F(Combo, SelectValueAndLosingTheFocus)
{
    CComboBox* combo = ComboWith(3);
    combo->SelectValue(102);
    EXPECT_EQ(combo->selectedIndex, 2);
    // A value no item carries leaves the selection where it was.
    combo->SelectValue(999);
    EXPECT_EQ(combo->selectedIndex, 2);
    combo->OpenList();
    Idle();
    window.SetFocusControl(nullptr);
    // Losing the focus closes the list immediately. Hiding the combo closes it on the next frame.
    EXPECT_EQ(combo->dropDown, nullptr);
    combo->OpenList();
    combo->hidden = 1;
    Idle();
    EXPECT_EQ(combo->dropDown, nullptr);
}

class ListBoxes : public ListFixture {
protected:
    CListBox* ListWith(int32_t items, int32_t visible = 5)
    {
        // Item values equal their index, and every item is blue. Five rows are visible by default.
        CListBox* list = CreateListBox(&window, 10, 10, 120, visible);
        for (int32_t i = 0; i < items; ++i)
            list->AddItem(kNames[i], static_cast<uint32_t>(i), 0x0000FF);
        return list;
    }
};

TEST_F(ListBoxes, SizeBarAndTheRowsAClickReaches)
{
    CListBox* list = ListWith(5);
    // Five items fit in a height of 84 with no bar. A sixth item adds a bar, which is registered
    // as the window's only overlay control.
    EXPECT_EQ(list->height, 84);
    EXPECT_EQ(list->scrollBar, nullptr);
    list->AddItem("f", 5, 0);
    ASSERT_NE(list->scrollBar, nullptr);
    EXPECT_EQ(window.overlayControls, std::vector<CControl*> { list->scrollBar });
    struct Case {
        int32_t rx, ry, selected;
    };
    // Rows start 2 pixels down and are 16 tall: y 2 to 17 is row 0, y 18 is row 1, and y 40 (38 /
    // 16 = 2) is row 2. x 1 and y 82 fall on the list's edges and select nothing.
    const Case cases[] = {
        { 20, 2, 0 },
        { 20, 17, 0 },
        { 20, 18, 1 },
        { 120 - 16, 40, 2 },
        { 120 - 15, 60, -1 }, // the rightmost 15 pixels belong to the bar
        { 1, 40, -1 },
        { 20, 82, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rx << "," << c.ry);
        list->selectedRow = -1;
        window.reports.clear();
        Click(SX(list, c.rx), SY(list, c.ry));
        EXPECT_EQ(list->selectedRow, c.selected);
        // The click reports, and a focused list box with a selection reports every frame besides.
        EXPECT_EQ(window.reports.size(), c.selected < 0 ? 0u : 3u);
    }
    list->Clear();
    EXPECT_EQ(list->scrollBar, nullptr);
    EXPECT_TRUE(window.overlayControls.empty());
}

TEST_F(ListBoxes, AClickBelowTheLastRowSelectsAndReportsNothing)
{
    CListBox* list = ListWith(2);
    // y 50 would be row 3, but only rows 0 and 1 exist.
    Click(SX(list, 20), SY(list, 2 + 16 * 3));
    EXPECT_EQ(list->selectedRow, -1);
    EXPECT_TRUE(window.reports.empty());
}

TEST_F(ListBoxes, KeysNeedASelectionAndReadOnlyIgnoresEverything)
{
    CListBox* list = ListWith(8);
    window.SetFocusControl(list);
    // With no selection, an arrow key neither moves nor reports.
    Idle(INPUT_KEY_DOWN);
    EXPECT_EQ(list->selectedRow, -1);
    EXPECT_TRUE(window.reports.empty());
    list->selectedRow = 4;
    Idle(INPUT_KEY_DOWN);
    EXPECT_EQ(list->selectedRow, 5);
    // Moving to row 5 scrolls by one, so rows 1 to 5 fill the five visible lines.
    EXPECT_EQ(list->firstVisible, 1);
    Idle(INPUT_KEY_UP);
    EXPECT_EQ(list->selectedRow, 4);
    EXPECT_EQ(window.reports.size(), 2u);
    // Read-only stops keys, clicks and the per-frame reports of a focused, selected list box
    // alike.
    list->readOnly = 1;
    window.reports.clear();
    Idle(INPUT_KEY_DOWN);
    Click(SX(list, 20), SY(list, 4));
    EXPECT_EQ(list->selectedRow, 4);
    EXPECT_TRUE(window.reports.empty());
    // It still draws: the rows visible, the selected one red.
    Idle();
    size_t red = 0;
    for (const FontGlyph& g : Glyphs())
        red += g.colour == 0xFFFF0000u ? 1 : 0;
    // Rows 1 to 5 are visible, one letter each, and only row 4 is red.
    EXPECT_EQ(Glyphs().size(), 5u);
    EXPECT_EQ(red, 1u);
}

class ListViews : public ListFixture {
protected:
    CListView* ViewWith(int32_t rows, int32_t visible = 10)
    {
        // Two columns, 30 and 140 pixels wide. Names repeat every twelve rows, and each row's
        // value is its index.
        CListView* view = CreateListView(&window, 10, 10, visible);
        view->AddColumn(30, "No");
        view->AddColumn(140, "Name");
        for (int32_t i = 0; i < rows; ++i)
            view->AddRow(kNames[i % 12], static_cast<uint32_t>(i));
        window.SetFocusControl(view);
        return view;
    }
};

TEST_F(ListViews, SizeGrowsForTheBar)
{
    CListView* view = ViewWith(10);
    EXPECT_EQ(view->width, 174);
    EXPECT_EQ(view->height, 180);
    EXPECT_EQ(view->scrollBar, nullptr);
    view->AddRow("k", 10);
    // An eleventh row, beyond the ten visible, adds the bar and widens the view by 13 pixels, from
    // 174 to 187.
    EXPECT_EQ(view->width, 187);
    EXPECT_NE(view->scrollBar, nullptr);
}

TEST_F(ListViews, ClickBandsDoubleClicksAndUnselectableRows)
{
    CListView* view = ViewWith(20);
    // With row 4 at the top, y 17 and above is the header. y 18 to 35 is row 4, y 36 begins row 5,
    // 36 + 16 is row 6 and 36 + 32 is row 7.
    view->SetFirstVisible(4);
    view->SetRowSelectable(6, 0);
    struct Case {
        int32_t ry;
        bool doubleClick;
        int32_t selected;
        const char* report;
    };
    const Case cases[] = {
        { 17, false, -1, nullptr }, // the header
        { 18, false, 4, "control" },
        { 35, false, 4, "control" },
        { 36, false, 5, "control" },
        { 36 + 16, false, -1, nullptr }, // row 6 cannot be selected
        { 36 + 16, true, -1, nullptr },
        { 36 + 32, true, 7, "double" },
        { 178, false, -1, nullptr }, // the bottom border
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ry);
        view->selectedRow = -1;
        window.reports.clear();
        Click(SX(view, 40), SY(view, c.ry), c.doubleClick);
        EXPECT_EQ(view->selectedRow, c.selected);
        if (c.report == nullptr)
            EXPECT_TRUE(window.reports.empty());
        else
            EXPECT_EQ(window.reports, std::vector<std::string> { c.report });
    }
    EXPECT_EQ(view->IsRowSelectable(6), 0);
    // A row index past the end reads as unselectable.
    EXPECT_EQ(view->IsRowSelectable(99), 0);
}

TEST_F(ListViews, ArrowsSkipUnselectableRowsAndConfirmReportsEvenWhileDragging)
{
    CListView* view = ViewWith(20);
    for (int32_t row : { 1, 2, 19 })
        view->SetRowSelectable(row, 0);
    view->selectedRow = 0;
    // Up from row 0 has nowhere to go, so nothing is reported.
    Idle(INPUT_KEY_UP);
    EXPECT_TRUE(window.reports.empty());
    Idle(INPUT_KEY_DOWN);
    // Down from row 0 skips the unselectable rows 1 and 2 and lands on row 3.
    EXPECT_EQ(view->selectedRow, 3);
    EXPECT_EQ(window.reports, std::vector<std::string> { "control" });
    view->selectedRow = 18;
    window.reports.clear();
    // Row 19, the last row, cannot be selected, so down from 18 neither moves nor scrolls.
    Idle(INPUT_KEY_DOWN);
    EXPECT_TRUE(window.reports.empty());
    EXPECT_EQ(view->firstVisible, 0);
    Idle(INPUT_KEY_UP);
    EXPECT_EQ(view->selectedRow, 17);
    // Reaching row 17 scrolls the view so rows 8 to 17 fill the ten visible lines.
    EXPECT_EQ(view->firstVisible, 8);
    // Grab the thumb: keys stop, confirm still reports.
    CListViewScrollBar* bar = view->scrollBar;
    // A point 3 pixels inside the thumb, which begins 17 pixels below the bar's top plus its
    // thumbPosition.
    const int32_t bx = SX(bar, 6), thumb = SY(bar, 17 + bar->thumbPosition + 3);
    Frame(bx, thumb, true);
    ASSERT_EQ(bar->grabbed, 1);
    window.reports.clear();
    // While the thumb is held, arrow keys leave the selection unchanged.
    Frame(bx, thumb, true, INPUT_KEY_UP);
    EXPECT_EQ(view->selectedRow, 17);
    Frame(bx, thumb, true, 0, INPUT_KEY_CONFIRM);
    EXPECT_EQ(window.reports, std::vector<std::string> { "confirm" });
    Frame(bx, thumb, false);
    view->ClearRows();
    EXPECT_EQ(view->selectedRow, -1);
    // Clearing the rows resets the selection, but the bar stays.
    EXPECT_NE(view->scrollBar, nullptr);
    window.reports.clear();
    Idle(INPUT_KEY_DOWN, INPUT_KEY_CONFIRM);
    EXPECT_TRUE(window.reports.empty());
    // A worker's late write to a cleared row is dropped.
    view->SetCellText(3, 1, "late");
    view->SetCellImage(3, 7, 8, 8, 0, 0, 1, 1, "late", 1);
}

TEST_F(ListViews, ReportsArriveWithTheLockFree)
{
    CListView* view = ViewWith(5);
    bool freeInReport = false;
    // The lock is tried from another thread, joined before the report returns. The attempt
    // succeeds only if the view has released its lock before calling the window.
    window.onReport = [&](CControl*) {
        std::thread other([&] {
            freeInReport = view->lock.TryLock();
            if (freeInReport)
                view->lock.Unlock();
        });
        other.join();
    };
    // y 20 lies just below the header and hits row 0.
    Click(SX(view, 40), SY(view, 20));
    ASSERT_EQ(window.reports.size(), 1u);
    EXPECT_TRUE(freeInReport);
}

TEST_F(ListViews, CellsDrawTextImagesAndHiddenKinds)
{
    CListView* view = ViewWith(3);
    view->SetCellText(0, 1, "xy");
    view->SetCellImage(1, 1, 12, 10, 0.0f, 0.0f, 0.5f, 0.5f, "zz", 1);
    view->SetCellImage(2, 1, 12, 10, 0.0f, 0.0f, 0.5f, 0.5f, "w", 0);
    view->rows[2]->kinds[0] = 7;
    view->SetRowSelectable(2, 0);
    view->selectedRow = 1;
    Idle();
    std::map<int16_t, std::vector<FontGlyph>> byRow;
    for (const FontGlyph& g : Glyphs())
        byRow[g.y].push_back(g);
    const auto rowY = [&](int32_t i) { return static_cast<int16_t>(SY(view, 18 + 16 * i + 1)); };
    // Rows 0 and 1 each show three glyphs: the one-letter name plus the two-letter cell text. In
    // row 1 the second glyph is the image cell's first letter, red because the row is selected.
    ASSERT_EQ(byRow[rowY(0)].size(), 3u);
    ASSERT_EQ(byRow[rowY(1)].size(), 3u);
    EXPECT_EQ(byRow[rowY(1)][1].colour, 0xFFFF0000u);
    // The image cell's text starts after the picture: column x + 12 + 4.
    EXPECT_EQ(byRow[rowY(1)][1].x, SX(view, 2 + 30 + 12 + 4));
    // Row 2: its first cell hidden, the image not shown so its text sits where a text cell's would.
    ASSERT_EQ(byRow[rowY(2)].size(), 1u);
    EXPECT_EQ(byRow[rowY(2)][0].x, SX(view, 2 + 30 + 2));
    // Row 2 shows only the single letter "w", grey because the row cannot be selected.
    EXPECT_EQ(byRow[rowY(2)][0].colour, 0xFF888888u);
}

} // namespace
