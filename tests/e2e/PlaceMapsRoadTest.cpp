// The operator program in process on the null window system with the demo area open, and three
// scripted players moving its party town -> field -> dungeon -> stairs down -> stairs up -> field
// -> town. At each place the control window's bottom-right panel shows that place's view a few
// frames after the party heard its arrival, the info panel names the place, the players' arrows
// stand in the presented picture where the client slots put them, the dungeon map shows the plan
// and the ways of the floor the party is on, and no wait of the area change for the map runs out.
#include "FieldRoad.h"
#include "PartyMoveSteps.h"

#include "area/AreaCtrl.h"
#include "area/AreaKindNames.h"
#include "area/AreaTownNames.h"
#include "area/DungeonArea.h"
#include "area/DungeonLayout.h"
#include "area/DungeonMapCopy.h"
#include "area/RoomAnimation.h"
#include "platform/Log.h"
#include "platform/gfx/NullBackend.h"
#include "platform/gfx/Resources.h"
#include "ui/console/AreaMapPanel.h"
#include "ui/console/AreaViewContainer.h"
#include "ui/console/DungeonMapView.h"
#include "ui/console/InfoPanel.h"
#include "ui/console/LogWindow.h"
#include "ui/console/TownMapPanel.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <sstream>

namespace operator_e2e {
namespace {

constexpr int32_t kTextTownPlace = 127, kTextFieldPlace = 129, kTextDungeonPlace = 131, kTextCount = 132;
// The picture follows the place within this many interface frames once the party heard it arrive
// (the game thread finishes the change only after the map reported its subject set).
constexpr int kFewFrames = 5;

// A point of a player arrow's middle: yellow.
bool ArrowColour(uint32_t rgb)
{
    return ((rgb >> 16) & 0xFF) > 0xC0 && ((rgb >> 8) & 0xFF) > 0xA0;
}

class PlaceMapsRoad : public FieldRoad {
protected:
    void TearDown() override
    {
        // Lines after this go to the log window's own sink, or to standard output.
        plat::SetLogSink({});
        FieldRoad::TearDown();
    }

    // Every log line is kept (the log window's ring forgets) and still reaches the log window.
    void WatchLog()
    {
        CLogWindow* window = g_pLogWindow;
        plat::SetLogSink([this, window](std::string_view line) {
            {
                std::lock_guard<std::mutex> guard(logLock);
                logLines.emplace_back(line);
            }
            if (window != nullptr)
                window->AddLine(std::string(line).c_str());
        });
    }
    std::vector<std::string> LogLinesWith(const std::string& part)
    {
        std::lock_guard<std::mutex> guard(logLock);
        std::vector<std::string> found;
        for (const std::string& line : logLines)
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }

    // The demo area opened from the control window, with the log watched from before its first
    // entry.
    void OpenWatchedDemoArea()
    {
        OpenControlWindow();
        if (HasFatalFailure())
            return;
        WatchLog();
        OpenAreaFromControlWindow();
    }

    void MarkAll()
    {
        marks.clear();
        for (auto& m : members)
            marks.push_back(m->game->Mark());
    }
    // Frames until every member heard `code` of `family` since its mark.
    bool AllHear(uint16_t family, int16_t code)
    {
        return Until([&] {
            for (size_t i = 0; i < members.size(); ++i)
                if (!members[i]->game->Received(family, code, marks[i]))
                    return false;
            return true;
        });
    }
    bool VotePassed()
    {
        MarkAll();
        for (auto& m : members)
            if (!m->game->SendVote(1))
                return false;
        return AllHear(peers::kPartyMoveFamily, peers::kPmVotePassed);
    }

    // The container shows the view of `kind`, and no other, for a set subject.
    static bool ShowsView(int32_t kind)
    {
        CAreaViewContainer* c = g_pAreaViewContainer;
        if (c == nullptr || CAreaViewContainer::subject.load() == nullptr || CurrentAreaKind() != kind
            || c->CurrentView() == nullptr)
            return false;
        for (int32_t k = 0; k < AREA_MAP_KIND_COUNT; ++k)
            if (c->View(k) == nullptr || (c->View(k)->IsShown() != 0) != (k == kind))
                return false;
        return true;
    }

    void ExpectViewSoon(int32_t kind)
    {
        int frames = 0;
        while (!ShowsView(kind) && frames < kFewFrames && !HasFatalFailure()) {
            Frame();
            ++frames;
        }
        ASSERT_TRUE(ShowsView(kind)) << "after " << frames << " frames: area kind " << CurrentAreaKind()
                                     << ", subject " << (CAreaViewContainer::subject.load() != nullptr);
    }

