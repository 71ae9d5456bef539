/*
 * Looks up keys in an INI-style profile by scanning the file from its top on every call.
 * FindProfileValue opens it through OpenRegularFile, reads it with ReadLine, trims each line,
 * follows section headers and stops at the first matching key. GetProfileInt and GetProfileString
 * fall back to the caller's default only when nothing was found, then parse or unquote the text.
 * ProfileRefusal opens the file only to learn why it cannot be opened, and closes it at once.
 */
#include "platform/Profile.h"

#include "platform/File.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <strings.h>
#include <unistd.h>

namespace plat {
namespace {

// Strips white space at both ends: "  a b \t" becomes "a b", and an all-blank string becomes
// empty.
std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// The profile opened for reading, or null (missing or refused: the defaults apply).
FILE* OpenProfile(const std::string& path)
{
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return nullptr;
    // On success the FILE owns the descriptor and fclose closes it; on failure the descriptor is
    // closed here so it does not stay open.
    FILE* in = fdopen(fd, "rb");
    if (in == nullptr)
        close(fd);
    return in;
}

// One line without its line break; false at the end of the file.
bool ReadLine(FILE* in, std::string& line)
{
    line.clear();
    int c;
    while ((c = std::fgetc(in)) != EOF) {
        if (c == '\n')
            return true;
        line.push_back(static_cast<char>(c));
    }
    // A last line without a line break still counts, while a file ending in "\n" yields false on
    // the following call.
    return !line.empty();
}

} // namespace

std::string ProfileRefusal(const std::string& path)
{
    FileRefusal refusal;
    const int fd = OpenRegularFile(path, &refusal);
    if (fd >= 0) {
        close(fd);
        return {};
    }
    return refusal.missing ? std::string() : refusal.reason;
}

std::optional<std::string> FindProfileValue(const char* section, const char* key, const std::string& path)
{
    FILE* in = OpenProfile(path);
    if (in == nullptr)
        return std::nullopt;
    std::optional<std::string> found;
    std::string line;
    // Keys before the first header belong to no section and are skipped; a section that appears
    // twice is searched in both places.
    bool inSection = false;
    while (!found && ReadLine(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';')
            continue;
        if (t[0] == '[') {
            size_t close = t.find(']');
            // Without a closing bracket the rest of the line is the name: "[ Net ]x" gives "Net",
            // and so does "[Net".
            std::string name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            inSection = strcasecmp(name.c_str(), section) == 0;
            continue;
        }
        if (!inSection)
            continue;
        size_t eq = t.find('=');
        if (eq == std::string::npos)
            continue;
        if (strcasecmp(Trim(t.substr(0, eq)).c_str(), key) == 0)
            found = Trim(t.substr(eq + 1));
    }
    std::fclose(in);
    return found;
}

uint32_t ParseProfileInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    // Unsigned wrap gives the two's-complement result: " -12abc" reads 12, and 0u - 12 is
    // 0xFFFFFFF4.
    return negative ? 0u - value : value;
}

uint32_t GetProfileInt(const char* section, const char* key, int32_t defaultValue, const std::string& path)
{
    std::optional<std::string> value = FindProfileValue(section, key, path);
    if (!value)
        return static_cast<uint32_t>(defaultValue);
    return ParseProfileInt(*value);
}

std::string GetProfileString(const char* section, const char* key, const std::string& defaultValue,
                             const std::string& path)
{
    std::optional<std::string> value = FindProfileValue(section, key, path);
    if (!value)
        return defaultValue;
    std::string v = *value;
    // Only a matching pair is removed: "'abc'" becomes abc, while "\"abc'" and a lone quote stay
    // as they are.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

} // namespace plat
