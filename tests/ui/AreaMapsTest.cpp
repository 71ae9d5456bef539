// The console's place panels on a bare null device: the area view container's choice of view, the
// info panel's lines and the town map's layout.
#include "UiTestEnv.h"

#include "area/AreaData.h"
#include "area/AreaKindNames.h"
#include "area/AreaStore.h"
#include "area/AreaTownNames.h"
#include "data/TextTable.h"
#include "platform/Cp932.h"
#include "ui/console/AreaViewContainer.h"
#include "ui/console/InfoPanel.h"
#include "ui/console/TownMapPanel.h"
#include "ui/controls/Label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include "support/BuildPaths.h"

namespace {

// Records each call the container makes as a counter, so a test can tell which view got it.
// SetShown keeps the value that IsShown reads back.
class FakeView : public CPanelWindow, public IAreaMapView {
public:
    CWindowBase* Window() override { return this; }
    void SetShown(int32_t value) override { shown = value; }
    int32_t IsShown() const override { return shown; }
    void RequestShow() override { ++requests; }
    void Step() override { ++steps; }
    void Draw() override { ++draws; }
    void OnRButtonDown(float, float) override { ++rightClicks; }

    // Every counter starts at zero. Each container makes its own fakes through the makers that
    // SetUp installs, so the counts belong to one container.
    int32_t shown = 0, requests = 0, steps = 0, draws = 0, rightClicks = 0;
};

class AreaMaps : public ::testing::Test {
protected:
    // The text table is loaded so that GetText returns real strings. Every view kind gets a maker
    // that returns a FakeView, which is what lets Fake() cast the container's views back.
    void SetUp() override
    {
        ASSERT_EQ(texts.Load(std::string(BinaryDir()) + "/data/text.bin"), 1);
        for (int32_t kind = 0; kind < AREA_MAP_KIND_COUNT; ++kind)
            SetAreaMapViewMaker(kind, [](CWindowBase*) -> IAreaMapView* { return new FakeView(); });
    }
    // The makers and the area kind are global, so they are put back. Later tests then get the real
    // views, and the area store is not left on a kind set here.
    void TearDown() override
    {
        for (int32_t kind = 0; kind < AREA_MAP_KIND_COUNT; ++kind)
            SetAreaMapViewMaker(kind, nullptr);
        GetAreaStore()->status.areaKind = -1;
    }
    // As the container that holds it would: its labels go with it.
    struct OpenedInfoPanel : CInfoPanel {
        OpenedInfoPanel() { Open(); }
        // Releasing the controls here pairs with the Open in the constructor, so the panel's
        // labels go when the test's panel does.
        ~OpenedInfoPanel() override { ReleaseControls(); }
    };
    // The static_cast holds only because every maker installed in SetUp returns a FakeView.
    static FakeView* Fake(CAreaViewContainer* c, int32_t kind) { return static_cast<FakeView*>(c->View(kind)); }

