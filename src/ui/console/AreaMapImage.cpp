// The field map's picture: the terrain mesh shaded by height and the field objects' icons, rendered
// once per rebuild into the back buffer's 512 x 512 corner and kept in the map texture.
#include "ui/console/AreaMapPanel.h"

#include "app/Angle.h"
#include "app/DisplayDevice.h"
#include "area/FieldMapCopy.h"
#include "area/FieldObjectDef.h"
#include "area/FieldObjectIcons.h"
#include "platform/gfx/Device.h"
#include "ui/console/MapViewDraw.h"
#include "ui/window/UiFrame.h"

#include <algorithm>
#include <cstring>

using namespace plat::gfx;

namespace {

// Side of the square picture in pixels, used both for the back-buffer viewport and for the copy
// into the map texture.
constexpr uint32_t kMapSize = 512;
constexpr uint32_t kFvfTerrain = kFvfXyz | kFvfDiffuse;

// The icon quad's corners take (left, top), (left, bottom), (right, top), (right, bottom).
void DrawIconQuad(float u0, float v0, float u1, float v1)
{
    const mapview::WorldVertex quad[4] = {
        { -600.0f, 0.0f, 600.0f, 0xFFFFFFFF, 0, u0, v0 },
        { -600.0f, 0.0f, -600.0f, 0xFFFFFFFF, 0, u0, v1 },
        { 600.0f, 0.0f, 600.0f, 0xFFFFFFFF, 0, u1, v0 },
        { 600.0f, 0.0f, -600.0f, 0xFFFFFFFF, 0, u1, v1 },
    };
    // The quad spans 1200 x 1200 around the origin on the ground plane; SetIconMatrix places and
    // sizes it.
    g_pD3DDevice->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof quad[0]);
}

void SetIconMatrix(CMatrix& m, float x, float z, float scale)
{
    // The Y scale of 0 flattens the quad onto the ground. The X and Z scale is the footprint, so
    // an object two cells wide draws a 2400-unit icon.
    m.SetIdentity();
    m.SetRotation(0.0f, kAnglePi, 0.0f);
    m.SetTranslation(x, 0.0f, z);
    m.ScaleAxes(scale, 0.0f, scale);
    g_pD3DDevice->SetTransform(TransformType::World, &m.Get());
}

// The object's footprint in cells from the catalogue of its field type; 1 when it has none.
float Footprint(int32_t type, int32_t fieldType, int32_t variant)
{
    int32_t count = 0;
    const FieldObjectDef* defs = GetFieldObjectDefs(type, fieldType, &count);
    // An unknown catalogue, or a variant outside 0..count-1, falls back to a single cell. For
    // example, variant 5 of a 3-entry catalogue gives 1.
    return defs != nullptr && variant >= 0 && variant < count ? static_cast<float>(defs[variant].sizeX) : 1.0f;
}

} // namespace

uint32_t TerrainShade(float height)
{
    // A negative result, taken unsigned, is large: the deepest ground comes out white.
    const auto raw = static_cast<uint32_t>(static_cast<int32_t>(height * 0.1240234375f + 100.0f));
    const uint32_t v = raw > 255u ? 255u : raw;
    return 0xFF000000u | v << 16 | v << 8 | v >> 5;
}

void BuildTerrainMapMesh(const float heights[80][80], std::vector<TerrainMapVertex>& vertices,
                         std::vector<uint16_t>& indices)
{
    vertices.resize(kTerrainMapVertices);
    // Rows and columns run to 80 inclusive, so the modulo repeats row 0 and column 0 as the far
    // edge. The mesh closes at 80 x 600 = 48000, the field's width and depth.
    for (int32_t i = 0; i <= 80; ++i)
        for (int32_t j = 0; j <= 80; ++j) {
            const float h = heights[i % 80][j % 80];
            vertices[static_cast<size_t>(i * 81 + j)] = { 600.0f * static_cast<float>(j), h,
                                                          600.0f * static_cast<float>(i), TerrainShade(h) };
        }
    indices.clear();
    indices.reserve(static_cast<size_t>(kTerrainMapTriangles) * 3);
    for (int32_t r = 0; r < 80; ++r)
        for (int32_t c = 0; c < 80; ++c) {
            // a is the cell's top-left vertex and b the one a row further along z. For cell (0, 0)
            // the triangles are (0, 81, 1) and (1, 81, 82). The highest index, 6560, fits in 16
            // bits.
            const auto a = static_cast<uint16_t>(81 * r + c), b = static_cast<uint16_t>(a + 81);
            indices.insert(indices.end(), { a, b, static_cast<uint16_t>(a + 1) });
            indices.insert(indices.end(), { static_cast<uint16_t>(a + 1), b, static_cast<uint16_t>(b + 1) });
        }
}

