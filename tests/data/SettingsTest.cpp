/*
 * Checks the two settings stores. CProfileSettings reads profile.ini from a given folder, falls
 * back to defaults for missing keys or a missing file, and refuses ports that are not whole
 * numbers in 0..65535. CSystemSettings saves system.dat and gamekif.dat through CCheckedFile in
 * fixed byte layouts and keeps a 16-byte digest per slot for 100 slots. It loads only bodies whose
 * digest and magic both hold. A file that stands at a settings path but cannot be read or written
 * is named through GetRefusal, FindUnreadableFile or the log sink, and a failed save lands on the
 * unsaved list.
 */
#include "data/CheckedFile.h"
#include "data/ProfileSettings.h"
#include "data/SaveFailures.h"
#include "data/SystemSettings.h"
#include "platform/ByteOrder.h"
#include "platform/Log.h"

#include "support/TempDir.h"
#include "support/WorkingDirectory.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Opens for reading (mode 0) and checks the digest before copying the body out; EXPECT is used
// because gtest's ASSERT cannot return from a function that yields a value.
std::vector<uint8_t> PlainBody(const std::string& path)
{
    CCheckedFile f;
    EXPECT_EQ(f.Open(path, 0), 1);
    EXPECT_EQ(f.VerifyDigest(), 1);
    std::vector<uint8_t> body(static_cast<size_t>(f.GetBodySize()));
    f.ReadAt(0, body.data(), body.size());
    return body;
}

void WriteProfile(const TempDir& dir, const std::string& text)
{
    // Binary mode keeps the \r\n line ends exactly as the cases spell them.
    std::ofstream(dir.File("profile.ini"), std::ios::binary) << text;
}

TEST(ProfileSettings, DefaultsWithoutAFile)
{
    TempDir dir;
    CProfileSettings s;
    // Non-default values set first show that Read replaces them even without profile.ini, and a
    // missing file still reads as success.
    s.port = 1;
    s.linkKey = "x";
    EXPECT_EQ(s.Read(dir.Path()), 1);
    EXPECT_EQ(s.port, 20000);
    EXPECT_EQ(s.vramOnly, 1);
    EXPECT_EQ(s.safeMode, 0);
    EXPECT_EQ(s.lobbyHost, "localhost");
    EXPECT_EQ(s.lobbyPort, 49000);
    EXPECT_EQ(s.linkKey, "");
}

