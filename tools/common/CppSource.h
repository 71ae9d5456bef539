#pragma once
// Text helpers shared by the build-time table generators.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace gen {

// A C string literal; every byte outside plain letters and digits is an octal escape, which can
// never swallow the character after it.
inline std::string Literal(const std::string& bytes)
{
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ' ') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

inline std::vector<std::string> SplitSpaces(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string item;
    while (in >> item)
        out.push_back(item);
    return out;
}

} // namespace gen
