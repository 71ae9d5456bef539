// The tab control on the bare null device: layout, what a click selects and reports, disabled and
// hidden tabs, the overlap of the selected tab with its neighbour, and the index rule of SelectTab.
#include "ListTestSupport.h"

#include "ui/controls/TabControl.h"

namespace {

class Tabs : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        window.onReport = [this](CControl* c) { reported.push_back(c); };
        control = CreateTabControl(&window, 10, 20, 300, 120);
        for (const char* caption : { "One", "Two", "Three" }) {
            CTabButton* tab = CreateTabButton(&window, 60, 20, caption);
            control->AddTab(tab);
        }
    }
    CTabButton* Tab(size_t i) const { return control->tabs[i]; }
    // A screen point `rx`, `ry` pixels into the tab's laid-out place (before the inset or lift).
    void Press(const CTabButton* tab, int32_t rx, int32_t ry)
    {
        Click(SX(tab, rx), SY(tab, ry));
    }

    CTabControl* control = nullptr;
    std::vector<CControl*> reported;
};

TEST_F(Tabs, LayoutPlacesShownTabsSideBySideAndClosesGaps)
{
    EXPECT_EQ(control->width, 0);
    EXPECT_EQ(control->rowHeight, 20);
    EXPECT_EQ(Tab(1)->x, 70.0f);
    EXPECT_EQ(Tab(2)->x, 130.0f);
    // A hidden tab takes no click.
    Tab(2)->hidden = 1;
    Idle();
    Press(Tab(2), 20, 10);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(control->selectedTab, nullptr);
    Tab(2)->hidden = 0;
    Tab(1)->hidden = 1;
    control->LayoutTabs();
    EXPECT_EQ(Tab(2)->x, 70.0f);
    EXPECT_EQ(Tab(1)->x, 70.0f) << "the hidden tab keeps its old place";
    Idle();
    Press(Tab(2), 20, 10);
    EXPECT_EQ(reported, std::vector<CControl*> { Tab(2) });
}

TEST_F(Tabs, ClickSelectsAndReportsTheTabOnceAndDisabledTabsOnlyBySelectTab)
{
    Idle();
    Press(Tab(1), 20, 10);
    ASSERT_EQ(reported, std::vector<CControl*> { Tab(1) });
    EXPECT_EQ(control->selectedTab, Tab(1));
    EXPECT_EQ(Tab(1)->selected, 1);
    // The selected tab again: nothing.
    Press(Tab(1), 20, 10);
    EXPECT_EQ(reported.size(), 1u);
    Tab(2)->enabled = 0;
    Press(Tab(2), 20, 10);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(control->selectedTab, Tab(1));
    control->SelectTab(2);
    EXPECT_EQ(control->selectedTab, Tab(2));
    EXPECT_EQ(Tab(1)->selected, 0);
    EXPECT_EQ(reported.size(), 1u) << "SelectTab reports nothing";
    // Only the index's low byte counts; an index naming no tab changes nothing.
    control->SelectTab(256);
    EXPECT_EQ(control->selectedTab, Tab(0));
    control->SelectTab(7);
    EXPECT_EQ(control->selectedTab, Tab(0));
    // An unfocused window takes no clicks.
    window.focused = 0;
    Press(Tab(1), 20, 10);
    EXPECT_EQ(control->selectedTab, Tab(0));
}

TEST_F(Tabs, TheSelectedTabCoversItsNeighbourWhereTheyOverlap)
{
    control->SelectTab(0);
    Idle();
    // Tab 0 is drawn 3 pixels higher and reaches 6 pixels wider: [10, 76) on the client's x;
    // tab 1 stands inset at [73, 133).
    EXPECT_EQ(Tab(0)->rectWidth, 66);
    EXPECT_EQ(Tab(0)->rectHeight, 23);
    EXPECT_EQ(Tab(0)->rectY, window.clientY + 17);
    EXPECT_EQ(Tab(1)->rectX, window.clientX + 73);
    // The rectangles are half-open.
    const int32_t left = ui::Trunc(Tab(1)->rectX), top = ui::Trunc(Tab(1)->rectY);
    EXPECT_TRUE(Tab(1)->Contains(left + 59, top + 19));
    EXPECT_FALSE(Tab(1)->Contains(left + 60, top));
    EXPECT_FALSE(Tab(1)->Contains(left, top + 20));
    Press(Tab(1), 4, 10); // client x 74: inside both
    EXPECT_TRUE(reported.empty());
    Press(Tab(1), 6, 10); // client x 76: tab 1 only
    EXPECT_EQ(reported, std::vector<CControl*> { Tab(1) });
}

TEST_F(Tabs, CaptionsOfDisabledTabsAreDrawnAtHalfAlpha)
{
    Tab(1)->enabled = 0;
    Tab(2)->caption = "";
    Idle();
    std::vector<uint32_t> alphas;
    for (const FontGlyph& g : Glyphs())
        alphas.push_back(g.colour >> 24);
    // "One" at full alpha, "Two" at half, the empty caption nothing.
    EXPECT_EQ(alphas, (std::vector<uint32_t> { 255, 255, 255, 127, 127, 127 }));
    EXPECT_EQ(env.font.scaleX, 0.99f) << "the caption scale is put back";
}

} // namespace
