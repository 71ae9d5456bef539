/*
 * Generates each room model's attribute grid and gimmick placements from a parsed room
 * description. BuildRoomFiles walks the world room model names, derives a set and size key from
 * each name, and reads and parses each "<set>_<size>.room" only once. It then calls
 * BuildRoomModelFiles for every model. That function builds the grid with BuildRoomAttrGrid and
 * encodes its non-zero cells, then keeps the spots that apply to the room's class. It refuses any
 * spot whose footprint leaves the floor and encodes the rest by section.
 */
#include "RoomBuilder.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "area/DungeonGrid.h"
#include "area/RoomAnimation.h"
#include "area/RoomFiles.h"

namespace {

constexpr int32_t N = kRoomAttrGridSize;
constexpr float kPi = 3.14159265358979f;

// The attribute cell of a room-local point, as the editor's placement test finds it: column along
// x, row against z.
int32_t ColumnOf(float x) { return static_cast<int32_t>((x + 6000.0f) / kRoomAttrCellUnits); }
// Rows run against z, so larger z gives a smaller row. With the 150-unit cells the header
// describes, x = 0 gives column 40 and z = 0 gives row 80 - 40 = 40.
int32_t RowOf(float z) { return static_cast<int32_t>(80.0f - (z + 6000.0f) / kRoomAttrCellUnits); }

// Footprints the program gives the objects of each section.
float SectionFootprint(int32_t section)
{
    // Object footprint side length in room units: 600 for section 2, 500 for sections 3 and 4, 270
    // for every other section.
    switch (section) {
    case 2: return 600.0f;
    case 3: case 4: return 500.0f;
    default: return 270.0f;
    }
}

const char* SizeWord(char letter)
{
    // Any letter other than 's' or 'm' reads as "large".
    switch (letter) {
    case 's': return "small";
    case 'm': return "medium";
    default: return "large";
    }
}

uint32_t RoomClassOf(const char* name, uint8_t pattern)
{
    // The special test comes first, so a model named by one of animation marks 1-6 is special even
    // if its pattern also carries the start or goal bit.
    for (int32_t mark = 1; mark <= 6; ++mark)
        if (std::string(FindDungeonRoomAnimation(mark)->name) == name)
            return kRoomSpecial;
    if (pattern & kPatternStart)
        return kRoomStart;
    if (pattern & kPatternGoal)
        return kRoomGoal;
    return kRoomPlain;
}

} // namespace

bool BuildRoomAttrGrid(const char* modelName, const RoomDescription& desc, std::vector<uint8_t>& grid,
                       std::string& error)
{
    uint8_t pattern = 0, sizeClass = 0;
    if (!GetRoomModelShape(modelName, &pattern, &sizeClass)) {
        error = std::string(modelName) + ": no table names this model";
        return false;
    }
    const std::string name(modelName);
    // The last two characters of the name select block variants. A name under 3 characters gets an
    // empty suffix, which no parsed variant matches, because variants are always 2 characters.
    const std::string suffix = name.size() >= 3 ? name.substr(name.size() - 2) : "";
    // Example: span 3 gives s = 15 cells, and in an 80-cell grid o = (80 - 15) / 2 = 32, so the
    // room covers cells 32-46.
    const int32_t s = GetRoomSpan(sizeClass) * 5;   // room side in attribute cells
    const int32_t o = (N - s) / 2;                  // first cell of the room
    const int32_t w = desc.wall;
    // Cells outside the room stay 0, and BuildRoomModelFiles leaves zero cells out of the
    // attribute file.
    grid.assign(static_cast<size_t>(N) * N, 0);
    auto at = [&grid](int32_t x, int32_t y) -> uint8_t& { return grid[static_cast<size_t>(x) * N + y]; };
    for (int32_t x = o; x < o + s; ++x)
        for (int32_t y = o; y < o + s; ++y) {
            // A ring `w` cells thick: with o = 32, s = 15 and w = 1, rows and columns 32 and 46
            // are wall.
            const bool edge = x < o + w || x >= o + s - w || y < o + w || y >= o + s - w;
            at(x, y) = edge ? kAttrWall : kAttrFloor;
        }
    // Doorways: two dungeon cells (10 attribute cells) in the middle of each side with an exit,
    // through the wall. Exit 2 is the side of high z (low rows), 1 of low z, 8 of high x, 4 of low x.
    const int32_t b0 = o + s / 2 - 5, b1 = o + s / 2 + 5;
    // Runs after the walls so doors replace them. With o = 32 and s = 15, b0 = 34 and b1 = 44,
    // which gives the 10 cells 34-43.
    for (int32_t k = b0; k < b1; ++k)
        for (int32_t d = 0; d < w; ++d) {
            if (pattern & 2)
                at(o + d, k) = kAttrDoor;
            if (pattern & 1)
                at(o + s - 1 - d, k) = kAttrDoor;
            if (pattern & 4)
                at(k, o + d) = kAttrDoor;
            if (pattern & 8)
                at(k, o + s - 1 - d) = kAttrDoor;
        }
    for (const RoomBlockDesc& b : desc.blocks) {
        // A block only applies to models whose name ends in its variant.
        if (b.variant != suffix)
            continue;
        // Min and max let a block's corners come in either order; the top row comes from the
        // larger z because rows count against z.
        const int32_t c0 = ColumnOf(std::fmin(b.x0, b.x1)), c1 = ColumnOf(std::fmax(b.x0, b.x1));
        const int32_t r0 = RowOf(std::fmax(b.z0, b.z1)), r1 = RowOf(std::fmin(b.z0, b.z1));
        for (int32_t x = r0; x <= r1; ++x)
            for (int32_t y = c0; y <= c1; ++y)
                if (x >= o + w && x < o + s - w && y >= o + w && y < o + s - w)
                    at(x, y) = b.attribute;
    }
    return true;
}

