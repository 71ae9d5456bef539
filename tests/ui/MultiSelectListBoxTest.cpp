// The multi-select list box on the bare null device: the click rules with their modifiers and the
// anchor, the Up and Down keys, and what Clear leaves.
#include "ListTestSupport.h"

#include "platform/input/KeyCodes.h"
#include "ui/controls/MultiSelectListBox.h"
#include "ui/controls/ScrollBar.h"

namespace {

using namespace plat::input;

const char* const kRows[] = { "r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7" };

class MultiSelect : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        box = CreateMultiSelectListBox(&window, 10, 10, 120.0f, 4);
        for (const char* row : kRows)
            box->AddItem(row, 0, 0x000000);
        window.SetFocusControl(box);
    }
    void Modifiers(bool shift, bool ctrl)
    {
        env.input.keys[kKeyLShift] = shift ? 0x80 : 0;
        env.input.keys[kKeyRControl] = ctrl ? 0x80 : 0;
    }
    void ClickRow(int32_t visibleRow, bool shift = false, bool ctrl = false)
    {
        Modifiers(shift, ctrl);
        Click(SX(box, 20), SY(box, 2 + 16 * visibleRow + 5));
        Modifiers(false, false);
    }
    void Key(uint8_t bit, bool shift = false, bool ctrl = false)
    {
        Modifiers(shift, ctrl);
        Idle(bit);
        Modifiers(false, false);
    }
    std::string Selected() const
    {
        std::string out;
        for (uint8_t b : box->selection)
            out += b != 0 ? 'x' : '.';
        return out;
    }

    CMultiSelectListBox* box = nullptr;
};

TEST_F(MultiSelect, ClicksFollowTheModifierAndAnchorRules)
{
    EXPECT_EQ(box->height, 4 * 16 + 4);
    ASSERT_NE(box->scrollBar, nullptr);
    struct Step {
        int32_t row;
        bool shift, ctrl;
        const char* selection;
        int32_t cursor, anchor;
    };
    const Step steps[] = {
        { 1, false, false, ".x......", 1, 1 }, // plain: exactly that row
        { 3, false, true, ".x.x....", 3, 3 },  // Ctrl: toggles on, anchor moves
        { 1, false, true, "...x....", 1, 1 },  // Ctrl on a selected row: off, the others stay
        { 3, true, false, ".xxx....", 3, 1 },  // Shift: the range from the Ctrl-clicked row only
        { 0, true, false, "xx......", 0, 1 },  // Shift again: the range replaces the selection
        { 3, false, true, "xx.x....", 3, 3 },
        { 2, true, true, "xxxx....", 2, 3 },   // Shift+Ctrl: adds the range
    };
    int reports = 0;
    for (const Step& s : steps) {
        ClickRow(s.row, s.shift, s.ctrl);
        EXPECT_EQ(Selected(), s.selection) << "row " << s.row;
        EXPECT_EQ(box->selectedRow, s.cursor);
        EXPECT_EQ(box->anchor, s.anchor);
        EXPECT_EQ(window.reports.size(), static_cast<size_t>(++reports));
    }
    EXPECT_EQ(box->CountSelected(), 4);
    // The read-only flag of the plain list box does not stop this one.
    box->readOnly = 1;
    ClickRow(0);
    EXPECT_EQ(Selected(), "x.......");
}

TEST_F(MultiSelect, KeysMoveTheCursorWithoutReporting)
{
    ClickRow(3);
    window.reports.clear();
    Key(INPUT_KEY_UP, true);
    EXPECT_EQ(Selected(), "..xx....") << "Shift+Up: anchor to cursor";
    Key(INPUT_KEY_UP, false, true);
    EXPECT_EQ(box->selectedRow, 1);
    EXPECT_EQ(Selected(), "..xx....") << "Ctrl+Up moves only the cursor";
    Key(INPUT_KEY_UP, true, true);
    EXPECT_EQ(Selected(), "xxxx....") << "Shift+Ctrl+Up ranges from the anchor too";
    Key(INPUT_KEY_UP);
    EXPECT_EQ(box->selectedRow, 0);
    EXPECT_EQ(Selected(), "x.......");
    EXPECT_EQ(box->anchor, 0);
    for (int i = 0; i < 6; ++i)
        Key(INPUT_KEY_DOWN);
    EXPECT_EQ(box->selectedRow, 6);
    EXPECT_EQ(box->firstVisible, 3) << "the cursor scrolls into view";
    Key(INPUT_KEY_DOWN | INPUT_KEY_UP);
    EXPECT_EQ(box->selectedRow, 6) << "Up, then Down in the same frame";
    EXPECT_TRUE(window.reports.empty());
}

TEST_F(MultiSelect, ClickBelowTheLastRowAndClear)
{
    box->Clear();
    EXPECT_EQ(box->CountSelected(), 0);
    box->AddItem("a", 1, 0);
    box->AddItem("b", 2, 0);
    ClickRow(1);
    EXPECT_EQ(box->anchor, 1);
    window.reports.clear();
    ClickRow(3);
    EXPECT_EQ(Selected(), ".x");
    EXPECT_TRUE(window.reports.empty());
    box->Clear();
    EXPECT_EQ(box->CountSelected(), 0);
    EXPECT_EQ(box->anchor, 0);
    EXPECT_EQ(box->selectedRow, -1);
    box->AddItem("c", 3, 0);
    EXPECT_EQ(Selected(), ".");
    static_cast<CListBox*>(box)->AddItem("d", 4, 0);
    Idle();
    EXPECT_EQ(Selected(), "..");
    // No cursor: the keys do nothing.
    Key(INPUT_KEY_DOWN);
    EXPECT_EQ(box->selectedRow, -1);
}

TEST_F(MultiSelect, SelectedRowsAreWhiteOnBlueAndTheCursorRed)
{
    ClickRow(0);
    ClickRow(2, false, true);
    Idle();
    std::vector<uint32_t> colours = env.QueuedColours();
    ASSERT_EQ(colours.size(), 8u); // "r0" to "r3", two glyphs each
    EXPECT_EQ(colours[0], 0xFFFFFFFFu);
    EXPECT_EQ(colours[2], 0xFF000000u);
    EXPECT_EQ(colours[4], 0xFFFF0000u);
}

} // namespace
