// The standard look of a window: frame, title bar with caption and icon, close box, client
// background, and the passes that draw the controls.
#include "app/DisplayDevice.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

using namespace plat::gfx;

namespace {

// Colours here are 24-bit RGB; Faded joins each one with the window's alphaByte before it reaches
// the batcher, so the whole window fades together.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// The two ends of the title bar's left-to-right gradient, the outer frame line, and the caption
// text. DrawFrame and DrawFrameWithMenu pick the focused set when focused is nonzero.
struct FrameColours {
    uint32_t titleLeft, titleRight, frame, caption;
};
constexpr FrameColours kFocusedColours { 0x333300, 0xA2A24D, 0x808000, 0xFFFFFF };
constexpr FrameColours kUnfocusedColours { 0x000000, 0x555555, 0x555555, 0x777777 };

// The four corners of the close box's gradient, its top and left edge (light), and its bottom and
// right edge and cross (dark). kBoxArmed is used while closeBoxArmed is nonzero.
struct BoxColours {
    uint32_t topLeft, bottomLeft, topRight, bottomRight, light, dark;
};
constexpr BoxColours kBoxNormal { 0xBDB6AD, 0x9C928C, 0xA5A29C, 0x7B7573, 0xFFFFFF, 0x000000 };
constexpr BoxColours kBoxArmed { 0xFFFAEF, 0xDFD6CF, 0xE9E6DF, 0xBFB9B7, 0x333333, 0x333333 };

// Every drawing method here reads the global batcher through this and returns early when it is
// null, except DrawTitleAndBorders, whose callers check first.
CPrimitiveBatcher* Batcher()
{
    return g_pPrimitiveBatcher;
}

// The font renderer is optional. Its queues are reset before a batch begins, and FlushFont runs
// after the batch ends, so queued text is drawn over the batch's shapes.
void ResetFont()
{
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->ResetQueues();
}

void FlushFont()
{
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->Flush();
}


} // namespace

uint32_t CWindowBase::Faded(uint32_t colour) const
{
    return ui::WithAlpha(colour, alphaByte);
}

// Adds to a batch already begun. The quad reaches one pixel past the client width and height, and
// its corner colours are the same as kBoxNormal's.
void CWindowBase::DrawClientBackground()
{
    if (Batcher() == nullptr)
        return;
    Batcher()->AddGradientQuad(clientX, clientY, clientX + clientWidth + 1.0f, clientY + clientHeight + 1.0f,
                               Faded(0xBDB6AD), Faded(0x9C928C), Faded(0xA5A29C), Faded(0x7B7573));
}

// The title bar is an 18-pixel gradient from y+1 to y+19. Around the window go two outlines: the
// frame colour on the edge and black one pixel inside. Under the title, a frame line at y+19 and a
// black line at y+20 separate it from the client area.
void CWindowBase::DrawTitleAndBorders(uint32_t titleLeft, uint32_t titleRight, uint32_t frame)
{
    CPrimitiveBatcher* b = Batcher();
    const float W = width, H = height;
    b->AddGradientQuad(x + 1, y + 1, x + W - 2, y + 19, Faded(titleLeft), Faded(titleLeft), Faded(titleRight),
                       Faded(titleRight));
    const uint32_t f = Faded(frame), k = Faded(kBlack);
    b->AddVLine(x, y, H - 1, f);
    b->AddHLine(x, y + H - 1, W, f);
    // Negative lengths run up or to the left, so each outline goes round from the top-left corner:
    // down, right, up, then left.
    b->AddVLine(x + W - 1, y + H - 1, -(H - 1), f);
    b->AddHLine(x + W - 1, y, -(W - 1), f);
    b->AddVLine(x + 1, y + 1, H - 3, k);
    b->AddHLine(x + 1, y + H - 2, W - 2, k);
    b->AddVLine(x + W - 2, y + H - 2, -(H - 3), k);
    b->AddHLine(x + W - 2, y + 1, -(W - 3), k);
    b->AddHLine(x, y + 19, W - 1, f);
    b->AddHLine(x + 1, y + 20, W - 2, k);
}

// Text is only queued here and appears at the next FlushFont. The black shadow is queued first so
// the coloured caption lands on top. The scale is left at 0.99, whatever it was before the call.
void CWindowBase::QueueCaption(float shadowX, float shadowY, float textX, float textY, uint32_t colour)
{
    CFontRenderer* font = g_pFontRenderer;
    if (font == nullptr || caption == nullptr)
        return;
    font->scaleX = font->scaleY = 0.9f;
    font->QueueText(shadowX, shadowY, caption, Faded(kBlack));
    font->QueueText(textX, textY, caption, Faded(colour));
    font->scaleX = font->scaleY = 0.99f;
}

