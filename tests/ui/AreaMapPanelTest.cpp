// The console's field map: the terrain mesh and its shades, the 565 copy of the picture, and a
// fixture field drawn on the null device, probed where the camera puts the rock, the portal and the
// player's arrow.
#include "MapViewRig.h"

#include "ui/console/AreaMapPanel.h"
#include "ui/console/MainMenuHooks.h"

#include <algorithm>

namespace {

TEST(AreaMapShading, HeightsGiveTheirShadesAndPixelsTheir565)
{
    struct Shade {
        float height;
        uint32_t colour;
    };
    // 0 -> v 100; 1000 -> v 224; 2000 -> 348, limited; below about -806 the value is negative,
    // taken unsigned and limited: white.
    for (const Shade& s : { Shade { 0.0f, 0xFF646403 }, Shade { 1000.0f, 0xFFE0E007 }, Shade { 2000.0f, 0xFFFFFF07 },
                            Shade { -900.0f, 0xFFFFFF07 }, Shade { -800.0f, 0xFF000000 } })
        EXPECT_EQ(TerrainShade(s.height), s.colour) << s.height;
    struct Pixel {
        uint32_t argb;
        uint16_t rgb565;
    };
    for (const Pixel& p : { Pixel { 0xFF808080, 0x8410 }, Pixel { 0xFFFFFFFF, 0xFFFF }, Pixel { 0xFF000000, 0x0000 },
                            Pixel { 0xFFFF0000, 0xF800 }, Pixel { 0x0000FF00, 0x07E0 }, Pixel { 0xFF0000FF, 0x001F } })
        EXPECT_EQ(mapview::ToR5G6B5(p.argb), p.rgb565) << std::hex << p.argb;
}

TEST(AreaMapShading, TheMeshHasAVertexPerSampleAndTwoTrianglesPerCell)
{
    static float heights[80][80] = {};
    heights[2][3] = 500.0f;
    heights[0][0] = -50.0f;
    std::vector<TerrainMapVertex> v;
    std::vector<uint16_t> idx;
    BuildTerrainMapMesh(heights, v, idx);
    ASSERT_EQ(v.size(), 6561u);
    ASSERT_EQ(idx.size(), 80u * 80u * 6u);
    // Row i runs along z, column j along x.
    const TerrainMapVertex& a = v[2 * 81 + 3];
    EXPECT_EQ(a.x, 1800.0f);
    EXPECT_EQ(a.z, 1200.0f);
    EXPECT_EQ(a.y, 500.0f);
    EXPECT_EQ(a.diffuse, TerrainShade(500.0f));
    // The last row and column take the first samples again.
    EXPECT_EQ(v[80 * 81 + 80].y, -50.0f);
    EXPECT_EQ(v[80 * 81 + 80].x, 48000.0f);
    // Cell (1, 2): a = 83, b = 164.
    const size_t cell = (1 * 80 + 2) * 6;
    const std::vector<uint16_t> expected { 83, 164, 84, 84, 164, 165 };
    EXPECT_EQ(std::vector<uint16_t>(idx.begin() + cell, idx.begin() + cell + 6), expected);
}

class AreaMapPanelTest : public MapViewRig {
protected:
    void SetUp() override
    {
        MapViewRig::SetUp();
        panel = CreateAreaMapPanel(&owner, 0);
        panel->Open();
    }
    void TearDown() override
    {
        delete panel;
        MapViewRig::TearDown();
    }

    // Flat ground, one rock (base object 0) on the cell whose centre is (3000, 4200).
    static void PublishFixtureField()
    {
        FieldMapCopy field;
        field.worldType = 0;
        field.items.push_back({ 3, 0, 2, 3, 3000.0f, 4200.0f });
        PublishFieldMapCopy(std::move(field));
    }

    // Builds the picture from the main menu's off-screen step and draws without the flash.
    void Show()
    {
        panel->RequestShow();
        RenderOffscreenViews();
        panel->flashActive = 0;
        panel->Draw();
    }

    // The camera looks down with the field's x growing to the left and z downward: 150 units a
    // pixel of the 320 x 320 picture.
    static int32_t ScreenX(float x) { return 320 - static_cast<int32_t>(x / 150.0f); }
    static int32_t ScreenY(float z) { return static_cast<int32_t>(z / 150.0f); }