    UiTestEnv env;
    CTextTable texts;
};

// Walks kinds 0 to 3, each with and without a subject. A view is shown and drawn only when its
// index equals the kind and a subject is set. For kind 3 none of views 0 to 2 is touched, even
// with a subject.
TEST_F(AreaMaps, ContainerShowsTheViewOfTheKindOnlyWithASubject)
{
    std::unique_ptr<CAreaViewContainer> c(CreateAreaViewContainer(nullptr, 0));
    c->Open();
    int subjectObject = 0;
    for (int32_t kind = 0; kind <= 3; ++kind) {
        for (const void* subject : { static_cast<const void*>(nullptr), static_cast<const void*>(&subjectObject) }) {
            SCOPED_TRACE("kind " + std::to_string(kind) + (subject ? " with subject" : " without"));
            GetAreaStore()->status.areaKind = kind;
            c->SetSubject(subject);
            // The fakes live across iterations and keep counting, so each check uses the number of
            // draws added by this one Draw call.
            int32_t drawsBefore[3];
            for (int32_t k = 0; k < 3; ++k)
                drawsBefore[k] = Fake(c.get(), k)->draws;
            c->Draw();
            for (int32_t k = 0; k < 3; ++k) {
                const bool current = subject != nullptr && k == kind;
                EXPECT_EQ(Fake(c.get(), k)->shown, current ? 1 : 0) << k;
                EXPECT_EQ(Fake(c.get(), k)->draws - drawsBefore[k], current ? 1 : 0) << k;
            }
            // The subject is a static atomic word that every container shares. SetSubject writes
            // the pointer into it unchanged.
            EXPECT_EQ(CAreaViewContainer::subject.load(), subject);
        }
    }
}

TEST_F(AreaMaps, ContainerSendsStepsShowsAndRightClicksToTheCurrentViewOnly)
{
    std::unique_ptr<CAreaViewContainer> c(CreateAreaViewContainer(nullptr, 0));
    c->Open();
    GetAreaStore()->status.areaKind = 1;
    c->ShowAreaMap();
    // Runs one step of the container's running phase by hand, so view 1 should count exactly one
    // Step.
    c->runningPhase(c.get());
    c->OnRButtonDown(400, 300);
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(Fake(c.get(), k)->requests, k == 1 ? 1 : 0) << k;
        EXPECT_EQ(Fake(c.get(), k)->steps, k == 1 ? 1 : 0) << k;
        EXPECT_EQ(Fake(c.get(), k)->rightClicks, k == 1 ? 1 : 0) << k;
    }
    // Another kind has no view: nothing receives the press.
    GetAreaStore()->status.areaKind = 5;
    // View 1 already has one right click from the press above. Its count staying at 1 shows that
    // the second press went nowhere.
    c->OnRButtonDown(400, 300);
    EXPECT_EQ(Fake(c.get(), 1)->rightClicks, 1);
}

TEST_F(AreaMaps, GameSidePollSeesTheSubjectThroughTheServices)
{
    // The query reads the word the container writes, which outlives the window.
    int subjectObject = 0;
    {
        std::unique_ptr<CAreaViewContainer> c(CreateAreaViewContainer(nullptr, 0));
        c->SetSubject(&subjectObject);
        EXPECT_NE(CAreaViewContainer::subject.load(), nullptr);
        c->SetSubject(nullptr);
        EXPECT_EQ(CAreaViewContainer::subject.load(), nullptr);
        c->SetSubject(&subjectObject);
    }
    // The container was deleted right after SetSubject was given a pointer, yet the shared word
    // reads null, so deleting the container clears it.
    EXPECT_EQ(CAreaViewContainer::subject.load(), nullptr) << "a deleted container follows nothing";
}

struct InfoCase {
    const char* name;
    void (*show)(CInfoPanel&);
    std::vector<int32_t> lines;
    int32_t placeText;
};

TEST_F(AreaMaps, InfoPanelLinesPerPlace)
{
    const InfoCase cases[] = {
        { "town", [](CInfoPanel& p) { p.ShowTown(2); }, { 1, 2 }, 127 },
        { "field flag B", [](CInfoPanel& p) { p.ShowField(3, 0, 1); }, { 1, 3 }, 128 },
        { "field", [](CInfoPanel& p) { p.ShowField(3, 0, 0); }, { 1, 3, 4, 5 }, 129 },
        { "dungeon 0", [](CInfoPanel& p) { p.ShowDungeon(0, 5, 1); }, { 1, 3, 5, 6, 7 }, 131 },
        { "dungeon 8", [](CInfoPanel& p) { p.ShowDungeon(8, 5, 1); }, { 1, 3, 5, 6 }, 129 },
        { "dungeon 9", [](CInfoPanel& p) { p.ShowDungeon(9, 5, 1); }, { 1, 3, 5, 6 }, 131 },
    };
    OpenedInfoPanel panel;
    for (int32_t line = 1; line <= 7; ++line)
        EXPECT_FALSE(panel.LineShown(line)) << "after Open, line " << line;
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a Reset first, lines left shown by the previous case would be counted against
        // this one.
        panel.Reset();
        c.show(panel);
        for (int32_t line = 1; line <= 7; ++line) {
            // A line is expected to be shown only if the case lists it.
            const bool expected = std::find(c.lines.begin(), c.lines.end(), line) != c.lines.end();
            EXPECT_EQ(panel.LineShown(line), expected) << "line " << line;
        }
        EXPECT_STREQ(panel.placeText, GetText(c.placeText));
        panel.Reset();
        for (int32_t line = 1; line <= 7; ++line)
            EXPECT_FALSE(panel.LineShown(line)) << "after Reset, line " << line;
    }
}

