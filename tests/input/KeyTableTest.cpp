// The one table from key positions to the key state's codes.
#include "platform/input/KeyCodes.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace plat::input;

// Each case pairs a raw position with its expected key code; the name is printed on failure so the
// wrong key can be found.
TEST(KeyTable, MapsEveryKeyTheProgramTests)
{
    struct Case {
        int32_t scancode;
        uint8_t key;
        const char* name;
    };
    const Case cases[] = {
        { 4, kKeyA, "A" }, { 6, kKeyC, "C" }, { 25, kKeyV, "V" }, { 27, kKeyX, "X" }, { 29, kKeyZ, "Z" },
        { 20, kKeyQ, "Q" }, { 16, kKeyM, "M" }, { 30, kKey1, "1" }, { 38, 0x0A, "9" }, { 39, kKey0, "0" },
        { 58, kKeyF1, "F1" }, { 67, kKeyF10, "F10" }, { 68, kKeyF11, "F11" }, { 69, kKeyF12, "F12" },
        { 40, kKeyReturn, "Enter" }, { 88, kKeyNumpadEnter, "keypad Enter" }, { 41, kKeyEscape, "Escape" },
        { 43, kKeyTab, "Tab" }, { 42, kKeyBack, "Backspace" }, { 44, kKeySpace, "Space" },
        { 82, kKeyUp, "Up" }, { 81, kKeyDown, "Down" }, { 80, kKeyLeft, "Left" }, { 79, kKeyRight, "Right" },
        { 75, kKeyPrior, "Page Up" }, { 78, kKeyNext, "Page Down" }, { 74, kKeyHome, "Home" }, { 77, kKeyEnd, "End" },
        { 73, kKeyInsert, "Insert" }, { 76, kKeyDelete, "Delete" },
        { 97, kKeyNumpad9, "keypad 9" }, { 91, kKeyNumpad3, "keypad 3" }, { 96, kKeyNumpad8, "keypad 8" },
        { 92, kKeyNumpad4, "keypad 4" }, { 94, kKeyNumpad6, "keypad 6" }, { 90, kKeyNumpad2, "keypad 2" },
        { 98, kKeyNumpad0, "keypad 0" }, { 87, kKeyAdd, "keypad +" }, { 86, kKeySubtract, "keypad -" },
        { 85, kKeyMultiply, "keypad *" }, { 84, kKeyDivide, "keypad /" }, { 99, kKeyDecimal, "keypad ." },
        { 225, kKeyLShift, "left Shift" }, { 229, kKeyRShift, "right Shift" },
        { 224, kKeyLControl, "left Ctrl" }, { 228, kKeyRControl, "right Ctrl" },
        { 226, kKeyLMenu, "left Alt" }, { 230, kKeyRMenu, "right Alt" },
        { 137, kKeyYen, "yen" }, { 138, kKeyConvert, "henkan" }, { 139, kKeyNoConvert, "muhenkan" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyCodeFromScancode(c.scancode), c.key) << c.name;
}

// Negative positions, positions 512 and above, and unassigned ones such as 0, 1, 3 and 511 all
// read 0, the value the table uses for no code.
TEST(KeyTable, UnknownPositionsHaveNoCode)
{
    for (int32_t scancode : { -1, 0, 1, 3, 511, 512, 100000 })
        EXPECT_EQ(KeyCodeFromScancode(scancode), 0) << scancode;
}

// Two positions share a code only where the keyboard has one key for both.
TEST(KeyTable, CodesAreUniqueExceptSharedKeys)
{
    // seen keeps the first position found for each code. The loop runs in ascending order, so in a
    // repeat it->second is always the smaller position, as in the pairs 49/50 and 70/154.
    std::map<uint8_t, int32_t> seen;
    int32_t mapped = 0;
    for (int32_t scancode = 0; scancode < 512; ++scancode) {
        uint8_t key = KeyCodeFromScancode(scancode);
        if (key == 0)
            continue;
        ++mapped;
        // emplace leaves the first entry in place and returns fresh == false when the code was
        // seen before.
        auto [it, fresh] = seen.emplace(key, scancode);
        if (!fresh) {
            bool shared = (key == kKeyBackslash && it->second == 49 && scancode == 50) ||
                (key == kKeySysRq && it->second == 70 && scancode == 154);
            EXPECT_TRUE(shared) << "positions " << it->second << " and " << scancode << " share code " << int(key);
        }
    }
    // The count guards against a table that returns 0 almost everywhere, which would pass the
    // uniqueness check without mapping anything.
    EXPECT_GT(mapped, 120);
}

} // namespace
