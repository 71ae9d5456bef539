#pragma once
// The notices of the start-up maintenance (world events moved or ended) wait in a queue for the
// whole run; once the main menu's intro has ended, this dialog shows them one at a time and the
// menu's buttons wait until the last one is acknowledged.
#include "ui/window/WindowBase.h"

#include <cstddef>
#include <string>

class CButton;
class CLabel;

struct NoticeRecord {
    std::string first, second, third;
    uint8_t threeValue = 0;
};

void PushNotice(const char* first, const char* second, const char* third);
void PushNotice2(const char* first, const char* second);
size_t NoticeCount();
const NoticeRecord& NoticeAt(size_t index);
// Empties the queue (when the interface services go, and in tests).
void ClearNoticeQueue();

class CNoticeQueueDialog : public CWindowBase {
public:
    static constexpr size_t kLineBytes = 256;

    CNoticeQueueDialog();
    ~CNoticeQueueDialog() override;

    void OnControl(CControl* control) override;
    void OnMessageBoxResult(uint8_t, int32_t) override { }
    void Open() override;
    void Draw() override { DrawStandard(); }

    CLabel* lines[3] = {};
    CButton* button = nullptr;
    char lineText[3][kLineBytes] = {};
    int32_t index = 0;

private:
    void ShowRecord(const NoticeRecord& record, bool threeValueCaption);
};

extern CNoticeQueueDialog* g_pNoticeQueueDialog;

// Null (and nothing opens) while the queue is empty or without a window manager.
CNoticeQueueDialog* CreateNoticeQueueDialog();