    static void ExpectLines(std::initializer_list<int32_t> shown)
    {
        CInfoPanel* info = g_pInfoPanel;
        ASSERT_NE(info, nullptr);
        for (int32_t line = 1; line <= CInfoPanel::kLines; ++line)
            EXPECT_EQ(info->LineShown(line), std::find(shown.begin(), shown.end(), line) != shown.end()) << "line " << line;
    }

    // Whether the view's change flash is still on.
    static bool Flashing(int32_t kind)
    {
        CWindowBase* w = g_pAreaViewContainer->View(kind)->Window();
        if (auto* town = dynamic_cast<CTownMapPanel*>(w))
            return town->flashActive != 0;
        if (auto* field = dynamic_cast<CAreaMapPanel*>(w))
            return field->flashActive != 0;
        if (auto* dungeon = dynamic_cast<CDungeonMapView*>(w))
            return dungeon->flashActive != 0;
        return true;
    }

    // Where the view of `kind` draws a player standing at ground point (x, z), in the container's
    // client area.
    static void MapPoint(int32_t kind, float x, float z, float& sx, float& sy)
    {
        if (kind == 0) {
            // The town picture's map units through the town camera: 160/175 and 160/150 pixels a
            // unit around map point (60, 120).
            float px = 0.0f, py = 0.0f;
            TownMapPoint(static_cast<int32_t>(GetAreaStore()->GetArea()->homeTown), x, z, &px, &py);
            sx = 160.0f + (px - 60.0f) * 160.0f / 175.0f;
            sy = 160.0f + (py - 120.0f) * 160.0f / 150.0f;
        } else if (kind == 1) {
            // The field seen from above, x growing to the left: 150 units a pixel.
            sx = 320.0f - x / 150.0f;
            sy = z / 150.0f;
        } else {
            // Dungeon map units are 200 - P / 300; the camera shows 1.6 pixels a unit around (100, 100).
            const float mx = 200.0f - x / 300.0f, my = 200.0f - z / 300.0f;
            sx = 160.0f + (mx - 100.0f) * 1.6f;
            sy = 160.0f - (my - 100.0f) * 1.6f;
        }
    }

    // After the flash, frames until each player slot's blinking arrow was seen in the presented
    // picture at the point computed from the slot's position; what was seen otherwise.
    void ExpectArrows(int32_t kind)
    {
        ASSERT_TRUE(Until([kind] { return !Flashing(kind); }));
        // An arrow blinks: the point shows its yellow and changes with the pulse (a yellow spot of
        // the picture itself stays as it is).
        constexpr uint32_t kNone = 0xFFFFFFFF;
        uint32_t first[CClientSlotTable::kPlayerSlots] = { kNone, kNone, kNone };
        bool bright[CClientSlotTable::kPlayerSlots] = {}, varied[CClientSlotTable::kPlayerSlots] = {};
        bool seen[CClientSlotTable::kPlayerSlots] = {};
        std::ostringstream missed;
        for (int frame = 0; frame < 130; ++frame) {
            Frame();
            const std::vector<uint32_t> picture = nullSystem->Gfx().LastFrame();
            const auto width = static_cast<int32_t>(nullSystem->Gfx().FrameWidth());
            const auto height = static_cast<int32_t>(nullSystem->Gfx().FrameHeight());
            const CAreaViewContainer* c = g_pAreaViewContainer;
            missed.str("");
            bool all = true;
            CClientSlotTable& table = GetAreaStore()->clientSlots;
            table.Lock();
            for (int i = 0; i < CClientSlotTable::kPlayerSlots; ++i) {
                const CClientSlot& slot = table.Player(i);
                float sx = 0.0f, sy = 0.0f;
                MapPoint(kind, slot.position[0], slot.position[2], sx, sy);
                const int32_t x = ::ui::Trunc(c->clientX + sx), y = ::ui::Trunc(c->clientY + sy);
                const uint32_t rgb = x >= 0 && y >= 0 && x < width && y < height
                    ? picture[static_cast<size_t>(y * width + x)] & 0xFFFFFF
                    : 0xDEADBEEF;
                if (slot.inUse != 0) {
                    bright[i] = bright[i] || ArrowColour(rgb);
                    if (first[i] == kNone)
                        first[i] = rgb;
                    varied[i] = varied[i] || rgb != first[i];
                }
                seen[i] = bright[i] && varied[i];
                all = all && seen[i];
                if (!seen[i])
                    missed << " slot " << i << " (in use " << int(slot.inUse) << ", at " << slot.position[0] << ", "
                           << slot.position[2] << ") pixel (" << x << ", " << y << ") " << std::hex << rgb << std::dec
                           << (bright[i] ? " bright" : "") << (varied[i] ? " varied" : "");
            }
            table.Unlock();
            if (all)
                return;
        }
        ADD_FAILURE() << "arrows not found:" << missed.str();
    }

