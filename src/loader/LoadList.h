#pragma once
// The background loader's lists: the requests of the next load, the list of the last load that
// succeeded with the model read for each entry, and the records of requested loose files. The caller
// (the game thread) owns them while no load runs, the loader's worker while one does.
#include <cstdint>

#include "loader/ModelDirectory.h"

class CModelFile;

constexpr uint32_t kLoadListSlots = 128;
constexpr uint32_t kMaxLoadRequests = 127;  // the slot after the last request holds the end marker
constexpr uint32_t kLooseFileSlots = 16;

// What callers pass: a request list ends at the first negative type or null name.
struct LoadRequest {
    int32_t type;
    const char* name;
};

// One request in a list: type -1 marks an empty entry and the end of the list.
struct LoadListEntry {
    int32_t type;
    char name[kModelNameSize];  // upper case, ".QMS" added when the request had no '.'
};

struct LoaderTables {
    LoadListEntry load[kLoadListSlots];
    uint32_t loadCount;
    LoadListEntry loaded[kLoadListSlots];  // the sorted list of the last load that succeeded
    uint32_t loadedCount;
    CModelFile* objects[kLoadListSlots];   // the model of each entry, by position
    uint8_t keep[kLoadListSlots];          // per loaded entry, written by UnloadUnwantedObjects
    bool prepared;
    uint32_t keptCount;
    ModelDirectoryRecord loose[kLooseFileSlots];
    uint32_t looseCount;
    uint32_t restarts;  // worker restarts in the life of the process
};

// The process-wide tables.
LoaderTables& GetLoaderTables();

void ResetLoadList();
void AddLoadEntries(const LoadRequest* requests);
void AddLoadEntry(const LoadRequest* request);
void AddLoadEntryByName(int32_t type, const char* name);
int32_t IsLoadListed(const LoadRequest* request);
void ClearLoadedObjectTables();

// The directory record of an entry: its pack's record of the same name, or for a loose file the
// first loose record with the same name up to the first '.', without regard to case. Null when none.
const ModelDirectoryRecord* FindModelTableEntry(const LoadListEntry* entry);

// Orders the load list by pack type, then by the record's offset within a type, keeping the order of
// addition where they are equal, so each pack is read in one forward pass. False (nothing changed)
// when an entry has no directory record.
bool SortLoadList();

// The loaded-list position of an entry of the same type and name, or -1.
int32_t FindLoadedEntry(const LoadListEntry& entry);

// The request's name after the extension and case rules; false when it does not fit an entry.
bool NormaliseModelName(const char* name, char (&out)[kModelNameSize]);
