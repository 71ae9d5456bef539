// The dungeons of the data set's worlds (the demo area of save slot 0 and data/OnlineEvent.dat) hold
// the objects of their rooms' gimmick files, and every saved world is what generating it again with
// the build's pack open gives.
#include "SaveData.h"

#include "data/PackArchive.h"
#include "area/AreaData.h"
#include "area/DungeonFloor.h"
#include "area/FieldLayout.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/RoomFiles.h"
#include "area/SaveFiles.h"
#include "area/WorldData.h"
#include "game/records/GameRecords.h"
#include "platform/ByteReader.h"
#include "platform/CRand.h"
#include "support/TempDir.h"
#include "RunMkdata.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include "support/BuildPaths.h"

namespace {

const std::string kData = std::string(BinaryDir()) + "/data";
const std::string kDemoArea = std::string(BinaryDir()) + "/run-template/save/AreaData00.dat";

// The build's pack as the rooms' source, for as long as the object lives.
class BuildPackRooms : public IRoomFileSource {
public:
    BuildPackRooms()
    {
        m_open = m_pack.Open(kData + "/pack.bin") == CPackArchive::kOpenOk;
        SetRoomFileSource(this);
    }
    ~BuildPackRooms() override { SetRoomFileSource(nullptr); }
    bool Open() const { return m_open; }
    bool ReadEntry(const std::string& name, std::vector<uint8_t>& out) const override
    {
        return m_pack.ReadEntry(name.c_str(), out) == 1;
    }

private:
    CPackArchive m_pack;
    bool m_open = false;
};

// Rooms with no files at all: what the data set was generated with before.
class NoRooms : public IRoomFileSource {
public:
    NoRooms() { SetRoomFileSource(this); }
    ~NoRooms() override { SetRoomFileSource(nullptr); }
    bool ReadEntry(const std::string&, std::vector<uint8_t>&) const override { return false; }
};

bool LoadDemoArea(CAreaData& area)
{
    std::vector<uint8_t> body;
    uint8_t digest[16];
    if (ReadCheckedFileBody(kDemoArea, body, digest) != CheckedReadResult::Ok)
        return false;
    plat::ByteReader in(body);
    return area.ReadAreaDataBody(in) == 1;
}

std::vector<uint8_t> WorldBytes(const CWorldData& world)
{
    plat::ByteWriter out;
    world.Write(out);
    return out.Bytes();
}


bool HasObjectAt(const CDungeonRoom& room, const GimmickSpot& spot, const std::function<bool(uint8_t)>& type)
{
    for (const CRoomObject* o : room.objects)
        if (type(o->type) && o->x == spot.x && o->z == spot.z && (o->stateFlags & 1))
            return true;
    return false;
}

struct Tally {
    int rooms = 0; // rooms whose gimmick file was checked
    int portals = 0; // portal records found as portals
    int objects = 0;
};

// Every room of the world's dungeons against its gimmick file from the pack.
void CheckWorld(const CWorldData& world, const CPackArchive& pack, Tally& tally)
{
    for (const CDungeonLayout* layout : { world.Dungeon1(), world.Dungeon2() }) {
        if (!layout)
            continue;
        const int32_t kind = layout->Kind();
        // Kind 8 reads no breakables, and kind 9 defines none.
        const bool breakables = kind != 8 && kind != 9 && kind <= 11;
        for (int32_t f = 0; f < layout->FloorCount(); ++f) {
            const CDungeonFloor* floor = layout->Floor(f);
            ASSERT_NE(floor, nullptr);
            for (const CDungeonRoom* room : floor->Rooms()) {
                // A boss room and its aisle lose their objects on purpose.
                if (room->bossRole != 0)
                    continue;
                // Every other room has a model, or it would have no gimmick file to ask for.
                const char* model = room->GetModelName(kind);
                ASSERT_NE(model, nullptr) << "room " << int(room->number) << " of floor " << f;
                SCOPED_TRACE(std::string(model) + " in world " + std::to_string(world.Id1()) + " "
                    + std::to_string(world.Id2()) + " " + std::to_string(world.Id3()) + ", floor "
                    + std::to_string(f));
                std::vector<uint8_t> bytes;
                ASSERT_EQ(pack.ReadEntry((std::string(model) + ".gim").c_str(), bytes), 1);
                GimmickSections s;
                ASSERT_TRUE(ParseGimmickFile(bytes.data(), bytes.size(), s));
                ++tally.rooms;
                EXPECT_GE(room->gimmickCount, 2);
                tally.objects += static_cast<int>(room->objects.size());
                for (const GimmickSpot& spot : s[1]) {
                    EXPECT_TRUE(HasObjectAt(*room, spot, [](uint8_t t) { return t == 15; }))
                        << "portal at " << spot.x << " " << spot.z;
                    ++tally.portals;
                }
                for (const GimmickSpot& spot : s[2])
                    EXPECT_TRUE(HasObjectAt(*room, spot, [](uint8_t t) { return t >= 38 && t <= 44; }))
                        << "idol at " << spot.x << " " << spot.z;
                for (const GimmickSpot& spot : s[3])
                    EXPECT_TRUE(HasObjectAt(*room, spot, [](uint8_t t) { return t == 20; }))
                        << "fountain at " << spot.x << " " << spot.z;
                for (int section = 8; breakables && section <= 12; ++section)
                    for (const GimmickSpot& spot : s[section])
                        EXPECT_TRUE(HasObjectAt(*room, spot, [](uint8_t t) { return t >= 7 && t <= 14; }))
                            << "breakable of section " << section + 1 << " at " << spot.x << " " << spot.z;
            }
        }
    }
}

// Generates every world of `area` again from its words with the given rooms and compares the bytes.
// The demo area's first world has breakables added by hand (`firstWithBreakables`).
template <class Area> void ExpectRegeneratedWorldsEqual(Area& area, bool firstWithBreakables = false)
{
    // The data tool sizes enemy groups by the game records, as the program does.
    InstallGameRecordLookups();
    const std::vector<CWorldData*> saved = area.Worlds();
    for (const CWorldData* w : saved) {
        SCOPED_TRACE("world " + std::to_string(w->Id1()) + " " + std::to_string(w->Id2()) + " "
            + std::to_string(w->Id3()));
        plat::srand(WorldGimmickSeed(w->Id1(), w->Id2(), w->Id3()));
        CWorldData* fresh = area.AddWorld(w->Id1(), w->Id2(), w->Id3());
        ASSERT_NE(fresh, nullptr);
        // The field's author comment is written by hand, not generated.
        if (fresh->Field() && w->Field())
            fresh->Field()->SetMessage(w->Field()->Message());
        if (firstWithBreakables && w == saved.front()) {
            ASSERT_TRUE(AddEntryRoomBreakables(*fresh));
        }
        EXPECT_EQ(WorldBytes(*fresh), WorldBytes(*w));
        area.DeleteWorld(fresh);
    }
}

} // namespace

