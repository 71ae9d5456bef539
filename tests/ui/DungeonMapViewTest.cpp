// The console's dungeon map: the floor picture from a fixture ground map, the markers from fixture
// snapshots and slots, the zoom, the flash and the event world's smear.
#include "MapViewRig.h"

#include "ui/console/DungeonMapView.h"
#include "ui/console/MainMenuHooks.h"

#include <algorithm>

namespace {

// Row j and column i of the 256-wide ground map (index j × 256 + i) are turned a quarter: cell (j,
// i) lands at texel i × 256 + 199 − j, so the cell at j 199, i 5 becomes texel 1280. Values 1 and
// 4 share a colour, 2 and 3 get their own, and 5 and 255 stay zero.
TEST(DungeonFloorPicture, GroundValuesBecomeColoursAtRowIColumn199MinusJ)
{
    struct Cell {
        int32_t j, i;
        uint8_t value;
        uint16_t colour;
    };
    const Cell cells[] = {
        { 0, 0, 1, 0xC200 }, { 10, 20, 4, 0xC200 }, { 199, 5, 2, 0xFA00 }, { 30, 199, 3, 0x801F },
        { 40, 40, 5, 0x0000 }, { 41, 40, 255, 0x0000 },
    };
    std::vector<uint8_t> ground(256 * 256, 0);
    for (const Cell& c : cells)
        ground[static_cast<size_t>(c.j * 256 + c.i)] = c.value;
    // Row 210 lies past the 200 rows drawn and would map to column 199 − 210; the count of four
    // coloured texels shows it adds nothing.
    ground[210 * 256 + 3] = 1; // beyond the 200 cells drawn
    std::vector<uint16_t> texels;
    BuildDungeonFloorTexels(ground, texels);
    ASSERT_EQ(texels.size(), 256u * 256u);
    size_t coloured = 0;
    for (uint16_t t : texels)
        coloured += t != 0 ? 1 : 0;
    EXPECT_EQ(coloured, 4u);
    for (const Cell& c : cells)
        EXPECT_EQ(texels[static_cast<size_t>(c.i * 256 + 199 - c.j)], c.colour) << c.j << "," << c.i;
    // A short ground map draws nothing.
    BuildDungeonFloorTexels(std::vector<uint8_t>(100, 1), texels);
    // The 100-byte map leaves 256 × 256 zero texels, so the four colours of the earlier picture
    // are gone as well.
    EXPECT_EQ(std::count(texels.begin(), texels.end(), 0), 256 * 256);
}

class DungeonMapTest : public MapViewRig {
protected:
    void SetUp() override
    {
        MapViewRig::SetUp();
        view = CreateDungeonMapView(&owner, 0);
        view->Open();
    }
    void TearDown() override
    {
        delete view;
        MapViewRig::TearDown();
    }

    // The copy is tagged with this fixture as owner, which ClearDungeonMapCopy(this) later
    // matches. The fill covers rows 45 to 55 and columns 25 to 35, an 11 × 11 block centred on
    // (50, 30); with the default fill of 0 the ground stays empty.
    void PublishFloor(int32_t kind, int32_t roomA, int32_t roomB, uint8_t fill = 0)
    {
        DungeonMapCopy copy;
        copy.owner = this;
        copy.kind = kind;
        copy.floor = 1;
        copy.ground.assign(256 * 256, 0);
        // A block of value 2 around cell (50, 30).
        for (int32_t j = 45; j < 56; ++j)
            for (int32_t i = 25; i < 36; ++i)
                copy.ground[static_cast<size_t>(j * 256 + i)] = fill;
        // The expected places fit map = 200 − world / 300 on each axis: point A (3000, 6000) gives
        // the way-up marker at (190, 180), point B (30000, 15000) the way-down marker at (100,
        // 150).
        copy.pointA[0] = 3000.0f;
        copy.pointA[1] = 6000.0f;
        copy.pointB[0] = 30000.0f;
        copy.pointB[1] = 15000.0f;
        copy.roomA = roomA;
        copy.roomB = roomB;
        PublishDungeonMapCopy(std::move(copy));
    }

    static std::vector<int32_t> Kinds(const std::vector<DungeonMarkerPlace>& places)
    {
        std::vector<int32_t> out;
        for (const DungeonMarkerPlace& p : places)
            out.push_back(p.marker);
        return out;
    }

