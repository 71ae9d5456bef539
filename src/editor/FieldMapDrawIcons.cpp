// The field-map view's terrain mesh and object icons: what the cached field image, the frame pass
// and the mini-map's thumbnail draw of the field.
#include "editor/FieldMapView.h"

#include "app/DisplayDevice.h"
#include "area/FieldLayout.h"
#include "area/FieldObjectIcons.h"
#include "draw/QuadBatch.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"

#include <cstring>

using namespace plat::gfx;

namespace {

// Icon rectangles from FieldObjectIconRect are in atlas pixels, and dividing by this size turns
// them into 0..1 texture coordinates; for example, x = 64 becomes 0.125.
constexpr float kAtlasPixels = 512.0f;
// Features (type 7) show the fountain, spawn points (type 8) the magic circle.
constexpr CFieldMapView::IconUv kType7Uv { 0.4296875f, 0.4609375f, 0.46484375f, 0.49609375f };
constexpr CFieldMapView::IconUv kType8Uv { 0.390625f, 0.46484375f, 0.421875f, 0.49609375f };
// DrawType0Marker copies this rectangle and replaces its u1 with the caller's value.
constexpr CFieldMapView::IconUv kType0MarkerUv { 0.9375f, 0.625f, 0.9609375f, 0.65234375f };
// Both corners are the same point, so every vertex of a box drawn with it samples one texel.
constexpr CFieldMapView::IconUv kPlainColourUv { 0.48046875f, 0.443359375f, 0.48046875f, 0.443359375f };

// A ground-plane square with its icon mirrored like the view: the icon's left edge at the larger x.
void AddIcon(float x0, float z0, float x1, float z1, const CFieldMapView::IconUv& uv)
{
    // The x ends are swapped when passed on, so u0 goes to the larger x. The z order is kept, so v
    // is not mirrored. The white vertex colour is fixed for every icon.
    CFieldMapView::AddGroundQuad(x1, z0, x0, z1, 0xFFFFFFFF, uv);
}

} // namespace

// Types 7 and 8 get fixed rectangles whatever the field type and variant. Other types look up
// their pixel rectangle and scale it by kAtlasPixels; for example, x 256, y 128, w 32, h 16 gives
// (0.5, 0.25, 0.5625, 0.28125). The method returns false, leaving *out untouched, when no
// rectangle exists.
bool CFieldMapView::IconUvOf(int32_t type, int32_t fieldType, int32_t variant, IconUv* out)
{
    if (type == 7 || type == 8) {
        *out = type == 7 ? kType7Uv : kType8Uv;
        return true;
    }
    // Type 0 always looks up variant 0, so its variant never changes the icon.
    const FieldIconRect* r = FieldObjectIconRect(type, fieldType, type == 0 ? 0 : variant);
    if (r == nullptr)
        return false;
    *out = { static_cast<float>(r->x) / kAtlasPixels, static_cast<float>(r->y) / kAtlasPixels,
             static_cast<float>(r->x + r->w) / kAtlasPixels, static_cast<float>(r->y + r->h) / kAtlasPixels };
    return true;
}

// Height maps linearly to grey: 0 gives 100 and 1024 gives 227. Heights below about -813 give g at
// or below -1, and heights above about 1257 give g of 256 or more; both cases turn white.
uint32_t CFieldMapView::TerrainGreyColour(float height)
{
    const float g = height * 127.0f / 1024.0f + 100.0f;
    // Truncation toward zero keeps (-1, 0) at 0; anything that truncates outside 0..255 is white.
    const uint32_t grey = g > -1.0f && g < 256.0f ? static_cast<uint32_t>(static_cast<int32_t>(g)) : 255u;
    // Multiplying by 0x010101 copies the grey byte into the three low bytes under an opaque alpha;
    // for example, 100 gives 0xFF646464.
    return 0xFF000000u | grey * 0x010101u;
}

// Without a global quad batch, nothing is queued and the call does nothing.
void CFieldMapView::AddGroundQuad(float x0, float z0, float x1, float z1, uint32_t colour, const IconUv& uv)
{
    if (g_pQuadBatch != nullptr)
        g_pQuadBatch->AddQuadXZ({ x0, z0 }, { x1, z1 }, colour, { uv.u0, uv.v0 }, { uv.u1, uv.v1 });
}

// Terrain.