TEST(ProfileSettings, ReadsTheOtherKeysAndPortsAsWholeNumbers)
{
    TempDir dir;
    // A port is a whole number from 0 to 65535, never wrapped and never cut at trailing text.
    struct Case {
        const char* value;
        bool read;
        uint16_t port; // the value read, or the default when refused
    } cases[] = {
        { "20050", true, 20050 },
        { " 0 ", true, 0 },
        { "65535", true, 65535 },
        { "020050", true, 20050 },
        { "-1", false, 0 },
        { "+20050", false, 0 },
        { "65536", false, 0 },
        { "85536", false, 0 },
        { "114536", false, 0 },
        { "99999999999", false, 0 },
        { "20050abc", false, 0 },
        { "20100 ; top", false, 0 },
        { "2.5e4", false, 0 },
        { "", false, 0 },
    };
    // 85536 and 114536 wrap in 16 bits to 20000 and 49000, the PORT and LOBBY_PORT defaults, so
    // only portRead and the refusal tell a wrap from a refusal. Leading zeros and surrounding
    // spaces are accepted; a sign, a fraction, trailing text or an empty value is not.
    for (const Case& c : cases) {
        // PORT: the start-up's PORT check refuses what was not read (portRead), with its usual text.
        WriteProfile(dir,
            std::string("[general]\r\nvram_only=0\r\nSAFE_MODE=1\r\n[VELDRAN]\r\nPORT=") + c.value
                + "\r\nLOBBY_HOST=lobby.example\r\nLOBBY_PORT=49001\r\nLINK_KEY=secret key\r\n");
        CProfileSettings s;
        // A refused PORT does not fail the read: the other keys are still taken and the port stays
        // at 20000.
        EXPECT_EQ(s.Read(dir.Path()), 1) << c.value;
        EXPECT_EQ(s.portRead, c.read) << c.value;
        EXPECT_EQ(s.port, c.read ? c.port : 20000) << c.value;
        EXPECT_EQ(s.vramOnly, 0);
        EXPECT_EQ(s.safeMode, 1);
        EXPECT_EQ(s.lobbyHost, "lobby.example");
        EXPECT_EQ(s.lobbyPort, 49001);
        EXPECT_EQ(s.linkKey, "secret key");

        // LOBBY_PORT: the read itself refuses, naming the key and the value.
        WriteProfile(dir, std::string("[VELDRAN]\nLOBBY_PORT=") + c.value + "\n");
        CProfileSettings lobby;
        // Here a refused value fails the whole read, and GetRefusal quotes it, so an empty value
        // shows as "".
        EXPECT_EQ(lobby.Read(dir.Path()), c.read ? 1 : 0) << c.value;
        if (c.read) {
            EXPECT_EQ(lobby.lobbyPort, c.port) << c.value;
            EXPECT_EQ(lobby.GetRefusal(), "");
        } else {
            EXPECT_NE(lobby.GetRefusal().find("LOBBY_PORT"), std::string::npos) << lobby.GetRefusal();
            EXPECT_NE(lobby.GetRefusal().find(std::string("\"") + c.value + "\""), std::string::npos)
                << lobby.GetRefusal();
        }
    }
    // The accessor hands back one shared object on every call.
    EXPECT_EQ(&GetProfileSettings(), &GetProfileSettings());
}

