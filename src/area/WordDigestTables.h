#pragma once
// The tables that turn a new word's MD5 digest into its level and offset overrides: byte 0 of the
// digest indexes them, bytes 1-3 decide whether each override is set, byte 4 is the priority's tie
// part.
#include <cstdint>
#include <string_view>

struct AreaWord;

constexpr int32_t kWordDigestTableSize = 256;
// Each level 1-32 eight times.
extern const uint8_t kWordLevels[kWordDigestTableSize];
// Each offset -10..9 twelve times and 10 sixteen times.
extern const int32_t kWordOffsetsA[kWordDigestTableSize];
extern const int32_t kWordOffsetsB[kWordDigestTableSize];

// Sets the word's level and offsets (255 where the digest leaves them) and its priority (the shown
// value x 100 plus a tie part 0-99) from the digest of its text.
void ApplyWordDigest(AreaWord& word, std::string_view text, int32_t priorityValue);
