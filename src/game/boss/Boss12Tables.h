#pragma once
// The fixed tables of the e6b1 boss.
#include <cstdint>

namespace boss12 {

inline constexpr int32_t kScriptCount = 4;
inline constexpr int32_t kActionCount = 27;

// The script of an index 0-3 (a command word, then its arguments; -1 continues at the start);
// null for any other index.
const int32_t* Script(int32_t index);
// The motion name of each action id 0-26; null where the action plays none.
const char* const* MotionTable();

} // namespace boss12
