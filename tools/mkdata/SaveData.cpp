#include "SaveData.h"

#include "data/PackArchive.h"
#include "area/AreaData.h"
#include "area/AreaWord.h"
#include "area/DungeonFloor.h"
#include "area/DungeonGrid.h"
#include "area/FieldLayout.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/RoomAttrMap.h"
#include "area/RoomFiles.h"
#include "area/SaveFiles.h"
#include "area/WorldData.h"
#include "EventWorlds.h"
#include "SaveDescribe.h"
#include "data/SystemSettings.h"
#include "game/records/GameRecords.h"
#include "platform/CRand.h"
#include "platform/Cp932.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "mkdata: %s\n", message.c_str());
    return 1;
}

struct WordTriple {
    int32_t id1, id2, id3;
};

// The room files of the pack archive the same build wrote. A gimmick file that a room asks for and
// the pack lacks, or that does not parse, is noted: the room would silently get no objects, and
// loading never places them later, so the build must fail instead.
class PackRoomFiles : public IRoomFileSource {
public:
    explicit PackRoomFiles(const CPackArchive& pack) : m_pack(pack) { SetRoomFileSource(this); }
    ~PackRoomFiles() override { SetRoomFileSource(nullptr); }
    PackRoomFiles(const PackRoomFiles&) = delete;
    PackRoomFiles& operator=(const PackRoomFiles&) = delete;

    bool ReadEntry(const std::string& name, std::vector<uint8_t>& out) const override
    {
        const bool found = m_pack.ReadEntry(name.c_str(), out) == 1;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".gim") == 0) {
            GimmickSections sections;
            if (!found)
                m_faults.insert(name + " is not in the pack");
            else if (!ParseGimmickFile(out.data(), out.size(), sections))
                m_faults.insert(name + " does not parse");
        }
        return found;
    }

    void Note(const std::string& fault) const { m_faults.insert(fault); }
    // The faults seen so far, one per line; empty when every room found its gimmick file.
    std::string Faults() const
    {
        std::string text;
        for (const std::string& f : m_faults)
            text += "\n  " + f;
        return text;
    }

private:
    const CPackArchive& m_pack;
    mutable std::set<std::string> m_faults;  // generation runs on one thread
};

// A room that no table gives a model never asks for a gimmick file; apart from the boss room and
// its aisle, which drop their objects anyway, that is a fault of the tables the build must not hide.
void NoteRoomsWithoutModel(const std::vector<CWorldData*>& worlds, const PackRoomFiles& rooms)
{
    for (const CWorldData* w : worlds) {
        for (const CDungeonLayout* layout : {w->Dungeon1(), w->Dungeon2()}) {
            for (int32_t f = 0; layout && f < layout->FloorCount(); ++f) {
                const CDungeonFloor* floor = layout->Floor(f);
                if (!floor)
                    continue;
                for (const CDungeonRoom* r : floor->Rooms())
                    if (r->bossRole == 0 && !r->GetModelName(layout->Kind()))
                        rooms.Note("world " + std::to_string(w->Id1()) + " " + std::to_string(w->Id2()) +
                                   " " + std::to_string(w->Id3()) + ", floor " + std::to_string(f) +
                                   ", room " + std::to_string(r->number) + " has no room model");
            }
        }
    }
}

bool OpenRoomPack(CPackArchive& pack, const std::string& path)
{
    if (pack.Open(path) == CPackArchive::kOpenOk)
        return true;
    Fail(path + ": cannot be opened as a pack archive; the worlds need its room files");
    return false;
}

// Adds a world with its objects drawn from the seed of its words (see WorldGimmickSeed).
template <class Area> CWorldData* AddSeededWorld(Area& area, int32_t id1, int32_t id2, int32_t id3)
{
    plat::srand(WorldGimmickSeed(id1, id2, id3));
    return area.AddWorld(id1, id2, id3);
}

// Walks the built-in word combinations in a fixed order and keeps, per field type, the first
// `perType` worlds of that type, so the choice is the same on every build.
std::vector<WordTriple> PickWorlds(int perType, bool reverse)
{
    CAreaData probe;
    probe.Reset();
    int found[kFieldTypeCount] = {};
    std::vector<WordTriple> picked;
    for (int32_t i = 0; i < kBuiltInWordsPerList * kBuiltInWordsPerList * kBuiltInWordsPerList; ++i) {
        const int32_t n = reverse ? 511 - i : i;
        const WordTriple t { GetBuiltInWord(0, n / 64).id, GetBuiltInWord(1, (n / 8) % 8).id,
            GetBuiltInWord(2, n % 8).id };
        CWorldData* world = probe.AddWorld(t.id1, t.id2, t.id3);
        if (!world)
            break;
        const int32_t type = world->Settings().fieldType;
        probe.DeleteWorld(world);
        if (type >= 0 && type < kFieldTypeCount && found[type] < perType) {
            ++found[type];
            picked.push_back(t);
        }
    }
    return picked;
}

