/*
 * Keeps the start-up notices in a queue for the whole run and shows them in a dialog one record at
 * a time. PushNotice adds a three-value record and counts it, while PushNotice2 adds a two-value
 * record. The dialog starts on record 0 and advances its index on each press of its button. After
 * the last record it closes and re-enables the main menu's buttons. CreateNoticeQueueDialog opens
 * nothing while the queue is empty, because the constructor reads record 0.
 */
#include "ui/console/NoticeQueueDialog.h"

#include "data/TextTable.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/window/BoundedFormat.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowManager.h"

#include <cstring>
#include <vector>

CNoticeQueueDialog* g_pNoticeQueueDialog = nullptr;

namespace {

constexpr int32_t kCaptionMoved = 608;
constexpr int32_t kMovedLines[3] = { 609, 610, 611 };
constexpr int32_t kCaptionEnded = 612;
constexpr int32_t kEndedLines[2] = { 613, 614 };
constexpr int32_t kButtonText = 533;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr float kWidth = 564.0f;
constexpr float kHeight = 125.0f;

// The records are only read by the interface thread after the start-up passes queued them.
struct NoticeQueue {
    std::vector<NoticeRecord> records;
    // Counts three-value records since the last clear; Open uses it only to pick the first
    // caption.
    size_t threeValueCount = 0;
};

NoticeQueue& Queue()
{
    // A function-local static, made on first use and kept until the program ends.
    static NoticeQueue queue;
    return queue;
}

const char* Text(int32_t n)
{
    const char* text = GetText(n);
    // A missing text becomes an empty string, so formatting and captions never receive null.
    return text != nullptr ? text : "";
}

std::string OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

void PushNotice(const char* first, const char* second, const char* third)
{
    // threeValue 1 selects the three-line texts in ShowRecord.
    Queue().records.push_back({ OrEmpty(first), OrEmpty(second), OrEmpty(third), 1 });
    ++Queue().threeValueCount;
}

void PushNotice2(const char* first, const char* second)
{
    Queue().records.push_back({ OrEmpty(first), OrEmpty(second), {}, 0 });
}

size_t NoticeCount()
{
    return Queue().records.size();
}

const NoticeRecord& NoticeAt(size_t index)
{
    // at() throws std::out_of_range for an index past the end, so the constructor needs at least
    // one record.
    return Queue().records.at(index);
}

void ClearNoticeQueue()
{
    Queue().records.clear();
    Queue().threeValueCount = 0;
}

CNoticeQueueDialog::CNoticeQueueDialog()
{
    g_pNoticeQueueDialog = this;
    // The first page uses the two-line texts unless it is itself a three-value notice, even when
    // three-value notices come later (they then set the caption).
    const NoticeRecord& first = NoticeAt(0);
    ShowRecord(first, false);
    for (int32_t i = 0; i < 3; ++i)
        lines[i] = CreateLabel(this, 5, static_cast<float>(5 + 20 * i), lineText[i], kWhite, 1);
    // x = 232 centres the 100-wide button in the 564-wide dialog: (564 - 100) / 2 = 232.
    button = CreateButton(this, 232, 75, 100, 20);
    button->caption = Text(kButtonText);
    index = 0;
}

CNoticeQueueDialog::~CNoticeQueueDialog()
{
    if (g_pNoticeQueueDialog == this)
        g_pNoticeQueueDialog = nullptr;
}

void CNoticeQueueDialog::ShowRecord(const NoticeRecord& record, bool threeValueCaption)
{
    // All three rows are cleared first, so a two-value record after a three-value one leaves no
    // old third line.
    std::memset(lineText, 0, sizeof lineText);
    if (record.threeValue != 0) {
        ui::FormatBounded(lineText[0], kLineBytes, Text(kMovedLines[0]), record.first.c_str());
        ui::FormatBounded(lineText[1], kLineBytes, Text(kMovedLines[1]), record.second.c_str());
        ui::FormatBounded(lineText[2], kLineBytes, Text(kMovedLines[2]), record.third.c_str());
    } else {
        ui::FormatBounded(lineText[0], kLineBytes, Text(kEndedLines[0]), record.first.c_str());
        ui::FormatBounded(lineText[1], kLineBytes, Text(kEndedLines[1]), record.second.c_str());
    }
    if (threeValueCaption)
        caption = Text(record.threeValue != 0 ? kCaptionMoved : kCaptionEnded);
}

void CNoticeQueueDialog::OnControl(CControl* control)
{
    if (control != button)
        return;
    // With 3 records, the first two presses show records 1 and 2; the third makes the index 3 and
    // closes the dialog.
    ++index;
    if (index >= static_cast<int32_t>(NoticeCount())) {
        Close();
        if (g_pMainMenuScreen != nullptr)
            g_pMainMenuScreen->EnableButtons();
        return;
    }
    ShowRecord(NoticeAt(static_cast<size_t>(index)), true);
}

void CNoticeQueueDialog::Open()
{
    openingPhase = WindowFadeIn;
    runningPhase = StandardRunningPhase;
    closingPhase = WindowFadeOut;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    SetSize(kWidth, kHeight);
    // Alpha starts at 0 for the fade-in phase; 216 is 0.85 of 255, truncated.
    alpha = 0.0f;
    alphaByte = 0;
    backgroundAlpha = 0.85f;
    backgroundAlphaByte = 216;
    caption = Text(Queue().threeValueCount != 0 ? kCaptionMoved : kCaptionEnded);
    // For example, a 1024 x 768 display gives 512 - 282 = 230 and 384 - 62.5 = 321.5, truncated to
    // 321.
    MoveTo(static_cast<float>(ui::Trunc(static_cast<float>(ui::DisplayWidth()) * 0.5f - kWidth * 0.5f)),
        static_cast<float>(ui::Trunc(static_cast<float>(ui::DisplayHeight()) * 0.5f - kHeight * 0.5f)));
    FocusFirstControl();
}

CNoticeQueueDialog* CreateNoticeQueueDialog()
{
    if (NoticeCount() == 0 || g_pWindowManager == nullptr)
        return nullptr;
    auto* dialog = new CNoticeQueueDialog();
    dialog->openDelay = 0;
    g_pWindowManager->OpenWindow(dialog, 1);
    return dialog;
}
