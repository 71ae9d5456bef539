// Room files: the readers' bounds, outlines, the attribute cache, the editor catalogue entries and
// the room files of the data set.
#include <gtest/gtest.h>

#include <cstring>

#include "DungeonTestSupport.h"
#include "RoomBuilder.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "draw/DrawingDevice.h"
#include "data/PackArchive.h"
#include "area/DungeonRoom.h"
#include "area/RoomAnimation.h"
#include "area/RoomAttrMap.h"
#include "area/RoomModelEntry.h"
#include "platform/gfx/Adapter.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/NullBackend.h"
#include "support/BuildPaths.h"

namespace {

// Stores the encoded cells as name.att, installs files as the room source only while loading, then
// builds the outline; the caller owns the returned map and must delete it.
CRoomAttrMap* MapOf(MapRoomFiles& files, const char* name, const std::vector<RoomAttrCell>& cells)
{
    // Put and ReadEntry both lower the key, so Load finds the entry whatever case the name has.
    files.Put(std::string(name) + ".att", EncodeRoomAttrFile(cells));
    // The scope ends at return and resets the global source to null, so a caller that loads again
    // needs its own scope.
    ScopedRoomFiles scope(&files);
    auto* map = new CRoomAttrMap;
    EXPECT_EQ(map->Load(name), 1);
    map->BuildOutline();
    return map;
}

} // namespace

TEST(RoomFiles, AttributeReaderBoundsCountsAndCells)
{
    std::vector<RoomAttrCell> cells;
    // Two records; the second sits at 79, the last index the grid accepts.
    const std::vector<uint8_t> good = EncodeRoomAttrFile({{1, 2, 3}, {79, 79, 2}});
    ASSERT_TRUE(ParseRoomAttrFile(good.data(), good.size(), cells));
    EXPECT_EQ(cells.size(), 2u);
    std::vector<uint8_t> longer = good;
    // Byte 0 carries the record count, so 3 promises a record the bytes do not hold.
    longer[0] = 3;   // one record more than the entry holds
    EXPECT_FALSE(ParseRoomAttrFile(longer.data(), longer.size(), cells));
    std::vector<uint8_t> huge = good;
    // A count with 0xFF in the top header byte is far larger than the entry and must be refused.
    huge[3] = 0xFF;
    EXPECT_FALSE(ParseRoomAttrFile(huge.data(), huge.size(), cells));
    std::vector<uint8_t> offGrid = good;
    // Byte 4 is the first field of the first record; 80 is one past the last grid index.
    offGrid[4] = 80;
    EXPECT_FALSE(ParseRoomAttrFile(offGrid.data(), offGrid.size(), cells));
    // Three bytes cannot hold the four-byte header.
    EXPECT_FALSE(ParseRoomAttrFile(good.data(), 3, cells));
    const uint8_t empty[4] = {0, 0, 0, 0};
    // A zero count with no records is a valid empty file and leaves cells empty, even though an
    // earlier parse had filled it.
    EXPECT_TRUE(ParseRoomAttrFile(empty, 4, cells));
    EXPECT_TRUE(cells.empty());
}