// Points the program's save code at OUT_DIR for the duration of a command.
struct SaveTarget {
    explicit SaveTarget(const std::string& dir)
    {
        SetSaveDirectory(dir + "/save");
        GetSystemSettings().Reset();
        GetSystemSettings().SetDirectory(dir);
    }
    ~SaveTarget()
    {
        SetSaveDirectory("save");
        GetSystemSettings().SetDirectory("");
    }
};

std::string Shown(const std::string& cp932)
{
    return plat::ToUtf8(cp932);
}

void DumpWords(FILE* f, const CAreaWordData& words)
{
    for (int32_t list = 0; list < 3; ++list) {
        std::fprintf(f, "words list %d: %zu\n", list + 1, words.List(list).size());
        for (const AreaWord* w : words.List(list))
            std::fprintf(f,
                "  id %d \"%s\" sort %u type %d size %d sub %d hills %d density %d level %d offsets %d %d "
                "spawn %d\n",
                w->id, Shown(w->text).c_str(), w->sortValue, w->fieldType, w->size, w->subKind, w->hills,
                w->density, w->level, w->offset1, w->offset2, w->spawnClass);
    }
}

void DumpWorlds(FILE* f, const std::vector<CWorldData*>& worlds)
{
    std::fprintf(f, "worlds: %zu\n", worlds.size());
    for (const CWorldData* w : worlds) {
        const WorldSettings& s = w->Settings();
        std::fprintf(f,
            "  world %d %d %d: type %d size %d sub %d hills %d density %d level %d offsets %d %d spawn %d "
            "seed %u event %u field %s dungeons %d%d playable %d\n",
            w->Id1(), w->Id2(), w->Id3(), s.fieldType, s.size, s.subKind, s.hills, s.density, s.level,
            s.offset1, s.offset2, s.spawnClass, w->Seed(), w->EventFlag(), w->Field() ? "yes" : "no",
            w->Dungeon1() ? 1 : 0, w->Dungeon2() ? 1 : 0, w->IsPlayable() ? 1 : 0);
        std::fputs(DescribeWorld(*w).c_str(), f);
    }
}

void DumpLog(FILE* f, const char* title, const CVisitorLog& log)
{
    std::fprintf(f, "%s: running number %u, %zu days\n", title, log.GetRunningNumber(), log.Days().size());
    for (const CVisitorDay* day : log.Days()) {
        std::fprintf(
            f, "  %04d-%02d-%02d: %zu visits\n", day->year, day->month, day->day, day->entries.size());
        for (const VisitEntry& e : day->entries)
            std::fprintf(f, "    #%u %02u:%02u \"%s\" type %u\n", e.number, e.hour, e.minute,
                Shown(e.name).c_str(), e.typeByte);
    }
}

int DumpAreaData(FILE* f, ByteReader& in)
{
    CAreaData area;
    if (!area.ReadAreaDataBody(in))
        return Fail("the AreaData body does not read: " + Shown(area.GetLoadFailure()));
    std::fprintf(f, "AreaData\nidentifier %08" PRIX32 " %08" PRIX32 "\nname \"%s\"\ncomment \"%s\"\n",
        area.identifier[0], area.identifier[1], Shown(area.GetName()).c_str(),
        Shown(area.GetComment()).c_str());
    std::fprintf(f, "flags %u password %s home town %u editor byte %u plays %u total %u average level %d\n",
        area.flags, area.entryPassword[0] ? "set" : "none", area.homeTown, area.editorByte, area.playCount,
        area.playTotal, area.GetAverageLevel());
    std::fprintf(f, "levels");
    for (uint8_t v : area.level)
        std::fprintf(f, " %u", v);
    std::fprintf(f, "\nexperience");
    for (uint32_t v : area.experience)
        std::fprintf(f, " %u", v);
    std::fprintf(f, "\n");
    DumpWords(f, area.Words());
    std::fprintf(f, "ranking boards: %zu\n", area.Rankings().Boards().size());
    for (const CRankingBoard* b : area.Rankings().Boards()) {
        std::fprintf(f, "  board %d %d:\n", b->key1, b->key2);
        for (int i = 0; i < b->count; ++i)
            std::fprintf(
                f, "    %d. \"%s\" %u ms\n", i + 1, Shown(b->entries[i].name).c_str(), b->entries[i].time);
    }
    DumpWorlds(f, area.Worlds());
    return 0;
}

