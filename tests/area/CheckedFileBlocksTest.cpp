// The word and world blocks through the checked file format, and the digests that tell edits apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "TestSupport.h"
#include "data/CheckedFile.h"
#include "area/AreaData.h"
#include "area/FieldLayout.h"
#include "area/WorldData.h"
#include "platform/CRand.h"

namespace fs = std::filesystem;

namespace {

// The path joins the process id and the running test's name, so concurrent runs and the two tests
// that write files never share one. The destructor removes the file even when an ASSERT returns
// early.
struct TempFile {
    fs::path path = fs::temp_directory_path() /
                    ("area_blocks_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dat");
    ~TempFile() { fs::remove(path); }
};

TEST(CheckedFileBlocks, WordsAndWorldsRoundTrip)
{
    CAreaData area;
    area.Reset();
    // Seeding just before AddWorld makes whatever random draws it makes repeat from run to run, so
    // the written worlds are the same each time.
    plat::srand(1);
    area.AddWorld(0, 132, 26);
    area.AddWorld(0, 13, 192);  // field type 1: walls
    area.AddWorld(220, 296, 205);
    area.Worlds()[0]->Field()->SetMessage("Hello");
    TempFile file;
    {
        CCheckedFile out;
        // The second argument to Open is 1 for writing and 0 for reading, and each call returns 1
        // on success.
        ASSERT_EQ(out.Open(file.path.string(), 1), 1);
        ASSERT_EQ(area.Words().Write(out), 1);
        // The blocks go out as the words block first and then each world in list order. The
        // reading side below must take them in that same order.
        for (const CWorldData* w : area.Worlds())
            ASSERT_EQ(w->Write(out), 1);
        ASSERT_EQ(out.Close(), 1);
    }
    CCheckedFile in;
    ASSERT_EQ(in.Open(file.path.string(), 0), 1);
    ASSERT_EQ(in.VerifyDigest(), 1);
    CAreaData copy;
    ASSERT_EQ(copy.Words().Read(in), 1);
    std::string name;
    EXPECT_TRUE(copy.Words().FormatWorldName(name, 220, 296, 205));
    EXPECT_EQ(name, "Sunny Golden Plains");
    for (const CWorldData* original : area.Worlds()) {
        // Each world is read against the copy, so its word references resolve through the words
        // block just read back rather than through the original area.
        CWorldData w(&copy);
        ASSERT_EQ(w.Read(in), 1);
        EXPECT_EQ(w.Settings(), original->Settings());
        EXPECT_FALSE(w.IsContentChanged());
        WorldHasher a, b;
        HashField(a, *original->Field(), false);
        HashField(b, *w.Field(), false);
        EXPECT_EQ(a.Value(), b.Value());
        EXPECT_EQ(w.Field()->Message(), original->Field()->Message());
    }
    // Position equal to body size shows that the words block and every world block together used
    // up the file, with no bytes left over.
    EXPECT_EQ(in.GetPosition(), in.GetBodySize());
    in.Close();
    copy.Clear();
}

TEST(CheckedFileBlocks, CutFileFailsToRead)
{
    CAreaData area;
    area.Reset();
    plat::srand(1);
    CWorldData* world = area.AddWorld(74, 100, 192);
    ByteWriter block;
    world->Write(block);
    TempFile file;
    {
        CCheckedFile out;
        ASSERT_EQ(out.Open(file.path.string(), 1), 1);
        // Dropping the last 3 bytes of the in-memory block leaves a file whose world record stops
        // short. Read must report that with 0.
        out.Write(block.Bytes().data(), static_cast<int32_t>(block.Bytes().size() - 3));
        ASSERT_EQ(out.Close(), 1);
    }
    CCheckedFile in;
    ASSERT_EQ(in.Open(file.path.string(), 0), 1);
    CWorldData w(&area);
    EXPECT_EQ(w.Read(in), 0);
}

TEST(CheckedFileBlocks, DigestsTellEditsApart)
{
    CAreaData area;
    area.Reset();
    area.Words().StampDigest();
    EXPECT_TRUE(area.Words().VerifyDigest());
    area.Words().List(1)[2]->density = 0;  // not part of the digest
    EXPECT_TRUE(area.Words().VerifyDigest());
    area.Words().List(1)[2]->offset2 = 3;
    EXPECT_FALSE(area.Words().VerifyDigest());

    plat::srand(1);
    CWorldData* world = area.AddWorld(0, 132, 26);
    world->StoreContentDigest();
    world->StampFullDigest();
    EXPECT_FALSE(world->IsContentChanged());
    EXPECT_TRUE(world->VerifyFullDigest());
    world->Field()->SetMessage("Welcome");  // the message is part of the full digest only
    EXPECT_FALSE(world->IsContentChanged());
    EXPECT_FALSE(world->VerifyFullDigest());
    CFieldObject* rock = nullptr;
    // The loop scans the 40 by 40 anchor grid for a type 3 object. Deleting it must count as a
    // content change.
    for (int32_t x = 0; x < 40 && !rock; ++x)
        for (int32_t z = 0; z < 40 && !rock; ++z)
            if (CFieldObject* o = world->Field()->AnchorAt(x, z); o && o->type == 3)
                rock = o;
    ASSERT_NE(rock, nullptr);
    world->Field()->DeleteObject(rock);
    EXPECT_TRUE(world->IsContentChanged());
}

} // namespace
