/*
 * Keeps the process-wide load, loaded and loose-file tables and the operations on them. Every
 * request goes through Add: it normalises the name, refuses overflow and duplicates, records a
 * loose file's directory record, and rewrites the slot after the new entry as the end marker.
 * SortLoadList orders the requests by pack and offset using FindModelTableEntry, which looks in a
 * pack's directory or in the loose records. FindLoadedEntry matches an entry against the list of
 * the last successful load.
 */
#include "loader/LoadList.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Type -1 with the zero-padded name "NULL" marks an empty entry and the end of a list.
void SetEmpty(LoadListEntry& e)
{
    e.type = -1;
    std::memset(e.name, 0, sizeof e.name);
    std::memcpy(e.name, "NULL", 4);
}

// FindModelTableEntry stops its scan at the first loose record named "NULL", so unused records
// must keep this name.
void SetEmpty(ModelDirectoryRecord& r)
{
    std::memset(r.name, 0, sizeof r.name);
    std::memcpy(r.name, "NULL", 4);
    r.offset = r.storedSize = r.unpackedSize = 0;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// The part of a name before its first '.', upper case.
std::string Stem(const char* name)
{
    std::string s;
    for (const char* p = name; *p && *p != '.'; ++p)
        s += Upper(*p);
    return s;
}

// Zeroes every table, then marks each load, loaded and loose slot empty, so a fresh list already
// ends at slot 0.
struct TablesHolder {
    LoaderTables t;
    TablesHolder()
    {
        std::memset(&t, 0, sizeof t);
        for (uint32_t i = 0; i < kLoadListSlots; ++i) {
            SetEmpty(t.load[i]);
            SetEmpty(t.loaded[i]);
        }
        for (uint32_t i = 0; i < kLooseFileSlots; ++i)
            SetEmpty(t.loose[i]);
    }
};

bool Add(int32_t type, const char* name, bool upperLoose)
{
    LoaderTables& t = GetLoaderTables();
    // Stopping at 127 leaves slot 127 free for the end marker written below.
    if (t.loadCount >= kMaxLoadRequests)
        return false;
    if (type < 0 || type > kLooseFileType || !name)
        return false;
    char normal[kModelNameSize];
    if (!NormaliseModelName(name, normal))
        return false;  // longer than an entry holds: it could never be found
    // Duplicates are found by normalised name alone, whatever the type: "tree" and "TREE.qms" both
    // become "TREE.QMS" and count as one request.
    for (uint32_t i = 0; i < t.loadCount; ++i)
        if (std::strcmp(t.load[i].name, normal) == 0)
            return false;
    if (type == kLooseFileType) {
        // The record keeps the raw name rather than the normalised one, so the raw name must fit
        // as well.
        if (t.looseCount >= kLooseFileSlots || std::strlen(name) >= kModelNameSize)
            return false;
        ModelDirectoryRecord& r = t.loose[t.looseCount++];
        std::memset(r.name, 0, sizeof r.name);
        for (size_t i = 0; name[i]; ++i)
            r.name[i] = upperLoose ? Upper(name[i]) : name[i];
        r.offset = 0;
        r.storedSize = UINT32_MAX;  // the length of the file
        r.unpackedSize = 0;
    }
    LoadListEntry& e = t.load[t.loadCount++];
    e.type = type;
    std::memcpy(e.name, normal, sizeof e.name);
    // Safe because loadCount is at most 127 after the increment, within the 128 slots.
    SetEmpty(t.load[t.loadCount]);
    return true;
}

} // namespace

LoaderTables& GetLoaderTables()
{
    static TablesHolder holder;
    return holder.t;
}

// Example: "tree" has no '.', becomes "tree.qms" and is stored as "TREE.QMS"; "rock.gz" keeps its
// extension as "ROCK.GZ". Fails when the result plus its terminator exceeds kModelNameSize.
bool NormaliseModelName(const char* name, char (&out)[kModelNameSize])
{
    std::string s(name);
    if (s.find('.') == std::string::npos)
        s += ".qms";
    if (s.size() >= kModelNameSize)
        return false;
    std::memset(out, 0, sizeof out);
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = Upper(s[i]);
    return true;
}

