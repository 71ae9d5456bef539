/*
 * A fixed table that turns keyboard position codes (the scancodes SDL reports and scripts pass)
 * into the program's key codes. The mapping list is folded at compile time into a 512-entry array
 * indexed by scancode, so a lookup is one bounds check and one read. Positions the list does not
 * name map to 0, which both input backends treat as no key.
 */
#include "platform/input/KeyCodes.h"

#include <array>
#include <cstddef>

namespace plat::input {
namespace {

// One scancode and the key code it stands for.
struct Mapping {
    int32_t scancode;
    uint8_t key;
};

// Every key position of a full keyboard (the Japanese keys included) that has a key code.
constexpr Mapping kMappings[] = {
    // Letters A-Z in usage order.
    { 4, kKeyA }, { 5, kKeyB }, { 6, kKeyC }, { 7, kKeyD }, { 8, kKeyE }, { 9, kKeyF }, { 10, kKeyG },
    { 11, kKeyH }, { 12, kKeyI }, { 13, kKeyJ }, { 14, kKeyK }, { 15, kKeyL }, { 16, kKeyM }, { 17, kKeyN },
    { 18, kKeyO }, { 19, kKeyP }, { 20, kKeyQ }, { 21, kKeyR }, { 22, kKeyS }, { 23, kKeyT }, { 24, kKeyU },
    { 25, kKeyV }, { 26, kKeyW }, { 27, kKeyX }, { 28, kKeyY }, { 29, kKeyZ },
    // Digits 1-9, 0.
    { 30, 0x02 }, { 31, 0x03 }, { 32, 0x04 }, { 33, 0x05 }, { 34, 0x06 }, { 35, 0x07 }, { 36, 0x08 },
    { 37, 0x09 }, { 38, 0x0A }, { 39, kKey0 },
    { 40, kKeyReturn }, { 41, kKeyEscape }, { 42, kKeyBack }, { 43, kKeyTab }, { 44, kKeySpace },
    { 45, kKeyMinus }, { 46, kKeyEquals }, { 47, kKeyLBracket }, { 48, kKeyRBracket }, { 49, kKeyBackslash },
    { 50, kKeyBackslash }, { 51, kKeySemicolon }, { 52, kKeyApostrophe }, { 53, kKeyGrave }, { 54, kKeyComma },
    { 55, kKeyPeriod }, { 56, kKeySlash }, { 57, kKeyCapital },
    // F1-F12.
    { 58, 0x3B }, { 59, 0x3C }, { 60, 0x3D }, { 61, 0x3E }, { 62, 0x3F }, { 63, 0x40 }, { 64, 0x41 },
    { 65, 0x42 }, { 66, 0x43 }, { 67, 0x44 }, { 68, kKeyF11 }, { 69, kKeyF12 },
    { 70, kKeySysRq }, { 71, kKeyScroll }, { 72, kKeyPause }, { 73, kKeyInsert }, { 74, kKeyHome },
    { 75, kKeyPrior }, { 76, kKeyDelete }, { 77, kKeyEnd }, { 78, kKeyNext }, { 79, kKeyRight },
    { 80, kKeyLeft }, { 81, kKeyDown }, { 82, kKeyUp },
    // The keypad.
    { 83, kKeyNumLock }, { 84, kKeyDivide }, { 85, kKeyMultiply }, { 86, kKeySubtract }, { 87, kKeyAdd },
    { 88, kKeyNumpadEnter }, { 89, kKeyNumpad1 }, { 90, kKeyNumpad2 }, { 91, kKeyNumpad3 },
    { 92, kKeyNumpad4 }, { 93, kKeyNumpad5 }, { 94, kKeyNumpad6 }, { 95, kKeyNumpad7 },
    { 96, kKeyNumpad8 }, { 97, kKeyNumpad9 }, { 98, kKeyNumpad0 }, { 99, kKeyDecimal },
    { 100, kKeyOem102 }, { 101, kKeyApps }, { 102, kKeyPower }, { 103, kKeyNumpadEquals },
    { 104, kKeyF13 }, { 105, kKeyF14 }, { 106, kKeyF15 },
    { 127, kKeyMute }, { 128, kKeyVolumeUp }, { 129, kKeyVolumeDown }, { 133, kKeyNumpadComma },
    // Japanese keys: ro, katakana/hiragana, yen, henkan, muhenkan, zenkaku/hankaku.
    { 135, kKeyAbntC1 }, { 136, kKeyKana }, { 137, kKeyYen }, { 138, kKeyConvert }, { 139, kKeyNoConvert },
    { 148, kKeyKanji },
    { 154, kKeySysRq },
    // Modifiers.
    { 224, kKeyLControl }, { 225, kKeyLShift }, { 226, kKeyLMenu }, { 227, kKeyLWin },
    { 228, kKeyRControl }, { 229, kKeyRShift }, { 230, kKeyRMenu }, { 231, kKeyRWin },
    { 282, kKeySleep },
};

// Every scancode in kMappings must stay below this size; the largest listed is 282.
constexpr int32_t kTableSize = 512;

constexpr std::array<uint8_t, kTableSize> MakeTable()
{
    // Value-initialised to zeros, so every position not listed reads 0; a scancode listed twice
    // would keep its later entry.
    std::array<uint8_t, kTableSize> table {};
    for (const Mapping& m : kMappings)
        table[static_cast<std::size_t>(m.scancode)] = m.key;
    return table;
}

constexpr std::array<uint8_t, kTableSize> kTable = MakeTable();

} // namespace

uint8_t KeyCodeFromScancode(int32_t scancode)
{
    // Negative or too large scancodes give 0 like unmapped ones; for example 4 gives kKeyA, while
    // 300 and -1 give 0.
    if (scancode < 0 || scancode >= kTableSize)
        return 0;
    return kTable[static_cast<std::size_t>(scancode)];
}

} // namespace plat::input
