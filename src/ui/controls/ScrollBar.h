#pragma once
// The vertical scroll bar the drop-down list, the list box and the list view put into their window's
// overlay list once they hold more rows than they show. One design serves all three; the classes
// differ only in the list they read and in a few details of look and input.
#include "ui/window/Control.h"

#include <cstdint>

class CScrollBarBase : public CControl {
public:
    void Draw() override;
    // Thumb length, track range and ratio from the list's row count and visible rows.
    void UpdateThumbMetrics();
    // The thumb position from the list's first visible row.
    void SyncThumb();

    uint32_t trackColour = 0xFFAAAAAA;
    int32_t thumbPosition = 0;
    int32_t trackRange = 0;
    int32_t thumbLength = 0;
    // Rows per pixel of thumb travel.
    float ratio = 0.0f;
    int32_t grabbed = 0;
    int32_t upHeld = 0, downHeld = 0;
    int32_t grabMouseX = 0, grabMouseY = 0;
    int32_t grabThumbPosition = 0;
    uint32_t upTime = 0, downTime = 0;
    uint8_t upRepeating = 0, downRepeating = 0;

protected:
    // listBar: a bar of a list box or list view (focus-bound input, the list's hidden word, drawn
    // at the window alpha); otherwise the drop-down list's bar.
    CScrollBarBase(int32_t minimumThumb, bool listBar);

    virtual int32_t RowCount() const = 0;
    virtual int32_t VisibleRows() const = 0;
    virtual int32_t FirstVisible() const = 0;
    virtual void ScrollTo(int32_t row) = 0;
    virtual bool ListHidden() const = 0;

private:
    void HandlePress(int32_t mx, int32_t my, int32_t dy, uint32_t now);
    void HandleHold(int32_t dy, uint32_t now);
    void Drag(int32_t my);
    void Step(int32_t delta);
    void DrawBar(uint32_t alpha) const;

    int32_t m_minimumThumb;
    bool m_listBar;
};

class CComboBox;
class CDropDownList;
class CListBox;
class CListView;

class CDropDownScrollBar : public CScrollBarBase {
public:
    explicit CDropDownScrollBar(CDropDownList* list);

    CDropDownList* list;
    CComboBox* combo;

protected:
    int32_t RowCount() const override;
    int32_t VisibleRows() const override;
    int32_t FirstVisible() const override;
    void ScrollTo(int32_t row) override;
    bool ListHidden() const override { return hidden != 0; }
};

class CListScrollBar : public CScrollBarBase {
public:
    explicit CListScrollBar(CListBox* list);
    void OnMouseDown(float x, float y) override;

    CListBox* list;

protected:
    int32_t RowCount() const override;
    int32_t VisibleRows() const override;
    int32_t FirstVisible() const override;
    void ScrollTo(int32_t row) override;
    bool ListHidden() const override;
};

class CListViewScrollBar : public CScrollBarBase {
public:
    explicit CListViewScrollBar(CListView* view);
    void OnMouseDown(float x, float y) override;

    CListView* view;

protected:
    int32_t RowCount() const override;
    int32_t VisibleRows() const override;
    int32_t FirstVisible() const override;
    void ScrollTo(int32_t row) override;
    bool ListHidden() const override;
};

// Each binds a new bar to its list and the list's window and places it; the list adds it to the
// window's overlay list and keeps it.
CDropDownScrollBar* CreateDropDownScrollBar(CDropDownList* list);
CListScrollBar* CreateListScrollBar(CListBox* list);
CListViewScrollBar* CreateListViewScrollBar(CListView* view);
