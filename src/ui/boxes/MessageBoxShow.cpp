// Asking with a message box: the one-line and the multi-line box, their labels and button layouts,
// and the line split of a multi-line text.
#include "ui/boxes/MessageBox.h"

#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "platform/Cp932.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowManager.h"

#include <cstring>

using ui::Trunc;

namespace {

// A multi-line text keeps at most four lines, and each line holds at most 64 bytes.
constexpr size_t kMaxLines = 4;
constexpr size_t kLineBytes = 64;
constexpr float kButtonWidth = 100.0f, kButtonHeight = 20.0f;
constexpr uint32_t kTextColour = 0xFFFFFFFFu;

// These are text-table ids for the button captions; the three-button layout uses its own cancel
// text.
enum : int32_t { TEXT_OK = 533, TEXT_CANCEL = 534, TEXT_YES = 535, TEXT_NO = 218, TEXT_CANCEL_3 = 389 };

// One button: the slot the owner is told about, its caption text and its x offset.
struct ButtonPlace {
    int32_t slot;
    int32_t text;
    int32_t offset; // from m = W / 2 - 50
};

void AddButton(CMessageBox* box, const ButtonPlace& place, int32_t m, int32_t y)
{
    // Buttons are 100 wide, so an offset of 0 centres a button on m.
    CButton* button = CreateButton(box, static_cast<float>(m + place.offset), static_cast<float>(y), kButtonWidth,
                                   kButtonHeight);
    button->caption = GetText(place.text);
    box->slots[place.slot] = button;
}

void CreateButtons(CMessageBox* box, uint32_t kind)
{
    // Slots name the answer, not the position. OK and Cancel are slots 0 and 1, Yes and No are 2
    // and 3, and the three-button layout puts its Cancel in slot 1 even though it sits on the
    // right.
    static constexpr ButtonPlace kOk[] = { { 0, TEXT_OK, 0 } };
    static constexpr ButtonPlace kOkCancel[] = { { 0, TEXT_OK, -75 }, { 1, TEXT_CANCEL, 75 } };
    static constexpr ButtonPlace kYesNo[] = { { 2, TEXT_YES, -75 }, { 3, TEXT_NO, 75 } };
    static constexpr ButtonPlace kYesNoCancel[] = { { 2, TEXT_YES, -115 }, { 3, TEXT_NO, 0 }, { 1, TEXT_CANCEL_3, 115 } };
    // For the default width of 370, m = 135. OK and Cancel then stand at x 60 and 210, while Yes,
    // No and Cancel stand at 20, 135 and 250.
    const int32_t m = Trunc(box->width / 2.0f - 50.0f);
    // Only the low byte picks the layout; the higher bits of kind do not affect the buttons.
    switch (kind & 0xFFu) {
    case MESSAGE_BOX_OK:
        // A lone OK sits 53 above the bottom, which is y 50 at the default height of 103, the same
        // as the other layouts, and lower in a taller box.
        AddButton(box, kOk[0], m, Trunc(box->height - 53.0f));
        break;
    case MESSAGE_BOX_OK_CANCEL:
        for (const ButtonPlace& p : kOkCancel)
            AddButton(box, p, m, 50);
        break;
    case MESSAGE_BOX_YES_NO:
        for (const ButtonPlace& p : kYesNo)
            AddButton(box, p, m, 50);
        break;
    case MESSAGE_BOX_YES_NO_CANCEL:
        for (const ButtonPlace& p : kYesNoCancel)
            AddButton(box, p, m, 50);
        break;
    default:
        break; // no buttons: the box goes with its owner
    }
}

// The x that centres a text of this measured width in the box's client area.
float CentredX(const CMessageBox* box, const char* text)
{
    const float measured = g_pFontRenderer != nullptr ? g_pFontRenderer->MeasureWidth(text) : 0.0f;
    // Both the measurement and its half are truncated. With a 370-wide client and a text 101.6
    // wide, the result is 185 - 50 = 135.
    return static_cast<float>(Trunc(box->clientWidth / 2.0f - static_cast<float>(Trunc(measured) / 2)));
}

// Makes the box the owner's message-box child and opens it with the focus; false without a manager.
bool OpenOver(CMessageBox* box, CWindowBase* owner)
{
    // Without a manager nothing is linked or opened, and the caller deletes the box.
    if (g_pWindowManager == nullptr)
        return false;
    if (owner != nullptr)
        owner->messageBoxChild = box;
    // The box is opened before its label and buttons exist; the callers add them afterwards.
    g_pWindowManager->OpenWindow(box, 1);
    return true;
}

template <typename Box>
Box* MakeBox(CWindowBase* owner, const char* caption, int32_t userValue)
{
    // Not yet opened here; a caller whose open fails deletes the box itself.
    auto* box = new Box();
    box->owner = owner;
    box->resultValue = userValue;
    box->SetCaption(caption);
    return box;
}

} // namespace

