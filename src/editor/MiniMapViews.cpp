// The floor-map views' side of the mini-map (their thumbnail and the picture they render into its
// texture) and the render pass the map views share.
#include "editor/MiniMapViews.h"

#include "app/DisplayDevice.h"
#include "app/Matrix.h"
#include "app/SystemTextures.h"
#include "area/DungeonRoom.h"
#include "area/RoomAttrMap.h"
#include "editor/AreaSelectPanel.h"
#include "editor/FloorMapView.h"
#include "editor/MiniMap.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"
#include "ui/console/MapViewDraw.h"

using namespace plat::gfx;

namespace {

// Only the identity of the view counts here: the shown code stores and compares this pointer but
// never reads through it.
const void* g_mapImageOwner = nullptr;

void SetFilter(uint32_t filter)
{
    // Magnification and minification on stage 0 change together, so one call switches the stage
    // between point and linear sampling.
    g_pD3DDevice->SetSamplerState(0, SamplerState::MagFilter, filter);
    g_pD3DDevice->SetSamplerState(0, SamplerState::MinFilter, filter);
}

// A textured quad over the floor map, (0, 60000) at the texture's top-left.
void DrawFloorQuad(float uv)
{
    constexpr float kMap = CFloorMapCamera::kMapSize;
    // Corner (0, kMap) takes texture (0, 0) and corner (kMap, 0) takes (uv, uv), so a uv below 1
    // stretches only that top-left fraction of the texture over the whole map; 0.5 would show just
    // the texture's top-left quarter.
    const mapview::WorldVertex quad[4] = {
        { 0.0f, kMap, 0.0f, 0xFFFFFFFF, 0, 0.0f, 0.0f },
        { 0.0f, 0.0f, 0.0f, 0xFFFFFFFF, 0, 0.0f, uv },
        { kMap, kMap, 0.0f, 0xFFFFFFFF, 0, uv, 0.0f },
        { kMap, 0.0f, 0.0f, 0xFFFFFFFF, 0, uv, uv },
    };
    // Four vertices in strip order make the quad's two triangles.
    g_pD3DDevice->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof quad[0]);
}

// The lifted room's outline, untextured, through its matrix (it is not in the cached pictures).
void DrawLiftedRoom(const CDungeonRoom& room)
{
    const CRoomAttrMap* map = room.GetAttrMap();
    // Without an attribute map, or with an empty outline, nothing is drawn and the device is left
    // as it was.
    if (map == nullptr || map->OutlineIndices().empty() || map->OutlineVertices().empty())
        return;
    const plat::Mat4 world = RoomMapMatrix(room);
    // The texture is cleared so the outline shows its vertex colours instead of the floor picture
    // the caller bound.
    g_pD3DDevice->SetTexture(0, nullptr);
    g_pD3DDevice->SetTransform(TransformType::World, &world);
    const auto& vertices = map->OutlineVertices();
    const auto& indices = map->OutlineIndices();
    g_pD3DDevice->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, static_cast<uint32_t>(vertices.size()),
                                         static_cast<uint32_t>(indices.size() / 3), indices.data(), Format::Index16,
                                         vertices.data(), sizeof vertices[0]);
    // The world transform goes back to identity so later quads in the same pass are not moved by
    // the room's matrix.
    g_pD3DDevice->SetTransform(TransformType::World, &IdentityMatrix());
}

} // namespace

const void* MapImageOwner()
{
    return g_mapImageOwner;
}

void SetMapImageOwner(const void* view)
{
    g_mapImageOwner = view;
}

void ForgetMapImageOwner(const void* view)
{
    // Only the view holding the mark can clear it, so a view that goes does not drop another
    // view's claim.
    if (g_mapImageOwner == view)
        g_mapImageOwner = nullptr;
}

