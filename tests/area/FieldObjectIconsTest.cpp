// The field objects' map icons: as many per field type as the field part tables hold, field type
// 0 at the rows the palette shows, and every icon drawn in the atlas without overlapping anything;
// with them the floor map's object icons, which share the sheet.
#include "area/FieldObjectDef.h"
#include "area/FieldObjectIcons.h"
#include "area/DungeonMapCopy.h"
#include "editor/FloorMapIcons.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "support/BuildPaths.h"

namespace {

struct AtlasEntry {
    std::string name;
    int32_t x, y, w, h;
};

std::vector<AtlasEntry> ReadAtlasManifest()
{
    std::ifstream in(std::string(SourceDir()) + "/data-src/pack/atlas/sfmap.txt");
    std::vector<AtlasEntry> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        AtlasEntry e {};
        if (words >> e.name >> e.x >> e.y >> e.w >> e.h)
            out.push_back(e);
    }
    return out;
}

bool Overlap(const AtlasEntry& a, const AtlasEntry& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Whether a lies within b (equal rectangles included).
bool Inside(const AtlasEntry& a, const AtlasEntry& b)
{
    return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
}

TEST(FieldObjectIcons, CountsFollowTheFieldPartTables)
{
    for (int32_t field = 0; field < 12; ++field) {
        SCOPED_TRACE(field);
        for (int32_t type = 0; type <= 4; ++type) {
            int32_t parts = 0;
            GetFieldObjectDefs(type, field, &parts);
            const int32_t expected = field == 4 ? 0 : (type == 0 ? 1 : parts);
            EXPECT_EQ(FieldObjectIconCount(type, field), expected) << "type " << type;
            EXPECT_EQ(FieldObjectIconRect(type, field, expected), nullptr);
        }
    }
    EXPECT_EQ(FieldObjectIconRect(5, 0, 0), nullptr);
    EXPECT_EQ(FieldObjectIconRect(1, 12, 0), nullptr);
    EXPECT_EQ(FieldObjectIconRect(1, 0, -1), nullptr);
}

TEST(FieldObjectIcons, FieldTypeZeroHasThePalettesRows)
{
    struct Row {
        int32_t type, variant, x, y, size;
    };
    const Row rows[] = {
        { 0, 0, 0, 0, 18 }, { 1, 0, 20, 0, 18 }, { 1, 1, 40, 0, 18 }, { 2, 0, 60, 0, 12 }, { 2, 3, 120, 0, 18 },
        { 2, 4, 140, 0, 18 }, { 2, 5, 160, 0, 12 }, { 3, 0, 200, 0, 12 }, { 3, 1, 220, 0, 12 }, { 3, 2, 0, 20, 18 },
        { 4, 0, 20, 20, 12 }, { 4, 2, 60, 20, 12 },
    };
    for (const Row& r : rows) {
        const FieldIconRect* icon = FieldObjectIconRect(r.type, 0, r.variant);
        ASSERT_NE(icon, nullptr) << r.type << "/" << r.variant;
        EXPECT_EQ(icon->x, r.x);
        EXPECT_EQ(icon->y, r.y);
        EXPECT_EQ(icon->w, r.size);
        EXPECT_EQ(icon->h, r.size);
        EXPECT_EQ(icon->halfWidth, r.size / 2);
    }
}

TEST(FieldObjectIcons, EveryIconIsDrawnInTheAtlasAndNothingOverlaps)
{
    const std::vector<AtlasEntry> atlas = ReadAtlasManifest();
    ASSERT_FALSE(atlas.empty());
    for (size_t a = 0; a < atlas.size(); ++a)
        for (size_t b = a + 1; b < atlas.size(); ++b)
            EXPECT_FALSE(Overlap(atlas[a], atlas[b])) << atlas[a].name << " and " << atlas[b].name;
    for (int32_t field = 0; field < 12; ++field)
        for (int32_t type = 0; type <= 4; ++type)
            for (int32_t v = 0; v < FieldObjectIconCount(type, field); ++v) {
                const FieldIconRect* icon = FieldObjectIconRect(type, field, v);
                const std::string name = "field" + std::to_string(field) + "_type" + std::to_string(type) + "_" +
                    std::to_string(v);
                bool found = false;
                for (const AtlasEntry& e : atlas)
                    if (e.name == name) {
                        found = true;
                        EXPECT_TRUE(e.x == icon->x && e.y == icon->y && e.w == icon->w && e.h == icon->h) << name;
                    }
                EXPECT_TRUE(found) << name;
            }
}

// The pictures the map views sample lie apart on the sheet: every field icon, the nine wall groups
// at (260, 320 + 20k) (62, 44 or 34 wide for 5, 4 or 3 parts), the floor map's fixed pictures, its
// room-text mark, event badge and kind-8 start label, and the cells of its object icon grid. On the
// sheet a map picture may only coincide with the rectangle drawn for it (or lie inside the picture
// it samples, as the floor background does inside the dungeon map's), so nothing else drawn there
// can show through a map icon.
TEST(FieldObjectIcons, TheMapPicturesLieApart)
{
    std::vector<AtlasEntry> map = {
        { "magic circle", 200, 238, 16, 16 }, { "fountain", 220, 236, 18, 18 },
        { "default icon", 260, 0, 20, 20 },   { "floor background", 308, 20, 184, 184 },
        { "viewer marker", 480, 240, 14, 18 }, { "kind 8 start", 420, 240, 46, 12 },
        { "start", 480, 286, 31, 10 },        { "goal", 480, 260, 31, 10 },
        { "room text", 64, 416, 32, 32 },     { "event badge", 288, 256, 128, 16 },
    };
    const std::vector<AtlasEntry> atlas = ReadAtlasManifest();
    // Drawn: the manifest has the picture's own rectangle, under a name of its kind.
    auto drawn = [&atlas](const AtlasEntry& picture, const std::string& prefix) {
        for (const AtlasEntry& e : atlas)
            if (e.x == picture.x && e.y == picture.y && e.w == picture.w && e.h == picture.h &&
                e.name.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(drawn(map[8], "room_text_icon")) << "room text";
    EXPECT_TRUE(drawn(map[5], "kind8_start_label")) << "kind 8 start";
    EXPECT_TRUE(drawn(map[9], "event_badge")) << "event badge";
    for (int32_t k = 0; k < kTreeTemplateCount; ++k) {
        const int32_t parts = GetTreeTemplate(k)->partCount;
        const AtlasEntry wall { "tree_template_" + std::to_string(k), 260, 320 + 20 * k,
                                parts == 5 ? 62 : (parts == 4 ? 44 : 34), 11 };
        map.push_back(wall);
        bool named = false;
        for (const AtlasEntry& e : atlas)
            named = named || (e.name == wall.name && e.x == wall.x && e.y == wall.y && e.w == wall.w && e.h == wall.h);
        EXPECT_TRUE(named) << wall.name;
    }
    for (int32_t field = 0; field < 12; ++field)
        for (int32_t type = 0; type <= 4; ++type)
            for (int32_t v = 0; v < FieldObjectIconCount(type, field); ++v) {
                const FieldIconRect* icon = FieldObjectIconRect(type, field, v);
                map.push_back({ "field " + std::to_string(field) + " type " + std::to_string(type) + "/" +
                                    std::to_string(v), icon->x, icon->y, icon->w, icon->h });
            }
    // The object icons: the grid cells (several types may share one), the magic circle and the
    // fountain, or the default icon. Every grid cell in use has its picture drawn.
    const size_t fixedCount = map.size();
    for (int32_t type = 0; type < 46; ++type) {
        const IconRect uv = GetObjectIconRect(type);
        const AtlasEntry icon { "object type " + std::to_string(type), static_cast<int32_t>(uv.left * 512.0f),
                                static_cast<int32_t>(uv.top * 512.0f),
                                static_cast<int32_t>((uv.right - uv.left) * 512.0f),
                                static_cast<int32_t>((uv.bottom - uv.top) * 512.0f) };
        bool known = false;
        for (const AtlasEntry& m : map)
            known = known || (m.x == icon.x && m.y == icon.y && m.w == icon.w && m.h == icon.h);
        if (known)
            continue;
        EXPECT_TRUE(icon.w == 32 && icon.h == 32 && icon.x % 32 == 0 && icon.x < 256 && icon.y >= 320 && icon.y < 448 &&
                    (icon.y - 320) % 32 == 0)
            << icon.name << " is neither a grid cell nor a fixed picture";
        EXPECT_TRUE(drawn(icon, "object_")) << icon.name << " has no picture";
        map.push_back(icon);
    }
    EXPECT_GT(map.size(), fixedCount);
    for (size_t a = 0; a < map.size(); ++a) {
        EXPECT_LE(map[a].x + map[a].w, 512) << map[a].name;
        EXPECT_LE(map[a].y + map[a].h, 512) << map[a].name;
        for (size_t b = a + 1; b < map.size(); ++b)
            EXPECT_FALSE(Overlap(map[a], map[b])) << map[a].name << " and " << map[b].name;
        for (const AtlasEntry& e : atlas)
            if (Overlap(map[a], e)) {
                EXPECT_TRUE(Inside(map[a], e)) << map[a].name << " lies on " << e.name;
            }
    }
}

TEST(DungeonMapCopy, OnlyTheDungeonThatPublishedClearsTheCopy)
{
    int32_t first = 0, second = 0;
    DungeonMapCopy copy;
    copy.owner = &first;
    copy.floor = 2;
    copy.ground.assign(256 * 256, 3);
    PublishDungeonMapCopy(copy);
    ClearDungeonMapCopy(&second);
    DungeonMapCopy seen = GetDungeonMapCopy(true);
    EXPECT_TRUE(seen.valid);
    EXPECT_EQ(seen.floor, 2);
    EXPECT_EQ(seen.ground.size(), 256u * 256u);
    EXPECT_TRUE(GetDungeonMapCopy(false).ground.empty());
    ClearDungeonMapCopy(&first);
    EXPECT_FALSE(GetDungeonMapCopy(true).valid);
}

} // namespace