TEST(RoomFiles, GimmickReaderBoundsSections)
{
    GimmickSections s;
    s[0].push_back({100.0f, 0.0f, -200.0f, 1.0f});
    s[12].push_back({-5.0f, 3.0f, 5.0f, 0.0f});
    const std::vector<uint8_t> bytes = EncodeGimmickFile(s);
    // 13 * 2 + 2 * 16 = 58: a two-byte count for each of the 13 sections plus two records of four
    // floats.
    EXPECT_EQ(bytes.size(), 13 * 2 + 2 * 16u);
    GimmickSections back;
    ASSERT_TRUE(ParseGimmickFile(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back[0].size(), 1u);
    EXPECT_EQ(back[0][0].z, -200.0f);
    EXPECT_EQ(back[12].size(), 1u);
    // An entry may stop after a whole section; the later ones are empty.
    ASSERT_TRUE(ParseGimmickFile(bytes.data(), 2 + 16, back));
    EXPECT_EQ(back[0].size(), 1u);
    EXPECT_TRUE(back[12].empty());
    // The first section's count promises one record, but only 15 of its 16 bytes follow.
    EXPECT_FALSE(ParseGimmickFile(bytes.data(), 2 + 15, back));   // record cut short
    EXPECT_FALSE(ParseGimmickFile(bytes.data(), 2 + 16 + 1, back)); // count cut short
    std::vector<uint8_t> many = bytes;
    // Raising byte 0 makes the first section ask for more records than the entry holds.
    many[0] = 0xFF;
    EXPECT_FALSE(ParseGimmickFile(many.data(), many.size(), back));
    GimmickSections far;
    // Every byte is present, but a position of 1e9 lies far outside the room and is refused.
    far[1].push_back({1e9f, 0.0f, 0.0f, 0.0f});
    const std::vector<uint8_t> farBytes = EncodeGimmickFile(far);
    EXPECT_FALSE(ParseGimmickFile(farBytes.data(), farBytes.size(), back));
}

TEST(RoomFiles, OutlineRunsAndColours)
{
    MapRoomFiles files;
    // A vertical bar three cells long: one column run, one quad.
    CRoomAttrMap* bar = MapOf(files, "bar", {{5, 10, 2}, {5, 11, 2}, {5, 12, 2}});
    EXPECT_EQ(bar->TriangleCount(), 2u);
    ASSERT_EQ(bar->OutlineVertices().size(), 4u);
    // Cell (5,10) maps its second field to x = 10 * 150 - 6000 = -4500 and its first to z = 6000 -
    // 5 * 150 = 5250, so cells are 150 units wide on a grid centred on the origin.
    EXPECT_EQ(bar->OutlineVertices()[0].x, 10 * 150.0f - 6000.0f);
    EXPECT_EQ(bar->OutlineVertices()[0].z, 6000.0f - 5 * 150.0f);
    // The far corner ends the run at x = 13 * 150 - 6000 = -4050, one row down at z = 6000 - 6 *
    // 150 = 5100.
    EXPECT_EQ(bar->OutlineVertices()[3].x, 13 * 150.0f - 6000.0f);
    EXPECT_EQ(bar->OutlineVertices()[3].z, 6000.0f - 6 * 150.0f);
    // Attribute 2 gets the same colour that OutlineColour gives 3 and 6 below.
    EXPECT_EQ(bar->OutlineVertices()[0].diffuse, 0xFF919100u);
    EXPECT_EQ(bar->OutlineVertices()[0].u, 0.48046875f);
    // Two triangles, 0-1-2 and 2-1-3, share the edge from vertex 1 to 2.
    EXPECT_EQ(bar->OutlineIndices(), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    // A 2 x 2 block: C = R = 4, built from column runs.
    CRoomAttrMap* block = MapOf(files, "block", {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}});
    EXPECT_EQ(block->TriangleCount(), 4u);
    // Attribute 1 shares its colour with attribute 5, as OutlineColour(5) shows below.
    EXPECT_EQ(block->OutlineVertices()[0].diffuse, 0xFFFF0000u);
    EXPECT_EQ(block->OutlineVertices()[1].z, 6000.0f - 150.0f);   // column run of x = 0
    // Two neighbours with attributes 4 and 8 are two runs of their own colours; the later record of
    // a cell listed twice wins.
    CRoomAttrMap* pair = MapOf(files, "pair", {{3, 3, 4}, {3, 4, 2}, {3, 4, 8}});
    // Each single cell is its own quad: 2 + 2 triangles.
    EXPECT_EQ(pair->TriangleCount(), 4u);
    EXPECT_EQ(pair->OutlineVertices()[0].diffuse, 0xFFFF5F11u);
    // Vertex 4 begins the second quad, so it carries attribute 8's colour.
    EXPECT_EQ(pair->OutlineVertices()[4].diffuse, 0xFF2601BAu);
    EXPECT_EQ(pair->AttributeAt(3, 4), 8);
    // Arguments follow the record's field order; (4,3) is a different, empty cell.
    EXPECT_EQ(pair->AttributeAt(4, 3), 0);
    EXPECT_EQ(pair->AttributeAt(3 + 256, 3), 0);   // off the grid: no cell, however it wraps
    // A negative coordinate reads as 0 too.
    EXPECT_EQ(pair->AttributeAt(-1, 3), 0);
    EXPECT_EQ(OutlineColour(3), 0xFF919100u);
    EXPECT_EQ(OutlineColour(5), 0xFFFF0000u);
    EXPECT_EQ(OutlineColour(6), 0xFF919100u);
    // An empty map builds nothing.
    CRoomAttrMap* none = MapOf(files, "none", {});
    EXPECT_EQ(none->TriangleCount(), 0u);
    EXPECT_TRUE(none->OutlineVertices().empty());
    // MapOf hands over ownership, so each map is deleted here.
    for (CRoomAttrMap* m : {bar, block, pair, none})
        delete m;
    // A name with no .att entry in the source makes Load return 0.
    CRoomAttrMap missing;
    // MapOf's scope reset the source on return, so it is installed again.
    ScopedRoomFiles scope(&files);
    EXPECT_EQ(missing.Load("ANM_nothing"), 0);
}

TEST(RoomFiles, CacheFindsIgnoringCaseAndRoomsForgetClearedMaps)
{
    // The data set stays installed for the whole test, including the room's reapply further down.
    ScopedRoomFiles scope(&DataSetRoomFiles());
    CRoomAttrCache& cache = GetRoomAttrCache();
    // The cache is reached through a shared accessor, so it is cleared first to count only this
    // test's loads.
    cache.Clear();
    // Kind 0 loads sd1 maps only: an sd1 name is found below and an sd2 name is not.
    ASSERT_EQ(cache.PreloadKind(0), 1);
    const size_t sd1 = cache.Size();
    EXPECT_GT(sd1, 40u);
    // Lookups ignore case: lower case here and upper case in Contains both hit.
    EXPECT_NE(cache.Find("anm_sd1m1n00"), nullptr);
    EXPECT_EQ(cache.Contains("ANM_SD1M0N90"), 1);
    EXPECT_EQ(cache.Find("ANM_sd2m1n00"), nullptr);
    // Kind 4 shares kind 0's medium table (see RoomTables), so its preload adds nothing to the
    // cache.
    EXPECT_EQ(cache.PreloadKind(4), 1);      // no room set of its own
    EXPECT_EQ(cache.Size(), sd1);
    EXPECT_EQ(cache.PreloadKind(0), 1);      // nothing loaded twice
    EXPECT_EQ(cache.Size(), sd1);

    TestWorld world(5);
    CDungeonLayout layout(&world);
    layout.SetKind(0);
    layout.SetFloorCount(1);
    CDungeonFloor floor(&layout);
    CDungeonRoom room(&floor, &layout.Grid());
    room.PlaceAt(10, 10, 3, 1);
    // The room gets a map only through ApplyModel, which takes it from the cache.
    room.ApplyModel(0);
    ASSERT_NE(room.GetAttrMap(), nullptr);
    EXPECT_GT(room.GetAttrMap()->TriangleCount(), 0u);
    cache.Clear();
    // Right after Clear the room's map reads null, so the room does not keep a map the cache
    // dropped.
    EXPECT_EQ(room.GetAttrMap(), nullptr);
    ASSERT_EQ(cache.PreloadKind(0), 1);
    EXPECT_EQ(room.GetAttrMap(), nullptr);   // until the model is applied again
    room.ApplyModel(0);
    EXPECT_NE(room.GetAttrMap(), nullptr);

    // A missing file stops the preload; what loaded stays.
    MapRoomFiles partial;
    // The data set table holds lower-case keys; Put lowers the mixed-case name to the same key.
    partial.Put("ANM_sd2s0n00.att", DataSetRoomFiles().files.at("anm_sd2s0n00.att"));
    ScopedRoomFiles only(&partial);
    // Kind 1 needs sd2 maps this source lacks, so the preload returns 0.
    EXPECT_EQ(cache.PreloadKind(1), 0);
    EXPECT_NE(cache.Find("ANM_sd2s0n00"), nullptr);
    // Leave the shared cache empty for later tests.
    cache.Clear();
}

TEST(RoomFiles, CatalogueEntriesTurnAndName)
{
    CRoomModelEntry entry("ANM_sd1m2n00", 1, 0);
    entry.AddVariant(9, -kRotationHalfPi);
    entry.AddVariant(10, 0.0f);
    entry.AddVariant(6, kRotationHalfPi);
    entry.AddVariant(5, kRotationPi);
    entry.AddVariant(10, kRotationPi);   // present: keeps its rotation
    // The duplicate pattern 10 is dropped, so four variants stay in insertion order.
    ASSERT_EQ(entry.variants.size(), 4u);
    EXPECT_EQ(entry.variants[0].pattern, 9);
    EXPECT_EQ(entry.variants[3].pattern, 5);
    uint8_t pattern = 0;
    float rotation = 0.0f;
    // Rotation 0 matches the variant of pattern 10, and the one after it, pattern 6, is returned.
    ASSERT_TRUE(entry.NextVariant(&pattern, &rotation));
    EXPECT_EQ(pattern, 6);
    rotation = kRotationPi;
    // Pi matches the last variant, pattern 5, so the next is index 0.
    entry.NextVariant(&pattern, &rotation);
    EXPECT_EQ(pattern, 9);   // wraps to the first
    rotation = 0.25f;
    entry.NextVariant(&pattern, &rotation);
    EXPECT_EQ(pattern, 9);   // none matched: the first
    int32_t index = -1;
    // None of patterns 9, 10, 6 and 5 counts as a start or goal variant.
    EXPECT_FALSE(entry.HasStartOrGoalVariant(&index));
    // FindVariant gives the insertion index: pattern 6 was added third.
    EXPECT_TRUE(entry.FindVariant(6, &index));
    EXPECT_EQ(index, 2);

    // Pattern 2 yields three names under different marks and kinds, and 0x12 two under kinds 8 and
    // 0, so the name depends on more than the pattern; 3 and 12, and 5 and 10, share names.
    const struct {
        uint8_t pattern;
        uint8_t mark;
        int32_t kind;
        const char* text;
    } names[] = {
        {3, 0, 0, "\x92\xCA\x98\x48"},        {12, 0, 0, "\x92\xCA\x98\x48"},
        {5, 0, 0, "\x8B\xC8\x82\xAA\x82\xE8\x8A\x70"}, {10, 0, 0, "\x8B\xC8\x82\xAA\x82\xE8\x8A\x70"},
        {2, 5, 8, "\x92\x72"},                {2, 7, 0, "\x82\xC8\x82\xB5"},
        {0, 0, 0, "\x82\xC8\x82\xB5"},        {2, 3, 2, "\x90\xCE\x91\x9C\x82\xCC\x95\x94\x89\xAE"},
        {0x22, 0, 0, "\x89\xBA\x82\xE8\x8A\x4B\x92\x69"},
        {0x12, 0, 8, "\x83\x58\x83\x5E\x81\x5B\x83\x67\x92\x6E\x93\x5F"},
        {0x12, 0, 0, "\x8F\xE3\x82\xE8\x8A\x4B\x92\x69"},
        {15, 0, 0, "\x8F\x5C\x8E\x9A\x98\x48"},
    };
    for (const auto& n : names) {
        CRoomModelEntry e("x", 1, n.mark);
        e.AddVariant(n.pattern, 0.0f);
        // The streamed pattern and mark identify a failing row.
        EXPECT_STREQ(GetRoomTypeName(e, n.kind), n.text) << int(n.pattern) << " " << int(n.mark);
    }
}

// Every room file of the data set loads; the attribute map has floor cells, walls and exactly the
// doorways of its model's exits; every gimmick stands wholly on floor cells.
TEST(RoomFiles, DataSetRoomFilesAgreeWithTheirExitPatterns)
{
    const MapRoomFiles& files = DataSetRoomFiles();
    ScopedRoomFiles scope(&files);
    const std::vector<const char*> names = ListWorldRoomModelNames();
    // Each model has one .att and one .gim entry, so the table holds exactly twice as many files
    // as names.
    EXPECT_EQ(files.files.size(), 2 * names.size());
    for (const char* name : names) {
        SCOPED_TRACE(name);
        uint8_t pattern = 0, size = 0;
        // GetRoomModelShape derives the exit pattern and size class from the model name.
        ASSERT_TRUE(GetRoomModelShape(name, &pattern, &size));
        CRoomAttrMap map;
        ASSERT_EQ(map.Load(name), 1);
        // s is the room's side in attribute cells, five per dungeon cell, and o centres it on the
        // 80-cell grid; if GetRoomSpan returned 8, s = 40 and o = 20.
        const int32_t s = GetRoomSpan(size) * 5, o = (80 - s) / 2;
        uint8_t grid[80][80] = {};
        for (size_t i = 0; i < map.CellPositions().size(); ++i)
            grid[map.CellPositions()[i] & 0xFF][map.CellPositions()[i] >> 8] = map.CellAttributes()[i];
        int floorCells = 0;
        uint8_t doorSides = 0;
        for (int32_t x = 0; x < 80; ++x) {
            for (int32_t y = 0; y < 80; ++y) {
                const uint8_t a = grid[x][y];
                // Cells outside the centred s-by-s square must stay empty.
                const bool inside = x >= o && x < o + s && y >= o && y < o + s;
                if (!inside) {
                    EXPECT_EQ(a, 0) << x << "," << y;
                    continue;
                }
                EXPECT_NE(a, 0);
                floorCells += (a & kAttrFloor) != 0;
                if (a & kAttrDoor) {
                    // A doorway lies on a side, within the middle two dungeon cells of it.
                    const int32_t along = (x <= o + 3 || x >= o + s - 4) ? y : x;
                    // Ten attribute cells around the side's middle, s/2 - 5 to s/2 + 4 past o.
                    EXPECT_GE(along, o + s / 2 - 5);
                    EXPECT_LT(along, o + s / 2 + 5);
                    // Side bits follow the exit pattern: low x side 2, high x side 1, low y side
                    // 4, high y side 8.
                    if (x <= o + 3)
                        doorSides |= 2;
                    if (x >= o + s - 4)
                        doorSides |= 1;
                    if (y <= o + 3)
                        doorSides |= 4;
                    if (y >= o + s - 4)
                        doorSides |= 8;
                }
                // The outer ring is wall or doorway.
                if (x == o || y == o || x == o + s - 1 || y == o + s - 1) {
                    EXPECT_TRUE(a == kAttrWall || a == kAttrDoor) << x << "," << y;
                }
            }
        }
        // Only the low four bits are compared, so patterns above 15 are checked by their exit bits
        // alone.
        EXPECT_EQ(doorSides, pattern & 15);
        // More than half the room must be floor.
        EXPECT_GT(floorCells, s * s / 2);

        std::vector<uint8_t> bytes;
        ASSERT_TRUE(files.ReadEntry(std::string(name) + ".gim", bytes));
        GimmickSections sections;
        ASSERT_TRUE(ParseGimmickFile(bytes.data(), bytes.size(), sections));
        // Sections 4 to 7 must be empty in every data set room.
        for (int k = 4; k < 8; ++k)
            EXPECT_TRUE(sections[k].empty());
        for (int k = 0; k < 13; ++k) {
            // Each spot is a square footprint, 600 wide in section 1, 500 in sections 2 and 3 and
            // 270 otherwise, so its four corners lie half that width from the centre.
            const float half = (k == 1 ? 600.0f : (k == 2 || k == 3) ? 500.0f : 270.0f) / 2.0f;
            for (const GimmickSpot& g : sections[k]) {
                for (float px : {g.x - half, g.x + half})
                    for (float pz : {g.z - half, g.z + half}) {
                        // The inverse of the outline mapping: x = -4500 gives col (1500) / 150 =
                        // 10, and z = 5250 gives row 80 - 75 = 5, the bar's cell (5,10).
                        const int32_t col = static_cast<int32_t>((px + 6000.0f) / 150.0f);
                        const int32_t row = static_cast<int32_t>(80.0f - (pz + 6000.0f) / 150.0f);
                        ASSERT_TRUE(row >= 0 && row < 80 && col >= 0 && col < 80);
                        // k + 1 numbers the sections from one in the message.
                        EXPECT_TRUE(grid[row][col] & kAttrFloor) << "section " << k + 1;
                    }
            }
        }
    }
    // The pond has water; the statue rooms have statues.
    std::vector<uint8_t> bytes;
    GimmickSections sections;
    ASSERT_TRUE(files.ReadEntry("ANM_sd1m0n90.gim", bytes));
    ASSERT_TRUE(ParseGimmickFile(bytes.data(), bytes.size(), sections));
    EXPECT_FALSE(sections[2].empty());
    CRoomAttrMap pond;
    ASSERT_EQ(pond.Load("ANM_sd4m0n80"), 1);
    // (40,40) is the grid's centre, inside any centred room.
    EXPECT_EQ(pond.AttributeAt(40, 40), kAttrWater);
}

TEST(RoomFiles, DescriptionsRefuseObjectsOffTheFloor)
{
    RoomDescription desc;
    std::string error;
    // A chest at x = 1400 parses; only the model build checks that it stands on a small room's
    // floor.
    ASSERT_TRUE(ParseRoomDescription("set sd1\nsize small\nwall 1\nspot chest 1400 0 0 plain\n", desc, error));
    std::vector<uint8_t> att, gim;
    EXPECT_FALSE(BuildRoomModelFiles("ANM_sd1s0n00", desc, att, gim, error));
    EXPECT_NE(error.find("leaves the floor"), std::string::npos);
    // An unknown size word fails parsing.
    EXPECT_FALSE(ParseRoomDescription("set sd1\nsize huge\n", desc, error));
    EXPECT_FALSE(ParseRoomDescription("set sd1\nsize small\nspot bag 0 0 0 plain\n", desc, error));
    // The error names the spot's line, counting from one.
    EXPECT_NE(error.find("line 3"), std::string::npos);
}

// The pack the build makes holds every room file, and without a source of their own the rooms read
// them from the pack the start-up opened.
TEST(RoomFiles, ThePackOfTheDataSetServesEveryRoomFile)
{
    CPackArchive pack;
    ASSERT_EQ(pack.Open(std::string(BinaryDir()) + "/data/pack.bin"), CPackArchive::kOpenOk);
    // The source is cleared so reads fall through to the pack set next.
    SetRoomFileSource(nullptr);
    SetPackArchive(&pack);
    for (const char* name : ListWorldRoomModelNames()) {
        CRoomAttrMap map;
        EXPECT_EQ(map.Load(name), 1) << name;
        std::vector<uint8_t> fromPack;
        ASSERT_TRUE(ReadRoomFile(std::string(name) + ".gim", fromPack)) << name;
        // The pack's bytes must equal the data set's, found under the lower-cased key.
        EXPECT_EQ(fromPack, DataSetRoomFiles().files.at(MapRoomFiles::Lower(std::string(name) + ".gim")));
    }
    SetPackArchive(nullptr);
    CRoomAttrMap none;
    // With neither a source nor a pack, Load returns 0.
    EXPECT_EQ(none.Load("ANM_sd1m0n00"), 0);
}

// With a display device the outline goes into managed buffers: 56T bytes of 28-byte world vertices
// and 6T bytes of 16-bit indices.
TEST(RoomFiles, OutlinesBecomeDeviceBuffers)
{
    using namespace plat::gfx;
    auto backend = std::make_shared<NullBackend>();
    Adapter adapter(backend);
    PresentParams pp;
    pp.backBufferWidth = 64;
    pp.backBufferHeight = 64;
    pp.backBufferFormat = Format::X8R8G8B8;
    Device* device = nullptr;
    ASSERT_EQ(adapter.CreateDevice(DeviceType::Hal, kCreateHardwareVertexProcessing, pp, &device), Result::Ok);
    // With a device installed, BuildOutline also creates device buffers.
    SetDrawingDevice(device);

    MapRoomFiles files;
    // Two neighbours and a lone cell: three quads, 6 triangles.
    CRoomAttrMap* map = MapOf(files, "pair", {{3, 3, 4}, {3, 4, 8}, {10, 10, 2}});
    const uint32_t t = map->TriangleCount();
    EXPECT_EQ(t, 6u);
    ASSERT_NE(map->OutlineVertexBuffer(), nullptr);
    ASSERT_NE(map->OutlineIndexBuffer(), nullptr);
    // A quad's 4 vertices of 28 bytes cover 2 triangles: 112 / 2 = 56 per triangle; its 6 indices
    // of 2 bytes give 6 per triangle.
    EXPECT_EQ(map->OutlineVertexBuffer()->Length(), 56 * t);
    EXPECT_EQ(map->OutlineVertexBuffer()->Fvf(), kFvfWorldVertex);
    EXPECT_EQ(map->OutlineVertexBuffer()->GetPool(), Pool::Managed);
    EXPECT_EQ(map->OutlineIndexBuffer()->Length(), 6 * t);
    EXPECT_EQ(map->OutlineIndexBuffer()->GetFormat(), Format::Index16);
    EXPECT_EQ(std::memcmp(map->OutlineIndexBuffer()->Data(), map->OutlineIndices().data(), 6 * t), 0);
    const uint8_t* v = map->OutlineVertexBuffer()->Data();
    // Each 28-byte vertex starts with three position floats, then the 32-bit diffuse.
    for (size_t i = 0; i < map->OutlineVertices().size(); ++i, v += 28) {
        const OutlineVertex& e = map->OutlineVertices()[i];
        float xyz[3];
        uint32_t diffuse;
        std::memcpy(xyz, v, 12);
        std::memcpy(&diffuse, v + 12, 4);
        EXPECT_EQ(xyz[0], e.x);
        EXPECT_EQ(xyz[2], e.z);
        EXPECT_EQ(diffuse, e.diffuse);
    }
    // Release frees the buffers and zeroes the triangle count; the map object still needs
    // deleting.
    map->Release();
    EXPECT_EQ(map->OutlineVertexBuffer(), nullptr);
    EXPECT_EQ(map->TriangleCount(), 0u);
    // An empty map makes no zero-length buffers.
    CRoomAttrMap* none = MapOf(files, "none", {});
    EXPECT_EQ(none->OutlineVertexBuffer(), nullptr);
    delete none;
    delete map;
    // The global device is cleared before it is released.
    SetDrawingDevice(nullptr);
    device->Release();
}