int DumpAreakif(FILE* f, const std::vector<uint8_t>& body)
{
    CAreaData area;
    // The identifier ties the file to its AreaData file; the dump takes it from the file itself.
    if (body.size() >= 13) {
        ByteReader id(body.data() + 5, 8);
        area.identifier[0] = id.GetU32();
        area.identifier[1] = id.GetU32();
    }
    ByteReader in(body);
    if (!area.ReadAreakifBody(in))
        return Fail("the Areakif body does not read");
    std::fprintf(f, "Areakif\nidentifier %08" PRIX32 " %08" PRIX32 "\nkif byte %u\n", area.identifier[0],
        area.identifier[1], area.kifByte);
    DumpLog(f, "visitor log 1", area.VisitorLog1());
    DumpLog(f, "visitor log 2", area.VisitorLog2());
    std::fprintf(f, "milestone visitors: %zu\n", area.Milestones().Visitors().size());
    for (const MilestoneVisitor& m : area.Milestones().Visitors())
        std::fprintf(f, "  #%u \"%s\" %04u-%02u-%02u %02u:%02u type %u\n", m.number, Shown(m.name).c_str(),
            m.year, m.month, m.day, m.hour, m.minute, m.typeByte);
    std::fprintf(f, "greeting \"%s\"\n", Shown(area.GetGreeting()).c_str());
    return 0;
}

int DumpOnlineEvent(FILE* f, ByteReader& in)
{
    COnlineEventArea events;
    events.Reset();
    if (!events.ReadBody(in))
        return Fail("the OnlineEvent body does not read");
    std::fprintf(f, "OnlineEvent\n");
    DumpWords(f, events.Words());
    DumpWorlds(f, events.Worlds());
    return 0;
}

int DumpSystem(FILE* f, const std::string& path, bool kif)
{
    CSystemSettings settings;
    settings.SetDirectory(fs::path(path).parent_path().string());
    const std::string name = fs::path(path).filename().string();
    if (kif) {
        // LoadKif reads gamekif.dat by name from the settings' folder.
        if (name != "gamekif.dat" || !settings.LoadKif())
            return Fail(path + ": not a readable gamekif.dat");
        std::fprintf(f, "gamekif.dat\nkif written %u\n", settings.kifWritten);
    } else {
        if (name != "system.dat" || !settings.Load())
            return Fail(path + ": not a readable system.dat");
        std::fprintf(f,
            "system.dat\nserver name \"%s\"\ndisplay %dx%d refresh %d format %d full screen %d vsync %d\n",
            Shown(settings.serverName).c_str(), settings.width, settings.height, settings.refresh,
            settings.format, settings.fullScreen, settings.vsync);
    }
    for (int slot = 0; slot < CSystemSettings::kSlotCount; ++slot) {
        const uint8_t* d = kif ? settings.areaKifDigests[slot] : settings.areaDataDigests[slot];
        bool any = false;
        for (int i = 0; i < 16; ++i)
            any = any || d[i] != 0;
        if (!any)
            continue;
        std::fprintf(f, "slot %02d digest ", slot);
        for (int i = 0; i < 16; ++i)
            std::fprintf(f, "%02x", d[i]);
        std::fprintf(f, "\n");
    }
    return 0;
}

// Each breakable is made empty or holding an item the running host draws, so two runs of the host
// can be told apart by what the party finds on arrival; 24 keep two runs agreeing on all of them by
// chance below one in a million.
constexpr int32_t kEntryRoomBreakables = 24;
// A frail skeleton: the one breakable type every dungeon kind's set has.
constexpr uint8_t kEntryRoomBreakableType = 12;
constexpr float kBreakableSize = 270.0f;
constexpr float kBreakableSpacing = 450.0f;

// Whether the square of that centre and size stands on plain floor cells only (room-local frame).
bool OnFloor(const CRoomAttrMap& map, float x, float z, float size)
{
    const float half = kRoomAttrGridSize * kRoomAttrCellUnits / 2.0f;
    for (float dx : { -size / 2, 0.0f, size / 2 })
        for (float dz : { -size / 2, 0.0f, size / 2 }) {
            const int32_t column = static_cast<int32_t>((x + dx + half) / kRoomAttrCellUnits);
            const int32_t row = static_cast<int32_t>(kRoomAttrGridSize - (z + dz + half) / kRoomAttrCellUnits);
            if (map.AttributeAt(row, column) != kAttrFloor)
                return false;
        }
    return true;
}

} // namespace

