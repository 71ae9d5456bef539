#pragma once
// The hexadecimal digits of pi after the point as 32-bit words: 18 subkeys, then four boxes.
#include <cstdint>

namespace peers {
extern const uint32_t kPiSubkeys[18];
extern const uint32_t kPiBoxes[4][256];
} // namespace peers
