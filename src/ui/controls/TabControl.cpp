/*
 * A row of tabs over a panel. The tab control owns the tabs once they are added and deletes them.
 * LayoutTabs places the visible tabs left to right along the control's top in the order they were
 * added. Each Draw call draws the panel, then has each tab compute its screen rectangle for this
 * frame and draws the unselected tabs. It then draws the selected tab on top, then every caption,
 * and last handles a click while the window is focused. Clicks are hit-tested against the
 * rectangles just computed, so Contains gives current answers only after that frame's Draw.
 */
#include "ui/controls/TabControl.h"

#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "ui/controls/SunkenField.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

#include <cstddef>

using ui::FillRect;
using ui::Trunc;
using ui::WithAlpha;

namespace {

// Captions are drawn a little smaller than the interface's normal text.
constexpr float kCaptionScale = 0.9f;
constexpr float kNormalScale = 0.99f;

// The owner's client origin, or 0 without an owner, to which a tab's own place is added.
float OriginX(const CControl& c)
{
    return c.owner != nullptr ? c.owner->clientX : 0.0f;
}

float OriginY(const CControl& c)
{
    return c.owner != nullptr ? c.owner->clientY : 0.0f;
}

} // namespace

// It draws nothing; it only sets the rectangle used for drawing, centring and hit tests. Example:
// a 50x20 tab at (10, 30) is 56x23 at (10, 27) when selected, and 50x20 at (13, 30) when not.
void CTabButton::Draw()
{
    rectX = OriginX(*this) + x;
    rectY = OriginY(*this) + y;
    rectWidth = width;
    rectHeight = height;
    if (selected != 0) {
        // The selected tab stands higher and wider so that it reads as lying in front.
        rectY -= 3;
        rectWidth += 6;
        rectHeight += 3;
    } else {
        rectX += 3;
    }
}

bool CTabButton::Contains(int32_t px, int32_t py) const
{
    const auto fx = static_cast<float>(px), fy = static_cast<float>(py);
    // Half-open on both axes, so a point on the right or bottom edge misses.
    return fx >= rectX && fx < rectX + static_cast<float>(rectWidth) && fy >= rectY
        && fy < rectY + static_cast<float>(rectHeight);
}

CTabControl::~CTabControl()
{
    for (CTabButton* tab : tabs)
        delete tab;
}

// A null tab is ignored. Every add lays out all the tabs again with the sizes they were created
// with.
void CTabControl::AddTab(CTabButton* tab)
{
    if (tab == nullptr)
        return;
    tabs.push_back(tab);
    tab->tabControl = this;
    LayoutTabs();
}

// rowHeight ends as the last visible tab's height, or 0 when no tab is visible. Hidden tabs take
// no room, but the row is only redone when a tab is added.
void CTabControl::LayoutTabs()
{
    rowHeight = 0;
    float px = x;
    for (CTabButton* tab : tabs) {
        if (tab->hidden != 0)
            continue;
        tab->SetPosition(px, y);
        rowHeight = tab->height;
        px += static_cast<float>(tab->width);
    }
}

void CTabControl::SelectTab(int32_t index)
{
    // Only the low byte of the index counts. For example, 257 selects tab 1, and -1 becomes 255,
    // which usually names no tab and is ignored.
    const auto i = static_cast<size_t>(index & 0xFF);
    // An index past the tabs would name no tab; the selection stays as it is.
    if (i < tabs.size())
        Select(tabs[i]);
}

// The tab must not be null; the previous tab's flag is cleared first, so at most one tab is marked
// selected.
void CTabControl::Select(CTabButton* tab)
{
    if (selectedTab != nullptr)
        selectedTab->selected = 0;
    selectedTab = tab;
    selectedTab->selected = 1;
}

void CTabControl::DrawPanel(float X, float Y, uint32_t a) const
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    const auto row = static_cast<float>(rowHeight);
    const auto w = static_cast<float>(panelWidth), h = static_cast<float>(panelHeight);
    // The panel starts rowHeight below the control's top, so the tab row sits above it. It has
    // light top/left edges and dark bottom/right edges at the window alpha.
    FillRect(X, Y + row, X + w - 1, Y + h - 1, WithAlpha(panelColour, a));
    b->AddHLine(X, Y + row, w - 1, WithAlpha(0xEEEEEE, a));
    b->AddVLine(X, Y + row, h - row, WithAlpha(0xEEEEEE, a));
    b->AddHLine(X, Y + h - 1, w - 1, WithAlpha(0x222222, a));
    b->AddVLine(X + w - 1, Y + row, h - row, WithAlpha(0x222222, a));
}

