#pragma once
// Every caption a window's controls draw, measured with the font's own measure (and at the scale it
// is drawn at) against its box: a button's, tab's, group frame's or list header's caption against
// that box less its border, and a free text (a label, a check box's label) against the window's
// client area and everything else in the window, so that no text overwrites a neighbour or is cut.
#include "draw/FontRenderer.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/Label.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ListView.h"
#include "ui/controls/TabControl.h"
#include "ui/controls/TextArea.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

#include <string>
#include <vector>

namespace captions {

struct Box {
    float left, top, right, bottom; // right and bottom exclusive
    bool Overlaps(const Box& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool Inside(const Box& o) const
    {
        return left >= o.left && right <= o.right && top >= o.top && bottom <= o.bottom;
    }
};

// What one window draws: free texts and the boxes they must keep out of; faults found on the way.
struct Layout {
    struct Text {
        std::string what;
        Box box;
        const CControl* from;
    };
    std::vector<Text> texts;
    std::vector<Text> boxes;
    std::vector<std::string> faults;
};

inline std::string Name(const CWindowBase& w, const char* kind, const char* text)
{
    return std::string(w.caption != nullptr ? w.caption : "(window)") + ": " + kind + " \""
        + (text != nullptr ? text : "") + "\"";
}

// Width of a text at the scale it is drawn at.
inline float Measure(const char* text, float scale = 0.99f)
{
    CFontRenderer* font = g_pFontRenderer;
    if (font == nullptr || text == nullptr)
        return 0.0f;
    const float saved = font->scaleX;
    font->scaleX = scale;
    const float w = font->MeasureWidth(text);
    font->scaleX = saved;
    return w;
}
inline float LineHeight(float scale = 0.99f)
{
    return static_cast<float>(ui::Trunc(16.0f * scale));
}

// A caption centred in a box as the controls centre it must stay inside the box less its border.
inline void CentredCaption(Layout& out, const std::string& what, const char* text, float left, float width,
    float scale, float border)
{
    if (text == nullptr || *text == '\0')
        return;
    const float m = Measure(text, scale);
    const float tx
        = static_cast<float>(ui::Trunc(left + static_cast<float>(ui::Trunc(width) / 2) - m * 0.5f));
    if (tx < left + border || tx + m > left + width - border)
        out.faults.push_back(
            what + " is " + std::to_string(m) + " wide in a box of " + std::to_string(width));
}

inline void Collect(const CWindowBase& w, const CControl* c, Layout& out)
{
    if (c == nullptr || c->hidden != 0)
        return;
    const float L = w.clientX + c->x, T = w.clientY + c->y;
    const float lineHeight = LineHeight();
    const Box box { L, T, L + static_cast<float>(c->width), T + static_cast<float>(c->height) };
    if (auto* label = dynamic_cast<const CLabel*>(c)) {
        if (label->text != nullptr && *label->text != '\0') {
            // Leading spaces draw nothing: the text's ink starts after them.
            const std::string text = label->text;
            const std::string spaces = text.substr(0, text.find_first_not_of(' '));
            const float ink = L + Measure(spaces.c_str());
            out.texts.push_back(
                { Name(w, "label", label->text), { ink, T, L + Measure(label->text), T + lineHeight }, c });
        }
    } else if (auto* check = dynamic_cast<const CCheckBox*>(c)) {
        out.boxes.push_back({ Name(w, "check box", check->label), box, c });
        // The label (and its shadow a pixel right and down) beside the square.
        if (check->label != nullptr && *check->label != '\0') {
            const float tx = box.right + 2;
            out.texts.push_back({ Name(w, "check box label", check->label),
                { tx, T + 1, tx + 1 + Measure(check->label), T + 2 + lineHeight }, c });
        }
    } else if (auto* button = dynamic_cast<const CButton*>(c)) {
        out.boxes.push_back({ Name(w, "button", button->caption.c_str()), box, c });
        CentredCaption(out, Name(w, "button", button->caption.c_str()), button->caption.c_str(), L,
            static_cast<float>(c->width), 0.99f, 1.0f);
    } else if (auto* toggle = dynamic_cast<const CToggleButton*>(c)) {
        out.boxes.push_back({ Name(w, "toggle", toggle->caption), box, c });
        CentredCaption(out, Name(w, "toggle", toggle->caption), toggle->caption, L,
            static_cast<float>(c->width), 0.99f, 1.0f);
    } else if (auto* group = dynamic_cast<const CGroupCaption*>(c)) {
        const float frameRight = L + static_cast<float>(group->frameWidth) - 2;
        if (group->caption != nullptr && L + 20 + Measure(group->caption) > frameRight)
            out.faults.push_back(Name(w, "group caption", group->caption) + " runs past its frame");
    } else if (auto* tabs = dynamic_cast<const CTabControl*>(c)) {
        for (const CTabButton* tab : tabs->tabs) {
            // The narrower shape, that of a tab not selected: its light left edge and dark right edge.
            if (tab->hidden == 0)
                CentredCaption(out, Name(w, "tab", tab->caption), tab->caption, w.clientX + tab->x + 3,
                    static_cast<float>(tab->width) - 2, 0.9f, 1.0f);
        }
    } else if (auto* list = dynamic_cast<const CListView*>(c)) {
        out.boxes.push_back({ Name(w, "list view", nullptr), box, c });
        for (const ListViewColumn& column : list->columns) {
            if (column.header == nullptr || *column.header == '\0')
                continue;
            const std::string what = Name(w, "list header", column.header);
            if (Measure(column.header, CListView::kHeaderScale) + 2 > column.width - 1)
                out.faults.push_back(what + " is wider than its column");
            // The header cell is 16 rows with its bottom line on the last; the text starts a row down.
            if (1 + LineHeight(CListView::kHeaderScale) > 15)
                out.faults.push_back(what + " runs into the header's bottom line");
        }
    } else if (dynamic_cast<const CEditBox*>(c) != nullptr) {
        out.boxes.push_back({ Name(w, "edit box", nullptr), box, c });
    } else if (dynamic_cast<const CComboBox*>(c) != nullptr) {
        out.boxes.push_back({ Name(w, "combo box", nullptr), box, c });
    } else if (dynamic_cast<const CListBox*>(c) != nullptr) {
        out.boxes.push_back({ Name(w, "list box", nullptr), box, c });
    } else if (dynamic_cast<const CTextArea*>(c) != nullptr) {
        out.boxes.push_back({ Name(w, "text area", nullptr), box, c });
    }
}

// The least room between two free texts on a line: half a space of the font.
constexpr float kGap = 4.0f;

// The faults of one window's captions; empty when every caption fits.
inline std::vector<std::string> Faults(const CWindowBase& w)
{
    Layout out;
    for (const std::vector<CControl*>* list : { &w.controls, &w.imagePassControls })
        for (const CControl* c : *list)
            Collect(w, c, out);
    if (w.caption != nullptr && *w.caption != '\0' && w.clientWidth > 0) {
        const float start = w.x + (w.titleIconShown != 0 ? 21.0f : 3.0f);
        const float end = w.closeBoxShown != 0 ? w.x + w.width - 20 : w.x + w.width - 2;
        if (start + Measure(w.caption, 0.9f) > end)
            out.faults.push_back(Name(w, "window caption", w.caption) + " runs past the title bar");
    }
    const Box client { w.clientX, w.clientY, w.clientX + w.clientWidth, w.clientY + w.clientHeight };
    for (size_t i = 0; i < out.texts.size(); ++i) {
        const Layout::Text& t = out.texts[i];
        if (!t.box.Inside(client))
            out.faults.push_back(t.what + " leaves the client area");
        // Two texts on a line read as one when less than a space apart.
        Box spaced = t.box;
        spaced.left -= kGap;
        spaced.right += kGap;
        for (size_t j = i + 1; j < out.texts.size(); ++j)
            if (spaced.Overlaps(out.texts[j].box))
                out.faults.push_back(t.what + " runs into " + out.texts[j].what);
        for (const Layout::Text& b : out.boxes)
            if (b.from != t.from && t.box.Overlaps(b.box))
                out.faults.push_back(t.what + " overlaps " + b.what);
    }
    return out.faults;
}

// The faults of a shown window and of the panels inside it, appended.
inline void Sweep(const CWindowBase& w, std::vector<std::string>& faults)
{
    if (w.state != WINDOW_SHOWN)
        return;
    for (const std::string& f : Faults(w))
        faults.push_back(f);
    for (const CWindowBase* child : w.children)
        if (child != nullptr)
            Sweep(*child, faults);
}

} // namespace captions
