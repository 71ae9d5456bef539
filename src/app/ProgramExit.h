#pragma once
// What both roads of the program report when they end: the exit status, the single-instance lock's
// failure and the saves that did not reach the disk.
#include "platform/InstanceLock.h"

#include <string>

// The program's exit statuses (a second stop signal ends it with 128 + the signal number).
enum ProgramExit : int {
    kExitStopped = 0, // stopped by a signal or a quit, everything saved
    kExitFailed = 1, // the start or the area session failed
    kExitUsage = 2, // the command line was wrong
    kExitSaveFailed = 3, // stopped, but a save failed (its file and reason are in the log)
};

// Why the single-instance lock was not taken: another copy only when the lock is really held.
std::string LockFailureText(const plat::InstanceLock& lock);

// Logs "Stopped with N file(s) not saved" and answers true when a save of this run failed and was
// not made good later (each failure has logged its file and reason).
bool ReportUnsavedFiles();