// Leaves the loaded list and the objects table as they are, so the last load's models remain for
// UnloadUnwantedObjects to compare against. Clearing prepared lets that comparison run again.
void ResetLoadList()
{
    LoaderTables& t = GetLoaderTables();
    for (uint32_t i = 0; i < kLoadListSlots; ++i)
        SetEmpty(t.load[i]);
    for (uint32_t i = 0; i < kLooseFileSlots; ++i)
        SetEmpty(t.loose[i]);
    t.loadCount = 0;
    t.looseCount = 0;
    t.prepared = false;
}

void AddLoadEntries(const LoadRequest* requests)
{
    if (!requests)
        return;
    // A request that Add refuses is skipped and the ones after it are still added.
    for (const LoadRequest* r = requests; r->type >= 0 && r->name; ++r) {
        if (GetLoaderTables().loadCount >= kMaxLoadRequests)
            break;
        Add(r->type, r->name, false);
    }
}

void AddLoadEntry(const LoadRequest* request)
{
    if (!request || request->type == -1 || !request->name)
        return;
    Add(request->type, request->name, false);
}

// Only this path upper-cases a loose record's name.
void AddLoadEntryByName(int32_t type, const char* name) { Add(type, name, true); }

int32_t IsLoadListed(const LoadRequest* request)
{
    if (!request || !request->name)
        return 0;
    char normal[kModelNameSize];
    if (!NormaliseModelName(request->name, normal))
        return 0;
    const LoaderTables& t = GetLoaderTables();
    for (uint32_t i = 0; i < t.loadCount; ++i)
        if (std::strcmp(t.load[i].name, normal) == 0)
            return 1;
    return 0;
}

void ClearLoadedObjectTables()
{
    LoaderTables& t = GetLoaderTables();
    std::memset(t.objects, 0, sizeof t.objects);
}

const ModelDirectoryRecord* FindModelTableEntry(const LoadListEntry* entry)
{
    if (!entry)
        return nullptr;
    if (entry->type >= 0 && entry->type < kModelPackCount)
        return FindPackRecord(entry->type, entry->name);
    if (entry->type != kLooseFileType)
        return nullptr;
    LoaderTables& t = GetLoaderTables();
    const std::string stem = Stem(entry->name);
    // Loose names are compared on their part before the first '.', in upper case, so the entry
    // "ROCK.QMS" finds the record "rock.gz".
    for (uint32_t i = 0; i < kLooseFileSlots; ++i) {
        if (std::strcmp(t.loose[i].name, "NULL") == 0)
            break;
        if (Stem(t.loose[i].name) == stem)
            return &t.loose[i];
    }
    return nullptr;
}

bool SortLoadList()
{
    LoaderTables& t = GetLoaderTables();
    struct Keyed {
        LoadListEntry entry;
        uint32_t offset;
    };
    // Works on copies, so returning on a missing record leaves the list unchanged.
    Keyed keyed[kLoadListSlots];
    for (uint32_t i = 0; i < t.loadCount; ++i) {
        const ModelDirectoryRecord* r = FindModelTableEntry(&t.load[i]);
        if (!r)
            return false;
        keyed[i] = {t.load[i], r->offset};
    }
    // Example: (type 2, offset 900), (type 0, offset 50), (type 2, offset 100) sort to type 0,
    // then type 2 at 100, then type 2 at 900. Loose records all have offset 0, so they keep their
    // order of addition.
    std::stable_sort(keyed, keyed + t.loadCount, [](const Keyed& a, const Keyed& b) {
        if (a.entry.type != b.entry.type)
            return a.entry.type < b.entry.type;
        return a.offset < b.offset;
    });
    for (uint32_t i = 0; i < t.loadCount; ++i)
        t.load[i] = keyed[i].entry;
    return true;
}

int32_t FindLoadedEntry(const LoadListEntry& entry)
{
    const LoaderTables& t = GetLoaderTables();
    // Both type and name must match, so the same name in two packs makes two separate entries.
    for (uint32_t j = 0; j < t.loadedCount; ++j)
        if (t.loaded[j].type == entry.type && std::strcmp(t.loaded[j].name, entry.name) == 0)
            return int32_t(j);
    return -1;
}