CMapRenderPass::CMapRenderPass(bool offscreen, int32_t size, const plat::Mat4& view, const plat::Mat4& projection)
    : m_offscreen(offscreen)
{
    Device* device = g_pD3DDevice;
    CDisplayDevice* display = g_pDisplayDevice;
    // Without a device, or asked for off-screen output without a target, the pass stays not ready
    // and saves nothing, and the destructor then restores nothing either.
    if (device == nullptr || (offscreen && (display == nullptr || display->offscreenSurface == nullptr)))
        return;
    m_ready = true;
    // The caller's state is saved before any of it changes, so the destructor can put it back.
    device->GetViewport(&m_viewport);
    device->GetTransform(TransformType::View, &m_view);
    device->GetTransform(TransformType::Projection, &m_projection);
    device->GetTransform(TransformType::World, &m_world);
    m_lighting = device->GetRenderState(RenderState::Lighting);
    m_cull = device->GetRenderState(RenderState::CullMode);
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::CullMode, kCullNone);
    if (offscreen)
        display->SelectOffscreenTarget();
    // A size x size square at the target's top-left corner, with the full depth range.
    const Viewport port { 0, 0, static_cast<uint32_t>(size), static_cast<uint32_t>(size), 0.0f, 1.0f };
    device->SetViewport(&port);
    device->SetFVF(kFvfWorldVertex);
    mapview::SetClamp(true);
    SetFilter(kFilterPoint);
    device->SetTransform(TransformType::View, &view);
    device->SetTransform(TransformType::Projection, &projection);
    device->SetTransform(TransformType::World, &IdentityMatrix());
}

CMapRenderPass::~CMapRenderPass()
{
    if (!m_ready)
        return;
    Device* device = g_pD3DDevice;
    // The back buffer is selected again before the saved viewport goes back.
    if (m_offscreen)
        g_pDisplayDevice->SelectBackBuffer();
    device->SetViewport(&m_viewport);
    device->SetTransform(TransformType::View, &m_view);
    device->SetTransform(TransformType::Projection, &m_projection);
    device->SetTransform(TransformType::World, &m_world);
    device->SetRenderState(RenderState::Lighting, m_lighting);
    device->SetRenderState(RenderState::CullMode, m_cull);
    // Clamp and filtering are not saved: the pass always leaves wrap addressing and linear
    // filtering behind.
    mapview::SetClamp(false);
    SetFilter(kFilterLinear);
}

void CFloorMapView::DrawThumbnail(Texture* texture, float x, float y, float w, float h, uint32_t alpha)
{
    ShowOwnImage();
    {
        // The pass lives only in this block, so the back buffer and the saved state are back
        // before the composite draws to the screen; a pass that is not ready returns before the
        // composite, so nothing is drawn.
        CMapRenderPass pass(true, CMiniMapPanel::kImagePixels, fullCamera.GetViewMatrix(), fullProjection);
        if (!pass.Ready())
            return;
        g_pD3DDevice->SetTexture(0, texture);
        DrawFloorQuad(200.0f / 255.0f);
        // Without the area panel the tool counts as 0; the lifted room is drawn over the floor
        // only while tool 0 is chosen.
        const uint8_t tool = g_pAreaSelectPanel != nullptr ? g_pAreaSelectPanel->floorTool : 0;
        if (tool == 0 && liftedRoom != nullptr)
            DrawLiftedRoom(*liftedRoom);
    }
    DrawThumbnailComposite(x, y, w, h, alpha);
}

void CFloorMapView::RenderMiniMapImage()
{
    // The floor picture just rendered into the cache, drawn again at the mini-map's size.
    Texture* target = MiniMapTexture();
    Texture* cache = GetSystemTextures().scratch;
    // Both textures are needed; with either missing nothing is drawn.
    if (target == nullptr || cache == nullptr)
        return;
    // This pass draws into the back buffer's corner, not the off-screen target, and stays alive
    // through the copy below, so the corner is read before the saved state returns.
    CMapRenderPass pass(false, CMiniMapPanel::kImagePixels, fullCamera.GetViewMatrix(), fullProjection);
    if (!pass.Ready())
        return;
    g_pD3DDevice->SetTexture(0, cache);
    // Only the fraction kMapPixels / 512 of the cache along each axis is stretched over the map.
    DrawFloorQuad(static_cast<float>(kMapPixels) / 512.0f);
    mapview::CopyBackBufferCorner(target, CMiniMapPanel::kImagePixels);
}