// Has no Begin or End of its own, so it must run inside a batch, as in DrawStandard. The icon is a
// 16x16 quad textured from the titleIcon rectangle and tinted white. It pushes the caption from
// x+3 to x+21, and the shadow sits one pixel right of and below the text.
void CWindowBase::DrawFrame()
{
    if (Batcher() == nullptr)
        return;
    const FrameColours& c = focused != 0 ? kFocusedColours : kUnfocusedColours;
    DrawTitleAndBorders(c.titleLeft, c.titleRight, c.frame);
    if (titleIconShown != 0) {
        Batcher()->AddQuad(x + 3, y + 2, x + 19, y + 18, Faded(kWhite), titleIcon.left, titleIcon.top, titleIcon.right,
                           titleIcon.bottom);
        QueueCaption(x + 22, y + 5, x + 21, y + 4, c.caption);
    } else {
        QueueCaption(x + 4, y + 5, x + 3, y + 4, c.caption);
    }
    if (closeBoxShown != 0)
        DrawCloseBox(true);
}

// Draws the frame as a batch of its own with capacity 100, and its close box has no cross.
// Dithering is on only around End, where the batch is submitted. The font flush and atlas rebind
// come after.
void CWindowBase::DrawFrameWithMenu()
{
    CPrimitiveBatcher* b = Batcher();
    if (b == nullptr)
        return;
    ResetFont();
    b->Begin(100);
    const FrameColours& c = focused != 0 ? kFocusedColours : kUnfocusedColours;
    DrawTitleAndBorders(c.titleLeft, c.titleRight, c.frame);
    QueueCaption(x + 5, y + 5, x + 3, y + 4, c.caption);
    if (closeBoxShown != 0)
        DrawCloseBox(false);
    // The bar's Draw slot is its per-frame mouse step; its picture comes through the drawer.
    if (menuBar != nullptr && g_menuBarDrawer != nullptr)
        g_menuBarDrawer(menuBar);
    if (g_pD3DDevice != nullptr)
        g_pD3DDevice->SetRenderState(RenderState::DitherEnable, 1);
    b->End();
    if (g_pD3DDevice != nullptr)
        g_pD3DDevice->SetRenderState(RenderState::DitherEnable, 0);
    FlushFont();
    ui::BindAtlas();
}

// A 14x14 box, 20 pixels in from the window's right edge and 4 down. The cross is two strokes of
// two triangles each. The edges come after the cross: light top and left edges of 13, then dark
// bottom and right edges of 14, so the dark ones take the bottom-right corner pixel.
void CWindowBase::DrawCloseBox(bool withCross)
{
    CPrimitiveBatcher* b = Batcher();
    if (b == nullptr)
        return;
    const BoxColours& c = closeBoxArmed != 0 ? kBoxArmed : kBoxNormal;
    const float bx = x + width - 20, by = y + 4;
    b->AddGradientQuad(bx, by, bx + 14, by + 14, Faded(c.topLeft), Faded(c.bottomLeft), Faded(c.topRight),
                       Faded(c.bottomRight));
    if (withCross) {
        const uint32_t k = Faded(c.dark);
        b->AddTriangle(bx + 2, by + 3, bx + 9, by + 11, bx + 5, by + 3, k, k, k);
        b->AddTriangle(bx + 5, by + 3, bx + 9, by + 11, bx + 12, by + 11, k, k, k);
        b->AddTriangle(bx + 1, by + 11, bx + 9, by + 3, bx + 4, by + 11, k, k, k);
        b->AddTriangle(bx + 4, by + 11, bx + 9, by + 3, bx + 12, by + 3, k, k, k);
    }
    b->AddHLine(bx, by, 13, Faded(c.light));
    b->AddVLine(bx, by, 13, Faded(c.light));
    b->AddHLine(bx, by + 13, 14, Faded(c.dark));
    b->AddVLine(bx + 13, by, 14, Faded(c.dark));
}

// Runs inside a batch already begun. Overlay controls go last, so they lie above the other
// controls and the focus frame.
void CWindowBase::DrawControls()
{
    DrawControlsAndFocus();
    for (size_t i = 0; i < overlayControls.size(); ++i)
        overlayControls[i]->Draw();
}

