#pragma once
// The editor's mini-map: a small panel that always shows the whole map of the active map view (the
// field or one of the two floors) with a red frame around the part the view shows. Holding the left
// button on it recentres the view on the pointed place. The map views render its picture into its
// texture whenever they refresh their own cached image.
#include "ui/window/WindowBase.h"

#include <cstdint>

namespace plat::gfx {
class Texture;
}
class CMapViewCamera;

class CMiniMapPanel : public CPanelWindow {
public:
    static constexpr int32_t kClientSize = 220;
    static constexpr int32_t kTextureSize = 256;
    // The views' pictures fill the texture's top-left 200 x 200 pixels.
    static constexpr int32_t kImagePixels = 200;
    // The field's width and depth in world units.
    static constexpr float kFieldExtent = 48000.0f;

    CMiniMapPanel();
    ~CMiniMapPanel() override;
    void Open() override;
    void Draw() override;

    // The visible-region frame of a view, in client pixels; false at zoom 0 (no frame then).
    struct FrameRect {
        int32_t x0, y0, x1, y1;
    };
    static bool FloorFrame(const CMapViewCamera& camera, FrameRect* out);
    static bool FieldFrame(const CMapViewCamera& camera, FrameRect* out);

    plat::gfx::Texture* texture = nullptr;

private:
    void DrawVisibleFrame(int32_t mode);
    static void RunPhase(CWindowBase* window);
};

extern CMiniMapPanel* g_pMiniMapPanel;
CMiniMapPanel* CreateMiniMapPanel(CWindowBase* owner);

// The mini-map's texture, or null while the panel does not exist or is not open yet.
plat::gfx::Texture* MiniMapTexture();
// The off-screen target's 200 x 200 corner as a screen quad at (x, y) of w x h, white with the alpha.
void DrawThumbnailComposite(float x, float y, float w, float h, uint32_t alpha);
