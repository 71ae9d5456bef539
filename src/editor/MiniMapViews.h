#pragma once
// What the mini-map asks of the map views, and the render pass the views' cached pictures and
// thumbnails share.
#include "platform/Math3d.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>

namespace plat::gfx {
class Texture;
}

// The map view whose pictures the shared cache texture and the mini-map's texture hold (null for
// none). Every view's RefreshImage renders into both, hidden views included when a world or
// catalogue change reaches them, so a view about to show either picture draws it again unless the
// mark is its own.
const void* MapImageOwner();
void SetMapImageOwner(const void* view);
// A view that goes, or a texture made anew, leaves the pictures to whoever draws next.
void ForgetMapImageOwner(const void* view);

// The field view's side (nothing while the field view does not exist).
void DrawFieldThumbnail(plat::gfx::Texture* texture, float x, float y, float w, float h, uint32_t alpha);
void CentreFieldCamera(float x, float z);

// One pass into the off-screen target or the back buffer's top-left corner: saves the viewport,
// transforms, lighting and culling, sets a size x size viewport, the camera, world identity, clamp
// addressing and point filtering; the destructor selects the back buffer and puts everything back
// with wrap addressing and linear filtering.
class CMapRenderPass {
public:
    CMapRenderPass(bool offscreen, int32_t size, const plat::Mat4& view, const plat::Mat4& projection);
    ~CMapRenderPass();
    CMapRenderPass(const CMapRenderPass&) = delete;
    CMapRenderPass& operator=(const CMapRenderPass&) = delete;
    // False without a device (or without the off-screen target when one was asked for): draw nothing.
    bool Ready() const { return m_ready; }

private:
    bool m_ready = false;
    bool m_offscreen = false;
    plat::gfx::Viewport m_viewport {};
    plat::Mat4 m_view {}, m_projection {}, m_world {};
    uint32_t m_lighting = 0, m_cull = 0;
};
