/*
 * Builds room set model files from generated text descriptions and keeps them loaded for the
 * dungeon tests. It also implements the room queries of the game double and installs that double
 * through a global pointer. LoadRoomSet collects every room name a kind's tables use, writes one
 * animation per name with the requested nodes, converts the text with WriteQms and parses the
 * result from memory.
 */
#include "PlayDungeonSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "area/RoomAnimation.h"
#include "qms/Qms.h"

namespace playdungeon_test {

namespace {

// Owns every loaded model file until UnloadRoomSets clears the list.
std::vector<std::unique_ptr<CModelFile>>& Files()
{
    static std::vector<std::unique_ptr<CModelFile>> files;
    return files;
}

// Kinds share statue node names in pairs, and kinds 8 and 9 share one. Kinds 10, 11 and any other
// value fall to the default name.
const char* StatueNodeOf(int32_t kind)
{
    switch (kind) {
    case 0:
    case 4:
        return "ANM_sd1m0n90";
    case 1:
    case 5:
        return "ANM_sd2m0n90";
    case 2:
    case 6:
        return "ANM_sd3m0n90";
    case 3:
    case 7:
        return "ANM_sd5m0n90";
    case 8:
    case 9:
        return "ANM_sd4m0n80";
    default:
        return "ANM_sdbm0n90";
    }
}

std::string Num(float v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", static_cast<double>(v));
    return b;
}

} // namespace

std::vector<RoomNode> DefaultRoomNodes()
{
    return { { "OBJ_0ppp", 0, -1000, 0, 0 }, { "OBJ_0ppi01", 600, 600, 0, 90 },
        { "OBJ_0ppm01", -600, -600, 0, 0 } };
}

CModelFile* LoadRoomSet(const std::string& fileName, int32_t kind, const std::vector<RoomNode>& nodes,
    const std::string& extraObjects, const std::string& extraAnimations)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    auto add = [&](const char* n) {
        if (n && seen.insert(n).second)
            names.emplace_back(n);
    };
    // Size codes 0 to 2, with the play table before the world table. Null tables are skipped. The
    // set drops repeated names but keeps the order in which names were first seen.
    for (int32_t s = 0; s < 3; ++s)
        for (const RoomAnimationRecord* t : { GetPlayRoomSetsBySize(kind, s), GetRoomSetsBySize(kind, s) }) {
            const int32_t count = GetRoomSetCountBySize(kind, s);
            for (int32_t i = 0; t && i < count; ++i)
                for (int32_t k = 0; k < t[i].nameCount; ++k)
                    add(t[i].names[k]);
        }
    add(StatueNodeOf(kind));
    std::string d = "file " + fileName + "\nsubfile \"_" + fileName + "\"\n";
    std::set<std::string> objects;
    for (const RoomNode& n : nodes)
        if (objects.insert(n.name).second)
            d += "object " + n.name + (n.model.empty() ? "" : " model " + n.model) + "\n";
    d += extraObjects;
    for (const std::string& name : names) {
        d += "animation " + name + " frames 2\n";
        // Every animation gets constant keys for every node, duplicates included. Only the object
        // declarations above are deduplicated by name.
        for (const RoomNode& n : nodes) {
            d += "keys object " + n.name + "\ntranslation const " + Num(n.x) + " " + Num(n.y) + " " + Num(n.z)
                + "\nrotation const 0 0 " + Num(n.turnZ) + "\nendkeys\n";
        }
        d += "frame 1\nstop\nendanim\n";
    }
    d += extraAnimations;
    d += "end\n";
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    std::string error;
    // A conversion failure is reported as a test failure with its message, but the file is still
    // parsed from whatever bytes were written.
    EXPECT_TRUE(qms::WriteQms(d, *bytes, error)) << error;
    auto file = std::make_unique<CModelFile>();
    file->Stream()->InitOverMemory(bytes->data(), bytes->size());
    file->Parse();
    // The stream reads straight from this buffer, so every buffer is kept for the life of the
    // process. UnloadRoomSets clears only the files.
    static std::vector<std::shared_ptr<std::vector<uint8_t>>> keep;
    keep.push_back(bytes);
    Files().push_back(std::move(file));
    return Files().back().get();
}

void UnloadRoomSets()
{
    Files().clear();
}

int32_t DungeonGame::CountCirclesInRoom(int32_t floor, int32_t room)
{
    auto it = circlesIn.find({ floor, room });
    return it == circlesIn.end() ? 0 : it->second;
}

bool DungeonGame::IsRoomClear(int32_t floor, int32_t room)
{
    return !busyRooms.count({ floor, room });
}

// Ignores the mask. While hasIdol is set, it copies idolAt into the caller's location and returns
// this object's address as a non-null result; otherwise it returns null.
CActor* DungeonGame::FindPlacedObjectByKind(uint32_t, int16_t location[4])
{
    if (!hasIdol)
        return nullptr;
    for (int i = 0; i < 4; ++i)
        location[i] = idolAt[i];
    return reinterpret_cast<CActor*>(this);
}

bool DungeonGame::HasRoomRecord(int32_t area, int32_t dungeon, int32_t floor, int32_t room)
{
    return roomRecords.count({ area, dungeon, floor, room }) > 0;
}

// The pointer is cleared to null on destruction rather than restored, so the double can be reached
// only while a scope is alive.
GameScope::GameScope()
{
    g_pAreaGameServices = &game;
}
GameScope::~GameScope()
{
    g_pAreaGameServices = nullptr;
}

DungeonAreaSetup GeneratedSetup(int32_t kind, int32_t floors, int32_t budget)
{
    DungeonAreaSetup s;
    s.kind = kind;
    s.floorCount = floors;
    s.roomBudget = budget;
    s.location = AreaLocation { 2, 0, 0, 0 };
    return s;
}

// Index k of this table is the file for dungeon kind k. All twelve are loaded once per suite and
// unloaded by TearDownTestSuite.
void AllRoomSetsTest::SetUpTestSuite()
{
    static const char* const kRoomSetFiles[12]
        = { "sd1", "sd2", "sd3", "sd5", "sd6", "sd7", "sd8", "sda", "sd4", "sd9", "sdb", "sdba" };
    for (int32_t k = 0; k < 12; ++k)
        LoadRoomSet(kRoomSetFiles[k], k, DefaultRoomNodes());
}

} // namespace playdungeon_test