TEST(DemoGimmicks, TheDemoAreasRoomsHoldTheirGimmicks)
{
    CPackArchive pack;
    ASSERT_EQ(pack.Open(kData + "/pack.bin"), CPackArchive::kOpenOk);
    CAreaData area;
    ASSERT_TRUE(LoadDemoArea(area)) << area.GetLoadFailure();
    Tally tally;
    for (const CWorldData* w : area.Worlds())
        CheckWorld(*w, pack, tally);
    EXPECT_GT(tally.rooms, 0);
    EXPECT_GT(tally.portals, 0);
    EXPECT_GT(tally.objects, tally.rooms);
}

// The breakables the data tool adds to the first world's entry room are marked generated, so the
// floor keeps its whole budget of hand-placed objects for the editor.
TEST(DemoGimmicks, TheEntryRoomsBreakablesLeaveTheFloorItsBudget)
{
    CAreaData area;
    ASSERT_TRUE(LoadDemoArea(area)) << area.GetLoadFailure();
    ASSERT_FALSE(area.Worlds().empty());
    CDungeonLayout* dungeon = area.Worlds().front()->Dungeon1();
    ASSERT_TRUE(dungeon != nullptr && dungeon->FloorCount() > 0);
    CDungeonFloor* floor = dungeon->Floor(0);
    const CDungeonRoom* entry = floor->StartRoom();
    ASSERT_NE(entry, nullptr);
    int skeletons = 0;
    for (const CRoomObject* o : entry->objects)
        if (o->type == 12) {
            ++skeletons;
            EXPECT_NE(o->stateFlags & kStateGenerated, 0) << "at " << o->x << " " << o->z;
        }
    EXPECT_GE(skeletons, 24);
    floor->UpdateFreeObjectSlots();
    EXPECT_EQ(int { floor->FreeObjectSlots() }, int { kFloorObjectBudget })
        << "nothing on the floor was placed by hand";
}

