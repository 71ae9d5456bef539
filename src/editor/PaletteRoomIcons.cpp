// The placement palette's room icons: each catalogue entry's floor plan drawn into a 32 x 32 cell of
// the back buffer's top-left 256 x 256 pixels, then copied into the list's icon texture. Runs
// before the frame draws anything, so the back buffer is scratch.
#include "app/DisplayDevice.h"
#include "app/Matrix.h"
#include "app/ViewTransform.h"
#include "area/RoomAttrMap.h"
#include "area/RoomAnimation.h"
#include "editor/PlacementPalette.h"
#include "platform/Math3d.h"
#include "platform/gfx/Device.h"
#include "ui/window/TextureCache.h"
#include "ui/window/UiFrame.h"

#include <cmath>
#include <cstring>

using namespace plat::gfx;

namespace {

constexpr int32_t kIconSide = 256;
constexpr int32_t kCell = 32;
constexpr int32_t kCellsPerRow = 8;
constexpr int32_t kIconPixels = 30;
// How far, in pixels, a room's outer edge lies beyond the outer pixel centres of its icon.
constexpr float kEdgeMargin = 0.25f;

bool Near(float a, float b)
{
    return std::fabs(a - b) < 1e-4f;
}

// The icons look at a room from above with its entrance side down: the tables' quarter turns are
// mirrored to match.
float IconTurn(float r)
{
    if (Near(r, 0.0f))
        return kRotationPi;
    if (Near(r, kRotationPi))
        return 0.0f;
    if (Near(r, -kRotationHalfPi))
        return kRotationHalfPi;
    if (Near(r, kRotationHalfPi))
        return -kRotationHalfPi;
    return r;
}

float RoomSpan(uint8_t sizeClass)
{
    return sizeClass == 0 ? 3000.0f : (sizeClass == 1 ? 6000.0f : 12000.0f);
}

// A room fills its size class's span, and its walls and doorways are one or two attribute cells on
// its rim, under a pixel deep in a 30-pixel icon. With the span laid exactly over the icon the far
// rim fell between pixel centres and every exit there was lost, so the span is laid from a quarter
// pixel before the first pixel centre to a quarter pixel past the last: each side's rim covers
// that row of centres however thin it is.
void IconProjection(plat::Mat4* out, float span)
{
    const float unit = span / (static_cast<float>(kIconPixels - 1) + 2.0f * kEdgeMargin);
    const float left = -span / 2.0f + kEdgeMargin * unit;
    const float top = span / 2.0f - kEdgeMargin * unit;
    const float side = static_cast<float>(kIconPixels) * unit;
    plat::MatrixOrthoOffCenterLH(out, left, left + side, top - side, top, 0.0f, 20000.0f);
}

void DrawCellBackground(Device* device, float x, float y)
{
    const float u0 = 0.6015625f, v0 = 0.0390625f, u1 = 0.9609375f, v1 = 0.3984375f;
    const float x1 = x + kCell, y1 = y + kCell;
    const ScreenVertex quad[4] = {
        { x, y, 0.0f, 1.0f, 0xFFFFFFFF, 0, u0, v0 },
        { x1, y, 0.0f, 1.0f, 0xFFFFFFFF, 0, u1, v0 },
        { x, y1, 0.0f, 1.0f, 0xFFFFFFFF, 0, u0, v1 },
        { x1, y1, 0.0f, 1.0f, 0xFFFFFFFF, 0, u1, v1 },
    };
    ui::BindAtlas();
    device->SetFVF(kFvfScreenVertex);
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof quad[0]);
    device->SetTexture(0, nullptr);
    device->SetFVF(kFvfWorldVertex);
}

void DrawRoomMesh(Device* device, const CRoomAttrMap& map)
{
    const uint32_t triangles = map.TriangleCount();
    if (triangles == 0)
        return;
    if (map.OutlineVertexBuffer() != nullptr && map.OutlineIndexBuffer() != nullptr) {
        device->SetStreamSource(0, map.OutlineVertexBuffer(), 0, sizeof(OutlineVertex));
        device->SetIndices(map.OutlineIndexBuffer());
        device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, triangles * 2, 0, triangles);
        return;
    }
    const auto& vertices = map.OutlineVertices();
    const auto& indices = map.OutlineIndices();
    if (vertices.empty() || indices.size() < static_cast<size_t>(triangles) * 3)
        return;
    device->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, static_cast<uint32_t>(vertices.size()), triangles,
                                   indices.data(), Format::Index16, vertices.data(), sizeof(OutlineVertex));
}

