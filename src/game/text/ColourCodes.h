#pragma once
// The colour-code filters of player names and message texts. Texts are Shift-JIS: a lead byte and
// the byte after it form one character, so a '#' in a trail byte is never taken for a code.
#include <cstdint>
#include <string>
#include <string_view>

// True for the first byte of a two-byte Shift-JIS character.
bool IsShiftJisLeadByte(uint8_t b);

// A player name as the operator screens show it: "##" becomes '#', "#B", "#G", "#R", "#W" and "#Y"
// vanish, any other '#' stays. The copy holds at most kStrippedNameMax bytes (the name buffer's
// room); the text ends at its first NUL, and a lead byte without its second byte is dropped.
inline constexpr size_t kStrippedNameMax = 27;
std::string StripColourCodes(std::string_view text);

// A message text for the clients: "#0" and "#1" vanish, "##" stays whole, the colour letters
// "#B", "#G", "#R", "#W" and "#Y" vanish only when `removeColourLetters` is set, any other '#'
// stays. The text ends at its first NUL.
std::string StripMessageCodes(std::string_view text, bool removeColourLetters);
