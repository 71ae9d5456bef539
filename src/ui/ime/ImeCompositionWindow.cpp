/*
 * Draws the current composition in a box at the window's position, sized by its byte count, with
 * the target clause marked in red and a blinking cursor. Each Draw first re-reads the composition,
 * its cursor and the target range from the platform's IME context into fixed buffers. It then
 * sizes the window, draws the frame, queues the text and adds the marks and the cursor bar. The
 * constructor publishes the window in g_pImeCompositionWindow, which the candidate window reads to
 * place itself. The destructor clears that pointer only while it still points here.
 */
#include "ui/ime/ImeWindows.h"

#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "platform/input/ImeContext.h"
#include "ui/window/UiFrame.h"

#include <algorithm>
#include <cstring>

CImeCompositionWindow* g_pImeCompositionWindow = nullptr;

namespace {

// The cursor's blink, shared by every composition window.
uint8_t g_compositionBlink = 0;

void CompositionDrawPhase(CWindowBase* window)
{
    window->Draw();
}

} // namespace

CImeCompositionWindow::CImeCompositionWindow()
{
    g_pImeCompositionWindow = this;
}

CImeCompositionWindow::~CImeCompositionWindow()
{
    if (g_pImeCompositionWindow == this)
        g_pImeCompositionWindow = nullptr;
}

void CImeCompositionWindow::Open()
{
    openingPhase = nullptr;
    closingPhase = nullptr;
    runningPhase = CompositionDrawPhase;
    CWindowBase::Open();
    // Shown but not clickable: the text input under it keeps the mouse.
    interactive = 2;
    state = WINDOW_HIDDEN;
}

void CImeCompositionWindow::ReadComposition()
{
    const plat::input::ImeContext& ime = plat::input::GetImeContext();
    const std::string text = ime.GetComposition();
    // At most 255 bytes are kept, which leaves room for the terminator.
    const size_t n = std::min(text.size(), kCompositionBytes - 1);
    std::memcpy(composition, text.data(), n);
    composition[n] = '\0';
    // An empty composition zeroes the cursor and both counts. The old attribute bytes stay in
    // place but go unread while the count is 0.
    if (n == 0) {
        cursor = 0;
        clauseCount = 0;
        attributeCount = 0;
        return;
    }
    // The cursor is clamped to the stored length, so it never points past the copied text.
    cursor = std::min(ime.GetCursor(), static_cast<int32_t>(n));
    // The system reports the part it converts as one range: that is the one clause besides the
    // start, and its bytes carry the target bit.
    int32_t begin = 0, end = 0;
    ime.GetTargetRange(&begin, &end);
    // Since n is at most 255, every stored byte gets a mark. For a target range of 2 to 6, bytes 2
    // to 5 are marked, the clauses become {0, 2, 6} and the clause count is 3.
    attributeCount = static_cast<int32_t>(std::min(n, kAttributeBytes));
    for (int32_t i = 0; i < attributeCount; ++i)
        attributes[i] = (i >= begin && i < end) ? 1 : 0;
    clauses[0] = 0;
    clauseCount = 1;
    if (begin < end) {
        clauses[clauseCount++] = static_cast<uint32_t>(begin);
        clauses[clauseCount++] = static_cast<uint32_t>(end);
    }
}

// The frame reaches 2 pixels left, 3 right, and 1 above and below the text area.
void CImeCompositionWindow::DrawBackground(float w, float h) const
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    b->AddGradientQuad(x - 2, y - 1, x + w + 3, y + h + 1, 0xFFBDB6AD, 0xFF9C928C, 0xFFA5A29C, 0xFF7B7573);
    b->AddHLine(x - 2, y - 1, w + 5, 0xFFCCCCCC);
    b->AddVLine(x - 2, y - 1, h + 2, 0xFFCCCCCC);
    b->AddHLine(x - 2, y + h + 1, w + 5, 0xFF000000);
    b->AddVLine(x + w + 3, y - 1, h + 2, 0xFF000000);
}

void CImeCompositionWindow::Draw()
{
    // The blink counter is a byte, so it wraps at 256: at 16 per step the cursor's alpha ramps up
    // over 16 steps, then drops back to near zero.
    g_compositionBlink = static_cast<uint8_t>(g_compositionBlink + 16 * ui::FrameStep());
    ReadComposition();
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    CFontRenderer* font = g_pFontRenderer;
    if (b == nullptr || font == nullptr)
        return;
    // Each byte is given a fixed cell 8 pixels wide at the font's scale. At scale 1, 10 bytes make
    // an 80 by 16 window.
    const float cw = font->scaleX * 8.0f;
    const auto bytes = static_cast<float>(std::strlen(composition));
    SetSize(static_cast<float>(ui::Trunc(bytes * cw)), static_cast<float>(ui::Trunc(font->scaleY * 16.0f)));
    const float w = width, h = height;
    font->ResetQueues();
    b->Begin(100);
    DrawBackground(w, h);
    font->QueueText(x, y, composition, 0xFF000000);
    for (int32_t i = 0; i < attributeCount; ++i) {
        if ((attributes[i] & 1) == 0)
            continue;
        const auto fi = static_cast<float>(i);
        // Each marked byte gets a red quad one cell wide. The text queue is flushed after the
        // batch ends.
        b->AddGradientQuad(x + cw * fi, y, x + cw * (fi + 1), y + h, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000);
    }
    const float cx = x + static_cast<float>(cursor) * cw;
    // The blink byte becomes the alpha of a blue bar 2 pixels wide, drawn at the cursor's byte
    // cell.
    const uint32_t blink = static_cast<uint32_t>(g_compositionBlink) << 24 | 0x0000FF;
    b->AddGradientQuad(cx, y, cx + 2, y + h, blink, blink, blink, blink);
    b->End();
    font->Flush();
    ui::BindAtlas();
}

CWindowBase* CreateImeCompositionWindow()
{
    return new CImeCompositionWindow();
}
