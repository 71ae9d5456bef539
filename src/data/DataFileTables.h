#pragma once
// The digests of the checked data files, compiled into the program from the data set: the data tool
// writes them as generated C++ that installs them when the program starts; a build without them has
// no digests. The check of the files on disk against them lives here too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/ReadFailures.h"

// One checked data file: its name under data/ and the MD5 of its whole contents.
struct DataFileDigest {
    const char* name;
    uint8_t digest[16];
};

// The data files that the boot loader checks, in table order; their digests are compiled in with the
// model packs that they belong to.
constexpr const char* kCheckedDataFileNames[] = {
    "boss.bin",
    "cmn.bin",
    "demo.bin",
    "dungeon.bin",
    "effect.bin",
    "enemy.bin",
    "equip.bin",
    "event.bin",
    "field.bin",
    "gcmn.bin",
    "gimmick.bin",
    "menu.bin",
    "pc.bin",
    "skill.bin",
    "town.bin",
};

constexpr size_t kCheckedDataFileCount = sizeof(kCheckedDataFileNames) / sizeof(kCheckedDataFileNames[0]);

void InstallDataFileDigests(const DataFileDigest* table, size_t count);
// The installed digests (in kCheckedDataFileNames order) and their count; null and 0 when none.
const DataFileDigest* GetDataFileDigests(size_t* count);

enum class DataFileCheck : int32_t {
    kOk,
    kMissing,  // nothing stands at the path
    kUnreadable,  // a regular file stands there but cannot be opened (no read permission, say)
    kChanged,  // its MD5 differs from the table's, or what stands there is not a regular file
};

// Checks the files of `table` under `dataDirectory` in table order and stops at the first failure,
// whose path (and, for a file that cannot be opened, the system's reason in words) goes to *failed;
// later names are skipped.
DataFileCheck CheckDataFileDigests(const std::string& dataDirectory, const DataFileDigest* table, size_t count,
    FileReadFailure* failed);
