/*
 * A vertical scroll bar whose geometry and input live in one base class. The list it serves is
 * reached only through the RowCount, VisibleRows, FirstVisible, ScrollTo and ListHidden hooks,
 * which each subclass forwards to its list. UpdateThumbMetrics turns the row counts into a thumb
 * length, a track range and a rows-per-pixel ratio. SyncThumb and Drag depend on those values, so
 * each constructor runs UpdateThumbMetrics before SyncThumb. Each Draw call does everything for
 * the frame in order: it reads the mouse, handles a press on the thumb or an arrow, repeats held
 * arrows, drags a grabbed thumb, and then queues the drawing.
 */
#include "ui/controls/ScrollBar.h"

#include "draw/PrimitiveBatcher.h"
#include "platform/Time.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ListView.h"
#include "ui/controls/SunkenField.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

#include <cmath>

using ui::Trunc;
using ui::WithAlpha;

namespace {

// The two arrow boxes take 17 pixels each off the track.
constexpr int32_t kArrowBox = 17;
// kBarWidth is the width of the bar's column for hit tests and boxes. A held arrow waits
// kFirstRepeatMs before it starts repeating, then steps every kRepeatMs.
constexpr int32_t kBarWidth = 13;
constexpr uint32_t kFirstRepeatMs = 500;
constexpr uint32_t kRepeatMs = 50;

struct FaceColours {
    uint32_t topLeft, bottomLeft, topRight, bottomRight;
};
// The pressed face is lighter all over than the normal face, so a pressed box reads as lit.
constexpr FaceColours kFacePressed { 0xFFFFFF, 0xAAAAAA, 0xAAAAAA, 0x777777 };
constexpr FaceColours kFaceNormal { 0xDDDDDD, 0x888888, 0x888888, 0x555555 };

// A black box with a bevelled face one pixel inside it.
void DrawBox(float x0, float y0, float x1, float y1, bool pressed, uint32_t alpha)
{
    // It does not check g_pPrimitiveBatcher itself; DrawBar has already returned when the batcher
    // is missing.
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    const uint32_t k = WithAlpha(0x000000, alpha);
    b->AddGradientQuad(x0, y0, x1, y1, k, k, k, k);
    const FaceColours& f = pressed ? kFacePressed : kFaceNormal;
    b->AddGradientQuad(x0 + 1, y0 + 1, x1 - 1, y1 - 1, WithAlpha(f.topLeft, alpha), WithAlpha(f.bottomLeft, alpha),
                       WithAlpha(f.topRight, alpha), WithAlpha(f.bottomRight, alpha));
}

} // namespace

CScrollBarBase::CScrollBarBase(int32_t minimumThumb, bool listBar)
    : m_minimumThumb(minimumThumb)
    , m_listBar(listBar)
{
}

// Each hidden row costs the thumb one pixel of length. For example, height 100 gives a 66-pixel
// track; with 30 rows and 10 visible, the thumb is 46, the range 20 and the ratio 1. With 200
// rows, 66-190 falls below a 40 minimum, so the thumb is 40, the range 26 and the ratio 190/26,
// about 7.3.
void CScrollBarBase::UpdateThumbMetrics()
{
    const int32_t n = RowCount(), v = VisibleRows();
    const int32_t track = height - 2 * kArrowBox;
    thumbLength = v - n + track;
    if (thumbLength < m_minimumThumb)
        thumbLength = m_minimumThumb;
    trackRange = track - thumbLength;
    // A bar too short for the minimum thumb (or a list that no longer overflows) would get a
    // negative travel; the thumb shrinks to leave the arrows their place and one pixel of travel.
    if (trackRange < 1) {
        // Example: height 60 gives a 26-pixel track. A 40 minimum would leave -14 of travel, so
        // the thumb becomes 25 and the range 1.
        thumbLength = track - 1 > 0 ? track - 1 : 0;
        trackRange = 1;
    }
    // When every row fits, hiddenRows is 0, the ratio is 0 and SyncThumb keeps the thumb at the
    // top.
    const int32_t hiddenRows = n > v ? n - v : 0;
    ratio = static_cast<float>(hiddenRows) / static_cast<float>(trackRange);
}

