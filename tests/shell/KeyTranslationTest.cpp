// SDL's key and text events as the frame window's messages (no display needed). Scancodes are the
// USB keyboard usage numbers SDL uses.
#include "platform/sdl/SdlWindowSystem.h"

#include <gtest/gtest.h>

namespace {

using plat::sdl::kModAlt;
using plat::sdl::kModCtrl;
using plat::sdl::kModShift;
using plat::sdl::TranslateKeyEvent;
using plat::sdl::TranslateTextInput;

// Only the scancodes the cases below use; kScanMute serves as a key for which the translation
// yields no message at all.
constexpr int kScanA = 4, kScanC = 6, kScanX = 27, kScan1 = 30, kScanReturn = 40, kScanEscape = 41,
              kScanBackspace = 42, kScanTab = 43, kScanF4 = 61, kScanF10 = 67, kScanUp = 82, kScanKp1 = 89,
              kScanLAlt = 226, kScanMute = 127;

// Keeps only message and wParam so whole lists compare with the defaulted ==; lParam is checked on
// its own in the repeat test.
struct Msg {
    uint32_t message;
    uintptr_t wParam;
    bool operator==(const Msg&) const = default;
};

// Reduces each translated message to a Msg; by default the event is a first press (not a repeat,
// key down).
std::vector<Msg> Keys(int scancode, uint32_t mods, bool repeat = false, bool down = true)
{
    std::vector<Msg> out;
    for (const WindowMessage& m : TranslateKeyEvent(scancode, mods, repeat, down))
        out.push_back({ m.message, m.wParam });
    return out;
}

TEST(KeyTranslation, KeyEventsBecomeMessages)
{
    struct Case {
        const char* name;
        int scancode;
        uint32_t mods;
        std::vector<Msg> expected;
    };
    // Each expected list is in order, key message before character. Only control characters come
    // from key events: Enter 0x0D, Backspace 0x08, Tab 0x09, Escape 0x1B, and Ctrl+C gives 3, C
    // being the third letter. With Alt the key becomes WM_SYSKEYDOWN and no WM_CHAR follows. An
    // empty list means the event is dropped.
    const Case cases[] = {
        { "letter", kScanA, 0, { { WM_KEYDOWN, 'A' } } },
        { "shifted letter", kScanA, kModShift, { { WM_KEYDOWN, 'A' } } },
        { "digit", kScan1, 0, { { WM_KEYDOWN, '1' } } },
        { "arrow", kScanUp, 0, { { WM_KEYDOWN, VK_UP } } },
        { "keypad 1", kScanKp1, 0, { { WM_KEYDOWN, VK_NUMPAD0 + 1 } } },
        { "Enter makes its character", kScanReturn, 0, { { WM_KEYDOWN, VK_RETURN }, { WM_CHAR, 0x0D } } },
        { "Backspace", kScanBackspace, 0, { { WM_KEYDOWN, VK_BACK }, { WM_CHAR, 0x08 } } },
        { "Tab", kScanTab, 0, { { WM_KEYDOWN, VK_TAB }, { WM_CHAR, 0x09 } } },
        { "Escape", kScanEscape, 0, { { WM_KEYDOWN, VK_ESCAPE }, { WM_CHAR, 0x1B } } },
        { "Ctrl+C", kScanC, kModCtrl, { { WM_KEYDOWN, 'C' }, { WM_CHAR, 3 } } },
        { "Alt+F4 reaches the frame", kScanF4, kModAlt, { { WM_SYSKEYDOWN, VK_F4 } } },
        { "Alt+X: no key down, no character", kScanX, kModAlt, { { WM_SYSKEYDOWN, 'X' } } },
        { "Alt+Enter: no character", kScanReturn, kModAlt, { { WM_SYSKEYDOWN, VK_RETURN } } },
        { "Alt itself", kScanLAlt, 0, { { WM_SYSKEYDOWN, VK_MENU } } },
        { "F10 is a system key", kScanF10, 0, { { WM_SYSKEYDOWN, VK_F10 } } },
        { "a key without a code", kScanMute, 0, {} },
    };
    // The case name labels any failing comparison.
    for (const Case& c : cases)
        EXPECT_EQ(Keys(c.scancode, c.mods), c.expected) << c.name;
}

TEST(KeyTranslation, HeldKeysRepeatWithThePreviousStateBit)
{
    auto first = TranslateKeyEvent(kScanUp, 0, false, true);
    auto repeat = TranslateKeyEvent(kScanUp, 0, true, true);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(repeat.size(), 1u);
    EXPECT_EQ(repeat[0].message, WM_KEYDOWN);
    // Bit 30 of lParam is the previous key state: clear on the first press, set on a repeat.
    EXPECT_EQ(first[0].lParam & (1 << 30), 0);
    EXPECT_NE(repeat[0].lParam & (1 << 30), 0);
    // A held Enter repeats its character too.
    EXPECT_EQ(TranslateKeyEvent(kScanReturn, 0, true, true).size(), 2u);
    // A release (down false) gives WM_KEYUP alone, with no character.
    EXPECT_EQ(Keys(kScanUp, 0, false, false), (std::vector<Msg> { { WM_KEYUP, VK_UP } }));
}

TEST(KeyTranslation, TextBecomesCodePage932Characters)
{
    // Checks that every message from typed text is WM_CHAR and collects the character codes in
    // order.
    auto chars = [](const char* utf8, uint32_t mods) {
        std::vector<uintptr_t> out;
        for (const WindowMessage& m : TranslateTextInput(utf8, mods)) {
            EXPECT_EQ(m.message, WM_CHAR);
            out.push_back(m.wParam);
        }
        return out;
    };
    EXPECT_EQ(chars("a", 0), (std::vector<uintptr_t> { 'a' }));
    // "あ" is 0x82 0xA0: lead byte first.
    EXPECT_EQ(chars("\xE3\x81\x82", 0), (std::vector<uintptr_t> { 0x82, 0xA0 }));
    // Text typed with Alt held gives no characters, as Alt key events give none.
    EXPECT_TRUE(chars("x", kModAlt).empty());
    // Null text yields an empty list.
    EXPECT_TRUE(chars(nullptr, 0).empty());
}

} // namespace