bool CAreaMapPanel::BuildTerrainMesh(const FieldMapCopy& field)
{
    // Drops any earlier buffers first, so a rebuild for a new field never leaks the old mesh.
    ReleaseMesh();
    std::vector<TerrainMapVertex> vertices;
    std::vector<uint16_t> indices;
    BuildTerrainMapMesh(field.heights, vertices, indices);
    Device* device = g_pD3DDevice;
    const auto vertexBytes = static_cast<uint32_t>(vertices.size() * sizeof vertices[0]);
    const auto indexBytes = static_cast<uint32_t>(indices.size() * sizeof indices[0]);
    if (Failed(device->CreateVertexBuffer(vertexBytes, kUsageWriteOnly, kFvfTerrain, Pool::Managed, &terrainVertices)) ||
        Failed(device->CreateIndexBuffer(indexBytes, kUsageWriteOnly, Format::Index16, Pool::Managed, &terrainIndices))) {
        // If either buffer cannot be made, both are released, so the panel never holds half a
        // mesh. RebuildIfReady then skips the picture and leaves the request standing.
        ReleaseMesh();
        return false;
    }
    void* data = nullptr;
    if (Succeeded(terrainVertices->Lock(0, 0, &data, 0))) {
        // Managed buffers are filled once from the CPU-side vectors. The vectors are then freed
        // when the function returns.
        std::memcpy(data, vertices.data(), vertexBytes);
        terrainVertices->Unlock();
    }
    if (Succeeded(terrainIndices->Lock(0, 0, &data, 0))) {
        std::memcpy(data, indices.data(), indexBytes);
        terrainIndices->Unlock();
    }
    return true;
}