void CScrollBarBase::SyncThumb()
{
    const int32_t f = FirstVisible();
    // The negated test also catches a NaN ratio.
    if (f <= 0 || !(ratio > 0.0f)) {
        thumbPosition = 0;
        return;
    }
    // The smallest p >= 1 with p x ratio > f, found from an estimate instead of counting up.
    const auto first = static_cast<float>(f);
    // Example: ratio 7.3 and first row 15 give an estimate of floor(2.05) = 2. Since 2x7.3 = 14.6
    // is not above 15, p rises to 3, because 21.9 is. The thumb goes to 3.
    const double estimate = std::floor(static_cast<double>(first) / static_cast<double>(ratio));
    if (estimate > static_cast<double>(trackRange)) {
        thumbPosition = trackRange;
        return;
    }
    int32_t p = static_cast<int32_t>(estimate);
    if (p < 1)
        p = 1;
    // The down loop corrects an estimate that float rounding put too high. The up loop corrects
    // one that is too low and stops once p passes trackRange; the last line clamps it back.
    while (p > 1 && static_cast<float>(p - 1) * ratio > first)
        --p;
    while (static_cast<float>(p) * ratio <= first && p <= trackRange)
        ++p;
    thumbPosition = p < trackRange ? p : trackRange;
}

// The thumb is re-derived from the list's first row after the scroll, not moved by a pixel count.
void CScrollBarBase::Step(int32_t delta)
{
    ScrollTo(FirstVisible() + delta);
    SyncThumb();
}

// dy is the mouse's height above the bar's top. The thumb is tested before the arrows, and its
// area starts 17 + thumbPosition down. An arrow press steps once at once and records the time that
// HandleHold measures the repeat delay from.
void CScrollBarBase::HandlePress(int32_t mx, int32_t my, int32_t dy, uint32_t now)
{
    const int32_t onThumb = dy - kArrowBox - thumbPosition;
    if (onThumb >= 0 && onThumb < thumbLength) {
        grabbed = 1;
        grabMouseX = mx;
        grabMouseY = my;
        grabThumbPosition = thumbPosition;
    } else if (dy >= 0 && dy <= kArrowBox - 1) {
        Step(-1);
        upHeld = 1;
        upRepeating = 0;
        upTime = now;
    } else if (dy >= height - kArrowBox && dy <= height - 1) {
        Step(1);
        downHeld = 1;
        downRepeating = 0;
        downTime = now;
    }
}

// Holding an arrow gives no step until more than 500 ms have passed. Then the arrow is marked
// repeating and steps each time more than 50 ms have passed. Steps happen only while the mouse is
// still over that arrow; moving off pauses the repeat, but the held flag lasts until release.
void CScrollBarBase::HandleHold(int32_t dy, uint32_t now)
{
    auto repeat = [&](int32_t held, uint8_t& repeating, uint32_t& time, int32_t delta) {
        if (held == 0)
            return;
        if (repeating != 0) {
            if (plat::Elapsed(now, time) > kRepeatMs) {
                Step(delta);
                time = now;
            }
        } else if (plat::Elapsed(now, time) > kFirstRepeatMs) {
            repeating = 1;
            time = now;
        }
    };
    if (dy >= 0 && dy <= kArrowBox - 1)
        repeat(upHeld, upRepeating, upTime, -1);
    if (dy >= height - kArrowBox && dy <= height - 1)
        repeat(downHeld, downRepeating, downTime, 1);
}