void CTabControl::DrawTabShape(const CTabButton& tab, uint32_t a) const
{
    if (tab.hidden != 0)
        return;
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    const float x0 = tab.rectX, y0 = tab.rectY;
    const auto w = static_cast<float>(tab.rectWidth), h = static_cast<float>(tab.rectHeight);
    const uint32_t body = WithAlpha(0xAAAAAA, a), light = WithAlpha(0xFFFFFF, a);
    // The top strip with its corners cut, then the rest of the body.
    b->AddQuadrilateral(x0 + 2, y0, x0, y0 + 2, x0 + w - 3, y0, x0 + w - 1, y0 + 2, body);
    FillRect(x0, y0 + 2, x0 + w - 1, y0 + h, body);
    // A light top edge and left edge, then a dark grey line and a black line on the right, give
    // the tab a raised bevel.
    FillRect(x0 + 2, y0, x0 + w - 3, y0 + 1, light);
    b->AddTriangle(x0 + 2, y0, x0, y0 + 2, x0, y0 + 2.5f, light, light, light);
    FillRect(x0, y0 + 2, x0 + 1, y0 + h, light);
    FillRect(x0 + w - 3, y0 + 1, x0 + w - 2, y0 + h, WithAlpha(0x222222, a));
    FillRect(x0 + w - 2, y0 + 2, x0 + w - 1, y0 + h, WithAlpha(0x000000, a));
    // The selected tab covers the panel's light edge under it, so tab and panel read as one piece.
    if (tab.selected != 0)
        FillRect(x0 + 1, y0 + h, x0 + w - 1, y0 + h + 2, body);
}

void CTabControl::DrawCaption(const CTabButton& tab, uint32_t a) const
{
    CFontRenderer* font = g_pFontRenderer;
    if (font == nullptr || tab.hidden != 0 || tab.caption == nullptr || tab.caption[0] == '\0')
        return;
    font->scaleX = font->scaleY = kCaptionScale;
    const float textWidth = font->MeasureWidth(tab.caption);
    const float lineHeight = font->GetLineHeight();
    // Halving rectWidth and rectHeight in integers drops half a pixel on odd sizes. Example: a
    // 56-wide rect and a 30-wide caption give tx = rectX + 28 - 15.
    const int32_t tx = Trunc(tab.rectX + static_cast<float>(tab.rectWidth / 2) - textWidth * 0.5f);
    const int32_t ty = Trunc(static_cast<float>(tab.rectHeight / 2) + tab.rectY - lineHeight * 0.5f + 1);
    // A disabled tab's caption is drawn at half the window alpha.
    const uint32_t alpha = tab.enabled != 0 ? a : a / 2;
    font->QueueText(static_cast<float>(tx), static_cast<float>(ty), tab.caption, WithAlpha(tab.captionColour, alpha));
    font->scaleX = font->scaleY = kNormalScale;
}

// It acts only on the frame the left button goes down. It picks the first tab in list order that
// is visible, enabled, unselected and under the mouse. The window is then told about that tab, not
// about the tab control.
void CTabControl::HandleClick()
{
    if (!ui::LeftPressed() || owner == nullptr)
        return;
    const int32_t mx = ui::MouseX(), my = ui::MouseY();
    // The selected tab lies over its neighbours, so a press inside it reaches none of them.
    if (selectedTab != nullptr && selectedTab->Contains(mx, my))
        return;
    for (CTabButton* tab : tabs) {
        if (tab == selectedTab || tab->hidden != 0 || tab->enabled == 0 || !tab->Contains(mx, my))
            continue;
        Select(tab);
        owner->OnControl(tab);
        return;
    }
}

void CTabControl::Draw()
{
    if (hidden != 0 || g_pPrimitiveBatcher == nullptr)
        return;
    const uint32_t a = ui::OwnerAlpha(*this);
    DrawPanel(ui::ControlLeft(*this), ui::ControlTop(*this), a);
    // Each tab's rectangle is refreshed before any shape is drawn. The selected tab is drawn after
    // the loop so it lies over its neighbours.
    for (CTabButton* tab : tabs) {
        tab->Draw();
        if (tab != selectedTab)
            DrawTabShape(*tab, a);
    }
    if (selectedTab != nullptr)
        DrawTabShape(*selectedTab, a);
    // Captions follow all the shapes so none is hidden under a neighbour.
    for (CTabButton* tab : tabs)
        DrawCaption(*tab, a);
    // Input comes after the drawing, so a newly selected tab shows on the next frame.
    if (owner != nullptr && owner->focused != 0)
        HandleClick();
}

CTabControl* CreateTabControl(CWindowBase* window, float x, float y, int32_t panelWidth, int32_t panelHeight)
{
    auto* control = new CTabControl();
    control->owner = window;
    control->panelWidth = panelWidth;
    control->panelHeight = panelHeight;
    control->SetPosition(x, y);
    // The control has a zero size; the panel's size is kept in panelWidth and panelHeight instead.
    control->SetControlSize(0, 0);
    if (window != nullptr)
        window->AddControl(control, 1);
    return control;
}

// The button is only sized, not placed or added to the window; AddTab positions it. The caption
// pointer is stored as given, so the string must outlive the tab.
CTabButton* CreateTabButton(CWindowBase* window, int32_t width, int32_t height, const char* caption)
{
    auto* tab = new CTabButton();
    tab->owner = window;
    tab->caption = caption;
    tab->SetControlSize(width, height);
    return tab;
}
