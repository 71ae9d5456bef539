/*
 * Builds a plain-text dump of one world, so that two dumps can be compared line by line.
 * DescribeWorld writes the field first and then dungeons 1 and 2, each only when the world has it.
 * Every line goes through Line, a printf-style helper that appends to one shared output string.
 * Quoted escapes text fields and Choices formats enemy choice lists, so each record stays on a
 * single line.
 */
#include "SaveDescribe.h"

#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/FieldLayout.h"
#include "area/FieldObject.h"
#include "area/RoomObject.h"
#include "area/WorldData.h"

#include <cstdarg>
#include <cstdio>
#include <set>
#include <vector>

namespace {

// Each call appends one formatted piece to `out`. The 1024-byte buffer means vsnprintf cuts longer
// output to 1023 bytes.
void Line(std::string& out, const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    out += buffer;
}

// Bytes outside printable ASCII as \xNN, so a line stays one line.
std::string Quoted(const std::string& text)
{
    // Quotes and backslashes are escaped along with control bytes, so a dumped string never
    // contains its own delimiter. For example, a tab becomes \x09 and a quote becomes \x22.
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

// Values are joined by single spaces. For example, {3, 7} gives "[3 7]" and an empty list gives
// "[]".
std::string Choices(const std::vector<int32_t>& choices)
{
    std::string out = "[";
    for (size_t i = 0; i < choices.size(); ++i)
        out += (i ? " " : "") + std::to_string(choices[i]);
    return out + "]";
}

void DescribeField(std::string& out, const CFieldLayout& field)
{
    Line(out, "  field type %d text %s\n", field.GetFieldType(), Quoted(field.Message()).c_str());
    // Every object once, in the order of its anchor cell.
    std::set<const CFieldObject*> seen;
    // The scan goes row by row, with z outer and x inner, over a 40 x 40 grid. An object covering
    // several cells is returned at each of them, so the set keeps only its first hit.
    for (int32_t z = 0; z < 40; ++z) {
        for (int32_t x = 0; x < 40; ++x) {
            const CFieldObject* o = field.GetObjectAt(x, z);
            if (o == nullptr || !seen.insert(o).second)
                continue;
            Line(out, "  field object type %u variant %u cell %u %u extent %u %u flags %u", o->type, o->variant,
                 o->x, o->z, o->extentX, o->extentZ, o->flags);
            if (const auto* spawn = dynamic_cast<const CFieldSpawnPoint*>(o))
                Line(out, " spawn %s", Choices(spawn->choices).c_str());
            out += "\n";
        }
    }
}

void DescribeRoomObject(std::string& out, const CRoomObject& o)
{
    // Floats are cast to double to match %g in varargs. Nine significant digits keep each float's
    // exact value in the text.
    Line(out,
         "      object type %u parameter %d variant %d at %.9g %.9g size %.9g facing %.9g %.9g %.9g flags %u %u "
         "enemies %s\n",
         o.type, o.parameter, o.variant, static_cast<double>(o.x), static_cast<double>(o.z),
         static_cast<double>(o.size), static_cast<double>(o.facing[0]), static_cast<double>(o.facing[1]),
         static_cast<double>(o.facing[2]), o.placementFlags, o.stateFlags, Choices(o.enemyChoices).c_str());
}

void DescribeDungeon(std::string& out, int32_t index, const CDungeonLayout& dungeon)
{
    Line(out, "  dungeon %d kind %d floors %u\n", index, dungeon.Kind(), dungeon.FloorCount());
    // Every slot up to kDungeonFloorSlots is visited and empty ones are skipped. The printed floor
    // number is therefore the slot index and can have gaps.
    for (int32_t f = 0; f < kDungeonFloorSlots; ++f) {
        const CDungeonFloor* floor = dungeon.Floor(f);
        if (floor == nullptr)
            continue;
        Line(out, "    floor %d: %zu rooms\n", f, floor->Rooms().size());
        for (const CDungeonRoom* r : floor->Rooms()) {
            Line(out, "    room %u cell %u %u exits %u size %u variant %u mark %u start %u goal %u text %s\n",
                 r->number, r->x, r->y, r->exits, r->sizeClass, r->variant, r->mark, r->start, r->goal,
                 Quoted(r->name).c_str());
            for (const CRoomObject* o : r->objects)
                DescribeRoomObject(out, *o);
        }
    }
}

} // namespace

std::string DescribeWorld(const CWorldData& world)
{
    std::string out;
    if (const CFieldLayout* field = world.Field())
        DescribeField(out, *field);
    if (const CDungeonLayout* d = world.Dungeon1())
        DescribeDungeon(out, 1, *d);
    if (const CDungeonLayout* d = world.Dungeon2())
        DescribeDungeon(out, 2, *d);
    return out;
}