void CScrollBarBase::Drag(int32_t my)
{
    // For list bars an unmoved mouse changes nothing, so a press on the thumb does not scroll by
    // itself. The drop-down bar recomputes every frame.
    if (m_listBar && my == grabMouseY)
        return;
    // The thumb follows the vertical distance from where it was grabbed, clamped to 0..trackRange.
    int32_t p = grabThumbPosition + my - grabMouseY;
    if (p < 0)
        p = 0;
    if (p > trackRange)
        p = trackRange;
    thumbPosition = p;
    // At the two ends the list is sent to row 0 or the last row, and the thumb is re-synced from
    // where the list ended up. In between, the row is trunc(p x ratio), for example 10 x 7.3 gives
    // row 73, and the thumb stays under the mouse.
    if (p == 0) {
        ScrollTo(0);
        SyncThumb();
    } else if (p == trackRange) {
        ScrollTo(RowCount() - 1);
        SyncThumb();
    } else {
        ScrollTo(Trunc(static_cast<float>(p) * ratio));
    }
}

void CScrollBarBase::Draw()
{
    if (ListHidden())
        return;
    const int32_t L = Trunc(ui::ControlLeft(*this)), T = Trunc(ui::ControlTop(*this));
    const int32_t mx = ui::MouseX(), my = ui::MouseY(), dy = my - T;
    // The drop-down bar always takes input. A list bar takes input only while its window has the
    // focus.
    const bool live = !m_listBar || (owner != nullptr && owner->focused != 0);
    const bool onColumn = mx >= L && mx < L + kBarWidth;
    // A press wins over a hold in the same frame. Drag runs below even when the mouse leaves the
    // column, because grabbed holds until release.
    if (live && onColumn) {
        const uint32_t now = plat::timeGetTime();
        if (ui::LeftPressed())
            HandlePress(mx, my, dy, now);
        else if (ui::LeftHeld())
            HandleHold(dy, now);
    }
    // The release always ends a grab, so a bar whose window lost the focus mid-drag is not left
    // holding it.
    if (!ui::LeftHeld() && ui::LeftHeldBefore())
        grabbed = upHeld = downHeld = upRepeating = downRepeating = 0;
    if (grabbed != 0)
        Drag(my);
    DrawBar(ui::OwnerAlpha(*this));
}

void CScrollBarBase::DrawBar(uint32_t alpha) const
{
    if (g_pPrimitiveBatcher == nullptr)
        return;
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    // The list bars draw at the window alpha; the drop-down's only its up-arrow triangle.
    const uint32_t a = m_listBar ? alpha : 0xFF;
    const auto L = static_cast<float>(Trunc(ui::ControlLeft(*this)));
    const auto T = static_cast<float>(Trunc(ui::ControlTop(*this)));
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    const float grow = m_listBar ? 0.0f : -1.0f;
    ui::FillRect(L, T, L + w + grow, T + h + grow, m_listBar ? WithAlpha(trackColour, a) : trackColour);
    const float X = L + w - kBarWidth;
    // A 13x17 box at the top of the column for the up arrow and one at the bottom for the down
    // arrow. The up triangle points up, the down triangle points down, and each has its white
    // corner at the tip.
    DrawBox(X, T, X + 13, T + 17, upHeld != 0, a);
    const float ux = X + 1, uy = T + 1;
    const uint32_t upLight = WithAlpha(0xFFFFFF, alpha), upShade = WithAlpha(0xCCCCCC, alpha);
    b->AddTriangle(ux + 6, uy + 5, ux + 2, uy + 9, ux + 10, uy + 9, upLight, upShade, upShade);
    DrawBox(X, T + h - 17, X + 13, T + h, downHeld != 0, a);
    const float vx = X + 1, vy = T + h - 16;
    const uint32_t downShade = WithAlpha(0xCCCCCC, a);
    b->AddTriangle(vx + 2, vy + 5, vx + 10, vy + 5, vx + 6, vy + 9, downShade, downShade, WithAlpha(0xFFFFFF, a));
    // A thumb under 2 pixels, such as after the short-bar fallback, is not drawn. The arrows still
    // are.
    if (thumbLength < 2)
        return;
    // The thumb box starts below the up arrow, thumbPosition pixels down the track.
    const float top = T + 17 + static_cast<float>(thumbPosition);
    DrawBox(X, top, X + 13, top + static_cast<float>(thumbLength), grabbed != 0, a);
}

