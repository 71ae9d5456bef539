#pragma once
// The directories of the model data packs: one table per pack type 0-18, compiled into the program
// from the packs that accompany it, plus the prefix under which loose model files (type 19) live.
#include <cstdint>

constexpr int32_t kModelPackCount = 19;   // pack types 0-18
constexpr int32_t kLooseFileType = 19;    // loose files in the data directory
constexpr uint32_t kModelNameSize = 32;

// One model of a pack (44 bytes in the original's table).
struct ModelDirectoryRecord {
    char name[kModelNameSize];  // upper case with its extension, NUL-terminated
    uint32_t offset;            // a multiple of 2048, ascending through the table
    uint32_t storedSize;        // bytes stored in the pack
    uint32_t unpackedSize;      // 0: stored raw; otherwise one gzip member inflating to this size
};

struct ModelPackDirectory {
    const char* path;                      // "./data/cmn.bin", ...
    const ModelDirectoryRecord* records;   // in ascending offset order
    uint32_t count;                        // records, not counting an end record
};

// The path of a pack type 0-18, or the loose-file prefix "./data/" for type 19; null otherwise.
const char* ModelPackPath(int32_t type);

// The directory of pack type 0-18 in use (empty until InstallModelDirectories).
const ModelPackDirectory& GetModelDirectory(int32_t type);

// Puts the 19 directories in use (the program's compiled-in tables, or a test's); null empties them.
// Returns the ones it replaces, so that a test can put the program's tables back.
const ModelPackDirectory* InstallModelDirectories(const ModelPackDirectory* packs);

// The record named `name` (exact match) in the directory of `type`, or null.
const ModelDirectoryRecord* FindPackRecord(int32_t type, const char* name);