TEST(SystemSettings, SavesTheExactLayout)
{
    TempDir dir;
    CSystemSettings s;
    s.SetDirectory(dir.Path());
    s.width = 1024;
    s.height = 768;
    s.refresh = 60;
    s.format = 22;
    s.fullScreen = 1;
    s.vsync = 1;
    s.SetServerName("abc");
    // Distinct digests in the first and last slots show each lands at its own offset.
    uint8_t d1[16], d2[16];
    for (int i = 0; i < 16; ++i) {
        d1[i] = static_cast<uint8_t>(0xA0 + i);
        d2[i] = static_cast<uint8_t>(0x10 + i);
    }
    s.SetAreaDataDigest(0, d1);
    s.SetAreaDataDigest(99, d2);
    s.SetAreaKifDigest(1, d1);
    s.SetAreaKifDigest(99, d2);
    ASSERT_EQ(s.Save(), 1);

    // The system.dat body holds "SYSD" at 0, the 64-byte NUL-padded server name at 4, and 100 area
    // data digests of 16 bytes at 68..1667. Six little-endian int32 fields follow at 1668..1691,
    // 1692 bytes in all. The file on disk is 16 bytes longer.
    std::vector<uint8_t> sys = PlainBody(dir.File("system.dat"));
    ASSERT_EQ(sys.size(), 1692u);
    EXPECT_EQ(ReadWholeFile(dir.File("system.dat")).size(), 1708u);
    EXPECT_EQ(std::string(sys.begin(), sys.begin() + 4), "SYSD");
    EXPECT_EQ(std::string(sys.begin() + 4, sys.begin() + 68), "abc" + std::string(61, '\0'));
    EXPECT_EQ(0, std::memcmp(sys.data() + 68, d1, 16));
    // Slot 99 starts at 68 + 99 * 16 = 1652.
    EXPECT_EQ(0, std::memcmp(sys.data() + 68 + 99 * 16, d2, 16));
    EXPECT_EQ(static_cast<int32_t>(plat::LoadLe32(sys.data() + 1668)), 1024);
    EXPECT_EQ(static_cast<int32_t>(plat::LoadLe32(sys.data() + 1672)), 768);
    EXPECT_EQ(static_cast<int32_t>(plat::LoadLe32(sys.data() + 1676)), 60);
    EXPECT_EQ(static_cast<int32_t>(plat::LoadLe32(sys.data() + 1680)), 22);
    EXPECT_EQ(static_cast<int32_t>(plat::LoadLe32(sys.data() + 1684)), 1);
    EXPECT_EQ(static_cast<int32_t>(plat::LoadLe32(sys.data() + 1688)), 1);

    // The gamekif.dat body holds "SYSL" at 0, the written flag at 4, and 100 kif digests from 5,
    // so 5 + 1600 = 1605 bytes; slot 99 starts at 1589.
    std::vector<uint8_t> kif = PlainBody(dir.File("gamekif.dat"));
    ASSERT_EQ(kif.size(), 1605u);
    EXPECT_EQ(std::string(kif.begin(), kif.begin() + 4), "SYSL");
    EXPECT_EQ(kif[4], 1);
    EXPECT_EQ(0, std::memcmp(kif.data() + 5 + 16, d1, 16));
    EXPECT_EQ(0, std::memcmp(kif.data() + 5 + 99 * 16, d2, 16));

    // A fresh object loads both files back, including the flag and the kif digests.
    CSystemSettings back;
    back.SetDirectory(dir.Path());
    ASSERT_EQ(back.Load(), 1);
    EXPECT_EQ(back.width, 1024);
    EXPECT_EQ(back.height, 768);
    EXPECT_EQ(back.refresh, 60);
    EXPECT_EQ(back.format, 22);
    EXPECT_EQ(back.fullScreen, 1);
    EXPECT_EQ(back.vsync, 1);
    EXPECT_STREQ(back.serverName, "abc");
    EXPECT_EQ(back.kifWritten, 1);
    EXPECT_EQ(back.MatchAreaDataDigest(99, d2), 1);
    EXPECT_EQ(back.MatchAreaDataDigest(0, d2), 0);
    EXPECT_EQ(0, std::memcmp(back.areaKifDigests[1], d1, 16));
}

TEST(SystemSettings, MissingAndForeignFilesChangeNothing)
{
    TempDir dir;
    CSystemSettings s;
    s.SetDirectory(dir.Path());
    // With neither file present, Exists and Load report 0 and every field keeps its default.
    EXPECT_EQ(s.Exists(), 0);
    EXPECT_EQ(s.Load(), 0);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    EXPECT_EQ(s.refresh, 0);
    EXPECT_EQ(s.format, 23);
    EXPECT_EQ(s.fullScreen, 0);
    EXPECT_EQ(s.vsync, 0);
    EXPECT_EQ(s.HasServerName(), 0);
    EXPECT_EQ(s.kifWritten, 0);

    struct Case {
        const char* what;
        std::vector<uint8_t> body;
    };
    // A full-length body with the "SYSL" magic and a "SYSD" body cut to 100 bytes both carry a
    // valid digest and are found by Exists. Load refuses both without touching any field.
    std::vector<uint8_t> sysl(1692, 0);
    std::memcpy(sysl.data(), "SYSL", 4);
    std::vector<uint8_t> cut(100, 0);
    std::memcpy(cut.data(), "SYSD", 4);
    for (const Case& c : { Case { "SYSL body", sysl }, Case { "truncated", cut } }) {
        CCheckedFile f;
        ASSERT_EQ(f.Open(dir.File("system.dat"), 1), 1);
        f.Write(c.body.data(), static_cast<int32_t>(c.body.size()));
        ASSERT_EQ(f.Close(), 1);
        EXPECT_EQ(s.Exists(), 1);
        EXPECT_EQ(s.Load(), 0) << c.what;
        EXPECT_EQ(s.width, 800) << c.what;
        EXPECT_EQ(s.format, 23) << c.what;
    }
}