// The drop-down bar has a 10-pixel minimum thumb. It sits 12 in from the list's right edge and 1
// down, one pixel shorter than the list. The row counts come from the combo box and the first
// visible row from the list.
CDropDownScrollBar::CDropDownScrollBar(CDropDownList* owningList)
    : CScrollBarBase(10, false)
    , list(owningList)
    , combo(owningList->combo)
{
    owner = list->owner;
    SetPosition(list->x + static_cast<float>(list->width - 12), list->y + 1);
    SetControlSize(kBarWidth, list->height - 1);
    UpdateThumbMetrics();
    SyncThumb();
}

int32_t CDropDownScrollBar::RowCount() const
{
    return combo->ItemCount();
}

int32_t CDropDownScrollBar::VisibleRows() const
{
    return combo->visibleRows;
}

int32_t CDropDownScrollBar::FirstVisible() const
{
    return list->firstVisible;
}

void CDropDownScrollBar::ScrollTo(int32_t row)
{
    list->SetFirstVisible(row);
}

// A list-box bar has a 40-pixel minimum thumb. It sits 14 in from the list's right edge and 2
// down, 3 pixels shorter than the list.
CListScrollBar::CListScrollBar(CListBox* owningList)
    : CScrollBarBase(40, true)
    , list(owningList)
{
    owner = list->owner;
    SetPosition(list->x + static_cast<float>(list->width - 14), list->y + 2);
    SetControlSize(kBarWidth, list->height - 3);
    UpdateThumbMetrics();
    SyncThumb();
}

// A click on the bar gives its list the window's control focus, so the list's own keyboard
// handling, which checks that focus, applies to it.
void CListScrollBar::OnMouseDown(float, float)
{
    if (owner != nullptr && owner->focusedControl != list)
        owner->SetFocusControl(list);
}

int32_t CListScrollBar::RowCount() const
{
    return list->RowCount();
}

int32_t CListScrollBar::VisibleRows() const
{
    return list->visibleRows;
}

int32_t CListScrollBar::FirstVisible() const
{
    return list->firstVisible;
}

void CListScrollBar::ScrollTo(int32_t row)
{
    list->SetFirstVisible(row);
}

bool CListScrollBar::ListHidden() const
{
    return list->hidden != 0;
}

CListViewScrollBar::CListViewScrollBar(CListView* owningView)
    : CScrollBarBase(40, true)
    , view(owningView)
{
    owner = view->owner;
    // The bar takes the place of the old right edge; the view widens to keep its frame around it.
    SetPosition(view->x + static_cast<float>(view->width - 2), view->y + 2);
    SetControlSize(kBarWidth, view->height - 3);
    view->SetControlSize(view->width + kBarWidth, view->height);
    UpdateThumbMetrics();
    SyncThumb();
}

void CListViewScrollBar::OnMouseDown(float, float)
{
    if (owner != nullptr && owner->focusedControl != view)
        owner->SetFocusControl(view);
}

int32_t CListViewScrollBar::RowCount() const
{
    return view->RowCount();
}

int32_t CListViewScrollBar::VisibleRows() const
{
    return view->visibleRows;
}

int32_t CListViewScrollBar::FirstVisible() const
{
    return view->firstVisible;
}

void CListViewScrollBar::ScrollTo(int32_t row)
{
    view->SetFirstVisible(row);
}

bool CListViewScrollBar::ListHidden() const
{
    return view->hidden != 0;
}

CDropDownScrollBar* CreateDropDownScrollBar(CDropDownList* list)
{
    return new CDropDownScrollBar(list);
}

CListScrollBar* CreateListScrollBar(CListBox* list)
{
    return new CListScrollBar(list);
}

CListViewScrollBar* CreateListViewScrollBar(CListView* view)
{
    return new CListViewScrollBar(view);
}