bool BuildRoomModelFiles(const char* modelName, const RoomDescription& desc, std::vector<uint8_t>& att,
                         std::vector<uint8_t>& gim, std::string& error)
{
    std::vector<uint8_t> grid;
    if (!BuildRoomAttrGrid(modelName, desc, grid, error))
        return false;
    uint8_t pattern = 0, sizeClass = 0;
    // The result is not checked here because BuildRoomAttrGrid has just succeeded for the same
    // name.
    GetRoomModelShape(modelName, &pattern, &sizeClass);

    std::vector<RoomAttrCell> cells;
    for (int32_t x = 0; x < N; ++x)
        for (int32_t y = 0; y < N; ++y)
            if (const uint8_t a = grid[static_cast<size_t>(x) * N + y])
                cells.push_back({static_cast<uint8_t>(x), static_cast<uint8_t>(y), a});
    att = EncodeRoomAttrFile(cells);

    const uint32_t roomClass = RoomClassOf(modelName, pattern);
    GimmickSections sections;
    for (const RoomSpotDesc& spot : desc.spots) {
        // A spot is skipped unless its `rooms` mask includes this model's class.
        if (!(spot.rooms & roomClass))
            continue;
        // Every object must stand wholly on floor cells, as the editor's placement test asks.
        const float half = SectionFootprint(spot.section) / 2.0f;
        // Every cell the footprint square touches is tested; the bounds checks come before
        // indexing, so a footprint off the grid fails instead of reading outside it.
        for (int32_t x = RowOf(spot.z + half); x <= RowOf(spot.z - half); ++x)
            for (int32_t y = ColumnOf(spot.x - half); y <= ColumnOf(spot.x + half); ++y)
                if (x < 0 || y < 0 || x >= N || y >= N || !(grid[static_cast<size_t>(x) * N + y] & kAttrFloor)) {
                    std::ostringstream msg;
                    msg << modelName << ": spot of section " << spot.section << " at (" << spot.x << ", " << spot.z
                        << ") leaves the floor";
                    error = msg.str();
                    return false;
                }
        // Sections 1-13 map to indexes 0-12; height is 0 and the angle becomes radians, so 90
        // degrees gives about 1.5708.
        sections[spot.section - 1].push_back({spot.x, 0.0f, spot.z, spot.angleDegrees * kPi / 180.0f});
    }
    gim = EncodeGimmickFile(sections);
    return true;
}

bool BuildRoomFiles(const std::string& dir, std::vector<RoomFileEntry>& out, std::string& error)
{
    out.clear();
    std::map<std::string, RoomDescription> descriptions;
    for (const char* name : ListWorldRoomModelNames()) {
        const std::string n(name);
        // Characters 4-6 of a model name give the set and character 7 gives the size letter.
        const std::string set = n.substr(4, 3);
        const char size = n[7];
        const std::string key = set + "_" + SizeWord(size);
        // Descriptions are cached by key, so each file is read once however many models share it.
        auto it = descriptions.find(key);
        if (it == descriptions.end()) {
            const std::string path = dir + "/" + key + ".room";
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                error = "cannot read " + path;
                return false;
            }
            std::stringstream text;
            text << in.rdbuf();
            RoomDescription desc;
            if (!ParseRoomDescription(text.str(), desc, error)) {
                error = path + ": " + error;
                return false;
            }
            // A description must name the same set and size as its file name.
            if (desc.set != set || desc.sizeLetter != size) {
                error = path + ": describes " + desc.set + " " + SizeWord(desc.sizeLetter);
                return false;
            }
            it = descriptions.emplace(key, desc).first;
        }
        RoomFileEntry att{n + ".att", {}}, gim{n + ".gim", {}};
        // Stops at the first model that fails; `out` then keeps the files of the models before it.
        if (!BuildRoomModelFiles(name, it->second, att.data, gim.data, error))
            return false;
        out.push_back(std::move(att));
        out.push_back(std::move(gim));
    }
    return true;
}