TEST(SystemSettings, ValidityNeedsTheDigestAndTheMagic)
{
    TempDir dir;
    // IsSystemDataValid reads through the shared instance, so its folder is pointed here and
    // cleared at the end.
    CSystemSettings& global = GetSystemSettings();
    global.SetDirectory(dir.Path());
    EXPECT_EQ(IsSystemDataValid(), 0);
    global.Reset();
    ASSERT_EQ(global.Save(), 1);
    EXPECT_EQ(IsSystemDataValid(), 1);

    std::vector<uint8_t> disk = ReadWholeFile(dir.File("system.dat"));
    // Flipping one bit of the file on disk breaks the digest.
    disk[100] ^= 1;
    WriteWholeFile(dir.File("system.dat"), disk);
    EXPECT_EQ(IsSystemDataValid(), 0);

    // A correct digest over a body with the "SYSL" magic is still invalid.
    std::vector<uint8_t> sysl(1692, 0);
    std::memcpy(sysl.data(), "SYSL", 4);
    CCheckedFile f;
    ASSERT_EQ(f.Open(dir.File("system.dat"), 1), 1);
    f.Write(sysl.data(), 1692);
    ASSERT_EQ(f.Close(), 1);
    EXPECT_EQ(IsSystemDataValid(), 0);
    // The shared instance must not keep this test's temporary folder.
    global.SetDirectory("");
}

TEST(SystemSettings, SlotDigestsAndName)
{
    TempDir dir;
    CSystemSettings s;
    s.SetDirectory(dir.Path());
    uint8_t d[16], zero[16] = {};
    std::memset(d, 0x5C, sizeof d);
    s.SetAreaDataDigest(7, d);
    s.SetAreaKifDigest(7, d);
    EXPECT_EQ(s.MatchAreaDataDigest(7, d), 1);
    // Clearing zeroes both the area data and the kif digest of the slot.
    s.ClearSlotDigests(7);
    EXPECT_EQ(s.MatchAreaDataDigest(7, d), 0);
    EXPECT_EQ(s.MatchAreaDataDigest(7, zero), 1);
    EXPECT_EQ(0, std::memcmp(s.areaKifDigests[7], zero, 16));
    // Slots outside 0..99 are ignored rather than written out of bounds.
    s.SetAreaDataDigest(100, d);
    s.SetAreaDataDigest(-1, d);
    // Writes outside the range are dropped, and a slot outside the range never matches.
    EXPECT_EQ(s.MatchAreaDataDigest(100, zero), 0);

    // Saving writes gamekif.dat with its flag set even when it did not exist before.
    ASSERT_EQ(s.Save(), 1);
    std::vector<uint8_t> kif = PlainBody(dir.File("gamekif.dat"));
    ASSERT_EQ(kif.size(), 1605u);
    EXPECT_EQ(kif[4], 1);

    EXPECT_EQ(s.HasServerName(), 0);
    s.SetServerName(std::string(80, 'n').c_str());
    // An 80-character name is cut to the 64-byte field.
    EXPECT_EQ(std::strlen(s.serverName), 64u);
    EXPECT_EQ(s.HasServerName(), 1);
    // A double-byte character is not split at the end of the field.
    std::string name = std::string(63, 'n') + "\x82\xa0";
    s.SetServerName(name.c_str());
    // 63 + 2 = 65 bytes would pass the 64-byte field by one, so the whole character is dropped,
    // leaving 63.
    EXPECT_EQ(std::strlen(s.serverName), 63u);

    // A folder that cannot take the file makes Save fail.
    CSystemSettings nowhere;
    nowhere.SetDirectory(dir.File("missing/folder"));
    EXPECT_EQ(nowhere.Save(), 0);
}

