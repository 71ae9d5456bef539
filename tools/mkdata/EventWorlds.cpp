/*
 * Parses the online-event world source, a text file of "word" and "world" lines, into words for
 * the area word lists and worlds with the dungeon rooms their events need. It also checks a loaded
 * world against those needs. ReadEventWorldSource stops at the first bad line and reports its
 * number. MissingEventSpots takes a world and a list of needs and returns one text line for each
 * spot the world's dungeons lack.
 */
#include "EventWorlds.h"

#include <fstream>
#include <sstream>

#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/WorldData.h"
#include "platform/Cp932.h"

namespace {

// Splits a line at commas; a field in double quotes keeps its commas.
std::vector<std::string> Fields(const std::string& line)
{
    // Starts with one empty field so every unquoted comma opens a new one and the last field is
    // never lost; the quote characters themselves are dropped.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

bool Number(const std::string& text, int32_t& out)
{
    std::istringstream in(text);
    long long v = 0;
    // The whole text must be one integer from -32768 to 0xFFFFFFFF. Values above the int32 range
    // are kept by their low 32 bits, which sortValue reads back as unsigned.
    if (!(in >> v) || !in.eof() || v < -32768 || v > 0xFFFFFFFFLL)
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

// A word line has 14 fields: "word", twelve numbers and the UTF-8 text. The first number is the
// list 1..3, stored as 0..2; the second is the id 0..0xFFFF; the third is the sort value; the
// other nine fill the AreaWord fields in the order of the member pointer table.
bool ReadWord(const std::vector<std::string>& f, EventWorldSource::Word& w)
{
    int32_t v[12];
    if (f.size() != 14)
        return false;
    for (int i = 0; i < 12; ++i)
        if (!Number(f[static_cast<size_t>(i) + 1], v[i]))
            return false;
    if (v[0] < 1 || v[0] > 3 || v[1] < 0 || v[1] > 0xFFFF || f[13].empty())
        return false;
    w.list = v[0] - 1;
    w.word.id = v[1];
    w.word.sortValue = static_cast<uint32_t>(v[2]);
    int32_t AreaWord::*const fields[] = {&AreaWord::fieldType, &AreaWord::size, &AreaWord::subKind,
        &AreaWord::hills, &AreaWord::density, &AreaWord::level, &AreaWord::offset1, &AreaWord::offset2,
        &AreaWord::spawnClass};
    for (int i = 0; i < 9; ++i)
        w.word.*fields[i] = v[i + 3];
    w.word.text = plat::FromUtf8(f[13]);
    return true;
}

// A spot is either "special" or 'd' followed by dungeon:floor:room; for example, "d1:2:5" is room
// 5 on floor 2 of the second dungeon. The dungeon must be 0 or 1 and the floor below
// kDungeonFloorSlots.
bool ReadSpot(const std::string& text, EventWorldSpot& spot)
{
    if (text == "special") {
        spot.special = true;
        return true;
    }
    char d = 0;
    int dungeon = -1, floor = -1, room = -1;
    if (std::sscanf(text.c_str(), "%c%d:%d:%d", &d, &dungeon, &floor, &room) != 4 || d != 'd')
        return false;
    spot = EventWorldSpot {false, dungeon, floor, room};
    return dungeon >= 0 && dungeon <= 1 && floor >= 0 && floor < kDungeonFloorSlots && room >= 0;
}

// Fields 1-3 are the three ids. Any fields after them are spots, so a world may need none.
bool ReadWorld(const std::vector<std::string>& f, EventWorldSource::World& w)
{
    if (f.size() < 4)
        return false;
    for (int i = 0; i < 3; ++i)
        if (!Number(f[static_cast<size_t>(i) + 1], w.id[i]))
            return false;
    for (size_t i = 4; i < f.size(); ++i) {
        EventWorldSpot spot;
        if (!ReadSpot(f[i], spot))
            return false;
        w.needs.push_back(spot);
    }
    return true;
}

const CDungeonRoom* FindRoom(const CDungeonLayout* layout, int32_t floor, int32_t room)
{
    const CDungeonFloor* f = layout ? layout->Floor(floor) : nullptr;
    if (!f || floor >= layout->FloorCount())
        return nullptr;
    for (const CDungeonRoom* r : f->Rooms())
        if (r->number == room)
            return r;
    return nullptr;
}

} // namespace

bool ReadEventWorldSource(const std::string& path, EventWorldSource& out, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    // Numbers count every line, comments and empty lines included, so errors point at the file's
    // own lines.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> f = Fields(line);
        bool ok = false;
        if (f[0] == "word") {
            EventWorldSource::Word w;
            ok = ReadWord(f, w);
            out.words.push_back(w);
        } else if (f[0] == "world") {
            EventWorldSource::World w;
            ok = ReadWorld(f, w);
            out.worlds.push_back(w);
        }
        // A line whose first field is anything other than "word" or "world" also fails here.
        if (!ok) {
            error = path + ":" + std::to_string(number) + ": not a word or world line as the header describes";
            return false;
        }
    }
    return true;
}

std::string MissingEventSpots(const CWorldData& world, const std::vector<EventWorldSpot>& needs)
{
    std::string missing;
    for (const EventWorldSpot& s : needs) {
        // Dungeon 0 selects the first dungeon and any other value the second. A dungeon that is
        // absent has no rooms, so all its spots are reported.
        const CDungeonLayout* layout = s.dungeon == 0 ? world.Dungeon1() : world.Dungeon2();
        // A special spot is checked against the first dungeon whatever its dungeon number.
        if (s.special ? !(world.Dungeon1() && world.Dungeon1()->HasSpecialRoom())
                      : !FindRoom(layout, s.floor, s.room))
            missing += s.special ? "\n  no special room in the first dungeon"
                                 : "\n  no room " + std::to_string(s.room) + " on floor " + std::to_string(s.floor) +
                                       " of dungeon " + std::to_string(s.dungeon);
    }
    return missing;
}
