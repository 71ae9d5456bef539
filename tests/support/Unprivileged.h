#pragma once
// Running a child program as an unprivileged user, for tests of files and folders the superuser
// could write anyway. Where the test cannot set that up (no root, or root only inside a user
// namespace, where the unprivileged user is not mapped) it says so and the test skips.
#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "support/Process.h"
#include "support/WaitUntil.h"

namespace unprivileged {

constexpr uid_t kNobody = 65534;

// Run in a forked child before exec: drops every group and becomes the unprivileged user.
inline bool DropToNobody()
{
    return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

// A child that drops to the unprivileged user can still start `program` from `folder` (not so
// inside a user namespace, where that user does not exist, or under a folder it cannot enter).
inline bool CanRunAsNobody(const std::string& program, const std::string& folder)
{
    const pid_t probe = fork();
    if (probe == 0) {
        const bool runs
            = DropToNobody() && access(program.c_str(), X_OK) == 0 && chdir(folder.c_str()) == 0;
        _exit(runs ? 0 : 1);
    }
    return probe > 0 && WaitFor(probe, kWaitMs) == 0;
}

// Gives `folder` and all it holds to the unprivileged user; false when the system refuses, as it
// does inside a user namespace that maps no such user.
inline bool HandToNobody(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (lchown(it->path().c_str(), kNobody, kNobody) != 0)
            return false;
    return !error && chown(folder.c_str(), kNobody, kNobody) == 0;
}

} // namespace unprivileged