TEST_F(AreaMaps, InfoPanelTexts)
{
    OpenedInfoPanel panel;
    panel.ShowTown(1);
    EXPECT_STREQ(panel.townText, AreaTownName(1));
    panel.ShowField(2, 1, 0);
    char expected[64];
    // With a second argument of 1, the field text is text 130 used as a printf format around the
    // field type's name. With 0 it is the bare name.
    std::snprintf(expected, sizeof expected, GetText(130), GetFieldTypeName(2));
    EXPECT_STREQ(panel.fieldText, expected);
    panel.ShowField(2, 0, 0);
    EXPECT_STREQ(panel.fieldText, GetFieldTypeName(2));
    panel.ShowDungeon(4, 6, 2);
    EXPECT_STREQ(panel.dungeonText, GetText(514));
    // For ShowDungeon with arguments 6 and 2, the floor line reads 3/6.
    EXPECT_STREQ(panel.floorText, "3/6");
}

TEST_F(AreaMaps, InfoPanelCountLine)
{
    CAreaStore* store = GetAreaStore();
    OpenedInfoPanel panel;
    store->status.areaKind = 1;
    // With no total set yet, the count line shows text 133 rather than a fraction.
    panel.UpdateCount();
    EXPECT_STREQ(panel.countText, GetText(133)) << "no total yet";
    panel.SetTotal(4);
    // Two entries in list 0 against a total of 4 give the text 2/4.
    store->snapshots.AddToList0();
    store->snapshots.AddToList0();
    panel.UpdateCount();
    EXPECT_STREQ(panel.countText, "2/4");
    // In a town the line keeps its last text.
    store->status.areaKind = 0;
    panel.SetTotal(-1);
    panel.UpdateCount();
    EXPECT_STREQ(panel.countText, "2/4");
    // The snapshots live in the global store, so they are cleared for the tests that follow.
    store->snapshots.Clear();
}

// As drawn: every shown line's value starts in one column, at least the gap after its caption that
// the panel's layout (captions at x 5, values at x 64) leaves after its three-character captions;
// the count line's four-character caption too ("ポータル4/4" ran together).
TEST_F(AreaMaps, InfoPanelCountLineKeepsTheGapOfTheOtherLines)
{
    OpenedInfoPanel panel;
    panel.ShowDungeon(0, 5, 1);
    panel.ShowAreaName("a", "b", "c");
    // Fills the count line by hand, using text 132 as the format with 4 and 4, so it shows the
    // longer caption and a value.
    std::snprintf(panel.countText, sizeof panel.countText, GetText(132), 4, 4);
    // The font queues are emptied so that they hold only the glyphs drawn by the labels below.
    env.font.ResetQueues();
    for (CLabel* label : panel.captions)
        label->Draw();
    for (CLabel* label : panel.values)
        label->Draw();
    // The gap the layout leaves on a line with a short caption is the value column at 64, less the
    // caption start at 5, less the width of caption text 122.
    const float laidOutGap = 64 - 5 - env.font.MeasureWidth(GetText(122));
    // Turns the first value label's x into screen space; every value is expected to start at this
    // column.
    const auto column = static_cast<int32_t>(panel.clientX + panel.values[0]->x);
    for (int32_t line : { 1, 3, 5, 6, 7 }) {
        SCOPED_TRACE(line);
        const CLabel* caption = panel.captions[line - 1];
        // The line's glyphs left to right (the shadow lies a row lower).
        std::vector<FontGlyph> glyphs;
        // Goes through all twelve glyph pages and keeps only the glyphs on the caption's row. The
        // shadow sits a row lower, so it is left out.
        for (int page = 0; page < 12; ++page)
            for (uint32_t i = 0; i < env.font.GetPageCount(page); ++i)
                if (env.font.GetPageQueue(page)[i].y == static_cast<int16_t>(panel.clientY + caption->y))
                    glyphs.push_back(env.font.GetPageQueue(page)[i]);
        std::sort(
            glyphs.begin(), glyphs.end(), [](const FontGlyph& a, const FontGlyph& b) { return a.x < b.x; });
        // NextChar steps over a whole character at a time, so a multi-byte character counts once.
        // glyphs[characters] is then the first glyph after the caption.
        size_t characters = 0;
        for (const char* p = caption->text; *p != '\0'; p = plat::NextChar(p))
            ++characters;
        ASSERT_GT(glyphs.size(), characters) << "the caption and its value";
        const float captionEnd = glyphs.front().x + env.font.MeasureWidth(caption->text);
        const int32_t valueStart = glyphs[characters].x;
        // One pixel of slack allows for rounding between the measured width and the glyph
        // positions.
        EXPECT_GE(static_cast<float>(valueStart) - captionEnd, laidOutGap - 1.0f);
        EXPECT_EQ(valueStart, column) << "the values stand in one column";
    }
}

