/*
 * Builds and draws the one pulsing line. SetCentredLine cuts the text, stores it and works out its
 * origin when the text changes; DrawPulsingLineWindow then draws each frame from those stored
 * values.
 */
#include "ui/common/PulsingLine.h"

#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "platform/Cp932.h"
#include "ui/common/SharedPulse.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

#include <cstring>
#include <string_view>

SLineOrigin SetCentredLine(char* out, size_t capacity, const char* text, float clientWidth, float clientHeight)
{
    const std::string_view view(text != nullptr ? text : "");
    // The cut stays on a character boundary so that no double-byte character is split, and n never
    // exceeds capacity, so the terminator fits in the capacity + 1 bytes.
    const size_t n = plat::FitOnCharBoundary(view, capacity);
    std::memcpy(out, view.data(), n);
    out[n] = '\0';
    const CFontRenderer* font = g_pFontRenderer;
    const float textWidth = font != nullptr ? font->MeasureWidth(out) : 0.0f;
    const float lineHeight = font != nullptr ? font->GetLineHeight() : 0.0f;
    // Example: a client area 320 wide with text 100 wide gives x = 160 - 50 = 110. Without a font
    // renderer both sizes are 0 and the origin is the centre.
    return { ui::Trunc(clientWidth / 2.0f - textWidth / 2.0f), ui::Trunc(clientHeight / 2.0f - lineHeight / 2.0f) };
}

void DrawPulsingLineWindow(CWindowBase& window, CSharedPulse& pulse, const char* line, SLineOrigin at)
{
    CPrimitiveBatcher* batcher = g_pPrimitiveBatcher;
    CFontRenderer* font = g_pFontRenderer;
    if (batcher == nullptr)
        return;
    if (font != nullptr)
        font->ResetQueues();
    batcher->Begin(130);
    window.DrawClientBackground();
    window.DrawFrame();
    // The pulse's brightness is scaled by the window's own fade alpha, so the text fades with the
    // window.
    const uint32_t a = CSharedPulse::TextAlpha(pulse.Advance(), window.alpha);
    if (font != nullptr) {
        const float tx = window.clientX + static_cast<float>(at.x), ty = window.clientY + static_cast<float>(at.y);
        // The shadow is queued first, one pixel right and down, so that the white text lands over
        // it.
        font->QueueText(tx + 1.0f, ty + 1.0f, line, ui::WithAlpha(0x000000, a));
        font->QueueText(tx, ty, line, ui::WithAlpha(0xFFFFFF, a));
    }
    batcher->End();
    // The text queues are flushed only after the batch ends, so the text follows the background
    // and frame.
    if (font != nullptr)
        font->Flush();
    ui::BindAtlas();
}
