#pragma once
// Files by paths relative to the working directory. Data files were named without regard to case on
// the original system, so opening falls back to a case-insensitive match inside each directory.
#include <cstdio>
#include <string>

namespace plat {

// The path as it exists on disk: `path` itself when it exists, else the first entry of each
// directory level whose name matches without case; empty when nothing matches.
std::string ResolvePath(const std::string& path);

// Why a file was not opened for reading.
struct FileRefusal {
    bool missing = false; // nothing stands at the path
    bool notRegular = false; // a named pipe, a device, a folder or a socket stands there
    std::string reason; // in words for a message: the system's reason, or what stands there

    // A regular file stands there that could not be opened (no read permission, say): it is neither
    // missing nor replaced, and `reason` says why.
    bool Unreadable() const { return !missing && !notRegular && !reason.empty(); }
};

// Opens the regular file at `path` for reading without ever waiting: the open does not block (a
// named pipe would wait for a writer that never comes), and whatever is not a regular file (a named
// pipe, a device, a folder, a socket) is refused. Returns the descriptor (close-on-exec), or -1
// with *refusal (when given) saying why.
int OpenRegularFile(const std::string& path, FileRefusal* refusal = nullptr);
// The same with the case-insensitive fallback when nothing stands at `path` as given.
int OpenRegularFileAnyCase(const std::string& path, FileRefusal* refusal = nullptr);

// fopen with the case-insensitive fallback. Reading goes through OpenRegularFileAnyCase, so it never
// waits on a named pipe; writes use the path as given when it does not exist yet.
FILE* OpenFile(const std::string& path, const char* mode);

// `path` as the operator knows it from the working directory (the run folder): relative to it when
// the path lies inside it, else as given.
std::string PathFromWorkingDirectory(const std::string& path);

// Why a save must not replace what stands at `path` with a new file: empty when nothing stands there
// or it is a regular file that may be written; otherwise the reason in words for a message. A file
// whose owner may not write it is write-protected for everyone, the superuser included, whom the
// system would let write anything: a file the user protected is kept on every account.
std::string WhyNotReplaceable(const std::string& path);

} // namespace plat
