/*
 * Builds the end-of-run reports. LockFailureText turns the lock's error number, owner and folder
 * into one line, and ReportUnsavedFiles logs the count of files left unsaved.
 */
#include "app/ProgramExit.h"

#include "data/SaveFailures.h"

#include "platform/Log.h"

#include <system_error>

std::string LockFailureText(const plat::InstanceLock& lock)
{
    // An error number of 0 means the lock was refused because another copy holds it, not because
    // it could not be made.
    if (lock.GetError() == 0)
        return "veldran: another copy of the host is running";
    // The number is read as an errno value through the generic category.
    const std::string reason = std::error_code(lock.GetError(), std::generic_category()).message();
    // A lock file left by a copy run as another user (with sudo, say) is that file's fault alone.
    if (!lock.GetForeignOwner().empty())
        return "veldran: the lock file " + lock.GetPath() + " belongs to another user ("
            + lock.GetForeignOwner() + ") and cannot be opened: " + reason
            + " (a copy run as that user left it; that user may remove it)";
    const std::string text
        = "veldran: the single-instance lock cannot be made in " + lock.GetDirectory() + ": " + reason;
    // Only the runtime-directory and /tmp folders get a hint; a given folder keeps the plain text.
    switch (lock.GetFolder()) {
    case plat::InstanceLock::Folder::kRuntimeDir:
        return text + " (XDG_RUNTIME_DIR names that folder; it must be one this user may write)";
    case plat::InstanceLock::Folder::kTmp:
        return text + " (XDG_RUNTIME_DIR is unset, so the lock goes there)";
    case plat::InstanceLock::Folder::kGiven:
        break;
    }
    return text;
}

bool ReportUnsavedFiles()
{
    const size_t unsaved = GetUnsavedFiles().size();
    if (unsaved == 0)
        return false;
    plat::WriteLogLine("Stopped with " + std::to_string(unsaved) + " file(s) not saved");
    return true;
}
