#pragma once
// What the tests of the built program look at in a run folder and in the program's output: a
// snapshot of every entry (to see that a refused start wrote nothing) and how often a text or a run
// of whole lines occurs.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace run_folder {

// Every entry below `root` with its size (regular files; named pipes count as size -1) and time of
// last change.
using Snapshot = std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>>;

inline Snapshot TakeSnapshot(const std::string& root)
{
    Snapshot shot;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::error_code ec;
        uintmax_t size = 0;
        if (entry.is_regular_file(ec))
            size = entry.file_size(ec);
        else if (entry.is_fifo(ec))
            size = UINTMAX_MAX;
        shot[entry.path().string()] = { size, entry.last_write_time(ec) };
    }
    return shot;
}

// How many times `what` occurs in `text`.
inline size_t CountOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// How many times `lines` stand in `text` as whole lines, one after the other.
inline size_t CountOfLines(const std::string& text, const std::vector<std::string>& lines)
{
    std::string run = "\n";
    for (const std::string& line : lines)
        run += line + "\n";
    return CountOf("\n" + text, run);
}

} // namespace run_folder
