// The input method: compositions, results, completion at 50 bytes, cancel, and the messages the
// text input manager takes, all driven by injected system events (CI has no input method).
#include "app/TextField.h"
#include "app/TextInputManager.h"
#include "app/services/ImeCandidateServices.h"

#include "platform/Cp932.h"
#include "platform/input/ImeContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>
#include "support/seams/PlainTextField.h"

namespace {

using namespace plat::input;

// Joins n copies of s; used to build long UTF-8 compositions.
std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

const std::string kA = "\x82\xa0"; // "あ"

class ImeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test uses the same context object, so it is reset and given fresh hooks here, and
        // cleared again in TearDown.
        GetImeContext().Reset();
        // Messages the context posts are queued instead of handled at once, and their ids are kept
        // in seen in the order they came.
        GetImeContext().SetMessageSink([this](const ImeMessage& m) {
            queue.push_back(m);
            seen.push_back(m.message);
        });
        // Counts requests to make the system drop its own composition.
        GetImeContext().SetSystemReset([this] { ++systemResets; });
        // The plain field writes into text, which the tests read back.
        field.m_text = &text;
        GetTextInputManager().AttachField(&field);
    }
    void TearDown() override
    {
        GetTextInputManager().DetachField();
        GetImeContext().SetMessageSink(nullptr);
        GetImeContext().SetSystemReset(nullptr);
        GetImeContext().Reset();
    }
    // The window's queue: messages go to the manager in order, also those its handling posts.
    void Pump()
    {
        while (!queue.empty()) {
            ImeMessage m = queue.front();
            queue.pop_front();
            // The manager's answer to each message is kept in results, in order.
            results.push_back(GetTextInputManager().HandleMessage(m.message, m.wParam, m.lParam));
        }
    }

    std::deque<ImeMessage> queue;
    std::vector<uint32_t> seen;
    std::vector<int32_t> results;
    int systemResets = 0;
    std::string text;
    PlainTextField field;
};

TEST_F(ImeTest, CompositionIsKeptInCodePage932WithItsCursor)
{
    GetImeContext().OnComposition("にほん", 2);
    Pump();
    EXPECT_EQ(seen, (std::vector<uint32_t> { kMsgImeStartComposition, kMsgImeComposition }));
    EXPECT_EQ(results, (std::vector<int32_t> { 0, 0 })) << "the system's composition window never shows";
    // Lengths are in code page 932 bytes: three two-byte characters make 6, and a cursor after two
    // characters sits at byte 4.
    EXPECT_EQ(GetTextInputManager().GetCompositionLength(), 6);
    EXPECT_EQ(GetImeContext().GetCursor(), 4);
    EXPECT_TRUE(HasImeComposition());
    // The composition is copied into the manager here, before GetCompositionText can return it.
    GetTextInputManager().ReadComposition();
    EXPECT_STREQ(GetTextInputManager().GetCompositionText(), "\x82\xc9\x82\xd9\x82\xf1");
    EXPECT_EQ(text, "") << "a composition is not text yet";

    // The user deletes it all: the composition ends without a result.
    GetImeContext().OnComposition("", 0);
    Pump();
    EXPECT_EQ(seen.back(), kMsgImeEndComposition);
    EXPECT_FALSE(HasImeComposition());
    EXPECT_EQ(text, "");
}

