// The notice queue and its dialog on a bare device: which caption and line texts each page takes,
// the walk to the last notice, and names too long for a line.
#include "UiTestEnv.h"

#include "data/TextTable.h"
#include "ui/console/NoticeQueueDialog.h"
#include "ui/controls/Button.h"
#include "ui/window/BoundedFormat.h"
#include "ui/window/WindowManager.h"

#include <cstring>
#include <string>
#include "support/BuildPaths.h"

namespace {

// Each test starts with an empty notice queue and a window manager task; the text table loaded
// from the built data supplies the captions and line formats that the dialog and Line use.
class NoticeQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table must load before GetText is called; clearing the queue keeps notices from an
        // earlier test out of this one.
        ASSERT_EQ(texts.Load(std::string(BinaryDir()) + "/data/text.bin"), 1);
        ClearNoticeQueue();
        manager = CreateWindowManagerTask();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        // Deleting the tasks removes the manager and any dialog still open before the queue is
        // emptied for the next test.
        env.tasks.DeleteAll();
        ClearNoticeQueue();
    }
    // The expected line: a text table entry formatted with one value, e.g. Line(613, "A1") for a
    // two-value notice's first line.
    static std::string Line(int32_t text, const char* value) { return ui::FormatText(GetText(text), value); }

    UiTestEnv env;
    CTextTable texts;
    CWindowManager* manager = nullptr;
};

TEST_F(NoticeQueue, EmptyQueueOpensNothing)
{
    EXPECT_EQ(CreateNoticeQueueDialog(), nullptr);
    EXPECT_TRUE(manager->windows.empty());
}

TEST_F(NoticeQueue, PagesTakeTheTextsOfTheirRecords)
{
    struct Page {
        int32_t caption;
        std::string lines[3];
    };
    struct Case {
        const char* name;
        bool firstIsTwoValue;
        bool onlyTwoValue;
    };
    // Each case ends with a two-value notice, so the walk always finishes on a 612 page with an
    // empty third line.
    const Case cases[] = { { "three-value first", false, false },
                           { "two-value first, three-value later", true, false },
                           { "two-value only", true, true } };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ClearNoticeQueue();
        std::vector<Page> pages;
        if (k.firstIsTwoValue) {
            PushNotice2("A1", "W1");
            pages.push_back({ 612, { Line(613, "A1"), Line(614, "W1"), "" } });
        }
        if (!k.onlyTwoValue) {
            PushNotice("A2", "W2", "W3");
            pages.push_back({ 608, { Line(609, "A2"), Line(610, "W2"), Line(611, "W3") } });
        }
        PushNotice2("A4", "W4");
        pages.push_back({ 612, { Line(613, "A4"), Line(614, "W4"), "" } });
        // The dialog's first caption is that of the whole queue: 608 once any three-value notice
        // is queued.
        pages[0].caption = k.onlyTwoValue ? 612 : 608;

        CNoticeQueueDialog* d = CreateNoticeQueueDialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(manager->focusedWindow, d);
        // Each page is checked and then acknowledged with the dialog's button, which moves to the
        // next notice in push order.
        for (size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE(p);
            EXPECT_STREQ(d->caption, GetText(pages[p].caption));
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(d->lineText[i], pages[p].lines[i]);
            EXPECT_NE(d->state, WINDOW_CLOSED);
            d->OnControl(d->button);
        }
        EXPECT_NE(d->currentPhase, d->runningPhase) << "the last acknowledgement closes the dialog";
        // Marking the dialog closed and stepping the manager deletes it, which must clear the
        // global pointer.
        d->state = WINDOW_CLOSED;
        manager->Step();
        EXPECT_EQ(g_pNoticeQueueDialog, nullptr);
    }
}

TEST_F(NoticeQueue, LongNamesAreCutOnACharacterBoundary)
{
    std::string name;
    // 300 two-byte characters, 600 bytes, far longer than one line.
    for (int i = 0; i < 300; ++i)
        name += "\x82\xa0";
    PushNotice(name.c_str(), "x", "y");
    CNoticeQueueDialog* d = CreateNoticeQueueDialog();
    ASSERT_NE(d, nullptr);
    const size_t n = std::strlen(d->lineText[0]);
    EXPECT_LE(n, CNoticeQueueDialog::kLineBytes - 1);
    const std::string prefix = Line(609, "");
    EXPECT_EQ(std::string(d->lineText[0]).substr(0, prefix.size()), prefix);
    // After the prefix the kept part of the name has an even byte count, so the cut falls between
    // characters.
    EXPECT_EQ((n - prefix.size()) % 2, 0u) << "no half character at the end";
}

} // namespace