    // Map units to the owner's client area at zoom 1: 1.6 pixels a unit around (100, 100).
    static int32_t ScreenX(float mx) { return static_cast<int32_t>(160.0f + (mx - 100.0f) * 1.6f); }
    // The map's y axis points up, so screen y subtracts. For map (149.5, 169.5): x = 160 + 49.5 ×
    // 1.6 = 239.2, cut to 239; y = 160 − 69.5 × 1.6 = 48.8, cut to 48.
    static int32_t ScreenY(float my) { return static_cast<int32_t>(160.0f - (my - 100.0f) * 1.6f); }

    // flashActive is cleared before drawing, so probes and golden images see the settled view and
    // not the flash that runs after a show.
    void Show()
    {
        view->RequestShow();
        RenderOffscreenViews();
        view->flashActive = 0;
        view->Draw();
    }

    CDungeonMapView* view = nullptr;
};

TEST_F(DungeonMapTest, MarkersComeFromTheFloorTheSnapshotsAndTheRunningSlots)
{
    PublishFloor(0, 2, 3);
    AddSnapshot(0, 3000.9f, 600.0f, 15, 1);      // portal on the floor
    AddSnapshot(0, 3000.0f, 600.0f, 15, 0);      // portal of another floor
    AddSnapshot(2, 900.0f, 1200.0f, 3, 1);       // a chest
    AddSnapshot(2, 900.0f, 1200.0f, 17, 1, 0);   // kind 17 without its flag
    AddSnapshot(2, 1500.0f, 1200.0f, 40, 1, 1);  // an idol with its flag
    AddSnapshot(2, 600.0f, 600.0f, 20, 1);       // a fountain: only in kinds 8 and 9
    PlacePlayer(0, 30000.0f, 30000.0f, 0.5f);
    PlacePlayer(1, 3000.0f, 3000.0f, 0.0f, false); // frozen for an area change
    // The comparison is of ordered vectors; here portals come first, then objects in snapshot
    // order, then the way markers, then players. The portal at 3000.9 sits at exactly 190, like
    // one at 3000, while the flagless kind 17, the fountain in kind 0 and the frozen player add
    // nothing.
    const std::vector<DungeonMarkerPlace> places = CollectDungeonMarkers();
    const std::vector<DungeonMarkerPlace> expected {
        { DUNGEON_MARK_PORTAL, 190.0f, 198.0f, 0.0f },
        { DUNGEON_MARK_OBJECT, 197.0f, 196.0f, 0.0f },
        { DUNGEON_MARK_OBJECT, 195.0f, 196.0f, 0.0f },
        { DUNGEON_MARK_WAY_UP, 190.0f, 180.0f, 0.0f },
        { DUNGEON_MARK_WAY_DOWN, 100.0f, 150.0f, 0.0f },
        { DUNGEON_MARK_PLAYER, 100.0f, 100.0f, 0.5f },
    };
    EXPECT_EQ(places, expected);
}

TEST_F(DungeonMapTest, WayMarkersFollowTheRoomValuesAndTheKind)
{
    struct Case {
        int32_t kind, roomA, roomB;
        std::vector<int32_t> markers;
    };
    // A room value of 15 drops its own way marker; kind 8 shows no way up even with room 2, and
    // kind 9 with rooms 2 and 15 shows none.
    const Case cases[] = {
        { 0, 2, 3, { DUNGEON_MARK_WAY_UP, DUNGEON_MARK_WAY_DOWN } },
        { 0, 15, 3, { DUNGEON_MARK_WAY_DOWN } },
        { 0, 2, 15, { DUNGEON_MARK_WAY_UP } },
        { 8, 2, 3, { DUNGEON_MARK_WAY_DOWN } },
        { 9, 2, 15, {} },
    };
    for (const Case& c : cases) {
        PublishFloor(c.kind, c.roomA, c.roomB);
        EXPECT_EQ(Kinds(CollectDungeonMarkers()), c.markers) << c.kind << " " << c.roomA << " " << c.roomB;
    }
    // Fountains show in kinds 8 and 9 only.
    AddSnapshot(2, 600.0f, 600.0f, 20, 1);
    PublishFloor(8, 15, 15);
    EXPECT_EQ(Kinds(CollectDungeonMarkers()), std::vector<int32_t> { DUNGEON_MARK_FOUNTAIN });
    PublishFloor(2, 15, 15);
    EXPECT_TRUE(CollectDungeonMarkers().empty());
    // Without a dungeon only the players remain.
    ClearDungeonMapCopy(this);
    PlacePlayer(0, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Kinds(CollectDungeonMarkers()), std::vector<int32_t> { DUNGEON_MARK_PLAYER });
}

TEST_F(DungeonMapTest, ShiftRightClicksZoomOutTwiceAndNoFurther)
{
    const int32_t inside = kClientX + 50;
    // OnRButtonDown's arguments stay 0 throughout; only the mouse state set through env differs
    // between presses, so the view takes the press position from the input state.
    env.Mouse(inside, kClientY + 50, false, true);
    view->OnRButtonDown(0, 0);
    EXPECT_EQ(view->zoom, 1.0f); // no Shift, no middle button
    env.input.shiftOrMiddle = 1;
    env.Mouse(kClientX - 5, kClientY + 50, false, true);
    view->OnRButtonDown(0, 0);
    EXPECT_EQ(view->zoom, 1.0f); // outside the client area
    // Accepted presses step the zoom from 1 to 0.75 to 0.5 and stop there. The projection's x
    // scale is 2 over a visible width of 200 / zoom: at 0.5 that is 2 / 400 = 0.005.
    const float expected[] = { 0.75f, 0.5f, 0.5f };
    for (float z : expected) {
        env.Mouse(inside, kClientY + 50, false, true);
        env.input.shiftOrMiddle = 1;
        view->OnRButtonDown(0, 0);
        EXPECT_EQ(view->zoom, z);
        EXPECT_FLOAT_EQ(view->projection.m[0][0], 2.0f / (200.0f / z));
    }
}

TEST_F(DungeonMapTest, TheFloorAndThePlayerShowWhereTheCameraPutsThem)
{
    PublishFloor(0, 2, 15, 2);
    PlacePlayer(0, 30000.0f, 30000.0f, 0.0f);
    Show();
    // Cell (50, 30) lies at map (149.5, 169.5).
    const uint32_t floor = Probe(ScreenX(149.5f), ScreenY(169.5f));
    EXPECT_GT(Red(floor), 0xC0) << std::hex << floor;
    EXPECT_LT(Blue(floor), 0x40);
    const uint32_t arrow = Probe(ScreenX(100.0f), ScreenY(100.0f));
    EXPECT_GT(Red(arrow), 0xC0) << std::hex << arrow;
    EXPECT_GT(Green(arrow), 0xA0);
    ExpectGolden("dungeon_map.png");
}

TEST_F(DungeonMapTest, WithoutADungeonTheFloorTextureIsNotTouched)
{
    ClearDungeonMapCopy(this);
    plat::gfx::Surface* level = nullptr;
    // The surface is held through the test and released at its end; its Version before and after
    // the render tells whether anything wrote to it.
    ASSERT_EQ(view->floorTexture->GetSurfaceLevel(0, &level), plat::gfx::Result::Ok);
    const uint64_t before = level->Version();
    view->RequestShow();
    RenderOffscreenViews();
    EXPECT_EQ(level->Version(), before);
    EXPECT_EQ(view->rebuildRequested, 0);
    EXPECT_EQ(view->shown, 1);
    level->Release();
}

TEST_F(DungeonMapTest, TheFlashEndsAfter100Ticks)
{
    // With a step of 1, 98 draws leave the flash running and three more, 101 in all, end it,
    // bracketing the 100 ticks of the name.
    PublishFloor(0, 2, 3);
    view->RequestShow();
    RenderOffscreenViews();
    env.SetStep(1);
    for (int32_t t = 0; t < 98; ++t)
        view->Draw();
    EXPECT_EQ(view->flashActive, 1);
    for (int32_t t = 0; t < 3; ++t)
        view->Draw();
    EXPECT_EQ(view->flashActive, 0);
}

TEST_F(DungeonMapTest, TheEventWorldSmearsThePicture)
{
    PublishFloor(0, 2, 3, 2);
    Show();
    const std::vector<uint32_t> plain = Client();
    // Setting the area status alone switches the next Draw to the smeared picture; no new show is
    // requested.
    GetAreaStore()->status.worldEvent = 1;
    view->Draw();
    const std::vector<uint32_t> smeared = Client();
    size_t same = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        same += plain[i] == smeared[i] ? 1 : 0;
    // Bands and a light noise change it; the picture is still there underneath.
    EXPECT_LT(same, plain.size());
    auto reddish = [](const std::vector<uint32_t>& picture) {
        return std::count_if(picture.begin(), picture.end(), [](uint32_t p) { return Red(p) > Blue(p) + 0x40; });
    };
    EXPECT_GT(reddish(plain), 200);
    EXPECT_GT(reddish(smeared), reddish(plain) / 2);
}

} // namespace
