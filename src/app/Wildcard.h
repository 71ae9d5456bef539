#pragma once
// Matches object names against patterns with '*' (any run of characters) and '?' (exactly one).
#include <cstdint>

// 1 when `text` matches `pattern`, else 0. An empty pattern matches everything. After a '*' the
// next piece is taken at its first occurrence, without trying later ones, so "*BC" does not match
// "ABCBC".
int32_t MatchWildcard(const char* text, const char* pattern);