uint32_t WorldGimmickSeed(int32_t id1, int32_t id2, int32_t id3)
{
    return static_cast<uint32_t>(id1) * 0x10000u + static_cast<uint32_t>(id2) * 0x100u +
           static_cast<uint32_t>(id3);
}

// The breakables go on a grid of free floor spots, nearest the room's centre first.
bool AddEntryRoomBreakables(CWorldData& world)
{
    CDungeonLayout* dungeon = world.Dungeon1();
    CDungeonFloor* floor = dungeon && dungeon->FloorCount() > 0 ? dungeon->Floor(0) : nullptr;
    CDungeonRoom* room = floor ? floor->StartRoom() : nullptr;
    const char* model = room ? room->GetModelName(dungeon->Kind()) : nullptr;
    CRoomAttrMap map;
    if (!model || !map.Load(model))
        return false;
    const float reach = static_cast<float>(room->GetSpan()) * kDungeonCellUnits / 2.0f - kBreakableSize;
    std::vector<std::pair<float, float>> spots;
    for (float x = -reach; x <= reach; x += kBreakableSpacing)
        for (float z = -reach; z <= reach; z += kBreakableSpacing)
            spots.emplace_back(x, z);
    std::stable_sort(spots.begin(), spots.end(), [](const auto& a, const auto& b) {
        return a.first * a.first + a.second * a.second < b.first * b.first + b.second * b.second;
    });
    int32_t added = 0;
    for (const auto& [x, z] : spots) {
        if (added == kEntryRoomBreakables)
            break;
        auto object = std::make_unique<CRoomObject>();
        object->type = kEntryRoomBreakableType;
        object->SetPosition(x, z);
        object->SetSize(kBreakableSize);
        object->SetFacing(0.0f, 0.0f, 1.0f);
        // Saved as generated, as the gimmick files' objects are: they use none of the floor's
        // budget of hand-placed objects, which the editor keeps for the operator.
        object->stateFlags = kStateGenerated;
        if (!OnFloor(map, x, z, kBreakableSize) || !room->CanPlaceObject(*object))
            continue;
        room->AddObject(object.release());
        ++added;
    }
    return added == kEntryRoomBreakables;
}

int WriteDemoArea(const std::string& outDir, const std::string& packPath)
{
    InstallGameRecordLookups();
    CPackArchive pack;
    if (!OpenRoomPack(pack, packPath))
        return 1;
    const PackRoomFiles rooms(pack);
    std::error_code ec;
    fs::create_directories(outDir + "/save", ec);
    if (ec)
        return Fail(outDir + "/save: " + ec.message());
    SaveTarget target(outDir);
    GetSystemSettings().SetServerName("Veldran demo host");

    CAreaData area;
    area.Reset();
    // A fixed identifier keeps the data set the same on every build.
    area.identifier[0] = 0x444C4556u;
    area.identifier[1] = 0x00000001u;
    area.SetName("Veldran Demo Area");
    area.SetComment("A small area to try the host with: two worlds of every field type.");
    area.SetGreeting("Welcome to the Veldran demo area!");
    int found[kFieldTypeCount] = {};
    for (const WordTriple& t : PickWorlds(2, false)) {
        CWorldData* world = AddSeededWorld(area, t.id1, t.id2, t.id3);
        if (!world)
            return Fail("the demo area cannot hold its worlds");
        ++found[world->Settings().fieldType];
    }
    // No built-in combination gives some field types; a word of the area's own names each of them.
    static const char* const kOwnWords[kFieldTypeCount] = { "Shore", "Steppe", "Marsh", "Heath", "Depths",
        "Dunes", "Glade", "Crags", "Fjord", "Mesa", "Tundra", "Grove" };
    for (int32_t type = 0; type < kFieldTypeCount; ++type) {
        if (found[type] > 0)
            continue;
        auto* word = new AreaWord;
        word->text = kOwnWords[type];
        word->id = area.Words().FindFreeWordId();
        word->sortValue = 100000; // applied after every built-in word
        word->fieldType = type;
        area.Words().AddWord(2, word);
        for (int32_t n = 0; n < 2; ++n) {
            CWorldData* world =
                AddSeededWorld(area, GetBuiltInWord(0, n).id, GetBuiltInWord(1, n).id, word->id);
            if (!world || world->Settings().fieldType != type)
                return Fail("the demo area's own words do not make their field type");
        }
    }
    // An author's comment of two lines on the first field, which the party is shown on arrival.
    for (CWorldData* world : area.Worlds())
        if (CFieldLayout* field = world->Field()) {
            field->SetMessage(plat::FromUtf8("Welcome to the demo area's first field!\n"
                                             "The hills hide chests: keep together."));
            break;
        }
    if (area.Worlds().empty() || !AddEntryRoomBreakables(*area.Worlds().front()))
        return Fail("the first world's dungeon entry room has no floor for its " +
                    std::to_string(kEntryRoomBreakables) + " breakables");
    NoteRoomsWithoutModel(area.Worlds(), rooms);
    if (!rooms.Faults().empty())
        return Fail("the demo area's rooms miss their gimmicks:" + rooms.Faults());
    area.StoreContentDigest();
    if (!area.SaveAreaData(0))
        return Fail(outDir + ": the demo area cannot be saved: " + Shown(area.GetLoadFailure()));
    // The check below reads back what the program will read.
    CAreaData back;
    if (!back.LoadAreaData(0) || back.Worlds().size() != area.Worlds().size())
        return Fail(outDir + ": the demo area does not read back");
    return 0;
}