void CAreaMapPanel::RenderMapImage(const FieldMapCopy& field)
{
    Device* device = g_pD3DDevice;
    CDisplayDevice* display = g_pDisplayDevice;
    // Everything the picture changes is saved here and put back below, so the frame's normal
    // drawing is unaffected.
    Viewport savedViewport {};
    plat::Mat4 savedView {}, savedProjection {}, savedWorld {};
    device->GetViewport(&savedViewport);
    device->GetTransform(TransformType::View, &savedView);
    device->GetTransform(TransformType::Projection, &savedProjection);
    device->GetTransform(TransformType::World, &savedWorld);
    const uint32_t lighting = device->GetRenderState(RenderState::Lighting);
    const uint32_t cull = device->GetRenderState(RenderState::CullMode);
    const uint32_t zEnable = device->GetRenderState(RenderState::ZEnable);
    // The icons lie at height 0 and must show over hills: no depth test in this picture.
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::CullMode, kCullNone);
    device->SetRenderState(RenderState::ZEnable, kZFalse);
    mapview::SetClamp(true);
    // Point sampling is used while the icons are drawn. Afterwards the filters are set to linear
    // rather than restored to earlier values.
    device->SetSamplerState(0, SamplerState::MagFilter, kFilterPoint);
    device->SetSamplerState(0, SamplerState::MinFilter, kFilterPoint);
    if (display != nullptr)
        display->SelectBackBuffer();
    // The intro releases the depth surface: depth is cleared only while there is one.
    Surface* depth = nullptr;
    // GetDepthStencilSurface adds a reference, so the surface is released at once; only its
    // presence is kept.
    const bool hasDepth = Succeeded(device->GetDepthStencilSurface(&depth)) && depth != nullptr;
    if (depth != nullptr)
        depth->Release();
    const uint32_t clearFlags = kClearTarget | (hasDepth ? kClearZBuffer : 0u);
    // Draws into the top-left 512 x 512 of the back buffer, which CopyBackBufferCorner later reads
    // into mapTexture.
    const Viewport port { 0, 0, kMapSize, kMapSize, 0.0f, 1.0f };
    device->SetViewport(&port);
    device->Clear(0, nullptr, clearFlags, 0xFF000000, 1.0f, 0);
    device->SetTransform(TransformType::View, &camera.GetViewMatrix());
    device->SetTransform(TransformType::Projection, &projection);
    device->SetTransform(TransformType::World, &IdentityMatrix());
    device->SetTexture(0, nullptr);
    device->SetFVF(kFvfTerrain);
    device->SetStreamSource(0, terrainVertices, 0, sizeof(TerrainMapVertex));
    device->SetIndices(terrainIndices);
    // One indexed draw of all 12800 triangles. The stream and indices are unbound afterwards so
    // later draws do not pick up the terrain buffers.
    device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, kTerrainMapVertices, 0, kTerrainMapTriangles);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    DrawFieldIcons(field);
    device->SetTransform(TransformType::View, &savedView);
    device->SetTransform(TransformType::Projection, &savedProjection);
    device->SetTransform(TransformType::World, &savedWorld);
    // The copy happens after the transforms are restored but before the viewport is, while the
    // picture is still in the corner.
    mapview::CopyBackBufferCorner(mapTexture, kMapSize);
    if (display != nullptr)
        device->SetViewport(&display->viewport);
    else
        device->SetViewport(&savedViewport);
    // Clears the back buffer again after the copy, so the next frame starts from black rather than
    // over the map picture.
    device->Clear(0, nullptr, clearFlags, 0xFF000000, 1.0f, 0);
    device->SetRenderState(RenderState::Lighting, lighting);
    device->SetRenderState(RenderState::CullMode, cull);
    device->SetRenderState(RenderState::ZEnable, zEnable);
    device->SetSamplerState(0, SamplerState::MagFilter, kFilterLinear);
    device->SetSamplerState(0, SamplerState::MinFilter, kFilterLinear);
    mapview::SetClamp(false);
}

void CAreaMapPanel::DrawFieldIcons(const FieldMapCopy& field)
{
    Device* device = g_pD3DDevice;
    ui::BindAtlas();
    device->SetFVF(kFvfWorldVertex);
    // Treats the atlas as 512 pixels wide: an icon rectangle at x = 64 becomes u = 0.125.
    const float px = 1.0f / 512.0f;
    for (const FieldMapItem& item : field.items) {
        // Only types 0 to 4 are drawn; every other type is skipped.
        if (item.type < 0 || item.type > 4)
            continue; // type 7 (features) and anything else have no icon
        // Type 0 always looks up variant 0's icon, but its footprint below still uses the item's
        // own variant.
        const FieldIconRect* r = FieldObjectIconRect(item.type, field.worldType, item.type == 0 ? 0 : item.variant);
        if (r == nullptr)
            continue;
        const float s = Footprint(item.type, field.worldType, item.variant);
        SetIconMatrix(markerMatrix, item.x, item.z, s);
        DrawIconQuad(static_cast<float>(r->x) * px, static_cast<float>(r->y) * px,
                     static_cast<float>(r->x + r->w) * px, static_cast<float>(r->y + r->h) * px);
        if (item.type == 0) {
            // Type 0 also gets a second, smaller quad at 0.6 of its footprint, placed 600 x
            // footprint further toward negative z.
            SetIconMatrix(markerMatrix, item.x, item.z - 600.0f * s, 0.6f * s);
            DrawIconQuad(0.9375f, 0.625f, 0.958984375f, 0.65234375f);
        }
    }
    // Resets the world matrix so the terrain-to-texture state does not carry the last icon's
    // placement.
    device->SetTransform(TransformType::World, &IdentityMatrix());
}
