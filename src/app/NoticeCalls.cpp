/*
 * Carries a notice to the UI thread. PostNotice packs a line count and three texts into a call
 * record for the UI call queue, and OnNotice unpacks them in the same order for the UI services.
 */
#include "app/NoticeCalls.h"

#include "app/CallArgs.h"
#include "app/services/UiServices.h"

namespace {

// Three texts and the line-count byte share the record.
constexpr size_t kNoticeTextBytes = (kCallArgBytes - 1) / 3 - 1;

void OnNotice(CallRecord* record)
{
    CCallArgReader in(record);
    // The count, not the third text, decides whether line2 is shown.
    const uint8_t lines = in.U8();
    const char* area = in.Text();
    const char* line1 = in.Text();
    const char* line2 = in.Text();
    if (IUiServices* ui = g_pUiServices)
        ui->PushNotice(area, line1, lines == 3 ? line2 : nullptr);
}

} // namespace

bool PostNotice(const char* areaName, const char* line1, const char* line2)
{
    CCallArgs args;
    args.U8(line2 ? 3 : 2);
    args.Text(areaName, kNoticeTextBytes);
    args.Text(line1, kNoticeTextBytes);
    args.Text(line2, kNoticeTextBytes);
    return args.PostTo(g_pUiCallQueue.load(std::memory_order_acquire), OnNotice);
}