int WriteOnlineEvents(const std::string& path, const std::string& packPath, const std::string& sourcePath)
{
    InstallGameRecordLookups();
    EventWorldSource source;
    std::string error;
    if (!ReadEventWorldSource(sourcePath, source, error))
        return Fail(error);
    CPackArchive pack;
    if (!OpenRoomPack(pack, packPath))
        return 1;
    const PackRoomFiles rooms(pack);
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty())
        fs::create_directories(parent, ec);
    COnlineEventArea events;
    events.Reset();
    events.Words().Clear();
    for (const EventWorldSource::Word& w : source.words) {
        if (events.Words().IsIdUsed(w.word.id))
            return Fail(sourcePath + ": word " + std::to_string(w.word.id) + " is named twice");
        events.Words().AddWord(w.list, new AreaWord(w.word));
    }
    // A world is generated from its words, so it has the spots its event needs only if the words make
    // a large enough world: the build fails rather than ship an event that cannot run.
    for (const EventWorldSource::World& w : source.worlds) {
        const std::string name = std::to_string(w.id[0]) + " " + std::to_string(w.id[1]) + " " + std::to_string(w.id[2]);
        if (!events.Words().FindFirstWord(w.id[0]) || !events.Words().FindSecondWord(w.id[1]) ||
            !events.Words().FindThirdWord(w.id[2]))
            return Fail(sourcePath + ": world " + name + " names a word the file does not hold");
        const CWorldData* world = AddSeededWorld(events, w.id[0], w.id[1], w.id[2]);
        if (!world)
            return Fail("the online-event area cannot hold its worlds");
        const std::string missing = MissingEventSpots(*world, w.needs);
        if (!missing.empty())
            return Fail(sourcePath + ": world " + name + " lacks its event's spots:" + missing);
    }
    NoteRoomsWithoutModel(events.Worlds(), rooms);
    if (!rooms.Faults().empty())
        return Fail("the online-event worlds' rooms miss their gimmicks:" + rooms.Faults());
    if (!events.Save(path))
        return Fail(path + ": cannot be written");
    COnlineEventArea back;
    back.Reset();
    if (!back.Load(path) || back.Worlds().size() != events.Worlds().size())
        return Fail(path + ": does not read back");
    return 0;
}

int DumpSaveFile(const std::string& path, const std::string& out)
{
    std::vector<uint8_t> body;
    uint8_t digest[16];
    switch (ReadCheckedFileBody(path, body, digest)) {
    case CheckedReadResult::OpenFailed:
        return Fail(path + ": cannot be opened");
    case CheckedReadResult::Damaged:
        return Fail(path + ": damaged (the digest does not match the body)");
    case CheckedReadResult::Ok:
        break;
    }
    FILE* f = out.empty() ? stdout : std::fopen(out.c_str(), "w");
    if (!f)
        return Fail(out + ": cannot be written");
    ByteReader in(body);
    int result;
    if (body.size() >= 4 && std::memcmp(body.data(), "AREA", 4) == 0)
        result = DumpAreaData(f, in);
    else if (body.size() >= 4 && std::memcmp(body.data(), "AREL", 4) == 0)
        result = DumpAreakif(f, body);
    else if (body.size() >= 4 && std::memcmp(body.data(), "EVNT", 4) == 0)
        result = DumpOnlineEvent(f, in);
    else if (body.size() >= 4 && std::memcmp(body.data(), "SYSD", 4) == 0)
        result = DumpSystem(f, path, false);
    else if (body.size() >= 4 && std::memcmp(body.data(), "SYSL", 4) == 0)
        result = DumpSystem(f, path, true);
    else
        result = Fail(path + ": not a save file of this program");
    if (f != stdout && std::fclose(f) != 0)
        return Fail(out + ": cannot be written");
    return result;
}
