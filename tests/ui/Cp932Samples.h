#pragma once
// Double-byte characters in the program's own code page, for the text controls' tests.
#include <string>

inline const std::string kNi = "\x93\xfa";  // 日
inline const std::string kHon = "\x96\x7b"; // 本
