#pragma once
// Tokens of the description language.
#include <cstdint>
#include <string>
#include <vector>

namespace qms {

struct Line {
    int number = 0;
    std::vector<std::string> tokens;
    std::vector<bool> quoted;  // per token: written in quotes (always a name)
};

std::vector<Line> SplitLines(const std::string& text, std::string& error);
bool ParseU32(const std::string& token, uint32_t& out);
bool ParseF32(const std::string& token, float& out);
// Quotes a token when it would not read back as itself.
std::string QuoteToken(const std::string& token);
std::string FormatF32(float v);

} // namespace qms
