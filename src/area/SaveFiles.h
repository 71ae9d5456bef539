#pragma once
// Where the save slots live and how their checked files are written and read. A save never
// overwrites the slot's file in place: the new file is written beside it, synced, and renamed over
// it, so a crash or a full disk leaves the previous file whole.
#include "data/CheckedFile.h"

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

enum class CheckedReadResult { Ok, OpenFailed, Damaged };
// Reads the whole plain body of a checked file and tests its digest. On failure *why (when given)
// says whether the file is missing and the reason in words.
CheckedReadResult ReadCheckedFileBody(
    const std::string& path, std::vector<uint8_t>& body, uint8_t digest[16], plat::FileRefusal* why = nullptr);
