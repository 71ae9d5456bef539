// Text fields: input modes, caret and selection, maximum length, and what the manager feeds them.
#include "app/GameCore.h"
#include "app/Input.h"
#include "app/TextField.h"
#include "app/TextInputManager.h"

#include "platform/input/ImeContext.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include "support/seams/PlainTextField.h"

namespace {

using namespace plat::input;

constexpr uint32_t kWmChar = 0x0102;

// "日本" in code page 932.
const std::string kNi = "\x93\xfa", kHon = "\x96\x7b";

// ImeContext and the text input manager are reached through getters and outlive each test, so
// SetUp resets them and attaches the field, and TearDown detaches the field and drops the sink.
// The sink only queues IME messages; Pump delivers them.
class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_appActive.store(1);
        input.Init(devices);
        GetImeContext().Reset();
        GetImeContext().SetMessageSink([this](const ImeMessage& m) { queue.push_back(m); });
        // The field edits this test's own string through a pointer. Each test then calls
        // RebuildCharTable after writing text directly, so caret and selection indices match the
        // new bytes.
        field.m_text = &text;
        GetTextInputManager().AttachField(&field);
    }
    void TearDown() override
    {
        GetTextInputManager().DetachField();
        GetImeContext().SetMessageSink(nullptr);
        GetImeContext().Reset();
    }

    // The frame window's queue: every message goes to the manager, in order.
    void Pump()
    {
        // Messages are delivered first in, first out, in the same order a window queue would hand
        // them over.
        while (!queue.empty()) {
            ImeMessage m = queue.front();
            queue.pop_front();
            GetTextInputManager().HandleMessage(m.message, m.wParam, m.lParam);
        }
    }
    void Type(const std::string& bytes)
    {
        // Iterating as unsigned char sends bytes 0x80 and above as 128–255 rather than as negative
        // values.
        for (unsigned char c : bytes)
            GetTextInputManager().HandleMessage(kWmChar, c, 1);
    }
    // Selection follows Shift as the polled key state reports it, so Shift changes go through the
    // scripted keyboard and then a poll.
    void Shift(bool down)
    {
        devices->SetScancode(kScanLShift, down);
        input.Poll();
    }

    std::shared_ptr<ScriptedInput> devices = std::make_shared<ScriptedInput>();
    CInput input;
    std::string text;
    PlainTextField field;
    std::deque<ImeMessage> queue;
};

TEST_F(TextFieldTest, InputModesFilter)
{
    struct Case {
        uint8_t mode;
        std::string typed;
        std::string kept;
    };
    // Digits keeps only "70" from "a7x0"; printable drops the space and the 0x7f byte; alnum drops
    // '-', '_' and the space. In every mode the caret ends at the kept length in characters.
    const Case cases[] = {
        { CTextField::MODE_ANY, "a7 ~", "a7 ~" },
        { CTextField::MODE_DIGITS, "a7x0", "70" },
        { CTextField::MODE_PRINTABLE, "a ~\x7f" "1", "a~1" },
        { CTextField::MODE_ALNUM, "aZ-9_ ", "aZ9" },
    };
    for (const Case& c : cases) {
        text.clear();
        field.RebuildCharTable();
        field.m_caret = 0;
        field.m_inputMode = c.mode;
        Type(c.typed);
        EXPECT_EQ(text, c.kept) << "mode " << int(c.mode);
        EXPECT_EQ(field.m_caret, static_cast<int32_t>(c.kept.size()));
    }
    // Double-byte characters are for mode 0 only.
    for (uint8_t mode : { 1, 2, 3 }) {
        text = "1";
        field.RebuildCharTable();
        field.m_caret = 1;
        field.m_inputMode = mode;
        // InsertChar takes a double-byte character as one value with the lead byte high: 0x93fa
        // appends kNi's two bytes. In modes 1–3 nothing is inserted.
        field.InsertChar(0x93fa);
        EXPECT_EQ(text, "1") << "mode " << int(mode);
    }
    field.m_inputMode = CTextField::MODE_ANY;
    field.InsertChar(0x93fa);
    EXPECT_EQ(text, "1" + kNi);
}