TEST_F(ImeTest, FiftyByteCompositionIsCommittedAsResult)
{
    // 24 two-byte characters plus one ASCII byte make 49 bytes.
    GetImeContext().OnComposition(Repeat("あ", 24) + "a", 25);
    Pump();
    EXPECT_EQ(GetTextInputManager().GetCompositionLength(), 49);
    EXPECT_EQ(text, "") << "49 bytes are still a composition";
    // 25 two-byte characters reach 50 bytes, which completes the composition: it becomes text.
    GetImeContext().OnComposition(Repeat("あ", 25), 25);
    Pump();
    EXPECT_EQ(text, Repeat(kA, 25));
    // The caret counts characters, so 25 characters of 50 bytes put it at 25.
    EXPECT_EQ(field.m_caret, 25);
    EXPECT_FALSE(HasImeComposition());
    EXPECT_EQ(systemResets, 1) << "the system is told to drop its own composition";
    EXPECT_EQ(seen.back(), kMsgImeEndComposition);

    // What the system still says about that composition is ignored until it ends it.
    GetImeContext().OnComposition(Repeat("あ", 26), 26);
    // OnTextInput returns true, yet the text stays unchanged.
    EXPECT_TRUE(GetImeContext().OnTextInput(Repeat("あ", 26)));
    Pump();
    EXPECT_EQ(text, Repeat(kA, 25));
    // The next composition is the user's new one.
    GetImeContext().OnComposition("か", 1);
    GetImeContext().OnTextInput("か");
    Pump();
    EXPECT_EQ(text, Repeat(kA, 25) + "\x82\xa9");

    // A system that did not drop its composition but starts another one is heard at once.
    text.clear();
    field.RebuildCharTable();
    field.m_caret = 0;
    // Completing at 50 bytes again; this time the next composition comes without the system having
    // ended the old one.
    GetImeContext().OnComposition(Repeat("あ", 25), 25);
    Pump();
    EXPECT_EQ(text, Repeat(kA, 25));
    GetImeContext().OnComposition("さ", 1);
    EXPECT_TRUE(HasImeComposition());
    GetImeContext().OnTextInput("さ");
    Pump();
    EXPECT_EQ(text, Repeat(kA, 25) + "\x82\xb3");
}

TEST_F(ImeTest, ThreeHundredByteCompositionIsHandledSafely)
{
    // Three long inputs: all two-byte, all one-byte, and one led by an ASCII byte so that a
    // two-byte character can straddle the cap.
    for (const std::string& utf8 : { Repeat("あ", 150), std::string(300, 'q'), "x" + Repeat("あ", 150) }) {
        text.clear();
        field.RebuildCharTable();
        field.m_caret = 0;
        GetImeContext().OnComposition(utf8, 150);
        // kCompositionCap limits both what the context holds and what the manager reads.
        EXPECT_LE(GetImeContext().GetCompositionLength(), kCompositionCap);
        GetTextInputManager().ReadComposition();
        EXPECT_LE(std::strlen(GetTextInputManager().GetCompositionText()), kCompositionCap);
        Pump();
        // What fits the cap on a character boundary becomes the result; the rest is dropped.
        EXPECT_LE(text.size(), kCompositionCap);
        // The result may be one byte short of the cap when the next two-byte character would cross
        // it.
        EXPECT_GE(text.size(), kCompositionCap - 1);
        // The result is the start of the whole input in code page 932.
        EXPECT_EQ(plat::FromUtf8(utf8).substr(0, text.size()), text);
        EXPECT_FALSE(HasImeComposition());
        // Ends the system's composition so the next input starts fresh.
        GetImeContext().OnComposition("", 0);
    }
}

TEST_F(ImeTest, CancelDropsTheComposition)
{
    GetImeContext().OnComposition("にほん", 3);
    Pump();
    GetTextInputManager().CancelComposition();
    Pump();
    EXPECT_FALSE(HasImeComposition());
    EXPECT_STREQ(GetTextInputManager().GetCompositionText(), "");
    // Cancelling asks the system once to drop its composition.
    EXPECT_EQ(systemResets, 1);
    // A system that commits what was cancelled anyway is not heard.
    GetImeContext().OnTextInput("にほん");
    Pump();
    EXPECT_EQ(text, "");
    // Cancelling with nothing composed does nothing.
    seen.clear();
    GetTextInputManager().CancelComposition();
    // No message is posted when nothing is composed.
    EXPECT_TRUE(seen.empty());
}

TEST_F(ImeTest, TypingAndResults)
{
    GetImeContext().TypeText("ab");
    EXPECT_EQ(seen, (std::vector<uint32_t> { kMsgChar, kMsgChar }));
    // With no composition open, OnTextInput takes nothing and returns false.
    EXPECT_FALSE(GetImeContext().OnTextInput("c")) << "plain typing stays character messages";
    // Two results waiting in the queue arrive in their order.
    GetImeContext().OnTextInput("日");
    // A composition between the two results does not change their order in the text.
    GetImeContext().OnComposition("ほん", 2);
    GetImeContext().OnTextInput("本");
    Pump();
    EXPECT_EQ(text, "ab\x93\xfa\x96\x7b");
    // The caret counts characters: two ASCII characters and two two-byte ones give 4.
    EXPECT_EQ(field.m_caret, 4);
    // Without a focused field a result is dropped.
    GetTextInputManager().DetachField();
    GetImeContext().OnTextInput("日");
    Pump();
    // After detaching, the text is unchanged.
    EXPECT_EQ(text, "ab\x93\xfa\x96\x7b");
}

