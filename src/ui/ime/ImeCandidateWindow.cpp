/*
 * Shows the input method's candidates as a numbered list box right under the composition window,
 * with a page label below it. OpenCandidate rebuilds the rows, the size and the selection from the
 * provider. ChangeCandidate only moves the selection. A click on the list selects that candidate
 * in the input method and then completes the composition. The constructor publishes the object
 * pointer, CreateImeCandidateWindow also sets the window pointer, and the destructor clears each
 * pointer only while it still points here.
 */
#include "ui/ime/ImeWindows.h"

#include "app/TextInputManager.h"
#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "platform/Cp932.h"
#include "ui/controls/Label.h"
#include "ui/controls/ListBox.h"
#include "ui/window/BoundedFormat.h"
#include "ui/window/UiFrame.h"

#include <algorithm>
#include <cstring>

CImeCandidateWindow* g_pImeCandidateWindowObject = nullptr;

namespace {

constexpr int32_t kRowsFrom100 = 222;
constexpr int32_t kRowsFrom10 = 223;
constexpr int32_t kRowsUnder10 = 224;
constexpr int32_t kPageText = 225;
constexpr int32_t kVisibleRows = 10;

// A text entry that is missing comes back as an empty string, so the formatters never receive
// null.
const char* Text(int32_t n)
{
    const char* text = GetText(n);
    return text != nullptr ? text : "";
}

void CandidateDrawPhase(CWindowBase* window)
{
    window->Draw();
}

} // namespace

CImeCandidateWindow::CImeCandidateWindow()
{
    g_pImeCandidateWindowObject = this;
}

CImeCandidateWindow::~CImeCandidateWindow()
{
    if (g_pImeCandidateWindow == this)
        g_pImeCandidateWindow = nullptr;
    if (g_pImeCandidateWindowObject == this)
        g_pImeCandidateWindowObject = nullptr;
}

// The window opens hidden and fully opaque at a placeholder size of 100 by 100; OpenCandidate sets
// the real size later. The page label sits two pixels below the list box.
void CImeCandidateWindow::Open()
{
    openingPhase = nullptr;
    closingPhase = nullptr;
    runningPhase = CandidateDrawPhase;
    CWindowBase::Open();
    interactive = 2;
    state = WINDOW_HIDDEN;
    alpha = 1.0f;
    alphaByte = 255;
    SetSize(100, 100);
    listBox = CreateListBox(this, 0, 0, 100, kVisibleRows);
    pageText[0] = '\0';
    pageLabel = CreateLabel(this, 0, static_cast<float>(listBox->height + 2), pageText, 0xFFFFFFFF, 1);
}

void CImeCandidateWindow::SetPageText(int32_t selection, size_t count)
{
    ui::FormatBounded(pageText, kPageTextBytes, Text(kPageText), selection + 1, static_cast<int32_t>(count));
}

