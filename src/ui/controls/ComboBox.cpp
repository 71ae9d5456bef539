/*
 * A drop-down chooser. The combo box holds parallel text and value lists and a selected index, and
 * draws the sunken field, the arrow box and the selected text. The arrow or the confirm key opens
 * a CDropDownList, a separate overlay control on the same window 22 pixels below the combo. During
 * its own Draw, the list handles the up and down keys, confirm, clicks and hovering; it writes
 * combo->selectedIndex and reports the combo to the window's OnControl. All closing goes through
 * CloseList. While the list is drawing, CloseList only hides it and flags closeRequest, and the
 * combo's next Draw removes it.
 */
#include "ui/controls/ComboBox.h"

#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "ui/controls/ListKeys.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/SunkenField.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"
#include "ui/window/WindowManager.h"

using ui::Trunc;
using ui::WithAlpha;

namespace {

// The list is visibleRows × 16 tall, plus 2 for its border.
constexpr int32_t kRowHeight = 16;

} // namespace

CComboBox::CComboBox()
{
    focusable = 1;
}

CComboBox::~CComboBox()
{
    // Only takes the list out when the window still holds it; a window releasing its controls
    // deletes the list itself.
    if (dropDown != nullptr && owner != nullptr)
        owner->RemoveOverlayControl(dropDown);
}

void CComboBox::AddItem(const char* text, uint32_t value)
{
    // Text and value share an index. Duplicate values are allowed, and SelectValue picks the first
    // of them.
    itemTexts.push_back(text);
    itemValues.push_back(value);
}

void CComboBox::Clear()
{
    itemTexts.clear();
    itemValues.clear();
    // Index 0 is kept even for an empty box; HasSelection guards every read.
    selectedIndex = 0;
    arrowPressed = 0;
    CloseList();
}

uint32_t CComboBox::GetSelectedValue() const
{
    // Returns 0 both when nothing is selected and when the chosen item's value is 0.
    return HasSelection() ? itemValues[static_cast<size_t>(selectedIndex)] : 0;
}

void CComboBox::SelectValue(uint32_t value)
{
    // The first match wins; with no match the selection stays as it was.
    for (size_t i = 0; i < itemValues.size(); ++i)
        if (itemValues[i] == value) {
            selectedIndex = static_cast<int32_t>(i);
            return;
        }
}

void CComboBox::OpenList()
{
    // At most one list exists per combo.
    if (dropDown == nullptr)
        dropDown = CreateDropDownList(this);
}

void CComboBox::CloseList()
{
    if (dropDown == nullptr)
        return;
    if (dropDown->IsDrawing()) {
        // The window's report handler runs inside the list's Draw: the list hides and goes with
        // this combo box's next Draw rather than being deleted under its own feet.
        dropDown->closeRequest = 1;
        dropDown->hidden = 1;
        if (dropDown->scrollBar != nullptr)
            dropDown->scrollBar->hidden = 1;
        return;
    }
    // The member is cleared first, so the combo never points at a list that has been removed.
    CDropDownList* list = dropDown;
    dropDown = nullptr;
    if (owner != nullptr)
        owner->RemoveOverlayControl(list);
    else
        delete list;
}

void CComboBox::SetFocus(uint8_t focus)
{
    CControl::SetFocus(focus);
    if (focus != 0)
        return;
    // Losing the focus closes the list and releases the arrow.
    CloseList();
    arrowPressed = 0;
}

void CComboBox::OnMouseDown(float, float)
{
    if (owner == nullptr)
        return;
    // The arrow hit box is 12 × 16, starting 2 below the top at the right edge. With clientX 100,
    // x 20 and width 80 it covers x 188..199.
    const int32_t left = Trunc(owner->clientX + x) + width - 12, top = Trunc(owner->clientY + y) + 2;
    const IntRect arrow { left, top, left + 12, top + 16 };
    // A press on the text part of the field never opens the list; it closes one that is open.
    if (!arrow.Contains(ui::MouseX(), ui::MouseY())) {
        CloseList();
        return;
    }
    arrowPressed = 1;
    // The arrow toggles the list.
    if (dropDown == nullptr)
        OpenList();
    else
        CloseList();
}

void CComboBox::OnMouseUp(float, float)
{
    arrowPressed = 0;
}

