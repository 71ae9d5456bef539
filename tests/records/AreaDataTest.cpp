/*
 * Checks how area slots are saved and loaded: byte-identical round trips, the body's layout and
 * field limits, the world cap, the visitor file, damaged input, and saves that fail or die before
 * their rename. A table-driven test write-protects each of a slot's files in turn and checks which
 * files each kind of save replaces and which it lists as unsaved. The store's dirty flags, reset
 * and password, the hall-of-fame scan and the online event file follow. The system settings'
 * digests, the save fault hook and the unsaved-file list are shared across tests, so each test
 * that sets the hook or fills the list clears it again.
 */
#include "SaveFixture.h"

#include "data/CheckedFile.h"
#include "area/AreaStore.h"
#include "area/HallOfFame.h"
#include "area/WorldData.h"
#include "data/SaveFailures.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// Reads a checked file's body and fails the test unless the read returns Ok; the digest is read
// but thrown away.
std::vector<uint8_t> Plain(const std::string& path)
{
    std::vector<uint8_t> body;
    uint8_t digest[16];
    EXPECT_EQ(ReadCheckedFileBody(path, body, digest), CheckedReadResult::Ok) << path;
    return body;
}

// Used as the fault hook, this makes the save fail before its rename.
bool FailBeforeRename(const std::string&)
{
    return false;
}

// Kills the process from inside the save, so that a save cut off at that point can be checked from
// the parent.
bool KillBeforeRename(const std::string&)
{
    raise(SIGKILL);
    return true;
}

} // namespace

using AreaSave = SaveFixture;

TEST_F(AreaSave, EverySlotRoundTripsToIdenticalBytes)
{
    for (int slot = 0; slot < kSaveSlotCount; ++slot) {
        CAreaData area;
        FillArea(area, slot);
        // Each slot is saved, loaded back and saved again, and both the slot file and its visitor
        // file must match the first save byte for byte.
        ASSERT_EQ(area.SaveAreaData(slot), 1) << slot;
        const std::vector<uint8_t> data = ReadWholeFile(GetAreaDataPath(slot));
        const std::vector<uint8_t> kif = ReadWholeFile(GetAreakifPath(slot));

        CAreaData back;
        back.Reset();
        ASSERT_EQ(back.LoadAreaData(slot), 1) << slot << back.GetLoadFailure();
        EXPECT_EQ(back.GetName(), area.GetName());
        EXPECT_EQ(back.Worlds().size(), area.Worlds().size());
        // A freshly loaded area is not marked as changed.
        EXPECT_FALSE(back.IsContentChanged());
        ASSERT_EQ(back.SaveAreaData(slot), 1);
        EXPECT_EQ(ReadWholeFile(GetAreaDataPath(slot)), data) << slot;
        EXPECT_EQ(ReadWholeFile(GetAreakifPath(slot)), kif) << slot;
    }
    // The system settings now hold every slot's digests, on disk too.
    CSystemSettings reread;
    reread.SetDirectory(dir.Path());
    ASSERT_EQ(reread.Load(), 1);
    CCheckedFile file;
    ASSERT_EQ(file.Open(GetAreaDataPath(42), 0), 1);
    EXPECT_EQ(reread.MatchAreaDataDigest(42, file.GetHeader()), 1);
    // The visitor-file digest on disk equals the one in memory.
    EXPECT_EQ(std::memcmp(reread.areaKifDigests[42], GetSystemSettings().areaKifDigests[42], 16), 0);
}