    // What the dungeon holds of the floor the party is on, its ground sampled afresh: the plan and
    // the ways the map must show.
    struct PartyFloor {
        int32_t floor = -1;
        std::vector<uint8_t> ground;
        std::vector<DungeonMarkerPlace> ways;
    };
    bool ReadPartyFloor(PartyFloor& out)
    {
        return OnGame([&out] {
            auto* dungeon = g_pAreaCtrl ? dynamic_cast<CDungeonArea*>(g_pAreaCtrl->GetCurrentDungeon()) : nullptr;
            const int32_t floor = GetAreaModeCtrl().floor;
            if (dungeon == nullptr || floor != dungeon->CurrentFloor())
                return;
            while (dungeon->SampleNextRoomGround() == 0) { }
            out.floor = floor;
            const uint8_t* ground = dungeon->GroundMap(floor);
            out.ground.assign(ground, ground + CDungeonArea::kGroundBytes);
            const auto place = [](int32_t marker, const AreaPos& p) {
                return DungeonMarkerPlace { marker, 200.0f - p.v[0] / 300.0f, 200.0f - p.v[1] / 300.0f, 0.0f };
            };
            if (dungeon->StartRoom(floor) != kNoRoom)
                out.ways.push_back(place(DUNGEON_MARK_WAY_UP, dungeon->StartPos(floor)));
            if (dungeon->GoalRoomOf(floor) != kNoRoom)
                out.ways.push_back(place(DUNGEON_MARK_WAY_DOWN, dungeon->GoalPos(floor)));
        });
    }
    // The 256 x 256 texels of the dungeon map's floor picture.
    static std::vector<uint16_t> FloorPicture(const CDungeonMapView& view)
    {
        std::vector<uint16_t> texels;
        plat::gfx::LockedRect locked {};
        if (view.floorTexture == nullptr
            || view.floorTexture->LockRect(0, &locked, nullptr, plat::gfx::kLockReadOnly) != plat::gfx::Result::Ok)
            return texels;
        for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < 256; ++x)
                texels.push_back(static_cast<const uint16_t*>(locked.bits)[y * locked.pitch / 2 + x]);
        view.floorTexture->UnlockRect(0);
        return texels;
    }
    // The dungeon map's plan equals a fresh picture of the party's floor, its way markers stand at
    // that floor's stairs and its other markers are picked by that floor.
    void ExpectMapOfPartyFloor(int32_t floor)
    {
        PartyFloor truth;
        ASSERT_TRUE(ReadPartyFloor(truth));
        ASSERT_EQ(truth.floor, floor);
        std::vector<uint16_t> fresh;
        BuildDungeonFloorTexels(truth.ground, fresh);
        ASSERT_NE(std::count(fresh.begin(), fresh.end(), uint16_t { 0 }), static_cast<std::ptrdiff_t>(fresh.size()))
            << "the floor's plan is empty";
        const auto* view = dynamic_cast<CDungeonMapView*>(g_pAreaViewContainer->View(2)->Window());
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(FloorPicture(*view) == fresh) << "the map shows another plan than floor " << floor << "'s";
        std::vector<DungeonMarkerPlace> ways;
        for (const DungeonMarkerPlace& m : CollectDungeonMarkers())
            if (m.marker == DUNGEON_MARK_WAY_UP || m.marker == DUNGEON_MARK_WAY_DOWN)
                ways.push_back(m);
        EXPECT_EQ(ways, truth.ways);
        EXPECT_EQ(GetDungeonMapCopy(false).floor, floor);
    }

    // Out of the dungeon every player stands beside its entrance (the field's return position)
    // and its arrow lies whole inside the picture (the marker reaches 1200 units, 8 pixels, from
    // the point it turns about).
    void ExpectBesideTheDungeonEntrance()
    {
        AreaPos entrance;
        ASSERT_TRUE(OnGame([&entrance] { entrance = g_pAreaCtrl->GetReturnPosition(); }));
        CClientSlotTable& table = GetAreaStore()->clientSlots;
        table.Lock();
        for (int i = 0; i < CClientSlotTable::kPlayerSlots; ++i) {
            const CClientSlot& slot = table.Player(i);
            const float x = slot.position[0], z = slot.position[2];
            EXPECT_LE(std::hypot(x - entrance.v[0], z - entrance.v[1]), 1200.0f)
                << "slot " << i << " at " << x << ", " << z << "; the entrance at " << entrance.v[0] << ", " << entrance.v[1];
            float sx = 0.0f, sy = 0.0f;
            MapPoint(1, x, z, sx, sy);
            EXPECT_TRUE(sx >= 8.0f && sx <= 312.0f && sy >= 8.0f && sy <= 312.0f) << "slot " << i << " at pixel " << sx << ", " << sy;
        }
        table.Unlock();
    }

