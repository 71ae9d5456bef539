#pragma once
// A table of up to five columns under a header row. Rows can be made unselectable (grey, skipped by
// the arrow keys, deaf to clicks); a cell shows a text, or a small picture from the interface atlas
// followed by a text. Worker threads that rewrite cells hold the view's own lock, which the
// interface thread holds while it draws; the reports to the window are made after the lock is left,
// so a window may take its own locks in them.
#include "platform/Thread.h"
#include "ui/window/Control.h"

#include <cstdint>
#include <vector>

class CListViewScrollBar;
class CWindowBase;

struct ListViewColumn {
    const char* header = nullptr;
    float xOffset = 0.0f;
    float width = 0.0f;
};

enum ListViewCellKind : uint8_t {
    LISTVIEW_CELL_TEXT = 0,
    LISTVIEW_CELL_IMAGE = 1,
};

struct ListViewRow {
    static constexpr int kCells = 5;
    const char* texts[kCells] = {};
    uint32_t value = 0;
    uint8_t selectable = 1;
    // Any kind other than text or image hides the cell.
    uint8_t kinds[kCells] = {};
    // An image cell whose byte is 0 draws as a text cell.
    uint8_t imageShown[kCells] = {};
    float uv[kCells][4] = {};
    uint8_t imageWidths[kCells] = {};
    uint8_t imageHeights[kCells] = {};
};

class CListView : public CControl {
public:
    CListView();
    ~CListView() override;

    void Draw() override;

    void AddColumn(float width, const char* header);
    void AddRow(const char* firstCell, uint32_t value);
    // The cell operations take the lock themselves and ignore a row or column that does not exist
    // (a worker may still write to a row the interface has just cleared).
    void SetCellText(int32_t row, int32_t column, const char* text);
    void SetCellImage(int32_t row, int32_t column, int32_t imageWidth, int32_t imageHeight, float u0, float v0, float u1,
                      float v1, const char* text, uint8_t shown);
    void SetRowSelectable(int32_t row, uint8_t flag);
    uint8_t IsRowSelectable(int32_t row);
    void SetFirstVisible(int32_t row);
    void ClearRows();
    int32_t RowCount() const { return static_cast<int32_t>(rows.size()); }

    // Workers hold it while they change cells; it is recursive.
    void Lock() { lock.Lock(); }
    void Unlock() { lock.Unlock(); }

    // The header captions are drawn a little smaller than the rows' text: a 16-row cell whose
    // bottom line is its last row holds the text a row down only at this size.
    static constexpr float kHeaderScale = 0.9f;

    plat::RecursiveLock lock;
    uint32_t backgroundColour = 0xFFFFFFFF;
    int32_t visibleRows = 0;
    int32_t firstVisible = 0;
    std::vector<ListViewColumn> columns;
    std::vector<ListViewRow*> rows;
    CListViewScrollBar* scrollBar = nullptr;
    int32_t selectedRow = -1;

private:
    enum Report : uint8_t { REPORT_CONTROL, REPORT_DOUBLE_CLICK, REPORT_CONFIRM };
    // What one frame reports: at most a click and the two arrow keys.
    struct Reports {
        Report items[4] {};
        int32_t count = 0;
        void Add(Report r)
        {
            if (count < 4)
                items[count++] = r;
        }
    };

    bool BarBusy() const;
    bool HasSelection() const { return selectedRow >= 0 && selectedRow < RowCount(); }
    ListViewRow* Row(int32_t row) const;
    void HandleMouse(Reports& reports);
    void HandleKeys(Reports& reports);
    bool MoveSelection(int32_t direction);
    void DrawHeader() const;
    void DrawRows() const;
    void DrawCell(const ListViewRow& row, int32_t cell, float x, float y, uint32_t colour) const;
};

CListView* CreateListView(CWindowBase* window, float x, float y, int32_t visibleRows);
