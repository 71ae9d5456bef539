// The scroll bars of the three lists: their metrics and thumb position, dragging, the arrows'
// repeat on the test clock, and the focus rules of the list bars.
#include "ListTestSupport.h"

#include "ui/controls/ComboBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ListView.h"
#include "ui/controls/ScrollBar.h"

namespace {

// Builds each control on the ListFixture window and hands it back filled; a test that builds
// several in a loop calls window.ReleaseControls between them so each case starts with an empty
// window.
class ScrollBars : public ListFixture {
protected:
    CListBox* ListBoxWith(int32_t visible, int32_t items)
    {
        CListBox* list = CreateListBox(&window, 10, 0, 120, visible);
        for (int32_t i = 0; i < items; ++i)
            list->AddItem("row", static_cast<uint32_t>(i), 0x000000);
        return list;
    }
    CListView* ListViewWith(int32_t visible, int32_t rows)
    {
        CListView* view = CreateListView(&window, 10, 0, visible);
        view->AddColumn(30, "No");
        view->AddColumn(140, "Name");
        for (int32_t i = 0; i < rows; ++i)
            view->AddRow("row", static_cast<uint32_t>(i));
        return view;
    }
    CDropDownList* OpenDropDown(int32_t visible, int32_t items)
    {
        CComboBox* combo = CreateComboBox(&window, 10, 200, 120, 20);
        // visibleRows and the items are set before OpenList, and only the drop-down in place after
        // OpenList is returned.
        combo->visibleRows = visible;
        for (int32_t i = 0; i < items; ++i)
            combo->AddItem("item", static_cast<uint32_t>(i));
        combo->OpenList();
        return combo->dropDown;
    }
};

// The count-up the thumb position is defined by.
int32_t CountedThumb(int32_t first, float ratio, int32_t range)
{
    // Otherwise this finds the smallest p with p * ratio greater than first, capped at range: with
    // ratio 5 and first 5, p passes 0 and 1 and stops at 2, since 10 > 5.
    if (first == 0)
        return 0;
    int32_t p = 0;
    while (static_cast<float>(p) * ratio <= static_cast<float>(first))
        ++p;
    return p > range ? range : p;
}

TEST_F(ScrollBars, MetricsAndThumbPositionsByClassAndSize)
{
    enum Kind { DROP_DOWN, LIST_BOX, LIST_VIEW };
    struct Case {
        Kind kind;
        int32_t rows, visible;
        int32_t height, thumb, range;
        float ratio;
        std::vector<std::pair<int32_t, int32_t>> firstToThumb;
    };
    // In every row thumb plus range equals height minus 34, and ratio is the hidden rows over
    // range: 40 rows with 5 visible give 35 / 7 = 5.
    const Case cases[] = {
        { DROP_DOWN, 12, 5, 81, 40, 7, 1.0f, { { 0, 0 }, { 3, 4 }, { 7, 7 } } },
        // The minimum thumb of 10: the travel shrinks and each pixel is worth more rows.
        { DROP_DOWN, 100, 5, 81, 10, 37, 95.0f / 37.0f, { { 1, 1 }, { 50, 20 }, { 95, 37 } } },
        { LIST_BOX, 6, 5, 81, 46, 1, 1.0f, { { 1, 1 } } },
        { LIST_BOX, 40, 5, 81, 40, 7, 5.0f, { { 1, 1 }, { 5, 2 }, { 34, 7 }, { 35, 7 } } },
        { LIST_VIEW, 12, 10, 177, 141, 2, 1.0f, { { 1, 2 }, { 2, 2 } } },
        // Bars shorter than the minimum thumb plus the arrows: the thumb shrinks to leave one
        // pixel of travel instead of the travel going negative.
        { LIST_VIEW, 10, 3, 65, 30, 1, 7.0f, { { 3, 1 }, { 7, 1 } } },
        { LIST_BOX, 10, 3, 49, 14, 1, 7.0f, { { 7, 1 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " rows " << c.rows << " visible " << c.visible);
        CScrollBarBase* bar = nullptr;
        // One setter per case, so the same checks run on all three classes.
        std::function<void(int32_t)> scroll;
        if (c.kind == DROP_DOWN) {
            CDropDownList* list = OpenDropDown(c.visible, c.rows);
            bar = list->scrollBar;
            scroll = [list](int32_t f) { list->SetFirstVisible(f); };
        } else if (c.kind == LIST_BOX) {
            CListBox* list = ListBoxWith(c.visible, c.rows);
            bar = list->scrollBar;
            scroll = [list](int32_t f) { list->SetFirstVisible(f); };
        } else {
            CListView* view = ListViewWith(c.visible, c.rows);
            bar = view->scrollBar;
            scroll = [view](int32_t f) { view->SetFirstVisible(f); };
        }
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->height, c.height);
        EXPECT_EQ(bar->thumbLength, c.thumb);
        EXPECT_EQ(bar->trackRange, c.range);
        EXPECT_FLOAT_EQ(bar->ratio, c.ratio);
        for (auto [first, thumb] : c.firstToThumb) {
            scroll(first);
            // The thumb is synced after each scroll, before its position is read.
            bar->SyncThumb();
            EXPECT_EQ(bar->thumbPosition, thumb) << "first " << first;
        }
        // The next case builds its control on an empty window.
        window.ReleaseControls();
    }
}

TEST_F(ScrollBars, TheDirectThumbPositionMatchesTheCountUp)
{
    // Every first position of every size, with the thumb read straight after SetFirstVisible and
    // no SyncThumb call, must give the same value as the count-up.
    for (int32_t visible : { 3, 5, 8 }) {
        for (int32_t rows = visible + 1; rows < 260; rows += 7) {
            CListBox* list = ListBoxWith(visible, rows);
            CListScrollBar* bar = list->scrollBar;
            for (int32_t first = 0; first <= rows - visible; ++first) {
                list->SetFirstVisible(first);
                ASSERT_EQ(bar->thumbPosition, CountedThumb(first, bar->ratio, bar->trackRange))
                    << visible << " " << rows << " " << first;
            }
            window.ReleaseControls();
        }
    }
}

TEST_F(ScrollBars, DraggingTheThumbScrollsAndTheBottomShowsTheLastPage)
{
    CListView* view = ListViewWith(10, 150);
    CListViewScrollBar* bar = view->scrollBar;
    ASSERT_NE(bar, nullptr);
    // The bar sits where the old right edge was; the view grew by 13 around it.
    EXPECT_EQ(view->width, 187);
    EXPECT_EQ(bar->x, view->x + 172);
    // Both points are inside the thumb at position 0, 17 down in the bar; pressing 2 below
    // thumbTop grabs it.
    const int32_t bx = SX(bar, 6), thumbTop = SY(bar, 17);
    Frame(bx, thumbTop + 2, true);
    ASSERT_EQ(bar->grabbed, 1);
    // A 30-pixel drag moves the thumb 30, and the first row becomes 30 * ratio truncated.
    Frame(bx, thumbTop + 2 + 30, true);
    EXPECT_EQ(bar->thumbPosition, 30);
    EXPECT_EQ(view->firstVisible, static_cast<int32_t>(30 * bar->ratio));
    // Dragging far past either end clamps the thumb to 0 or trackRange, and the bottom shows the
    // last page, 150 - 10 = 140.
    Frame(bx, thumbTop + 500, true);
    EXPECT_EQ(bar->thumbPosition, bar->trackRange);
    EXPECT_EQ(view->firstVisible, 150 - 10);
    Frame(bx, thumbTop - 500, true);
    EXPECT_EQ(view->firstVisible, 0);
    EXPECT_EQ(bar->thumbPosition, 0);
    Frame(bx, thumbTop - 500, false);
    EXPECT_EQ(bar->grabbed, 0);
}

TEST_F(ScrollBars, AnArrowStepsAtThePressAfterTheDelayThenEveryFiftyMilliseconds)
{
    CListBox* list = ListBoxWith(5, 40);
    CListScrollBar* bar = list->scrollBar;
    // thumb is a point off the arrow, used to move the held button away from it.
    const int32_t bx = SX(bar, 6), downArrow = SY(bar, bar->height - 8), thumb = SY(bar, 17 + 5);
    struct Step {
        uint32_t advanceMs;
        int32_t y;
        int32_t first;
    };
    const Step steps[] = {
        { 0, downArrow, 1 },   // the press steps at once
        { 500, downArrow, 1 }, // not yet more than 500 ms
        { 1, downArrow, 1 },   // past the delay: the repeat starts, counted from here
        { 50, downArrow, 1 },
        { 1, downArrow, 2 },
        { 51, downArrow, 3 },
        { 20, downArrow, 3 },
        { 200, thumb, 3 },    // off the arrow the repeat pauses
        { 0, downArrow, 4 },  // and comes back without a new delay
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        // Each step moves the test clock first and then runs one frame with the button held at
        // that point.
        clock.Advance(s.advanceMs);
        Frame(bx, s.y, true);
        EXPECT_EQ(list->firstVisible, s.first);
    }
    // Moving off the arrow and back leaves it held until the button is let go, and letting go
    // stops the repeat as well.
    EXPECT_EQ(bar->downHeld, 1);
    Frame(bx, downArrow, false);
    EXPECT_EQ(bar->downHeld, 0);
    EXPECT_EQ(bar->downRepeating, 0);
    // The up arrow the same way upwards.
    Frame(bx, SY(bar, 8), true);
    // The press on the up arrow steps at once, from 4 back to 3.
    EXPECT_EQ(list->firstVisible, 3);
    EXPECT_EQ(bar->upHeld, 1);
}

TEST_F(ScrollBars, ListBarsNeedTheWindowFocusAndAClickFocusesTheList)
{
    CListBox* list = ListBoxWith(5, 40);
    CListBox* other = ListBoxWith(5, 2);
    window.SetFocusControl(other);
    CListScrollBar* bar = list->scrollBar;
    const int32_t bx = SX(bar, 6), downArrow = SY(bar, bar->height - 8);
    // With the window unfocused, the list bar ignores the click.
    window.focused = 0;
    Click(bx, downArrow);
    EXPECT_EQ(list->firstVisible, 0);
    window.focused = 1;
    Click(bx, downArrow);
    EXPECT_EQ(list->firstVisible, 1);
    // The click that scrolls also takes the focus from the other list.
    EXPECT_EQ(window.focusedControl, list);
    // The drop-down's bar works whatever the window's focus.
    CDropDownList* drop = OpenDropDown(5, 12);
    window.focused = 0;
    Click(SX(drop->scrollBar, 6), SY(drop->scrollBar, drop->scrollBar->height - 8));
    EXPECT_EQ(drop->firstVisible, 1);
}

TEST_F(ScrollBars, ShortListsScrollByKeysAndArrows)
{
    // Ten rows with three shown: twelve down keys from row 0 stop at the last row 9, the first
    // visible row stops at 10 - 3 = 7, and the thumb reaches trackRange 1.
    CListBox* list = ListBoxWith(3, 10);
    CListView* view = ListViewWith(3, 10);
    view->SetPosition(10, 100);
    list->selectedRow = 0;
    view->selectedRow = 0;
    for (CControl* c : { static_cast<CControl*>(list), static_cast<CControl*>(view) }) {
        window.SetFocusControl(c);
        for (int i = 0; i < 12; ++i)
            Idle(INPUT_KEY_DOWN);
    }
    EXPECT_EQ(list->selectedRow, 9);
    EXPECT_EQ(list->firstVisible, 7);
    EXPECT_EQ(list->scrollBar->thumbPosition, 1);
    EXPECT_EQ(view->selectedRow, 9);
    EXPECT_EQ(view->firstVisible, 7);
    EXPECT_EQ(view->scrollBar->thumbPosition, 1);
    // The up arrows are above their thumbs' reach and step back one row each.
    Click(SX(list->scrollBar, 6), SY(list->scrollBar, 8));
    Click(SX(view->scrollBar, 6), SY(view->scrollBar, 8));
    EXPECT_EQ(list->firstVisible, 6);
    EXPECT_EQ(view->firstVisible, 6);
    // A click 3 above the bar's bottom is on the down arrow and steps forward one row again.
    Click(SX(list->scrollBar, 6), SY(list->scrollBar, list->scrollBar->height - 3));
    EXPECT_EQ(list->firstVisible, 7);
}

} // namespace
