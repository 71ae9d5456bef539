// The two floor-map views share one cache texture for their floor image: whichever view comes to
// the top when the map mode switches must show its own floor, not the one drawn last.
#include "EditorBench.h"

#include "app/DisplayDevice.h"
#include "app/SystemTextures.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "editor/FloorMapView.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"

#include <vector>

namespace {

using namespace plat::gfx;

class FloorMapModeSwitch : public EditorBench {
protected:
    void SetUp() override
    {
        EditorBench::SetUp();
        if (HasFatalFailure())
            return;
        editor = OpenLoadedEditor();
        ASSERT_NE(editor, nullptr);
        world = FindWorld([](CWorldData& w) { return HasRooms(w.Dungeon1()) && HasRooms(w.Dungeon2()); });
        ASSERT_NE(world, nullptr) << "slot 0 holds no world with rooms in both dungeons";
        g_pAreaSelectPanel->SelectWorld(world);
        RunFrames(2);
    }
    static bool HasRooms(const CDungeonLayout* d)
    {
        return d != nullptr && d->Floor(0) != nullptr && !d->Floor(0)->Rooms().empty();
    }

    // The cached floor image (the top-left 296 x 296 of the cache texture).
    static std::vector<uint16_t> Cache()
    {
        return TexturePixels(GetSystemTextures().scratch, CFloorMapView::kMapPixels);
    }
    // The image the view draws of its floor 0.
    static std::vector<uint16_t> ImageOf(CFloorMapView* view)
    {
        view->SelectFloor(0);
        view->RefreshImage();
        return Cache();
    }

    CAreaEditorWindow* editor = nullptr;
    CWorldData* world = nullptr;
};

TEST_F(FloorMapModeSwitch, TheViewComingToTheTopShowsItsOwnFloor)
{
    ASSERT_NE(g_pFloorMapView1, nullptr);
    ASSERT_NE(g_pFloorMapView2, nullptr);
    const std::vector<uint16_t> first = ImageOf(g_pFloorMapView1);
    const std::vector<uint16_t> second = ImageOf(g_pFloorMapView2);
    ASSERT_FALSE(first.empty());
    ASSERT_NE(first, second) << "the two dungeons draw alike";

    // Each switch, through the field too, leaves the cache holding the shown view's floor.
    const struct {
        int32_t mode;
        const std::vector<uint16_t>* shows;
    } steps[] = { { 1, &first }, { 2, &second }, { 1, &first }, { 0, nullptr }, { 2, &second }, { 0, nullptr }, { 1, &first } };
    for (const auto& step : steps) {
        g_pAreaSelectPanel->SetMapMode(step.mode);
        RunFrames(2);
        if (step.shows != nullptr) {
            EXPECT_TRUE(Cache() == *step.shows) << "map mode " << step.mode << " shows another floor";
        }
    }
}

} // namespace