// Inserting "xy" at caret 1 adds 5 bytes, which are three characters, so the caret moves 1 → 4.
// The count is 5 (x, two double-byte characters, A, y), and the byte offset is 1+2+2+1 = 6.
TEST_F(TextFieldTest, ResultOfTwoDoubleByteCharactersAndALetterMovesTheCaretByThree)
{
    text = "xy";
    field.RebuildCharTable();
    field.m_caret = 1;
    EXPECT_TRUE(GetImeContext().OnTextInput("日本A"));
    Pump();
    EXPECT_EQ(text, "x" + kNi + kHon + "Ay");
    EXPECT_EQ(field.m_caret, 4);
    EXPECT_EQ(field.GetCharCount(), 5);
    EXPECT_EQ(field.GetCaretByteOffset(), 6);
}

TEST_F(TextFieldTest, ShiftRightTwiceSelectsTheFirstTwo)
{
    text = kNi + "ab";
    field.RebuildCharTable();
    field.m_caret = 0;
    Shift(true);
    // Selection indices are in characters and m_selEnd is inclusive: two moves from 0 select
    // characters 0 and 1, and the caret ends at 2.
    field.MoveRight();
    field.MoveRight();
    EXPECT_EQ(field.m_selStart, 0);
    EXPECT_EQ(field.m_selEnd, 1);
    EXPECT_EQ(field.m_caret, 2);
    Shift(false);
    // Moving without Shift clears the selection to -1/-1 and moves the caret one character left
    // from its position.
    field.MoveLeft();
    EXPECT_EQ(field.m_selStart, -1);
    EXPECT_EQ(field.m_selEnd, -1);
    EXPECT_EQ(field.m_caret, 1);

    // Typing over a selection replaces it.
    field.m_caret = 0;
    field.m_anchor = 0;
    Shift(true);
    field.MoveRight();
    field.MoveRight();
    Shift(false);
    Type("Z");
    EXPECT_EQ(text, "Zb");
    EXPECT_EQ(field.m_caret, 1);
    EXPECT_EQ(field.m_selStart, -1);
}

// The caret stops at 0 and at the character count. While a composition is open, moves leave the
// caret alone.
TEST_F(TextFieldTest, CaretStopsAtTheEndsAndWaitsForTheComposition)
{
    text = "ab";
    field.RebuildCharTable();
    field.m_caret = 0;
    field.MoveLeft();
    EXPECT_EQ(field.m_caret, 0);
    field.MoveRight();
    field.MoveRight();
    field.MoveRight();
    EXPECT_EQ(field.m_caret, 2);
    GetImeContext().OnComposition("に", 1);
    field.MoveLeft();
    EXPECT_EQ(field.m_caret, 2) << "arrows belong to the composition";
}

// The length limit is in bytes. With 9 bytes, a double-byte character would make 11, so it is
// refused whole; '0' fits exactly at 10; 'x' is refused at the end.
TEST_F(TextFieldTest, MaximumLengthWithDoubleByteInsert)
{
    text = "123456789";
    field.m_maxLength = 10;
    field.RebuildCharTable();
    field.m_caret = 9;
    field.InsertChar(0x93fa);
    EXPECT_EQ(text, "123456789");
    EXPECT_EQ(field.m_caret, 9);
    Type("0");
    EXPECT_EQ(text, "1234567890");
    Type("x");
    EXPECT_EQ(text, "1234567890");
    // Inserting before the end trims from the end.
    field.m_caret = 0;
    Type("A");
    EXPECT_EQ(text, "A123456789");
    EXPECT_EQ(field.m_caret, 1);
}

