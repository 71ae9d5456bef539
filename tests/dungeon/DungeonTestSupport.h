#pragma once
// Shared pieces of the dungeon tests: a world with the 109/1021 generator, a digest sink, and room
// file sources (an in-memory table, and the data set built from data-src/rooms).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "area/ByteStream.h"
#include "area/DungeonLayout.h"
#include "area/DungeonWorld.h"
#include "area/RoomFiles.h"

class TestWorld : public IDungeonWorld {
public:
    explicit TestWorld(uint32_t seed = 0) : state(seed) {}
    uint32_t Random(uint32_t n) override
    {
        ++draws;
        state = state * 109u + 1021u;
        state %= 0xFFFFFFFEu;
        return n ? state % n : 0;
    }
    int32_t GetTableKind() const override { return tableKind; }
    int32_t Id1() const override { return id1; }
    void GetEnemyIds(int32_t ids[3], int32_t extra, int32_t) const override
    {
        for (int i = 0; i < 3; ++i)
            ids[i] = 100 + extra + i;
    }
    int32_t GetItemTable(const uint32_t** table, int32_t category, int32_t extra) const override
    {
        *table = nullptr;
        return itemLevel + category + extra;
    }

    uint32_t state;
    uint64_t draws = 0;
    int32_t tableKind = 2;
    int32_t id1 = 1;
    int32_t itemLevel = 40;
};

// FNV-1a over everything fed, 64 bits.
class FnvSink : public IDigestSink {
public:
    void Update(const void* data, size_t size) override
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash ^= p[i];
            hash *= 1099511628211ull;
        }
    }
    uint64_t hash = 1469598103934665603ull;
};

// The digest of everything a layout holds.
inline uint64_t FullDigest(const CDungeonLayout& layout)
{
    FnvSink s;
    layout.FeedFullDigest(s);
    return s.hash;
}

class MapRoomFiles : public IRoomFileSource {
public:
    bool ReadEntry(const std::string& name, std::vector<uint8_t>& out) const override
    {
        std::string key = Lower(name);
        auto it = files.find(key);
        if (it == files.end())
            return false;
        out = it->second;
        return true;
    }
    void Put(const std::string& name, std::vector<uint8_t> data) { files[Lower(name)] = std::move(data); }
    static std::string Lower(std::string s)
    {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return s;
    }
    std::map<std::string, std::vector<uint8_t>> files;
};

// The room files of the data set, built once from data-src/rooms.
const MapRoomFiles& DataSetRoomFiles();

// Installs a room file source for the life of the object.
class ScopedRoomFiles {
public:
    explicit ScopedRoomFiles(const IRoomFileSource* source) { SetRoomFileSource(source); }
    ~ScopedRoomFiles() { SetRoomFileSource(nullptr); }
};
