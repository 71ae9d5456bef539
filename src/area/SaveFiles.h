#pragma once
// Where the save slots live and how their checked files are written and read. A save never
// overwrites the slot's file in place: the new file is written beside it, synced, and renamed over
// it, so a crash or a full disk leaves the previous file whole.
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kSaveSlotCount = 100;

// The folder of the save slots, "save" below the working directory unless a caller (tools, tests)
// points it elsewhere.
void SetSaveDirectory(const std::string& directory);
std::string GetSaveDirectory();
std::string GetAreaDataPath(int32_t slot);
std::string GetAreakifPath(int32_t slot);

// Writes `body` as a checked file at `path` through a temporary file in the same folder: every write
// checked, flushed and synced, then renamed over `path` and the folder synced. On success the
// file's digest goes to `digest` and the result is 1; on any failure the temporary file is removed,
// the file at `path` is untouched and the result is 0.
int32_t WriteCheckedFileAtomic(const std::string& path, const std::vector<uint8_t>& body, uint8_t digest[16]);

enum class CheckedReadResult { Ok, OpenFailed, Damaged };
// Reads the whole plain body of a checked file and tests its digest.
CheckedReadResult ReadCheckedFileBody(
    const std::string& path, std::vector<uint8_t>& body, uint8_t digest[16]);

// A hook for the tests: called with the temporary file's path after its body is written and before
// the rename; answering false makes the save fail there, as a write error would.
using SaveFaultHook = bool (*)(const std::string& tempPath);
void SetSaveFaultHook(SaveFaultHook hook);