TEST_F(AreaSave, FileLayoutAndRecordRules)
{
    CAreaData area;
    area.Reset();
    area.SetName("N");
    ASSERT_EQ(area.SaveAreaData(3), 1);
    // With a one-byte name, the flags byte sits at 14 + 12 + 48 = 74 and a nine-byte password
    // field follows it. The editor byte is then at 94 and the world count at 95.
    const std::vector<uint8_t> body = Plain(GetAreaDataPath(3));
    ASSERT_GE(body.size(), 100u);
    EXPECT_EQ(std::memcmp(body.data(), "AREA", 4), 0);
    EXPECT_EQ(body[12], 1); // name length
    EXPECT_EQ(body[13], 'N');
    EXPECT_EQ(body[14], 1); // level of field type 0
    // No worlds: world count 0 and flag bit 1 (every world playable) set.
    EXPECT_EQ(body[14 + 12 + 48] & 2, 2);
    EXPECT_TRUE(area.flags & 2);
    EXPECT_EQ(body[14 + 12 + 48 + 1 + 9 + 1 + 1 + 8], 3); // editor byte
    EXPECT_EQ(body[14 + 12 + 48 + 1 + 9 + 1 + 1 + 8 + 1], 0); // world count
    const std::vector<uint8_t> kif = Plain(GetAreakifPath(3));
    EXPECT_EQ(std::memcmp(kif.data(), "AREL", 4), 0);
    EXPECT_EQ(kif[4], 1);
    // The visitor file's fixed layout comes to 48 bytes for this area.
    EXPECT_EQ(kif.size(), 4u + 1 + 8 + 1 + 6 + 6 + 4 + 2 + 16);

    // Names are cut on a character boundary within 255 bytes.
    std::string longName(254, 'a');
    // 254 single bytes and two two-byte characters make 258 bytes. The first two-byte character
    // would bring the name to 256, past 255, so the name stops at 254.
    longName += "\x82\xA0\x82\xA0";
    area.SetName(longName.c_str());
    EXPECT_EQ(area.GetName().size(), 254u);
    // The password keeps its seven single bytes; the two-byte character after them is dropped
    // whole, not split.
    area.SetEntryPassword("1234567\x82\xA0");
    EXPECT_STREQ(area.entryPassword, "1234567");

    // Plays: a total that would wrap is refused whole.
    area.AddPlayResult(0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 goes past 2^32, so the second result is refused and the count and total
    // stay as they were after the first.
    area.AddPlayResult(0x20u);
    EXPECT_EQ(area.playCount, 1u);
    EXPECT_EQ(area.playTotal, 0xFFFFFFF0u);
    for (int i = 0; i < 12; ++i)
        area.level[i] = static_cast<uint8_t>(i < 6 ? 10 : 13);
    // Six levels of 10 and six of 13 total 138, and 138 / 12 = 11.5 comes out as 11.
    EXPECT_EQ(area.GetAverageLevel(), 11);
}

TEST_F(AreaSave, TheTwoHundredFiftySixthWorldIsRefused)
{
    CAreaData area;
    area.Reset();
    // kMaxWorldCount worlds fit, the next AddWorld returns null, and the 255 worlds survive a save
    // and load.
    for (size_t i = 0; i < kMaxWorldCount; ++i)
        ASSERT_NE(area.AddWorld(static_cast<int32_t>(i), 13, 26), nullptr) << i;
    EXPECT_EQ(area.AddWorld(999, 13, 26), nullptr);
    EXPECT_EQ(area.Worlds().size(), 255u);
    ASSERT_EQ(area.SaveAreaData(9), 1);
    CAreaData back;
    ASSERT_EQ(back.LoadAreaData(9), 1);
    EXPECT_EQ(back.Worlds().size(), 255u);
}

TEST_F(AreaSave, VisitorFileRules)
{
    CAreaData area;
    FillArea(area, 4);
    ASSERT_EQ(area.SaveAreaData(5), 1);
    CAreaData back;
    ASSERT_EQ(back.LoadAreaData(5), 1);
    // FillArea's visitor data comes back: running number 1, one visitor milestone and the
    // greeting.
    EXPECT_EQ(back.VisitorLog1().GetRunningNumber(), 1u);
    ASSERT_EQ(back.Milestones().Visitors().size(), 1u);
    EXPECT_EQ(back.GetGreeting(), "Welcome!");

    // Clear empties the visitor data too, so loading a slot without a visitor file starts empty.
    std::filesystem::remove(GetAreakifPath(5));
    // The load still succeeds with the visitor file gone, and everything that came from it is
    // empty.
    ASSERT_EQ(back.LoadAreaData(5), 1);
    EXPECT_TRUE(back.VisitorLog1().Days().empty());
    EXPECT_EQ(back.VisitorLog1().GetRunningNumber(), 0u);
    EXPECT_TRUE(back.Milestones().Visitors().empty());
    EXPECT_EQ(back.GetGreeting(), "");

    // A visitor file of another area fails the load.
    ASSERT_EQ(area.SaveAreaData(5), 1);
    CAreaData other;
    FillArea(other, 4);
    // One flipped bit in the identifier marks the file as belonging to another area; copied into
    // slot 5, it makes the load fail.
    other.identifier[0] ^= 1;
    ASSERT_EQ(other.SaveAreakif(6), 1);
    std::filesystem::copy_file(
        GetAreakifPath(6), GetAreakifPath(5), std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(back.LoadAreaData(5), 0);
}

TEST_F(AreaSave, DamagedFilesFailCleanly)
{
    CAreaData area;
    FillArea(area, 0); // one world keeps the walk over every cut short
    ASSERT_EQ(area.SaveAreaData(1), 1);
    const std::vector<uint8_t> body = Plain(GetAreaDataPath(1));
    CAreaData back;
    // Every shorter body fails, never crashes; one of them goes the whole way through a file.
    for (size_t cut = 0; cut < body.size(); ++cut) {
        CAreaData part;
        // Each pass reads only the first cut bytes, so every prefix, from empty up to one byte
        // short, must be rejected.
        ByteReader in(body.data(), cut);
        EXPECT_EQ(part.ReadAreaDataBody(in), 0) << cut;
    }
    uint8_t digest[16];
    std::vector<uint8_t> shorter(body.begin(), body.end() - 1);
    // Written through the checked writer, so the file's own check passes and only the short body
    // fails the load.
    ASSERT_EQ(WriteCheckedFileAtomic(GetAreaDataPath(1), shorter, digest), 1);
    EXPECT_EQ(back.LoadAreaData(1), 0);
    EXPECT_FALSE(back.GetLoadFailure().empty());
    // A password field without terminator and a damaged scrambled byte.
    std::vector<uint8_t> noEnd = body;
    // The password field starts after the magic, 8 bytes, the name-length byte, the name, the 12
    // levels, 48 bytes and the flags byte. Setting all 9 of its bytes to x leaves no terminator.
    const size_t password = 4 + 8 + 1 + area.GetName().size() + 12 + 48 + 1;
    std::fill(noEnd.begin() + static_cast<ptrdiff_t>(password),
        noEnd.begin() + static_cast<ptrdiff_t>(password + 9), 'x');
    ASSERT_EQ(WriteCheckedFileAtomic(GetAreaDataPath(1), noEnd, digest), 1);
    EXPECT_EQ(back.LoadAreaData(1), 0);
    ASSERT_EQ(area.SaveAreaData(1), 1);
    std::vector<uint8_t> raw = ReadWholeFile(GetAreaDataPath(1));
    // Flipping a byte in the raw file breaks the file check, so both the load and the validity
    // test fail.
    raw[raw.size() / 2] ^= 0x40;
    WriteWholeFile(GetAreaDataPath(1), raw);
    EXPECT_EQ(back.LoadAreaData(1), 0);
    EXPECT_FALSE(IsAreaDataFileValid(1));
    EXPECT_EQ(back.LoadAreaData(77), 0);
}

TEST_F(AreaSave, FailedAndInterruptedSavesKeepThePreviousArea)
{
    CAreaData area;
    FillArea(area, 2);
    ASSERT_EQ(area.SaveAreaData(8), 1);
    const std::vector<uint8_t> before = ReadWholeFile(GetAreaDataPath(8));
    uint8_t recorded[16];
    // The digest recorded for slot 8 before the failing saves.
    std::memcpy(recorded, GetSystemSettings().areaDataDigests[8], 16);

    area.SetName("Changed");
    SetSaveFaultHook(FailBeforeRename);
    EXPECT_EQ(area.SaveAreaData(8), 0);
    SetSaveFaultHook(nullptr);
    EXPECT_EQ(ReadWholeFile(GetAreaDataPath(8)), before);
    EXPECT_EQ(std::memcmp(recorded, GetSystemSettings().areaDataDigests[8], 16), 0);

    // Output is flushed first, so buffered text is not written twice, once by each process.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // Only the child installs the killing hook and dies mid-save; the parent must see that it
        // was killed by a signal.
        SetSaveFaultHook(KillBeforeRename);
        area.SaveAreaData(8);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The cut-off save left the old file in place, and it still loads with its old name.
    EXPECT_EQ(ReadWholeFile(GetAreaDataPath(8)), before);
    CAreaData back;
    ASSERT_EQ(back.LoadAreaData(8), 1);
    EXPECT_EQ(back.GetName(), "Test area");
    // Its recorded digest still matches, so the hall of fame and slot lists accept it.
    CCheckedFile file;
    ASSERT_EQ(file.Open(GetAreaDataPath(8), 0), 1);
    EXPECT_EQ(GetSystemSettings().MatchAreaDataDigest(8, file.GetHeader()), 1);
}

// The saves of a slot facing each of its files write-protected in turn (and a folder where the
// visitor file belongs): which files each save replaces, which it lists as unsaved, and that it
// succeeds once the file may be written again. The slot file, its visitor file and system.dat, which
// records the slot file's digest, are replaced together or not at all; the store's saves refuse a
// slot with a file that must be kept before writing anything; gamekif.dat holds nothing back.
TEST_F(AreaSave, EachSaveOfASlotWithOneFileKeptWritesAndListsWhatItShould)
{
    namespace fs = std::filesystem;
    enum File { kData, kVisitors, kSystem, kKif, kFileCount };
    const std::string paths[kFileCount]
        = { GetAreaDataPath(2), GetAreakifPath(2), dir.File("system.dat"), dir.File("gamekif.dat") };
    enum class Save { Booking, Visitors, Editor };
    // What a save with nothing kept writes.
    const std::set<File> all = { kData, kVisitors, kSystem, kKif };
    struct Row {
        const char* what;
        Save save;
        File kept;
        bool folder; // a folder stands there instead of a write-protected file
        bool succeeds;
        std::set<File> written;
    };
    const Row rows[] = {
        { "booking, slot file", Save::Booking, kData, false, false, {} },
        { "booking, visitor file", Save::Booking, kVisitors, false, false, {} },
        { "booking, a folder for the visitor file", Save::Booking, kVisitors, true, false, {} },
        { "booking, system.dat", Save::Booking, kSystem, false, false, {} },
        { "booking, gamekif.dat", Save::Booking, kKif, false, true, { kData, kVisitors, kSystem } },
        { "visitor save, slot file", Save::Visitors, kData, false, false, {} },
        { "visitor save, visitor file", Save::Visitors, kVisitors, false, false, {} },
        { "visitor save, system.dat", Save::Visitors, kSystem, false, true, { kVisitors, kKif } },
        { "visitor save, gamekif.dat", Save::Visitors, kKif, false, true, { kVisitors } },
        { "editor's save, slot file", Save::Editor, kData, false, false, {} },
        { "editor's save, visitor file", Save::Editor, kVisitors, false, false, {} },
        { "editor's save, system.dat", Save::Editor, kSystem, false, false, {} },
        { "editor's save, gamekif.dat", Save::Editor, kKif, false, true, { kData, kVisitors, kSystem } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CAreaData seed;
        FillArea(seed, 2);
        ASSERT_EQ(seed.SaveAreaData(2), 1);
        CAreaStore store;
        ASSERT_EQ(store.LoadSlot(2), 1);
        store.GetArea()->AddPlayResult(5);
        store.GetArea()->StampDigests();
        store.areaDirty = 1;
        store.kifDirty = 1;
        // Runs the kind of save this row tests; the final return only covers a value outside the
        // enum.
        const auto save = [&] {
            switch (row.save) {
            case Save::Booking:
                return store.SaveAreaData();
            case Save::Visitors:
                return store.SaveAreakif();
            case Save::Editor:
                return store.GetArea()->SaveAreaData(2);
            }
            return 0;
        };
        const std::string& kept = paths[row.kept];
        // Either a folder takes the file's place, or the owner's write permission is removed.
        if (row.folder) {
            fs::remove(kept);
            fs::create_directory(kept);
        } else {
            fs::permissions(kept, fs::perms::owner_write, fs::perm_options::remove);
        }
        // A replaced file is a new one: saves write a new file and rename it over the old.
        ino_t before[kFileCount];
        std::vector<uint8_t> bytes[kFileCount];
        for (int f = 0; f < kFileCount; ++f) {
            before[f] = InodeOf(paths[f]);
            // A folder in place of the file has no bytes to keep.
            if (!(row.folder && f == row.kept))
                bytes[f] = ReadWholeFile(paths[f]);
        }
        uint8_t recorded[16];
        std::memcpy(recorded, GetSystemSettings().areaDataDigests[2], 16);
        // Emptied so that, afterwards, the list holds only what this save left unsaved.
        ForgetUnsavedFiles();

        EXPECT_EQ(save(), row.succeeds ? 1 : 0);
        for (int f = 0; f < kFileCount; ++f) {
            const bool written = row.written.count(static_cast<File>(f)) != 0;
            // A file the save writes must have a new inode, and every file it does not write must
            // keep its old bytes.
            EXPECT_EQ(InodeOf(paths[f]) != before[f], written) << paths[f];
            if (!written && !(row.folder && f == row.kept)) {
                EXPECT_EQ(ReadWholeFile(paths[f]), bytes[f]) << paths[f];
            }
        }
        // When the slot file is not replaced, its digest recorded in the system settings must stay
        // unchanged.
        if (row.written.count(kData) == 0) {
            EXPECT_EQ(std::memcmp(recorded, GetSystemSettings().areaDataDigests[2], 16), 0)
                << "the recorded digest of a slot file kept changed";
        }
        // Each row lists the kept file as unsaved, except the visitor save with system.dat kept,
        // which succeeds without writing system.dat.
        const std::vector<std::string> listed
            = row.save == Save::Visitors && row.kept == kSystem ? std::vector<std::string> {}
                                                                 : std::vector<std::string> { kept };
        EXPECT_EQ(GetUnsavedFiles(), listed);
        // A failed save leaves its dirty flag set, so it is tried again; no flag is checked for
        // the editor's save.
        if (row.save == Save::Booking) {
            EXPECT_EQ(store.areaDirty.load(), row.succeeds ? 0u : 1u) << "a failed save is tried again";
        } else if (row.save == Save::Visitors) {
            EXPECT_EQ(store.kifDirty.load(), row.succeeds ? 0u : 1u) << "a failed save is tried again";
        }

        // Once the file may be written again, so is everything the save writes.
        if (row.folder)
            fs::remove(kept);
        else
            fs::permissions(kept, fs::perms::owner_write, fs::perm_options::add);
        // The flags are set again so that the retry writes everything once more.
        store.areaDirty = 1;
        store.kifDirty = 1;
        for (int f = 0; f < kFileCount; ++f)
            before[f] = InodeOf(paths[f]);
        EXPECT_EQ(save(), 1);
        // The visitor save replaces the visitor file and gamekif.dat, while the other two saves
        // replace all four files; none may be left listed.
        const std::set<File> allWritten = row.save == Save::Visitors ? std::set<File> { kVisitors, kKif } : all;
        const std::vector<std::string> unsaved = GetUnsavedFiles();
        for (File f : allWritten) {
            EXPECT_NE(InodeOf(paths[f]), before[f]) << paths[f];
            EXPECT_EQ(std::count(unsaved.begin(), unsaved.end(), paths[f]), 0) << paths[f] << " is still listed";
        }
    }
    ForgetUnsavedFiles();
}

TEST_F(AreaSave, AVisitorFileThatFailsPastTheCheckFailsTheSaveButKeepsTheNewAreaValid)
{
    CAreaData area;
    FillArea(area, 3);
    // The visitor file's write fails after every file of the set passed the check (a full disk).
    SetSaveFaultHook([](const std::string& temp) { return temp.find("Areakif12") == std::string::npos; });
    EXPECT_EQ(area.SaveAreaData(12), 0);
    SetSaveFaultHook(nullptr);
    // Slot 12 had no visitor file before, and none is left behind.
    EXPECT_FALSE(std::filesystem::exists(GetAreakifPath(12)));
    // The AreaData file was replaced and its digest recorded, on disk too, so the slot stays valid.
    CSystemSettings reread;
    reread.SetDirectory(dir.Path());
    ASSERT_EQ(reread.Load(), 1);
    CCheckedFile file;
    ASSERT_EQ(file.Open(GetAreaDataPath(12), 0), 1);
    EXPECT_EQ(reread.MatchAreaDataDigest(12, file.GetHeader()), 1);
    // With the hook removed, the same save succeeds.
    EXPECT_EQ(area.SaveAreaData(12), 1);
    ForgetUnsavedFiles();
}

TEST_F(AreaSave, StoreSavesOnlyWhatIsDirtyAndKeepsFlagsOnFailure)
{
    CAreaStore store;
    // With no slot loaded, nothing is written and the save still reports success.
    EXPECT_EQ(store.SaveAreaData(), 1); // no slot: nothing to do
    EXPECT_FALSE(std::filesystem::exists(GetAreaDataPath(0)));

    CAreaData seed;
    FillArea(seed, 0);
    ASSERT_EQ(seed.SaveAreaData(4), 1);
    ASSERT_EQ(store.LoadSlot(4), 1);
    store.GetArea()->StampDigests();
    // Stamped and not dirty, so the save writes nothing and succeeds.
    EXPECT_EQ(store.SaveAreaData(), 1); // clean: nothing written
    store.areaDirty = 1;
    store.kifDirty = 1;
    store.GetArea()->AddPlayResult(5);
    ASSERT_EQ(store.SaveAreaData(), 1);
    // A successful save clears both flags.
    EXPECT_EQ(store.areaDirty.load(), 0u);
    EXPECT_EQ(store.kifDirty.load(), 0u);

    // Content changed behind the stamps: refused, flags kept.
    store.areaDirty = 1;
    store.GetArea()->AddWorld(40, 178, 205);
    EXPECT_EQ(store.SaveAreaData(), 0);
    EXPECT_EQ(store.areaDirty.load(), 1u);
    // Restamped so that only the fault hook fails the next saves; the visitor save keeps its flag
    // as well.
    store.GetArea()->StampDigests();
    SetSaveFaultHook(FailBeforeRename);
    EXPECT_EQ(store.SaveAreaData(), 0);
    store.kifDirty = 1;
    EXPECT_EQ(store.SaveAreakif(), 0);
    EXPECT_EQ(store.kifDirty.load(), 1u);
    SetSaveFaultHook(nullptr);
    // Without the hook, both saves go through and the visitor flag is cleared.
    EXPECT_EQ(store.SaveAreakif(), 1);
    EXPECT_EQ(store.kifDirty.load(), 0u);
    EXPECT_EQ(store.SaveAreaData(), 1);

    // A write-protected file or invalid system data stop the save before anything is written.
    store.areaDirty = 1;
    std::filesystem::permissions(
        GetAreaDataPath(4), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    // CheckAreaSlotWritable returns 1 for a write-protected slot file and, below, 2 once
    // system.dat is gone. In both cases the save fails and keeps its flag.
    EXPECT_EQ(CheckAreaSlotWritable(4), 1);
    EXPECT_EQ(store.SaveAreaData(), 0);
    std::filesystem::permissions(
        GetAreaDataPath(4), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    std::filesystem::remove(dir.File("system.dat"));
    EXPECT_EQ(CheckAreaSlotWritable(4), 2);
    EXPECT_EQ(store.SaveAreaData(), 0);
    EXPECT_EQ(store.areaDirty.load(), 1u);
}

TEST_F(AreaSave, StoreResetReleaseAndPassword)
{
    CAreaStore store;
    store.status.SetSessionIds(2, 1, 3, 4, 0);
    store.SetPassword("0123456789ABCDEF");
    // The password is cut to its first 11 characters.
    EXPECT_STREQ(store.password, "0123456789A");
    EXPECT_TRUE(store.HasPassword());
    // Null clears the password.
    store.SetPassword(nullptr);
    EXPECT_FALSE(store.HasPassword());
    std::string longName(254, 'n');
    longName += "\x82\xA0";
    store.status.SetAreaName(longName.c_str());
    // As with the area's own name, 254 single bytes followed by a two-byte character stop at 254.
    EXPECT_EQ(std::strlen(store.status.areaName), 254u);
    store.status.SetAreaName(nullptr);
    EXPECT_EQ(store.status.areaName[0], '\0');
    store.clientSlots.TakePlayerSlot(1);
    store.snapshots.AddToList1();
    // Release drops the area and empties the snapshot lists. Reset then makes a new area with mode
    // 2, no client slot used and no slot chosen (-1).
    store.ReleaseAreas();
    EXPECT_EQ(store.GetArea(), nullptr);
    EXPECT_TRUE(store.snapshots.List(1).empty());
    store.Reset();
    EXPECT_NE(store.GetArea(), nullptr);
    EXPECT_EQ(store.mode.load(), 2);
    EXPECT_EQ(store.clientSlots.CountUsed(), 0);
    EXPECT_EQ(store.GetSlot(), -1);
    // The status block outlives a reset.
    EXPECT_EQ(store.status.floor, 3);
    // No world is present after the reset, and word list 0 holds eight words.
    EXPECT_FALSE(store.HasWorld(0, 13, 26));
    EXPECT_EQ(store.GetArea()->Words().List(0).size(), 8u);
}

TEST_F(AreaSave, HallOfFameScansOnlySoundSlotsWithTheirRecordedDigest)
{
    CAreaHallOfFame hof;
    // An empty folder scans without error and leaves holders 1 to 4 unset.
    EXPECT_EQ(hof.ScanSaveSlots(), 1);
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(hof.Holder(c).set, 0);

    CAreaData a;
    FillArea(a, 0);
    a.SetName("Busy");
    for (int i = 0; i < 5; ++i)
        a.AddPlayResult(100);
    ASSERT_EQ(a.SaveAreaData(10), 1);
    CAreaData b;
    FillArea(b, 1);
    b.SetName("Busier");
    for (int i = 0; i < 9; ++i)
        b.AddPlayResult(100);
    ASSERT_EQ(b.SaveAreaData(11), 1);
    // Slot 11's recorded digest no longer matches: it is not scanned.
    GetSystemSettings().ClearSlotDigests(11);
    // Only slot 10 is scanned, so every holder below comes from area a.
    ASSERT_EQ(hof.ScanSaveSlots(), 1);
    EXPECT_EQ(hof.Holder(3).name, "Busy");
    EXPECT_EQ(hof.Holder(3).playCount, 6u);
    // The expected average play value is the scanned total divided by the six plays.
    EXPECT_EQ(hof.Holder(4).averagePlayValue, (1000u + 500u) / 6u);
    EXPECT_EQ(hof.Holder(2).averageLevel, a.GetAverageLevel());
    // Submitting a again is refused; b, with more plays, is accepted and becomes holder 3.
    EXPECT_FALSE(hof.Submit(a));
    EXPECT_TRUE(hof.Submit(b));
    EXPECT_EQ(hof.Holder(3).name, "Busier");
}

TEST_F(AreaSave, OnlineEventFileRoundTrips)
{
    COnlineEventArea events;
    events.Reset();
    // Reset sets the first level to 99.
    EXPECT_EQ(events.level[0], 99);
    events.Words().ResetToBuiltIn();
    events.AddWorld(0, 13, 26);
    events.AddWorld(118, 132, 146);
    const std::string path = dir.File("OnlineEvent.dat");
    ASSERT_EQ(events.Save(path), 1);
    COnlineEventArea back;
    back.Reset();
    ASSERT_EQ(back.Load(path), 1);
    ASSERT_EQ(back.Worlds().size(), 2u);
    // The second world's second value comes back as 132.
    EXPECT_EQ(back.Worlds()[1]->Id2(), 132);
    ASSERT_EQ(back.Save(dir.File("again.dat")), 1);
    // A second save of the loaded data matches the first byte for byte.
    EXPECT_EQ(ReadWholeFile(dir.File("again.dat")), ReadWholeFile(path));
    COnlineEventArea none;
    // A missing file fails the load.
    EXPECT_EQ(none.Load(dir.File("missing.dat")), 0);
}