TEST_F(ImeTest, OtherMessages)
{
    // Logs each call to the candidate window; IsVisible returns the value SetVisible last set.
    struct Candidates : IImeCandidateWindow {
        void OpenCandidate() override { log += "open "; }
        void ChangeCandidate() override { log += "change "; }
        void SetVisible(bool v) override { visible = v; log += v ? "show " : "hide "; }
        bool IsVisible() const override { return visible; }
        std::string log;
        bool visible = false;
    } candidates;
    // Records key-down calls so the key message can be checked.
    struct KeyField : PlainTextField {
        void OnKeyDown(uint32_t key) override { keys.push_back(key); }
        std::vector<uint32_t> keys;
    } keyField;
    std::string keyText;
    keyField.m_text = &keyText;
    // The manager reaches the candidate window through this global, which is cleared at the end of
    // the test.
    g_pImeCandidateWindow = &candidates;
    CTextInputManager& manager = GetTextInputManager();
    manager.AttachField(&keyField);

    struct Case {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        int32_t result;
    };
    // Each case gives a message, its parameters and the result HandleMessage must return; one
    // message can expect different results for different parameters.
    const Case cases[] = {
        { WM_IME_SETCONTEXT, 1, static_cast<intptr_t>(0xC000000Fu), 0 },
        { WM_IME_SETCONTEXT, 1, 0x0000000F, 1 },
        { WM_IME_REQUEST, IMR_QUERYCHARPOSITION, 0, 0 },
        { WM_IME_REQUEST, IMR_DOCUMENTFEED, 0, 0 },
        { WM_IME_REQUEST, 1, 0, 1 },
        { WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1, 0 },
        { WM_IME_NOTIFY, IMN_CHANGECANDIDATE, 1, 0 },
        { WM_IME_NOTIFY, IMN_CLOSECANDIDATE, 1, 0 },
        { WM_IME_NOTIFY, 0x0002, 0, 0 },
        { WM_IME_CHAR, 0x93fa, 0, 0 },
        { 0x0100, 0x25, 1, 1 },
        { 0x0010, 0, 0, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager.HandleMessage(c.message, c.wParam, c.lParam), c.result) << std::hex << c.message;
    // Only the open, change and close notifications reached the window: opening showed it and
    // closing hid it.
    EXPECT_EQ(candidates.log, "open show change hide ");
    // The IME character message was written into the focused field.
    EXPECT_EQ(keyText, "\x93\xfa");
    // The key-down message reached the field's OnKeyDown once, with its key.
    EXPECT_EQ(keyField.keys, std::vector<uint32_t> { 0x25 });

    // Without a focused field: no candidate window work, IME characters go on to the window.
    candidates.visible = true;
    manager.DetachField();
    EXPECT_FALSE(candidates.visible) << "detaching hides the candidate window";
    candidates.log.clear();
    EXPECT_EQ(manager.HandleMessage(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1), 0);
    EXPECT_EQ(manager.HandleMessage(WM_IME_CHAR, 0x93fa, 0), 1);
    EXPECT_EQ(candidates.log, "");
    g_pImeCandidateWindow = nullptr;
    // No candidates are left in the context afterwards.
    EXPECT_EQ(GetImeContext().GetCandidateCount(), 0u);
}

TEST_F(ImeTest, OpenStatusIsAFlag)
{
    SetImeOpen(true);
    EXPECT_TRUE(GetImeContext().GetOpenStatus());
    // Installing on the frame window turns the open status off.
    GetTextInputManager().InstallOnFrameWindow();
    EXPECT_FALSE(GetImeContext().GetOpenStatus()) << "the program starts with the input method off";
    EXPECT_FALSE(GetImeContext().Notify(0x0011, 0, 0)) << "other actions are not known";
}

TEST_F(ImeTest, FocusedFieldThatDiesLeavesTheFocus)
{
    {
        PlainTextField shortLived;
        GetTextInputManager().AttachField(&shortLived);
    }
    // Destroying the field detached it from the manager.
    EXPECT_EQ(GetTextInputManager().GetFocusedField(), nullptr);
    GetImeContext().OnTextInput("日");
    // A result that comes afterwards has no field to go to and is dropped; the test passes if
    // nothing crashes.
    Pump();
}

} // namespace
