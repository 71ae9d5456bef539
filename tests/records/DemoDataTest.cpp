// The save files of the data set, as the build wrote them, read through the program's own code.
#include "SaveFixture.h"

#include "data/CheckedFile.h"
#include "area/WorldData.h"
#include "support/BuildPaths.h"

namespace {

// The template run folder sits under the build's binary directory.
const std::string kTemplate = std::string(BinaryDir()) + "/run-template";

} // namespace

TEST(DemoData, DemoAreaAndSystemFilesLoad)
{
    // The save directory and settings are pointed at the template, so Load reads the files the
    // build wrote there.
    SetSaveDirectory(kTemplate + "/save");
    CSystemSettings& settings = GetSystemSettings();
    settings.Reset();
    settings.SetDirectory(kTemplate);
    ASSERT_EQ(settings.Load(), 1);
    EXPECT_EQ(settings.HasServerName(), 1);
    EXPECT_EQ(settings.kifWritten, 1);
    EXPECT_TRUE(IsAreaDataFileValid(0));

    CAreaData area;
    ASSERT_EQ(area.LoadAreaData(0), 1) << area.GetLoadFailure();
    EXPECT_FALSE(area.GetName().empty());
    EXPECT_EQ(area.entryPassword[0], '\0');
    EXPECT_EQ(area.flags & 1, 0);
    // Worlds are counted per field type, and every type from 0 to kFieldTypeCount - 1 must occur
    // at least once.
    int types[kFieldTypeCount] = {};
    for (const CWorldData* w : area.Worlds())
        ++types[w->Settings().fieldType];
    for (int t = 0; t < kFieldTypeCount; ++t)
        EXPECT_GE(types[t], 1) << "field type " << t;
    CCheckedFile file;
    ASSERT_EQ(file.Open(GetAreaDataPath(0), 0), 1);
    // The digest stored in the settings for area 0 must match the header of the file on disk.
    EXPECT_EQ(settings.MatchAreaDataDigest(0, file.GetHeader()), 1);

    // The global defaults are put back: save folder "save" and an empty settings directory.
    SetSaveDirectory("save");
    settings.Reset();
    settings.SetDirectory("");
}

TEST(DemoData, OnlineEventWorldsLoad)
{
    COnlineEventArea events;
    events.Reset();
    ASSERT_EQ(events.Load(std::string(BinaryDir()) + "/data/OnlineEvent.dat"), 1);
    EXPECT_GE(events.Worlds().size(), 5u);
    // One word of each list per seasonal event.
    EXPECT_EQ(events.Words().List(0).size(), 10u);
}
