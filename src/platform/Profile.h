#pragma once
// Reads profile.ini-style settings with the rules the original relied on: a missing file, section
// or key gives the default; section and key names are compared without case; the first matching
// key wins.
#include <cstdint>
#include <optional>
#include <string>

namespace plat {

// The integer rule: leading white space, an optional sign and decimal digits; anything else after
// them is ignored ("20000 ;c" is 20000); a value without digits is 0. The result is the 32-bit
// two's-complement value the caller narrows ("-1" is 0xFFFFFFFF).
uint32_t GetProfileInt(const char* section, const char* key, int32_t defaultValue, const std::string& path);

// The text of a key with surrounding white space (and one pair of enclosing quotes) removed.
std::string GetProfileString(const char* section, const char* key, const std::string& defaultValue,
                             const std::string& path);

// The integer rule on its own, for callers that hold the text already.
uint32_t ParseProfileInt(const std::string& text);

// The text of a key with surrounding white space removed, or nothing when the file, section or key
// is missing (an empty value is text, and differs from a missing key). A file that cannot be read
// counts as missing here; reading never waits (only a regular file is opened).
std::optional<std::string> FindProfileValue(const char* section, const char* key, const std::string& path);

// Why the profile at `path` cannot be read: empty when it is a regular file that opens or when
// nothing stands there (the defaults apply); otherwise the reason in words (a named pipe, a folder,
// a file the user may not read).
std::string ProfileRefusal(const std::string& path);

} // namespace plat
