// The image pass of an image toggle button with a texture of its own: drawn at once on the device,
// outside the window's batch, because the batch is bound to the shared interface texture.
#include "ui/controls/Button.h"

#include "app/DisplayDevice.h"
#include "ui/controls/ButtonLook.h"
#include "ui/controls/ControlInput.h"
#include "ui/window/TextureCache.h"
#include "ui/window/UiFrame.h"

using namespace plat::gfx;
using ui::WithAlpha;

namespace {


ScreenVertex Vertex(float x, float y, uint32_t colour, float u = 0.0f, float v = 0.0f)
{
    return { x, y, 0.0f, 1.0f, colour, 0, u, v };
}

} // namespace

void CImageToggleButton::DrawImage()
{
    Device* device = g_pD3DDevice;
    if (texture == nullptr || hidden != 0 || device == nullptr)
        return;
    const uint32_t a = ui::OwnerAlpha(this);
    const bool selected = state == 1;
    const float shift = selected ? -1.0f : 0.0f;
    const float L = ui::ControlLeft(this) + shift, T = ui::ControlTop(this) + shift;
    const float R = L + static_cast<float>(width) - 1, B = T + static_cast<float>(height) - 1;
    const ui::FaceGradient& g = ui::kRaisedFace;
    device->SetFVF(kFvfScreenVertex);

    device->SetTexture(0, nullptr);
    const ScreenVertex face[4] = { Vertex(L, T, WithAlpha(g.topLeft, a)), Vertex(L, B, WithAlpha(g.bottomLeft, a)),
                                   Vertex(R, T, WithAlpha(g.topRight, a)), Vertex(R, B, WithAlpha(g.bottomRight, a)) };
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, face, sizeof(ScreenVertex));

    Texture* image = g_pTextureCache != nullptr ? g_pTextureCache->GetTexture(texture) : texture->texture;
    device->SetTexture(0, image);
    const uint32_t white = WithAlpha(0xFFFFFF, enabled != 0 ? a : a >> 1);
    const ScreenVertex picture[4] = { Vertex(L + 1, T + 1, white, tu0, tv0), Vertex(L + 1, B - 1, white, tu0, tv1),
                                      Vertex(R - 1, T + 1, white, tu1, tv0), Vertex(R - 1, B - 1, white, tu1, tv1) };
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, picture, sizeof(ScreenVertex));

    device->SetTexture(0, nullptr);
    const uint32_t first = WithAlpha(selected ? 0x333333 : 0xFFFFFF, a);
    const uint32_t second = WithAlpha(selected ? 0xFFFFFF : 0x000000, a);
    const ScreenVertex lines[8] = { Vertex(R, T, first),  Vertex(L, T, first),  Vertex(L, T, first),
                                    Vertex(L, B, first),  Vertex(L, B, second), Vertex(R, B, second),
                                    Vertex(R, B, second), Vertex(R, T, second) };
    device->DrawPrimitiveUP(PrimitiveType::LineList, 4, lines, sizeof(ScreenVertex));
    // The rest of the pass (the focus frame) is batched against the shared texture's white texel.
    ui::BindAtlas();
}
