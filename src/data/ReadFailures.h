#pragma once
// Files that could not be read, named with the reason in the words a failed save uses, so that
// the operator learns which file to look at and what is wrong with it.
#include <string>

// A file that could not be read and why, in words; an empty path when nothing failed.
struct FileReadFailure {
    std::string path;
    std::string reason;
};

// "Could not read PATH: REASON".
std::string DescribeReadFailure(const std::string& path, const std::string& reason);
// Logs that line.
void ReportReadFailure(const std::string& path, const std::string& reason);