void CImeCandidateWindow::OpenCandidate()
{
    // The old list and rows are dropped first, so a failed query leaves an empty list rather than
    // stale candidates.
    candidateList.reset();
    rows.clear();
    auto list = std::make_unique<ImeCandidateList>();
    if (!GetImeProvider().GetCandidateList(list.get()))
        list->candidates.clear();
    const size_t count = list->candidates.size();
    // The row format depends on the candidate count. For example, 12 candidates use the format for
    // 10 to 99, 5 use the format for under 10, and 150 use the format for 100 or more.
    const int32_t format = count >= 100 ? kRowsFrom100 : count < 10 ? kRowsUnder10 : kRowsFrom10;
    size_t longest = 0;
    for (size_t i = 0; i < count; ++i) {
        std::string row = ui::FormatText(Text(format), static_cast<int32_t>(i + 1), list->candidates[i].c_str());
        // Each row is cut to at most kRowBytes bytes on a code page 932 character boundary, so a
        // double-byte character is never split.
        row.resize(plat::FitOnCharBoundary(row, kRowBytes));
        longest = std::max(longest, row.size());
        rows.push_back(std::move(row));
    }
    MoveTo(0, 0);
    OnActivate(1);
    // The list is 8 pixels wide per byte of the longest row, plus 40: a 12-byte row gives 136. The
    // window adds 6 to the width and 22 to the height, which makes room for the frame and the page
    // label.
    listBox->width = static_cast<int32_t>(longest) * 8 + 40;
    SetSize(static_cast<float>(listBox->width + 6), static_cast<float>(listBox->height + 22));
    // Here the client area covers the whole window; Draw later insets it by 3 pixels.
    clientX = x;
    clientY = y;
    clientWidth = width;
    clientHeight = height;
    UpdateRects();
    listBox->Clear();
    for (const std::string& row : rows)
        listBox->AddItem(row.c_str(), 0, 0xFF000000);
    // The selection is clamped into the list. An empty list gets -1, and its page text still shows
    // 1 against a count of 0.
    const int32_t selection = count == 0 ? -1 : std::clamp(list->selection, 0, static_cast<int32_t>(count) - 1);
    listBox->selectedRow = selection;
    SetPageText(std::max(selection, 0), count);
    // The list is stored last. ChangeCandidate relies on its size for the page text.
    candidateList = std::move(list);
}

// The rows are not rebuilt here, and the provider's selection is used as it comes. When the
// selection falls outside the visible rows, it becomes the first visible row: with firstVisible 0
// and 10 rows, a selection of 12 scrolls so that row 12 is on top.
void CImeCandidateWindow::ChangeCandidate()
{
    ImeCandidateList now;
    if (!GetImeProvider().GetCandidateList(&now))
        return;
    const int32_t selection = now.selection;
    listBox->selectedRow = selection;
    if (selection < listBox->firstVisible || selection >= listBox->firstVisible + listBox->visibleRows)
        listBox->SetFirstVisible(selection);
    if (candidateList != nullptr)
        SetPageText(selection, candidateList->candidates.size());
}

void CImeCandidateWindow::OnControl(CControl* control)
{
    if (control != listBox)
        return;
    IImeProvider& ime = GetImeProvider();
    // First the clicked row is selected as the candidate, then the composition is completed with
    // it.
    ime.Notify(NI_SELECTCANDIDATESTR, 0, static_cast<uint32_t>(listBox->selectedRow));
    ime.Notify(NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
}

void CImeCandidateWindow::Draw()
{
    // Each frame the window moves to sit directly below the composition window.
    if (g_pImeCompositionWindow != nullptr)
        MoveTo(g_pImeCompositionWindow->x, g_pImeCompositionWindow->y + g_pImeCompositionWindow->height);
    clientX = x + 3;
    clientY = y + 3;
    UpdateRects();
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    CFontRenderer* font = g_pFontRenderer;
    if (b == nullptr || font == nullptr)
        return;
    const float w = width, h = height;
    font->ResetQueues();
    b->Begin(130);
    b->AddGradientQuad(x, y, x + w - 1, y + h - 1, 0xFFBDB6AD, 0xFF9C928C, 0xFFA5A29C, 0xFF7B7573);
    b->AddHLine(x, y, w - 1, 0xFFFFFFFF);
    b->AddVLine(x, y, h - 1, 0xFFFFFFFF);
    b->AddHLine(x, y + h - 1, w, 0xFF333333);
    b->AddVLine(x + w - 1, y, h, 0xFF333333);
    // The page label is right-aligned at 8 pixels per byte. In a 136-pixel window, a 3-byte page
    // text puts it at x 106.
    pageLabel->x = w - static_cast<float>(std::strlen(pageText) * 8) - 6;
    DrawControls();
    b->End();
    font->Flush();
    ui::BindAtlas();
}

CWindowBase* CreateImeCandidateWindow()
{
    auto* window = new CImeCandidateWindow();
    g_pImeCandidateWindow = window;
    return window;
}