void CWindowBase::DrawControlsAndFocus()
{
    for (size_t i = 0; i < controls.size(); ++i)
        controls[i]->Draw();
    if (focusedControl != nullptr)
        focusedControl->DrawFocusFrame();
}

// Three batches, each flushed with its text before the next begins. This puts the image pass above
// every control's shapes and text, and the overlays above the images. Tooltips are drawn after all
// three, outside any batch begun here.
void CWindowBase::DrawAllControls()
{
    CPrimitiveBatcher* b = Batcher();
    if (b == nullptr)
        return;
    // The atlas is bound again after each flush, so the next pass or caller starts with it.
    auto pass = [&](auto&& body) {
        ResetFont();
        ui::BindAtlas();
        b->Begin(100);
        body();
        b->End();
        FlushFont();
        ui::BindAtlas();
    };
    pass([&] {
        for (size_t i = 0; i < controls.size(); ++i)
            controls[i]->Draw();
    });
    pass([&] {
        for (size_t i = 0; i < imagePassControls.size(); ++i)
            imagePassControls[i]->DrawImage();
        if (focusedControl != nullptr)
            focusedControl->DrawFocusFrame();
    });
    pass([&] {
        for (size_t i = 0; i < overlayControls.size(); ++i)
            overlayControls[i]->Draw();
    });
    if (focused != 0)
        DrawTooltips();
}

void CWindowBase::DrawOverlayControls()
{
    CPrimitiveBatcher* b = Batcher();
    if (b == nullptr)
        return;
    ResetFont();
    // The batch's untextured shapes sample the atlas's white texel, so the atlas is bound rather
    // than whatever the last text flush left.
    ui::BindAtlas();
    b->Begin(100);
    for (size_t i = 0; i < overlayControls.size(); ++i)
        overlayControls[i]->Draw();
    b->End();
    FlushFont();
    ui::BindAtlas();
}

// Has no batch of its own and draws nothing while the window is unfocused.
void CWindowBase::DrawTooltips()
{
    if (focused == 0)
        return;
    for (size_t i = 0; i < tooltipControls.size(); ++i)
        tooltipControls[i]->DrawTooltip();
}

// One batch, capacity 130, for the background, the frame and the controls in that order, so each
// lies over the one before.
void CWindowBase::DrawStandard()
{
    CPrimitiveBatcher* b = Batcher();
    if (b == nullptr)
        return;
    ResetFont();
    b->Begin(130);
    DrawClientBackground();
    DrawFrame();
    DrawControls();
    b->End();
    FlushFont();
    ui::BindAtlas();
}

// Draws straight to the device rather than through the batcher, so it appears at once and outside
// any batch. The four vertices form a two-triangle strip: top-left, bottom-left, top-right,
// bottom-right. Unlike DrawClientBackground, it covers exactly the client width and height.
void CWindowBase::DrawClientGradient(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3)
{
    Device* device = g_pD3DDevice;
    if (device == nullptr)
        return;
    const float x0 = clientX, y0 = clientY, x1 = clientX + clientWidth, y1 = clientY + clientHeight;
    const ScreenVertex strip[4] = {
        { x0, y0, 0, 1, Faded(c0), 0, kSolidU, kSolidV },
        { x0, y1, 0, 1, Faded(c1), 0, kSolidU, kSolidV },
        { x1, y0, 0, 1, Faded(c2), 0, kSolidU, kSolidV },
        { x1, y1, 0, 1, Faded(c3), 0, kSolidU, kSolidV },
    };
    // The strip samples the atlas's white texel, so the atlas is bound for it.
    ui::BindAtlas();
    device->SetFVF(kFvfScreenVertex);
    device->SetRenderState(RenderState::DitherEnable, 1);
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, strip, sizeof(ScreenVertex));
    device->SetRenderState(RenderState::DitherEnable, 0);
}

// The display device's own viewport is preferred when there is one.
void RestoreScreenViewport()
{
    if (g_pD3DDevice == nullptr)
        return;
    if (g_pDisplayDevice != nullptr) {
        g_pD3DDevice->SetViewport(&g_pDisplayDevice->viewport);
        return;
    }
    // Without a display device the screen is the display size the interface assumes.
    const Viewport screen { 0, 0, static_cast<uint32_t>(ui::DisplayWidth()), static_cast<uint32_t>(ui::DisplayHeight()),
                            0.0f, 1.0f };
    g_pD3DDevice->SetViewport(&screen);
}