TEST_F(TextFieldTest, ControlCharacters)
{
    struct Enter : ITextEnterAction {
        void OnEnterKey(int32_t code) override { calls.push_back(code); }
        std::vector<int32_t> calls;
    } enter;
    text = "ab";
    field.RebuildCharTable();
    field.m_caret = 2;
    // Tab and Enter are not inserted. Once an enter action is set, Enter calls it with 0. Escape
    // and 0x01 are dropped, and backspace removes the character before the caret.
    Type("\t");
    EXPECT_EQ(text, "ab") << "Tab is not typed into a field";
    Type("\r");
    EXPECT_EQ(text, "ab");
    field.m_enterAction = &enter;
    Type("\r");
    EXPECT_EQ(enter.calls, std::vector<int32_t> { 0 });
    Type("\x1b\x01");
    EXPECT_EQ(text, "ab");
    Type("\b");
    EXPECT_EQ(text, "a");
    EXPECT_EQ(field.m_caret, 1);
}

TEST_F(TextFieldTest, BackspaceAndDelete)
{
    text = kNi + "b";
    field.RebuildCharTable();
    field.m_caret = 0;
    // Backspace at 0 does nothing. DeleteForward removes a whole double-byte character (two
    // bytes). On empty text both are no-ops and the byte offset stays 0.
    field.Backspace();
    EXPECT_EQ(text, kNi + "b") << "backspace at 0 changes nothing";
    EXPECT_EQ(field.m_caret, 0);
    field.DeleteForward();
    EXPECT_EQ(text, "b");
    field.m_caret = 1;
    field.DeleteForward();
    EXPECT_EQ(text, "b") << "nothing after the end";
    field.Backspace();
    EXPECT_EQ(text, "");
    EXPECT_EQ(field.m_caret, 0);
    field.Backspace();
    field.DeleteForward();
    EXPECT_EQ(field.GetCaretByteOffset(), 0);
}

TEST_F(TextFieldTest, LoneLeadBytes)
{
    // A text that ends in half a character: the last entry ends at the text's end.
    text = "a\x93";
    // A trailing lead byte with no byte after it still gets its own one-byte entry, so the caret
    // after it sits at byte 2.
    field.RebuildCharTable();
    ASSERT_EQ(field.GetCharCount(), 2);
    EXPECT_EQ(field.GetCharTable()[1].offset, 1);
    EXPECT_EQ(field.GetCharTable()[1].length, 1);
    field.m_caret = 2;
    EXPECT_EQ(field.GetCaretByteOffset(), 2);
    field.Backspace();
    EXPECT_EQ(text, "a");

    // A result that ends in a lone lead byte: the whole characters go in, the half one does not.
    field.m_caret = 1;
    GetImeContext().InjectResult("B" + kNi + "\x96");
    Pump();
    EXPECT_EQ(text, "aB" + kNi);
    EXPECT_EQ(field.m_caret, 3);
    // The manager reads at most 1,023 bytes: a longer result cut inside a character loses only it.
    text.clear();
    field.RebuildCharTable();
    field.m_caret = 0;
    // "AB" plus 511 two-byte characters is 1024 bytes. Reading 1023 bytes cuts the last character
    // after its lead byte; that half is dropped, leaving 1022 bytes and 2+510 = 512 characters.
    std::string longResult = "AB";
    for (int i = 0; i < 511; ++i)
        longResult += kHon;
    GetImeContext().InjectResult(longResult);
    Pump();
    EXPECT_EQ(text.size(), 1022u);
    EXPECT_EQ(text, longResult.substr(0, 1022));
    EXPECT_EQ(field.m_caret, 512);
    // An id the context does not know reads nothing.
    EXPECT_EQ(GetTextInputManager().HandleMessage(WM_IME_COMPOSITION, 999999, GCS_RESULTSTR), 0);
    EXPECT_EQ(text.size(), 1022u);
}

} // namespace