    void ExpectTown(const char* what)
    {
        SCOPED_TRACE(what);
        ExpectViewSoon(0);
        ExpectLines({ 1, 2 });
        EXPECT_STREQ(g_pInfoPanel->placeText, GetText(kTextTownPlace));
        EXPECT_STREQ(g_pInfoPanel->townText, AreaTownName(GetAreaStore()->GetArea()->homeTown));
        ExpectArrows(0);
    }
    void ExpectField(const char* what)
    {
        SCOPED_TRACE(what);
        ExpectViewSoon(1);
        ExpectLines({ 1, 3, 4, 5 });
        EXPECT_STREQ(g_pInfoPanel->placeText, GetText(kTextFieldPlace));
        EXPECT_STRNE(g_pInfoPanel->fieldText, "");
        EXPECT_STRNE(g_pInfoPanel->areaName, "");
        ExpectArrows(1);
    }
    void ExpectDungeon(const char* what, const CWorldData& world, int32_t floor)
    {
        SCOPED_TRACE(what);
        ExpectViewSoon(2);
        const int32_t kind = world.DungeonKind1();
        if (kind == 8 || kind == 9)
            ExpectLines({ 1, 3, 5, 6 });
        else
            ExpectLines({ 1, 3, 5, 6, 7 });
        EXPECT_STREQ(g_pInfoPanel->placeText, GetText(kind == 8 ? kTextFieldPlace : kTextDungeonPlace));
        EXPECT_STREQ(g_pInfoPanel->dungeonText, GetDungeonKindName(kind));
        char floorText[32];
        std::snprintf(floorText, sizeof floorText, GetText(kTextCount), floor + 1, world.Dungeon1()->FloorCount());
        EXPECT_STREQ(g_pInfoPanel->floorText, floorText);
        ExpectArrows(2);
        ExpectMapOfPartyFloor(floor);
    }

    std::vector<size_t> marks;
    std::mutex logLock;
    std::vector<std::string> logLines;
};

TEST_F(PlaceMapsRoad, ThePanelsFollowThePartyFromTownToFieldDungeonAndBack)
{
    OpenWatchedDemoArea();
    Member& ann = Join("Ann");
    Member& bob = Join("Bob");
    Member& cid = Join("Cid");
    ExpectTown("the area's town");

    CAreaData area;
    ASSERT_EQ(area.LoadAreaData(0), 1);
    ASSERT_FALSE(area.Worlds().empty());
    const CWorldData& world = *area.Worlds().front();
    float stairsX = 0.0f, stairsY = 0.0f, upX = 0.0f, upY = 0.0f;
    ASSERT_TRUE(party_move::StairsOfFirstFloor(world, stairsX, stairsY));
    ASSERT_TRUE(party_move::StairsOf(world, 1, kPatternStart, upX, upY));
    peers::WorldWords words;
    ASSERT_TRUE(party_move::WordsOfWorld(area, world, *ann.game, words));
    ASSERT_TRUE(ann.game->ChooseWorld(words));

    MarkAll();
    ASSERT_TRUE(ann.game->GoToWorld());
    ASSERT_TRUE(AllHear(peers::kFieldFamily, peers::kFdStepEnd));
    ExpectField("the world's field");

    ASSERT_TRUE(VotePassed());
    MarkAll();
    ASSERT_TRUE(bob.game->SendExitRequest(0.0f, 0.0f));
    ASSERT_TRUE(AllHear(peers::kPartyMoveFamily, peers::kPmEnd));
    ExpectDungeon("the dungeon's first floor", world, 0);

    ASSERT_TRUE(VotePassed());
    MarkAll();
    ASSERT_TRUE(cid.game->SendExitRequest(stairsX, stairsY));
    ASSERT_TRUE(AllHear(peers::kPartyMoveFamily, peers::kPmEnd));
    ExpectDungeon("down the stairs", world, 1);

    ASSERT_TRUE(VotePassed());
    MarkAll();
    ASSERT_TRUE(ann.game->SendExitRequest(upX, upY));
    ASSERT_TRUE(AllHear(peers::kPartyMoveFamily, peers::kPmEnd));
    ExpectDungeon("up the stairs", world, 0);

    MarkAll();
    ASSERT_TRUE(ann.game->SendDungeonLeave());
    ASSERT_TRUE(AllHear(peers::kFieldFamily, peers::kFdStepEnd));
    ExpectField("out of the dungeon");
    ExpectBesideTheDungeonEntrance();

    MarkAll();
    ASSERT_TRUE(bob.game->SendFieldLeave());
    ASSERT_TRUE(AllHear(peers::kTownFamily, peers::kTnStepEnd));
    ExpectTown("back in the town");

    EXPECT_EQ(LogLinesWith("The area map was not"), std::vector<std::string> {});
    for (auto& m : members)
        EXPECT_EQ(m->game->BadBodies(), 0) << m->name;
}

} // namespace
} // namespace operator_e2e
