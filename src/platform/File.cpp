#include "platform/File.h"

#include <filesystem>
#include <strings.h>
#include <system_error>

namespace plat {

std::string ResolvePath(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(path, ec))
        return path;
    fs::path input(path);
    fs::path current = input.is_absolute() ? input.root_path() : fs::path(".");
    bool first = true;
    for (const fs::path& part : input.relative_path()) {
        fs::path candidate = current / part;
        if (!fs::exists(candidate, ec)) {
            bool found = false;
            for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
                if (strcasecmp(it->path().filename().c_str(), part.c_str()) == 0) {
                    candidate = it->path();
                    found = true;
                    break;
                }
            }
            if (!found)
                return {};
        }
        current = candidate;
        first = false;
    }
    if (first)
        return {};
    std::string result = current.string();
    if (!input.is_absolute() && result.rfind("./", 0) == 0)
        result.erase(0, 2);
    return result;
}

FILE* OpenFile(const std::string& path, const char* mode)
{
    if (FILE* f = std::fopen(path.c_str(), mode))
        return f;
    std::string resolved = ResolvePath(path);
    if (resolved.empty() || resolved == path)
        return nullptr;
    return std::fopen(resolved.c_str(), mode);
}

} // namespace plat