void CFieldMapView::CreateTerrainMesh()
{
    // Each buffer is created only while its pointer is null, so a later call refills the existing
    // buffers. A failed creation leaves the pointer null, and filling that buffer is skipped.
    Device* device = g_pD3DDevice;
    if (device == nullptr)
        return;
    constexpr int32_t kSide = kTerrainSide;
    constexpr int32_t kQuads = kSide - 1;
    if (terrainVertices == nullptr
        && Failed(device->CreateVertexBuffer(kSide * kSide * sizeof(mapview::WorldVertex), kUsageWriteOnly,
                                             kFvfWorldVertex, Pool::Managed, &terrainVertices)))
        terrainVertices = nullptr;
    if (terrainIndices == nullptr
        && Failed(device->CreateIndexBuffer(kQuads * kQuads * 6 * sizeof(uint16_t), kUsageWriteOnly, Format::Index16,
                                            Pool::Managed, &terrainIndices)))
        terrainIndices = nullptr;
    void* bits = nullptr;
    if (terrainVertices != nullptr && Succeeded(terrainVertices->Lock(0, 0, &bits, 0))) {
        auto* v = static_cast<mapview::WorldVertex*>(bits);
        // The vertices form a flat grid spaced 600 apart at y 0, all black until RecolourTerrain
        // writes their diffuse colour.
        for (int32_t row = 0; row < kSide; ++row)
            for (int32_t col = 0; col < kSide; ++col)
                v[row * kSide + col] = { static_cast<float>(col) * 600.0f, 0.0f, static_cast<float>(row) * 600.0f,
                                         0xFF000000, 0, 0.0f, 0.0f };
        terrainVertices->Unlock();
    }
    if (terrainIndices != nullptr && Succeeded(terrainIndices->Lock(0, 0, &bits, 0))) {
        auto* i = static_cast<uint16_t*>(bits);
        for (int32_t row = 0; row < kQuads; ++row)
            for (int32_t col = 0; col < kQuads; ++col) {
                // f is the cell's corner with the lowest row and column. The uint16_t casts hold
                // only while kSide * kSide is at most 65536.
                const auto f = static_cast<uint16_t>(row * kSide + col);
                // There are two triangles per cell. With kSide 3 and f 0, this gives 0,3,1 and
                // 1,3,4.
                const uint16_t cell[6] = { f, static_cast<uint16_t>(f + kSide), static_cast<uint16_t>(f + 1),
                                           static_cast<uint16_t>(f + 1), static_cast<uint16_t>(f + kSide),
                                           static_cast<uint16_t>(f + kSide + 1) };
                std::memcpy(i, cell, sizeof cell);
                i += 6;
            }
        terrainIndices->Unlock();
    }
}

// Only the diffuse colour is rewritten, so the grid positions from CreateTerrainMesh stay. A
// missing layout, a missing buffer or a failed lock leaves the colours as they were.
void CFieldMapView::RecolourTerrain()
{
    void* bits = nullptr;
    if (fieldLayout == nullptr || terrainVertices == nullptr || Failed(terrainVertices->Lock(0, 0, &bits, 0)))
        return;
    auto* v = static_cast<mapview::WorldVertex*>(bits);
    constexpr int32_t kSamples = kTerrainSide - 1;
    // The last row and column wrap through % kSamples to sample 0. With kTerrainSide 65, column 64
    // reads the height at column 0.
    for (int32_t row = 0; row < kTerrainSide; ++row)
        for (int32_t col = 0; col < kTerrainSide; ++col)
            v[row * kTerrainSide + col].diffuse =
                TerrainGreyColour(fieldLayout->GetHeight(col % kSamples, row % kSamples));
    terrainVertices->Unlock();
}

// Icons.

void CFieldMapView::DrawObjectIcon(const CFieldObject& object)
{
    // Without a layout, icons are looked up as field type 0.
    const int32_t fieldType = fieldLayout != nullptr ? fieldLayout->GetFieldType() : 0;
    // On field type 1, a type-4 object is drawn as its template's parts rather than as a single
    // icon.
    if (object.type == 4 && fieldType == 1) {
        DrawTreeTemplateIcons(object);
        return;
    }
    IconUv uv {};
    if (!IconUvOf(object.type, fieldType, object.variant, &uv))
        return;
    // Only extentZ sizes the icon. It is a square of side extentZ * 1200 centred on the world
    // position, so extentZ 2 gives a 2400 square.
    const float half = static_cast<float>(object.extentZ) * 600.0f;
    AddIcon(object.worldX - half, object.worldZ - half, object.worldX + half, object.worldZ + half, uv);
}

void CFieldMapView::DrawTreeTemplateIcons(const CFieldObject& object)
{
    const TreeTemplate* tree = GetTreeTemplate(object.variant);
    if (tree == nullptr)
        return;
    // The loop stops at the smaller of partCount and the byte size of parts. A part without an
    // icon is skipped but still keeps its cell.
    for (int32_t i = 0; i < tree->partCount && i < static_cast<int32_t>(sizeof tree->parts); ++i) {
        IconUv uv {};
        if (!IconUvOf(4, 1, tree->parts[i], &uv))
            continue;
        // Parts run along x, one cell each, starting at the object's anchor cell. Part i sits at
        // anchor x + i.
        const float x0 = static_cast<float>(object.x + i) * kCellSize;
        const float z0 = static_cast<float>(object.z) * kCellSize;
        AddIcon(x0, z0, x0 + kCellSize, z0 + kCellSize, uv);
    }
}

// The marker is centred extentZ * 600 below worldZ. With d = 1, it spans 840 by 980 around
// (worldX, worldZ - 600). The caller's u1 replaces the rectangle's right edge.
void CFieldMapView::DrawType0Marker(const CFieldObject& object, float u1)
{
    const float d = static_cast<float>(object.extentZ);
    const float cx = object.worldX, cz = object.worldZ - 600.0f * d;
    const float hx = 420.0f * d, hz = 490.0f * d;
    IconUv uv = kType0MarkerUv;
    uv.u1 = u1;
    AddIcon(cx - hx, cz - hz, cx + hx, cz + hz, uv);
}

void CFieldMapView::DrawObjectBox(const CFieldObject& object, uint32_t colour)
{
    int32_t ax = object.x, az = object.z, w = object.extentX, d = object.extentZ;
    // A type-7 object is boxed as the 3 x 3 block around its anchor, the same block
    // BuildPlaceableMask clears. Anchor (5,5) covers cells 4..6 on both axes.
    if (object.type == 7) {
        ax -= 1;
        az -= 1;
        w = d = 3;
    }
    AddGroundQuad(static_cast<float>(ax) * kCellSize, static_cast<float>(az) * kCellSize,
            static_cast<float>(ax + w) * kCellSize, static_cast<float>(az + d) * kCellSize, colour, kPlainColourUv);
}