    CAreaMapPanel* panel = nullptr;
};

TEST_F(AreaMapPanelTest, TheRockThePortalAndTheArrowLieWhereTheCameraPutsThem)
{
    PublishFixtureField();
    PlacePlayer(0, 24000.0f, 24000.0f, 0.0f);
    AddSnapshot(0, 9000.0f, 36000.0f, 15);
    Show();
    ASSERT_EQ(panel->shown, 1);
    EXPECT_EQ(panel->rebuildRequested, 0);
    const uint32_t ground = Probe(50, 150);
    EXPECT_LT(Blue(ground), 0x20) << std::hex << ground; // the shade of height 0
    EXPECT_GT(Red(ground), 0x50);
    // The rock near the top right: the known point for the orientation.
    const uint32_t rock = Probe(ScreenX(3000.0f), ScreenY(4200.0f));
    EXPECT_GT(Blue(rock), 0x60) << std::hex << rock;
    EXPECT_NE(rock, ground);
    const uint32_t portal = Probe(ScreenX(9000.0f), ScreenY(36000.0f));
    EXPECT_GT(Red(portal), 0xC0) << std::hex << portal;
    EXPECT_LT(Green(portal), 0x80);
    const uint32_t arrow = Probe(ScreenX(24000.0f), ScreenY(24000.0f));
    EXPECT_GT(Red(arrow), 0xC0) << std::hex << arrow;
    EXPECT_GT(Green(arrow), 0xA0);
    ExpectGolden("field_map.png");
}

// Where the party stands out of a dungeon whose entrance is on the field's first row (it steps out
// into the field), on its last row, and on the outermost cells along x: each arrow's middle shows
// on the player's pixel.
TEST_F(AreaMapPanelTest, ArrowsStandAtThePlayersPositionsUpToTheFieldsEdges)
{
    struct Row {
        const char* what;
        float at[3][2];
    };
    const Row rows[] = {
        { "out of an entrance on the first row", { { 31800, 1500 }, { 32000, 1600 }, { 31600, 1600 } } },
        { "out of an entrance on the last row", { { 24600, 46500 }, { 24800, 46600 }, { 24400, 46600 } } },
        { "on the outermost cells along x", { { 600, 24000 }, { 47400, 24100 }, { 400, 24100 } } },
    };
    PublishFixtureField();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (int32_t i = 0; i < 3; ++i)
            PlacePlayer(i, row.at[i][0], row.at[i][1], 0.0f);
        Show();
        for (const auto& at : row.at) {
            const int32_t x = ScreenX(at[0]), y = ScreenY(at[1]);
            ASSERT_TRUE(x >= 0 && x < 320 && y >= 0 && y < 320) << at[0] << ", " << at[1];
            const uint32_t arrow = Probe(x, y);
            EXPECT_GT(Red(arrow), 0xC0) << at[0] << ", " << at[1] << ": " << std::hex << arrow;
            EXPECT_GT(Green(arrow), 0xA0) << at[0] << ", " << at[1];
        }
    }
}

TEST_F(AreaMapPanelTest, WithoutAPlayerOnlyTheMapAndThePortalsShow)
{
    PublishFixtureField();
    AddSnapshot(0, 9000.0f, 36000.0f, 15);
    Show();
    const uint32_t centre = Probe(ScreenX(24000.0f), ScreenY(24000.0f));
    EXPECT_EQ(centre, Probe(50, 150));
    EXPECT_GT(Red(Probe(ScreenX(9000.0f), ScreenY(36000.0f))), 0xC0);
}

TEST_F(AreaMapPanelTest, NoFieldKeepsTheNoiseAndTheRequest)
{
    ClearFieldMapCopy();
    panel->RequestShow();
    RenderOffscreenViews();
    EXPECT_EQ(panel->shown, 0);
    EXPECT_EQ(panel->rebuildRequested, 1);
    PublishFixtureField();
    RenderOffscreenViews();
    EXPECT_EQ(panel->shown, 1);
    EXPECT_EQ(panel->rebuildRequested, 0);
}

TEST_F(AreaMapPanelTest, TheStageFieldFlagShowsNoiseInsteadOfTheMap)
{
    PublishFixtureField();
    panel->RequestShow();
    RenderOffscreenViews();
    panel->flashActive = 0;
    GetAreaStore()->status.stageFlag = 1;
    const uint64_t before = display->offscreenSurface->Version();
    panel->Draw();
    // Nothing went through the off-screen target: only the noise was drawn.
    EXPECT_EQ(display->offscreenSurface->Version(), before);
    GetAreaStore()->status.stageFlag = 0;
    panel->Draw();
    EXPECT_NE(display->offscreenSurface->Version(), before);
}

TEST_F(AreaMapPanelTest, TheArrowsBlinkBetween32And255Every60Ticks)
{
    env.SetStep(1);
    std::vector<uint32_t> alphas;
    for (int32_t t = 0; t < 120; ++t) {
        panel->PulseMarkers();
        alphas.push_back(panel->markerQuad[0].diffuse >> 24);
        for (const mapview::WorldVertex& v : panel->markerQuad)
            EXPECT_EQ(v.diffuse >> 24, alphas.back());
    }
    EXPECT_EQ(*std::min_element(alphas.begin(), alphas.end()), 32u);
    EXPECT_EQ(*std::max_element(alphas.begin(), alphas.end()), 255u);
    for (size_t t = 0; t + 60 < alphas.size(); ++t)
        EXPECT_NEAR(static_cast<int32_t>(alphas[t]), static_cast<int32_t>(alphas[t + 60]), 2) << t;
}

TEST_F(AreaMapPanelTest, TheFlashFadesOutOver100Ticks)
{
    PublishFixtureField();
    panel->RequestShow();
    RenderOffscreenViews();
    env.SetStep(1);
    for (int32_t t = 0; t < 98; ++t)
        panel->Draw();
    EXPECT_EQ(panel->flashActive, 1);
    for (int32_t t = 0; t < 3; ++t)
        panel->Draw();
    EXPECT_EQ(panel->flashActive, 0);
}

} // namespace