TEST(DemoGimmicks, TheOnlineEventRoomsHoldTheirGimmicks)
{
    CPackArchive pack;
    ASSERT_EQ(pack.Open(kData + "/pack.bin"), CPackArchive::kOpenOk);
    COnlineEventArea events;
    events.Reset();
    ASSERT_EQ(events.Load(kData + "/OnlineEvent.dat"), 1);
    Tally tally;
    for (const CWorldData* w : events.Worlds())
        CheckWorld(*w, pack, tally);
    EXPECT_GT(tally.rooms, 0);
    EXPECT_GT(tally.portals, 0);
}

TEST(DemoGimmicks, SavedWorldsEqualAFreshGenerationWithThePackOpen)
{
    BuildPackRooms rooms;
    ASSERT_TRUE(rooms.Open());
    CAreaData area;
    ASSERT_TRUE(LoadDemoArea(area)) << area.GetLoadFailure();
    ASSERT_FALSE(area.Worlds().empty());
    ExpectRegeneratedWorldsEqual(area, true);

    COnlineEventArea events;
    events.Reset();
    ASSERT_EQ(events.Load(kData + "/OnlineEvent.dat"), 1);
    ASSERT_FALSE(events.Worlds().empty());
    ExpectRegeneratedWorldsEqual(events);
}

TEST(DemoGimmicks, AWorldGeneratedWithoutRoomFilesDiffers)
{
    // The comparison above would not notice the old fault if the objects did not show in the bytes.
    CAreaData area;
    ASSERT_TRUE(LoadDemoArea(area)) << area.GetLoadFailure();
    const CWorldData* w = area.Worlds().front();
    NoRooms none;
    plat::srand(WorldGimmickSeed(w->Id1(), w->Id2(), w->Id3()));
    CWorldData* bare = area.AddWorld(w->Id1(), w->Id2(), w->Id3());
    ASSERT_NE(bare, nullptr);
    EXPECT_NE(WorldBytes(*bare), WorldBytes(*w));
}

TEST(DemoGimmicks, MkdataRefusesAPackWithoutTheGimmickFiles)
{
    CPackArchive pack;
    ASSERT_EQ(pack.Open(kData + "/pack.bin"), CPackArchive::kOpenOk);
    std::vector<PackSource> kept;
    for (const PackEntry& e : pack.GetEntries()) {
        if (e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".gim") == 0)
            continue;
        PackSource s { e.name, std::vector<uint8_t>(e.size) };
        ASSERT_EQ(pack.ReadEntry(e, s.data.data()), 1);
        kept.push_back(std::move(s));
    }
    TempDir dir;
    ASSERT_EQ(WritePackArchive(dir.File("nogim.bin"), kept), 1);

    std::string out;
    EXPECT_EQ(RunMkdata("demo-area " + dir.File("demo") + " " + dir.File("nogim.bin"), out), 1) << out;
    EXPECT_NE(out.find(".gim is not in the pack"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir.File("demo/save/AreaData00.dat")));
    EXPECT_EQ(RunMkdata("online-events " + dir.File("ev.dat") + " " + dir.File("nogim.bin"), out), 1) << out;
    EXPECT_NE(out.find(".gim is not in the pack"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir.File("ev.dat")));
    // Without a pack there is nothing to generate with.
    EXPECT_EQ(RunMkdata("online-events " + dir.File("ev.dat") + " " + dir.File("missing.bin"), out), 1)
        << out;
    EXPECT_NE(out.find("missing.bin"), std::string::npos) << out;
}
