/*
 * Helpers for the area tests. RecordingSink appends every byte it is handed to a vector, so a test
 * can inspect exactly what a digest received. WorldHasher folds bytes into a 64-bit FNV-1a value.
 * HashField and HashWorld feed the hasher a world's ids, settings, seeds, level, heights, hill
 * cells and anchored objects in one fixed order. Two generations that agree on all of these give
 * the same hash, and a change to any hashed value or to the feeding order alters it.
 */
#pragma once
// Helpers shared by the area tests: a recording digest sink and a stable hash of a world's content.
#include <cstdint>
#include <cstring>
#include <vector>

#include "area/ByteStream.h"
#include "area/FieldLayout.h"
#include "area/WorldData.h"

struct RecordingSink : IDigestSink {
    std::vector<uint8_t> bytes;
    void Update(const void* data, size_t size) override
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
};

// FNV-1a over everything a generated world is made of: ids, settings, heights, hills and objects.
class WorldHasher {
public:
    void Add(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            // The byte is XORed in before the prime multiply. Because of that order, the same
            // bytes fed in a different order generally give a different value.
            m_hash ^= p[i];
            m_hash *= 1099511628211ull;
        }
    }
    // The value's in-memory bytes are hashed. The width and byte order of T therefore take part in
    // the result.
    template <class T> void AddValue(T v) { Add(&v, sizeof v); }
    uint64_t Value() const { return m_hash; }

private:
    // This is the 64-bit FNV offset basis. A hasher with nothing added returns this value.
    uint64_t m_hash = 1469598103934665603ull;
};

// The whole height grid is hashed first. Then, for each layout cell, its hill value goes in, and
// so does any object anchored there. Passing withWalls as false leaves out type-4 objects on field
// type 1, so two fields can be compared apart from those objects.
inline void HashField(WorldHasher& h, const CFieldLayout& f, bool withWalls = true)
{
    for (int32_t x = 0; x < kHeightSamples; ++x)
        for (int32_t z = 0; z < kHeightSamples; ++z)
            h.AddValue(f.GetHeight(x, z));
    for (int32_t x = 0; x < kLayoutCells; ++x)
        for (int32_t z = 0; z < kLayoutCells; ++z) {
            h.AddValue(f.HillCell(x, z));
            const CFieldObject* o = f.AnchorAt(x, z);
            if (!o || (!withWalls && o->type == 4 && f.GetFieldType() == 1))
                continue;
            const uint8_t b[7] = {o->type, o->variant, o->x, o->z, o->extentX, o->extentZ, o->flags};
            h.Add(b, 7);
            h.AddValue(o->height);
            // Spawn points, which are objects of type 8, also contribute every entry of their
            // choice list.
            if (o->type == 8)
                for (int32_t c : static_cast<const CFieldSpawnPoint*>(o)->choices)
                    h.AddValue(c);
        }
}

inline uint64_t HashWorld(const CWorldData& w)
{
    WorldHasher h;
    h.AddValue(w.Id1());
    h.AddValue(w.Id2());
    h.AddValue(w.Id3());
    h.AddValue(w.Seed());
    const WorldSettings& s = w.Settings();
    // The nine settings go in as listed. Reordering this list changes every stored golden hash.
    for (int32_t v : {s.fieldType, s.size, s.subKind, s.hills, s.density, s.level, s.offset1, s.offset2, s.spawnClass})
        h.AddValue(v);
    h.AddValue(w.Level());
    h.AddValue(w.DungeonSeed1());
    h.AddValue(w.DungeonSeed2());
    // A world without a field is hashed on its ids, settings, level and seeds only.
    if (w.Field())
        HashField(h, *w.Field());
    return h.Value();
}
