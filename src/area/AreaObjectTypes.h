#pragma once
// The placed-object type numbers that the spawn layout and the preloading name. The object-type
// table itself lives with the placed objects; these constants only mirror its keys.
#include <cstdint>

namespace objtype {
constexpr int32_t kMagicCircle = 15;
constexpr int32_t kChaosGate = 16;
constexpr int32_t kFountain = 20;
constexpr int32_t kIdolTime = 44;
} // namespace objtype
