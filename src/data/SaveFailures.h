#pragma once
// Saves that did not reach the disk. Each failed save logs one line naming its file and the
// system's reason, and the file stays listed until a later save of it succeeds, so a program that
// ends with something unsaved can say so in its exit status instead of reporting success.
#include <string>
#include <vector>

// Logs "Could not save PATH: REASON" (on two lines when it is longer than the log window shows,
// PATH relative to the run folder when it lies inside it) and lists the file.
void ReportSaveFailure(const std::string& path, const std::string& reason);
// The same with the reason of a system error number.
void ReportSaveError(const std::string& path, int error);
// The file was saved: it leaves the list.
void ReportSaveSuccess(const std::string& path);
// The files whose last save failed, in the order they first failed.
std::vector<std::string> GetUnsavedFiles();
// Empties the list: a session counts only the failures of its own saves.
void ForgetUnsavedFiles();