void CComboBox::Draw()
{
    if (hidden != 0) {
        // A hidden combo never leaves its list open.
        CloseList();
        return;
    }
    // Finishes a close the list asked for, or one deferred while the list was drawing.
    if (dropDown != nullptr && dropDown->closeRequest != 0)
        CloseList();
    if (!ui::LeftHeld())
        arrowPressed = 0;
    // Confirm opens only a closed list; while the list is open, the list itself takes confirm as a
    // choice.
    if (focused != 0 && ui::ConfirmPressed() && dropDown == nullptr)
        OpenList();
    ui::DrawSunkenField(*this, backgroundColour);
    DrawArrowBox();
    if (HasSelection() && g_pFontRenderer != nullptr)
        g_pFontRenderer->QueueText(ui::ControlLeft(*this) + 3, ui::ControlTop(*this) + 3,
                                   itemTexts[static_cast<size_t>(selectedIndex)],
                                   WithAlpha(textColour, ui::OwnerAlpha(*this)));
}

void CComboBox::DrawArrowBox() const
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    if (b == nullptr)
        return;
    const uint32_t a = ui::OwnerAlpha(*this);
    // A 13 × 17 dark frame sits 14 in from the right edge, with a gradient body and a downward
    // triangle inside it.
    const float X = ui::ControlLeft(*this) + static_cast<float>(width) - 14, Y = ui::ControlTop(*this) + 2;
    const uint32_t edge = WithAlpha(0x222222, a);
    b->AddGradientQuad(X, Y, X + 13, Y + 17, edge, edge, edge, edge);
    const bool pressed = arrowPressed != 0;
    b->AddGradientQuad(X + 1, Y + 1, X + 12, Y + 16, WithAlpha(pressed ? 0xFFFFFF : 0xDDDDDD, a),
                       WithAlpha(pressed ? 0xAAAAAA : 0x888888, a), WithAlpha(pressed ? 0xAAAAAA : 0x888888, a),
                       WithAlpha(pressed ? 0x777777 : 0x555555, a));
    const uint32_t light = WithAlpha(0xFFFFFF, a);
    b->AddTriangle(X + 4, Y + 6, X + 10, Y + 6, X + 7, Y + 12, light, light, WithAlpha(0xCCCCCC, a));
}

CComboBox* CreateComboBox(CWindowBase* window, float x, float y, int32_t w, int32_t h)
{
    auto* combo = new CComboBox();
    combo->owner = window;
    combo->SetPosition(x, y);
    combo->SetControlSize(w, h);
    if (window != nullptr)
        window->AddControl(combo, 1);
    return combo;
}

CDropDownList::CDropDownList(CComboBox* owningCombo)
    : combo(owningCombo)
{
}

CDropDownList::~CDropDownList()
{
    if (scrollBar != nullptr && owner != nullptr)
        owner->RemoveOverlayControl(scrollBar);
}

void CDropDownList::SetFirstVisible(int32_t row)
{
    // Clamps the row to 0..count - visibleRows. With 10 items and 4 rows, 8 becomes 6; with fewer
    // items than rows the limit is negative and the row becomes 0.
    const int32_t last = combo->ItemCount() - combo->visibleRows;
    if (row > last)
        row = last;
    firstVisible = row < 0 ? 0 : row;
}

bool CDropDownList::BarBusy() const
{
    // Keys wait while the scroll bar is dragged or one of its arrows is held.
    return scrollBar != nullptr && (scrollBar->grabbed != 0 || scrollBar->upHeld != 0 || scrollBar->downHeld != 0);
}

void CDropDownList::ScrollToHighlighted()
{
    const int32_t before = firstVisible;
    // Scrolls only as far as needed. With 4 rows, first 0 and highlight 5, the first row becomes
    // 2.
    if (highlighted < firstVisible)
        firstVisible = highlighted;
    else if (highlighted >= firstVisible + combo->visibleRows)
        firstVisible = highlighted - combo->visibleRows + 1;
    if (firstVisible != before && scrollBar != nullptr)
        scrollBar->SyncThumb();
}

void CDropDownList::HandleKeys()
{
    // The list never takes the focus itself; keys count only while its combo has it.
    if (combo->focused == 0 || BarBusy())
        return;
    const int32_t count = combo->ItemCount();
    if (ui::UpKeyDown()) {
        highlighted = highlighted - 1 < 0 ? 0 : highlighted - 1;
        ScrollToHighlighted();
    }
    if (ui::DownKeyDown()) {
        // With no items this gives -1, which the range check below refuses on confirm.
        highlighted = highlighted + 1 > count - 1 ? count - 1 : highlighted + 1;
        ScrollToHighlighted();
    }
    if (!ui::ConfirmPressed())
        return;
    // Confirm always closes the list, whether or not a row is chosen.
    closeRequest = 1;
    // Items may have changed since the list opened; only a row that exists is chosen.
    if (highlighted < 0 || highlighted >= count)
        return;
    combo->selectedIndex = highlighted;
    if (owner != nullptr)
        owner->OnControl(combo);
}

