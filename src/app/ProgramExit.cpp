#include "app/ProgramExit.h"

#include "data/SaveFailures.h"

#include "platform/Log.h"

#include <system_error>

std::string LockFailureText(const plat::InstanceLock& lock)
{
    if (lock.GetError() == 0)
        return "veldran: another copy of the host is running";
    return "veldran: the single-instance lock cannot be made in " + lock.GetDirectory() + ": "
        + std::error_code(lock.GetError(), std::generic_category()).message()
        + " (XDG_RUNTIME_DIR names that folder; it must be one this user may write)";
}

bool ReportUnsavedFiles(const char* programName)
{
    const size_t unsaved = GetUnsavedFiles().size();
    if (unsaved == 0)
        return false;
    plat::WriteLogLine(
        std::string(programName) + " stopped with " + std::to_string(unsaved) + " file(s) not saved");
    return true;
}
