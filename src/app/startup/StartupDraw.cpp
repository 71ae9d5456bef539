/*
 * Gives the start-up tasks their shared drawing helpers: a display size with an 800 x 600
 * fallback, and screen-space quads built from raw 32-byte pre-transformed vertices. It also
 * provides an alpha blend scope that saves three render states on entry and restores them on exit.
 */
#include "app/startup/StartupDraw.h"

#include "app/DisplayDevice.h"
#include "app/services/TextureCacheServices.h"
#include "draw/VertexFields.h"
#include "platform/gfx/Device.h"

#include <algorithm>

namespace startup {

using namespace plat::gfx;

void GetDisplaySize(int32_t* width, int32_t* height)
{
    // Falls back when either mode dimension is zero or negative, as well as when there is no
    // display device.
    if (g_pDisplayDevice != nullptr && g_pDisplayDevice->modeWidth > 0 && g_pDisplayDevice->modeHeight > 0) {
        *width = g_pDisplayDevice->modeWidth;
        *height = g_pDisplayDevice->modeHeight;
        return;
    }
    *width = 800;
    *height = 600;
}

Texture* CachedTexture(CTexture* texture)
{
    return g_pTextureCache != nullptr && texture != nullptr ? g_pTextureCache->GetTexture(texture) : nullptr;
}

void DrawScreenQuad(Device* device, float x, float y, float width, float height, uint32_t colour, Texture* texture)
{
    if (device == nullptr)
        return;
    // Strip order: top-left, top-right, bottom-left, bottom-right.
    const float corners[4][4] = {
        { x, y, 0.0f, 0.0f },
        { x + width, y, 1.0f, 0.0f },
        { x, y + height, 0.0f, 1.0f },
        { x + width, y + height, 1.0f, 1.0f },
    };
    // Each 32-byte vertex holds x, y, z 0, rhw 1, the diffuse colour, specular 0, u and v, written
    // field by field; 32 is also the stride passed to the draw.
    uint8_t vertices[4 * 32];
    for (int i = 0; i < 4; ++i) {
        uint8_t* v = vertices + i * 32;
        draw::PutVertexFloat(v, corners[i][0]);
        draw::PutVertexFloat(v + 4, corners[i][1]);
        draw::PutVertexFloat(v + 8, 0.0f);
        draw::PutVertexFloat(v + 12, 1.0f);
        draw::PutVertexColour(v + 16, colour);
        draw::PutVertexColour(v + 20, 0);
        draw::PutVertexFloat(v + 24, corners[i][2]);
        draw::PutVertexFloat(v + 28, corners[i][3]);
    }
    device->SetTexture(0, texture);
    device->SetFVF(kFvfScreenVertex);
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, vertices, 32);
}

ScopedAlphaBlend::ScopedAlphaBlend(Device* device)
    : m_device(device)
{
    if (device == nullptr)
        return;
    // The three states are read before they are set, so the destructor restores whatever the
    // caller had, even when blending was already on.
    m_enable = device->GetRenderState(RenderState::AlphaBlendEnable);
    m_source = device->GetRenderState(RenderState::SrcBlend);
    m_destination = device->GetRenderState(RenderState::DestBlend);
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
}

ScopedAlphaBlend::~ScopedAlphaBlend()
{
    if (m_device == nullptr)
        return;
    m_device->SetRenderState(RenderState::AlphaBlendEnable, m_enable);
    m_device->SetRenderState(RenderState::SrcBlend, m_source);
    m_device->SetRenderState(RenderState::DestBlend, m_destination);
}

uint32_t WithAlpha(uint32_t rgb, int32_t alpha)
{
    // For example, WithAlpha(0x767676, 300) clamps to 255 and gives 0xFF767676; any alpha bits
    // already in rgb are dropped.
    const auto a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
    return a << 24 | (rgb & 0x00FFFFFFu);
}

} // namespace startup
