#include "data/SaveFailures.h"

#include "platform/File.h"
#include "platform/Log.h"

#include <algorithm>
#include <mutex>
#include <system_error>

namespace {

std::mutex g_unsavedLock;
std::vector<std::string> g_unsaved;

} // namespace

void ReportSaveFailure(const std::string& path, const std::string& reason)
{
    {
        std::lock_guard<std::mutex> guard(g_unsavedLock);
        if (std::find(g_unsaved.begin(), g_unsaved.end(), path) == g_unsaved.end())
            g_unsaved.push_back(path);
    }
    // The file as the operator finds it from the run folder, and the reason on a line of its own
    // when the two do not fit on one line of the log window.
    plat::WriteLogMessage({ "Could not save " + plat::PathFromWorkingDirectory(path) + ":", reason });
}

void ReportSaveError(const std::string& path, int error)
{
    ReportSaveFailure(path, std::error_code(error, std::generic_category()).message());
}

void ReportSaveSuccess(const std::string& path)
{
    std::lock_guard<std::mutex> guard(g_unsavedLock);
    g_unsaved.erase(std::remove(g_unsaved.begin(), g_unsaved.end(), path), g_unsaved.end());
}

std::vector<std::string> GetUnsavedFiles()
{
    std::lock_guard<std::mutex> guard(g_unsavedLock);
    return g_unsaved;
}

void ForgetUnsavedFiles()
{
    std::lock_guard<std::mutex> guard(g_unsavedLock);
    g_unsaved.clear();
}