CMessageBox* ShowMessageBox(CWindowBase* owner, const char* caption, const char* text, int32_t userValue, uint32_t kind)
{
    auto* box = MakeBox<CMessageBox>(owner, caption, userValue);
    box->SetText(text);
    if (!OpenOver(box, owner)) {
        delete box;
        return nullptr;
    }
    // The label gets the box's own copy of the text, not the caller's pointer, which may go away
    // once the call ends.
    const char* shown = box->Text().c_str();
    box->textLabel = CreateLabel(box, CentredX(box, shown), 20.0f, shown, kTextColour, 1);
    CreateButtons(box, kind);
    box->FocusFirstControl();
    return box;
}

CMultiLineMessageBox* ShowMultiLineMessageBox(CWindowBase* owner, const char* caption, const char* text,
                                              int32_t userValue, uint32_t kind)
{
    auto* box = MakeBox<CMultiLineMessageBox>(owner, caption, userValue);
    box->lines = SplitMessageLines(text);
    // Lengths are counted in bytes, and of several equally long lines the first is kept.
    for (size_t i = 1; i < box->lines.size(); ++i)
        if (box->lines[i].size() > box->lines[box->longest].size())
            box->longest = i;
    // The box's text is its longest line, so Open's width check measures that line.
    box->SetText(box->lines[box->longest].c_str());
    if (!OpenOver(box, owner)) {
        delete box;
        return nullptr;
    }
    // Centred and clamped for one line while opening; it grows downwards from there.
    box->SetSize(box->width, box->height + 20.0f * static_cast<float>(box->lines.size() - 1));
    box->UpdateRects();
    // All lines share the x that centres the longest line, so the shorter lines start where it
    // starts instead of being centred.
    const float x = CentredX(box, box->Text().c_str());
    for (size_t i = 0; i < box->lines.size(); ++i) {
        CLabel* label = CreateLabel(box, x, 20.0f + 20.0f * static_cast<float>(i), box->lines[i].c_str(), kTextColour, 1);
        if (i == 0)
            box->textLabel = label;
    }
    CreateButtons(box, kind);
    box->FocusFirstControl();
    return box;
}

std::vector<std::string> SplitMessageLines(const char* text)
{
    // The list starts with one empty line, so a null or empty text still gives one line.
    std::vector<std::string> lines(1);
    if (text == nullptr)
        return lines;
    const size_t length = std::strlen(text);
    // Text past the fourth line is dropped.
    auto newLine = [&] {
        if (lines.size() >= kMaxLines)
            return false;
        lines.emplace_back();
        return true;
    };
    for (size_t i = 0; i < length;) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A line feed opens a new line only when text follows it, so a trailing line feed adds no
        // empty line. When the fourth line is already open, everything after is dropped.
        if (c == '\n') {
            ++i;
            if (i < length && !newLine())
                break;
            continue;
        }
        if (plat::IsLeadByte(c)) {
            if (i + 1 >= length)
                break; // a lead byte without its trail byte ends the text
            // A two-byte character moves whole to the next line when it would pass 64 bytes. With
            // 63 bytes used, for example, it starts the next line.
            if (lines.back().size() + 2 > kLineBytes && !newLine())
                break;
            lines.back().append(text + i, 2);
            i += 2;
            continue;
        }
        // A single-byte character fills its line up to exactly 64 bytes before a new line is
        // opened.
        if (lines.back().size() >= kLineBytes && !newLine())
            break;
        lines.back().push_back(static_cast<char>(c));
        ++i;
    }
    return lines;
}

bool IsLiveWindow(const CWindowBase* window)
{
    const CWindowManager* manager = g_pWindowManager;
    if (window == nullptr || manager == nullptr)
        return false;
    // Only one level is searched: the manager's windows and their direct children.
    for (const CWindowBase* w : manager->windows) {
        if (w == window)
            return true;
        for (const CWindowBase* child : w->children)
            if (child == window)
                return true;
    }
    return false;
}
