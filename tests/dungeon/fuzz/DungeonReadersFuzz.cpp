// Feeds outside bytes to the readers of dungeon blocks, room blocks, attribute files and gimmick
// files. The first byte picks the reader; a dungeon that reads is written back and read again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "area/ByteStream.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/DungeonWorld.h"
#include "area/RoomAttrMap.h"
#include "area/RoomFiles.h"

namespace {

class FuzzWorld : public IDungeonWorld {
public:
    // Steps a linear congruential state on every call with n above 0 and reduces it mod n; n of 0
    // returns 0 without stepping, which avoids a division by zero. From state 1, Random(10) makes
    // state 1130 and returns 0.
    uint32_t Random(uint32_t n) override { return n ? (state = state * 109u + 1021u) % n : 0; }
    int32_t GetTableKind() const override { return 2; }
    int32_t Id1() const override { return 1; }
    void GetEnemyIds(int32_t ids[3], int32_t, int32_t) const override { ids[0] = ids[1] = ids[2] = 1; }
    int32_t GetItemTable(const uint32_t** table, int32_t, int32_t) const override
    {
        *table = nullptr;
        return 10;
    }
    uint32_t state = 1;
};

// Answers every entry name with the same fuzz bytes, so whichever file a reader asks for, it reads
// the input.
class OneFile : public IRoomFileSource {
public:
    OneFile(const uint8_t* d, size_t n) : bytes(d, d + n) {}
    bool ReadEntry(const std::string&, std::vector<uint8_t>& out) const override
    {
        out = bytes;
        return true;
    }
    std::vector<uint8_t> bytes;
};

// Discards what it is given: the digest walk runs, but its result is not checked.
class Sink : public IDigestSink {
public:
    void Update(const void*, size_t) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no selector byte.
    if (size == 0)
        return 0;
    // The first byte picks the reader: byte 7 gives 3, which goes to the gimmick case under
    // default.
    const uint8_t selector = data[0] % 4;
    const uint8_t* body = data + 1;
    const size_t n = size - 1;
    FuzzWorld world;
    switch (selector) {
    case 0: {
        CDungeonLayout layout(&world);
        ByteReader in(body, n);
        if (layout.Read(in)) {
            Sink sink;
            layout.FeedFullDigest(sink);
            layout.IsPlayable();
            ByteWriter out;
            layout.Write(out);
            CDungeonLayout again(&world);
            ByteReader back(out.Bytes());
            // A layout that read once must read again from what it wrote; the trap turns a failed
            // round trip into a crash the fuzzer reports.
            if (!again.Read(back))
                __builtin_trap();
        }
        break;
    }
    case 1: {
        CDungeonLayout layout(&world);
        // The same first body byte is used for the kind (mod 12) and is then read again as part of
        // the room.
        layout.SetKind(n ? body[0] % 12 : 0);
        CDungeonRoom room(nullptr, &layout.Grid());
        ByteReader in(body, n);
        if (room.Read(in)) {
            layout.Grid().MarkRoom(&room);
            room.CanPlaceObject(CRoomObject{});
        }
        break;
    }
    case 2: {
        OneFile file(body, n);
        SetRoomFileSource(&file);
        CRoomAttrMap map;
        if (map.Load("ANM_sd1m0n00"))
            map.BuildOutline();
        // Cleared before the local file goes out of scope, so the global source does not keep
        // pointing at it.
        SetRoomFileSource(nullptr);
        break;
    }
    default: {
        OneFile file(body, n);
        SetRoomFileSource(&file);
        CDungeonLayout layout(&world);
        layout.SetKind(0);
        layout.SetFloorCount(1);
        CDungeonRoom room(nullptr, &layout.Grid());
        room.PlaceAt(10, 10, 2, 1);
        room.PlaceGimmicks(&world, &layout, 1);
        SetRoomFileSource(nullptr);
        break;
    }
    }
    return 0;
}