// The back buffer's corner into the texture as R5G6B5; false when either lock fails.
bool CopyCorner(Device* device, Texture* texture)
{
    Surface* back = nullptr;
    if (device->GetBackBuffer(&back) != Result::Ok || back == nullptr)
        return false;
    const Format format = back->GetFormat();
    const Rect rect { 0, 0, kIconSide, kIconSide };
    LockedRect source {};
    if (back->LockRect(&source, &rect, 0) != Result::Ok) {
        back->Release();
        return false;
    }
    LockedRect target {};
    if (texture->LockRect(0, &target, nullptr, 0) != Result::Ok) {
        back->UnlockRect();
        back->Release();
        return false;
    }
    const bool wide = format == Format::X8R8G8B8;
    for (int32_t row = 0; row < kIconSide; ++row) {
        const auto* in = static_cast<const uint8_t*>(source.bits) + static_cast<size_t>(source.pitch) * row;
        auto* out = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(target.bits) + static_cast<size_t>(target.pitch) * row);
        if (!wide) {
            std::memcpy(out, in, kIconSide * sizeof(uint16_t));
            continue;
        }
        for (int32_t x = 0; x < kIconSide; ++x) {
            uint32_t p = 0;
            std::memcpy(&p, in + static_cast<size_t>(x) * 4, sizeof p);
            out[x] = static_cast<uint16_t>(((p >> 8) & 0xF800u) | ((p >> 5) & 0x07E0u) | ((p >> 3) & 0x001Fu));
        }
    }
    texture->UnlockRect(0);
    back->UnlockRect();
    back->Release();
    return true;
}

} // namespace

bool CPlacementPalette::RenderRoomIcons(CTexture* texture, const std::vector<CCatalogueEntry*>& list)
{
    Device* device = g_pD3DDevice;
    Texture* target = texture != nullptr ? texture->texture : nullptr;
    if (device == nullptr || target == nullptr)
        return false;
    Viewport savedViewport {};
    plat::Mat4 savedView {}, savedProjection {}, savedWorld {};
    device->GetViewport(&savedViewport);
    device->GetTransform(TransformType::View, &savedView);
    device->GetTransform(TransformType::Projection, &savedProjection);
    device->GetTransform(TransformType::World, &savedWorld);
    const uint32_t lighting = device->GetRenderState(RenderState::Lighting);
    const uint32_t cull = device->GetRenderState(RenderState::CullMode);
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::CullMode, kCullNone);

    CViewTransform camera;
    camera(3, 2) = -15000.0f;
    camera.UpdateViewMatrix();
    device->SetTransform(TransformType::View, &camera.GetViewMatrix());
    device->Clear(0, nullptr, kClearTarget, 0xFFFFFFFF, 1.0f, 0);
    device->SetTexture(0, nullptr);
    device->SetFVF(kFvfWorldVertex);
    const size_t count = list.size() < static_cast<size_t>(kRoomButtons) ? list.size() : kRoomButtons;
    for (size_t i = 0; i < count; ++i) {
        const CCatalogueEntry& entry = *list[i];
        plat::Mat4 projection {}, turnX {}, turnY {}, world {};
        IconProjection(&projection, RoomSpan(entry.sizeClass));
        device->SetTransform(TransformType::Projection, &projection);
        const float r = entry.variants.empty() ? 0.0f : entry.variants.front().rotation;
        plat::MatrixRotationX(&turnX, -kRotationHalfPi);
        plat::MatrixRotationY(&turnY, IconTurn(r));
        // Turned about its own upright first, then laid flat before the camera, as the floor map
        // draws rooms: the other order stands a quarter-turned room on its edge, and it vanishes.
        plat::MatrixMultiply(&world, &turnY, &turnX);
        device->SetTransform(TransformType::World, &world);
        const auto cellX = static_cast<uint32_t>((i % kCellsPerRow) * kCell);
        const auto cellY = static_cast<uint32_t>((i / kCellsPerRow) * kCell);
        const Viewport port { cellX, cellY, kIconPixels, kIconPixels, 0.0f, 1.0f };
        device->SetViewport(&port);
        DrawCellBackground(device, static_cast<float>(cellX), static_cast<float>(cellY));
        // A model whose attribute map is missing keeps its plain background.
        if (const CRoomAttrMap* map = GetRoomAttrCache().Find(entry.name))
            DrawRoomMesh(device, *map);
    }
    device->SetViewport(&savedViewport);
    device->SetTransform(TransformType::View, &savedView);
    device->SetTransform(TransformType::Projection, &savedProjection);
    device->SetTransform(TransformType::World, &savedWorld);
    device->SetRenderState(RenderState::Lighting, lighting);
    device->SetRenderState(RenderState::CullMode, cull);
    return CopyCorner(device, target);
}

void CPlacementPalette::RenderRoomIconsIfDirty()
{
    if (iconsDirty == 0)
        return;
    bool all = true;
    for (DungeonSide& side : dungeons) {
        if (!side.hasLayout)
            continue;
        for (int32_t k = 0; k < ROOM_LIST_COUNT; ++k)
            if (!RenderRoomIcons(side.iconTextures[k], side.catalogue.List(k)))
                all = false;
    }
    // A list that could not be copied is tried again, with all the others, next frame.
    if (all)
        iconsDirty = 0;
}

// The main menu runs this before the frame draws anything.
void RenderPlacementPaletteIcons()
{
    if (g_pPlacementPalette != nullptr)
        g_pPlacementPalette->RenderRoomIconsIfDirty();
}