// A profile.ini that stands there but cannot be read stops the start with the file and the reason,
// instead of starting on the defaults; a named pipe is not waited on.
TEST(ProfileSettings, AProfileThatIsNotARegularFileIsRefusedByName)
{
    TempDir dir;
    const std::string path = dir.File("profile.ini");
    // Read must return 0 at once with a refusal naming the full path, for a named pipe and then
    // for a folder.
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    CProfileSettings s;
    EXPECT_EQ(s.Read(dir.Path()), 0);
    EXPECT_EQ(s.GetRefusal(), "Could not read " + path + ": a named pipe, not a regular file");
    std::filesystem::remove(path);
    std::filesystem::create_directories(path);
    EXPECT_EQ(s.Read(dir.Path()), 0);
    EXPECT_EQ(s.GetRefusal(), "Could not read " + path + ": a folder, not a regular file");
}

// A write-protected settings file is kept as it is, and its save is reported and counted like any
// failed save, the superuser's included.
TEST(SystemSettings, AWriteProtectedSettingsFileIsKeptAndItsSaveCounted)
{
    namespace fs = std::filesystem;
    for (const char* name : { "system.dat", "gamekif.dat" }) {
        SCOPED_TRACE(name);
        TempDir dir;
        // Each name gets a fresh folder that is also the working directory, so messages name the
        // file relative to it.
        const InWorkingDirectory inDir(dir.Path());
        CSystemSettings s;
        s.SetDirectory(dir.Path());
        // The first save makes both files; only then is one made read-only.
        ASSERT_EQ(s.Save(), 1);
        const std::string path = dir.File(name);
        const std::vector<uint8_t> old = ReadWholeFile(path);
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        std::vector<std::string> lines;
        // The list is emptied first so it shows only this round's failures.
        ForgetUnsavedFiles();
        plat::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
        s.SetServerName("renamed");
        s.Save();
        s.SaveKif();
        plat::SetLogSink({});
        EXPECT_EQ(ReadWholeFile(path), old);
        // The protected file is listed once, by its full path, while the log names it relative to
        // the run folder.
        EXPECT_EQ(GetUnsavedFiles(), std::vector<std::string> { path });
        ASSERT_FALSE(lines.empty());
        // Named from the run folder, the reason on a line of its own.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2),
            (std::vector<std::string> {
                "Could not save " + std::string(name) + ":", "the file is write-protected" }));
        ForgetUnsavedFiles();
    }
}

// What stands at a settings file's place but is not a regular file that can be read is named at the
// start, and never taken for a missing file the defaults may replace.
TEST(SystemSettings, ASettingsFileThatCannotBeReadIsNamedAndNotMissing)
{
    TempDir dir;
    CSystemSettings s;
    s.SetDirectory(dir.Path());
    EXPECT_EQ(s.FindUnreadableFile(), "") << "missing files are made at the start";
    ASSERT_EQ(s.Save(), 1);
    EXPECT_EQ(s.FindUnreadableFile(), "");
    for (const char* name : { "system.dat", "gamekif.dat" }) {
        SCOPED_TRACE(name);
        const std::string path = dir.File(name);
        const std::string kept = path + ".kept";
        // The real file is set aside and a named pipe put in its place; Exists still reports 1, so
        // the pipe is never treated as missing.
        std::filesystem::rename(path, kept);
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        EXPECT_EQ(s.FindUnreadableFile(),
            "Could not read " + path + ": a named pipe, not a regular file");
        EXPECT_EQ(s.Exists(), 1);
        std::filesystem::remove(path);
        // Restoring the real file lets the next name be tested alone.
        std::filesystem::rename(kept, path);
    }
    std::filesystem::rename(dir.File("system.dat"), dir.File("elsewhere"));
    // A folder at system.dat's place is named the same way.
    std::filesystem::create_directories(dir.File("system.dat"));
    EXPECT_EQ(s.Exists(), 1);
    EXPECT_EQ(s.FindUnreadableFile(),
        "Could not read " + dir.File("system.dat") + ": a folder, not a regular file");
}

} // namespace