void CDropDownList::HandleClick()
{
    // The mouse position relative to the list's top-left corner.
    const int32_t rx = ui::MouseX() - Trunc(ui::ControlLeft(*this));
    const int32_t ry = ui::MouseY() - Trunc(ui::ControlTop(*this));
    if (rx >= 0 && rx < width && ry >= 0 && ry < height) {
        if (g_pWindowManager != nullptr)
            g_pWindowManager->backgroundFlag = 0;
        // The bar's column belongs to the bar: the list stays open.
        if (scrollBar != nullptr && rx >= width - 12)
            return;
        // ry 35 falls in the third shown row, firstVisible + 2.
        const int32_t row = firstVisible + ry / kRowHeight;
        // The bottom border lies below the last shown row; a row there is not on screen.
        if (ry / kRowHeight < combo->visibleRows && row < combo->ItemCount()) {
            combo->selectedIndex = row;
            closeRequest = 1;
            if (owner != nullptr)
                owner->OnControl(combo);
            return;
        }
    }
    // A click outside the list, or on its border strip, closes the list without choosing anything.
    closeRequest = 1;
}

void CDropDownList::Hover()
{
    // Only a moving mouse changes the highlight, so a still pointer does not undo the arrow keys.
    if (!ui::MouseMoved() || (scrollBar != nullptr && scrollBar->grabbed != 0))
        return;
    const int32_t rx = ui::MouseX() - Trunc(ui::ControlLeft(*this));
    const int32_t ry = ui::MouseY() - Trunc(ui::ControlTop(*this));
    // Excludes the scroll bar's column and the 2-pixel bottom border.
    const int32_t right = scrollBar != nullptr ? width - 13 : width;
    if (rx < 0 || rx >= right || ry < 0 || ry >= height - 2)
        return;
    const int32_t row = firstVisible + ry / kRowHeight;
    if (row < combo->ItemCount())
        highlighted = row;
}

void CDropDownList::DrawRows() const
{
    CFontRenderer* font = g_pFontRenderer;
    if (font == nullptr)
        return;
    const float L = ui::ControlLeft(*this), T = ui::ControlTop(*this);
    const int32_t count = combo->ItemCount();
    // A list with more items than rows shows visibleRows rows from firstVisible; a shorter one
    // shows every row from 0. The highlighted row is drawn in red.
    const bool scrolled = count > combo->visibleRows;
    const int32_t from = scrolled ? firstVisible : 0;
    const int32_t to = scrolled ? firstVisible + combo->visibleRows : count;
    for (int32_t row = from; row < to && row < count; ++row)
        font->QueueText(L + 2, T + 1 + static_cast<float>((row - from) * kRowHeight),
                        combo->itemTexts[static_cast<size_t>(row)], row == highlighted ? 0xFFFF0000u : textColour);
}

void CDropDownList::Draw()
{
    if (hidden != 0)
        return;
    // IsDrawing reads this flag, so CloseList defers a close that happens during this Draw.
    m_drawing = true;
    const float L = ui::ControlLeft(*this), T = ui::ControlTop(*this);
    if (HitTest(static_cast<float>(ui::MouseX()), static_cast<float>(ui::MouseY())) && g_pWindowManager != nullptr)
        g_pWindowManager->backgroundFlag = 0;
    // armed is 0 on the list's first Draw, so the press or confirm that opened it is not taken as
    // a choice in the same frame.
    if (armed != 0) {
        HandleKeys();
        if (ui::LeftPressed())
            HandleClick();
    }
    Hover();
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    // Checked again because a choice made above may have hidden the list through CloseList.
    if (hidden == 0) {
        // A black rectangle one pixel larger than the body forms the border.
        ui::FillRect(L, T, L + w + 1, T + h + 1, 0xFF000000u);
        ui::FillRect(L + 1, T + 1, L + w, T + h, backgroundColour);
        DrawRows();
    }
    armed = 1;
    m_drawing = false;
}

CDropDownList* CreateDropDownList(CComboBox* combo)
{
    auto* list = new CDropDownList(combo);
    list->owner = combo->owner;
    // The list opens scrolled to the current selection and highlights it.
    list->SetFirstVisible(combo->selectedIndex);
    list->highlighted = combo->selectedIndex;
    list->SetPosition(combo->x, combo->y + 22);
    list->SetControlSize(combo->width, combo->visibleRows * kRowHeight + 2);
    if (combo->owner != nullptr)
        combo->owner->AddOverlayControl(list, 1);
    // The scroll bar exists only when the items outnumber the rows, and it joins the overlay after
    // the list.
    if (combo->ItemCount() > combo->visibleRows) {
        list->scrollBar = CreateDropDownScrollBar(list);
        if (combo->owner != nullptr)
            combo->owner->AddOverlayControl(list->scrollBar, 1);
    }
    return list;
}