TEST_F(AreaMaps, KindNamesAndTheirRanges)
{
    EXPECT_STREQ(GetFieldTypeName(0), GetText(339));
    EXPECT_STREQ(GetFieldTypeName(11), GetText(350));
    EXPECT_STREQ(GetDungeonKindName(3), GetText(358));
    EXPECT_STREQ(GetDungeonKindName(8), GetText(359));
    EXPECT_STREQ(GetDungeonKindName(9), GetText(518));
    EXPECT_STREQ(GetDungeonKindName(11), GetText(519));
    // Indexes outside the tables give an empty string rather than a neighbouring name. This is
    // checked for -1, for 12 (one past field type 11) and for 1000.
    for (int32_t out : { -1, 12, 1000 }) {
        EXPECT_STREQ(GetFieldTypeName(out), "") << out;
        EXPECT_STREQ(GetDungeonKindName(out), "") << out;
    }
}

TEST(TownMapLayout, WorldPointsPerTown)
{
    struct Case {
        int32_t town;
        float x, z, px, py;
    };
    // Each town has its own scale and offset, and z is used negated. For town 0, x 1000 gives 15.5
    // + 68 = 83.5, and z -500 gives 8 + 128 = 136.
    const Case cases[] = {
        { 0, 1000, -500, 1000 * 0.0155f + 68, 500 * 0.016f + 128 },
        { 1, 1000, -500, 1000 * 0.0128f + 68, 500 * 0.01296f + 114 },
        { 2, 1000, -500, 1000 * 0.0102f + 86, 500 * 0.01013f + 160 },
        { 3, 1000, -500, 1000 * 0.008f + 68, 500 * 0.008f + 132 },
        { 4, 1000, -500, 1000 * 0.02f + 86, 500 * 0.02f + 128 },
    };
    for (const Case& c : cases) {
        float px = 0, py = 0;
        ASSERT_TRUE(TownMapPoint(c.town, c.x, c.z, &px, &py)) << c.town;
        EXPECT_NEAR(px, c.px, 1e-3) << c.town;
        EXPECT_NEAR(py, c.py, 1e-3) << c.town;
    }
    float px = 0, py = 0;
    // Town 7 has no map layout, so the call reports failure.
    EXPECT_FALSE(TownMapPoint(7, 0, 0, &px, &py));
}

