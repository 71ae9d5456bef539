#pragma once
// Files by paths relative to the working directory. Data files were named without regard to case on
// the original system, so opening falls back to a case-insensitive match inside each directory.
#include <cstdio>
#include <string>

namespace plat {

// The path as it exists on disk: `path` itself when it exists, else the first entry of each
// directory level whose name matches without case; empty when nothing matches.
std::string ResolvePath(const std::string& path);

// fopen with the case-insensitive fallback (for reading; writes use the path as given when it does
// not exist yet).
FILE* OpenFile(const std::string& path, const char* mode);

} // namespace plat