TEST(TownMapLayout, BoardsFadeOverAPlayerOnlyWhereTheTownSaysSo)
{
    // Record 0 of towns 0 and 1 lie near (66, 31) and (65, 58): a player just inside the board.
    const plat::Vec2 under0 { 66 - 30, 31 - 20 };
    const plat::Vec2 under1 { 65 - 30, 58 - 20 };
    // A board over a player in town 0 keeps the full 0xFFFFFFFF colour. The same setup in town 1
    // gives 0x66FFFFFF.
    EXPECT_EQ(TownLabelLayout(0, 0, &under0, 1).colour, 0xFFFFFFFFu) << "town 0 never fades";
    EXPECT_EQ(TownLabelLayout(1, 0, &under1, 1).colour, 0x66FFFFFFu);
    // With no players passed in, the board stays at full colour.
    EXPECT_EQ(TownLabelLayout(1, 0, nullptr, 0).colour, 0xFFFFFFFFu);
    // Within the bottom margin (15 in town 1) the board stays opaque.
    const plat::Vec2 nearFoot { 65 - 30, 58 - 10 };
    // This player is 10 above record 0's y of 58, which is inside the margin of 15, so the board
    // stays opaque. The player 20 above fades it.
    EXPECT_EQ(TownLabelLayout(1, 0, &nearFoot, 1).colour, 0xFFFFFFFFu);
}

TEST(TownMapLayout, TownTwoThirdBoardSitsLower)
{
    // Takes records 2 and 4 of town 2, with no players, so only the positions are compared.
    const TownLabelQuads third = TownLabelLayout(2, 2, nullptr, 0);
    const TownLabelQuads fifth = TownLabelLayout(2, 4, nullptr, 0); // also left of the line, x <= 70
    // Record 2 is (49, 181): board down to y + 6, icon 12 lower than the usual rule.
    EXPECT_FLOAT_EQ(third.board[1], 181 - 53);
    EXPECT_FLOAT_EQ(third.board[3], 181 + 6);
    EXPECT_FLOAT_EQ(third.icon[1], 181 - 33);
    // Record 4's board runs from 59 above its y of 98 down to 98 itself. Record 2's board reaches
    // 6 below its y.
    EXPECT_FLOAT_EQ(fifth.board[1], 98 - 59);
    EXPECT_FLOAT_EQ(fifth.board[3], 98);
    EXPECT_NEAR(third.boardUv[3], 0.21745098f, 1e-6);
    // Town 4's icons are a texel wider on the picture.
    EXPECT_NEAR(TownLabelLayout(4, 0, nullptr, 0).iconUv[2] - TownLabelLayout(4, 0, nullptr, 0).iconUv[0],
                25.0f / 255, 1e-6);
}

TEST_F(AreaMaps, TownMapOutsideTheFiveTownsShowsNoise)
{
    CAreaStore* store = GetAreaStore();
    // The town map reads the current area's home town, so an area must exist.
    ASSERT_NE(store->GetArea(), nullptr);
    CTownMapPanel panel;
    // The panel is marked shown so that Draw actually runs.
    panel.shown = 1;
    panel.flashAlpha = 0.5f;
    // Town 7 is outside towns 0 to 4.
    store->GetArea()->homeTown = 7;
    panel.Draw();
    // The noise path holds the flash at full.
    EXPECT_FLOAT_EQ(panel.flashAlpha, 1.0f);
    panel.flashAlpha = 0.5f;
    store->GetArea()->homeTown = 0;
    panel.Draw();
    // A known town leaves the flash value where it was.
    EXPECT_FLOAT_EQ(panel.flashAlpha, 0.5f);
}

TEST(MarkerPulse, AlphaStaysInRangeWithASixtyTickPeriod)
{
    // Advancing one tick 60 times has to stay within plus or minus pi and bring the alpha back to
    // its starting value, so the pulse has a 60-tick period. Along the way the alpha spans exactly
    // 32 to 255.
    float phase = 0.0f;
    uint32_t lo = 255, hi = 0;
    const uint32_t first = MarkerPulseAlpha(phase);
    for (int i = 0; i < 60; ++i) {
        phase = AdvanceMarkerPhase(phase, 1);
        EXPECT_GE(phase, -3.1416f);
        EXPECT_LE(phase, 3.1416f);
        lo = std::min(lo, MarkerPulseAlpha(phase));
        hi = std::max(hi, MarkerPulseAlpha(phase));
    }
    EXPECT_EQ(lo, 32u);
    EXPECT_EQ(hi, 255u);
    EXPECT_EQ(MarkerPulseAlpha(phase), first);
}

} // namespace
