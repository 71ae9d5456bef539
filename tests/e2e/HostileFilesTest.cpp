// The built program on the headless road facing files that are not what they should be: every file
// the start reads replaced by a named pipe (the start ends at once, naming it, and writes nothing),
// system.dat made write-protected before a play's save of the slot (none of the slot's files
// written, system.dat named, exit 3, and the slot still sound at the next start), gamekif.dat made
// write-protected before a play's save (the slot and system.dat written all the same) or before a
// stop that must save it (the visitors saved, gamekif.dat kept byte for byte, named, exit 3), a
// write-protected slot file (neither of the slot's files written by the stop, the slot file named,
// exit 3), each file named from the run folder that lies deep, a save slot that cannot be
// read (the file and the reason, once), and every file the start reads made unreadable (named with
// the reason, a data file not as missing).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "HostedRoadFixture.h"
#include "RunFolderChecks.h"
#include "app/ProgramExit.h"
#include "data/CheckedFile.h"
#include "data/DataFileTables.h"
#include "data/TextTable.h"
#include "link/Wire.h"
#include "lobby/LoginLobby.h"
#include "platform/Cp932.h"
#include "support/ChildProgram.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;

constexpr uint16_t kBestArea = 0x7881;

// The run folder of HostedRoad; the program's output and its runtime folder (the single-instance
// lock) outside it, so that a start that must write nothing can be seen to.
class HostileFiles : public hosted_road::HostedRoad {
protected:
    void TearDown() override
    {
        party.clear();
        child.Kill();
        HostedRoad::TearDown();
    }

    void StartChild(const std::string& slot = "0")
    {
        child.setup.folder = dir;
        child.setup.environment = { { "XDG_RUNTIME_DIR", outside.Path() } };
        child.setup.stdoutPath = outside.File("stdout.txt");
        child.setup.stderrPath = outside.File("stderr.txt");
        ASSERT_TRUE(child.Start(std::string(BinaryDir()) + "/veldran", { slot }));
    }

    // The program started on slot 0 and run to its end; its exit status, -1 if it still ran after
    // 20 seconds (it waits on something).
    int RunToEnd()
    {
        StartChild();
        const int status = child.WaitExit(kWaitMs);
        child.Kill();
        return status;
    }

    // The program started and its area registered with the test lobby.
    void StartRegisteredChild()
    {
        ServeLobby();
        ASSERT_NO_FATAL_FAILURE(StartChild());
        ASSERT_TRUE(WaitServed()) << Said();
    }

    // The program started on `slot` with `login` as its lobby; true once it joined.
    bool StartServedBy(peers::LoginLobby& login, const std::string& slot)
    {
        std::ofstream(dir + "/profile.ini") << "[VELDRAN]\nPORT=" << clientPort
                                            << "\nLOBBY_HOST=127.0.0.1\nLOBBY_PORT=" << login.Port() << "\n";
        bool joined = false;
        std::thread serving([&] { joined = login.ServeLogin({}); });
        StartChild(slot);
        serving.join();
        return joined;
    }

    // Ann, the whole party, goes to the first world's field, walks up to one of its magic circles
    // and reports the enemies it releases defeated, so the area gathers experience; back in town
    // the area record books it and is saved.
    void PlayATripOf(hosted_road::RoadMember& ann)
    {
        ASSERT_TRUE(PartyInFirstField()) << Said();
        ASSERT_FALSE(ann.game.MagicCircles().empty()) << "the demo field has no magic circle";
        const peers::MagicCircle circle = ann.game.MagicCircles().front();
        ASSERT_TRUE(ann.game.SendControl(
            peers::EncodeMove(circle.x + 1000.0f, circle.y, circle.z, 0.0f, 0, 100, 10)));
        const auto& near = ann.game.EnemyPositions();
        ASSERT_TRUE(PumpAll([&] { return !near.empty(); })) << "the circle released no enemy Ann heard of";
        std::vector<uint8_t> ids;
        for (const auto& [id, at] : near)
            ids.push_back(id);
        ASSERT_TRUE(ann.game.SendEnemyControl(peers::EncodeEnemyIdReport(peers::kEcCodeDefeated, ids)));
        const auto& removed = ann.game.RemovedEnemies();
        const auto fell = [&] { return std::find(removed.begin(), removed.end(), ids[0]) != removed.end(); };
        ASSERT_TRUE(PumpAll(fell)) << "enemy " << int { ids[0] } << " did not fall";
        const size_t mark = ann.game.Mark();
        ASSERT_TRUE(ann.game.SendFieldLeave());
        ASSERT_TRUE(PumpAll([&] { return ann.game.Received(peers::kTownFamily, peers::kTnStepEnd, mark); }));
    }

    std::string Said() const
    {
        return ReadFile(outside.File("stdout.txt")) + ReadFile(outside.File("stderr.txt"));
    }

    std::string Text(int32_t n) const
    {
        CTextTable texts;
        EXPECT_EQ(texts.Load(dir + "/data/text.bin"), 1);
        return plat::ToUtf8(texts.Get(n));
    }

    // `name` (below the run folder) made write-protected for everyone.
    void WriteProtect(const std::string& name)
    {
        fs::permissions(
            dir + "/" + name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }

    // The lines that name `name` (below the run folder) as a file kept from its save: the file leads
    // a line the console's log window shows whole, however deep the run folder, the reason follows.
    static std::vector<std::string> KeptLines(const std::string& name)
    {
        return { "Could not save " + name + ":", "the file is write-protected" };
    }

    // SIGTERM stops the host with a save that must fail on `name`: the exit status says so, the file
    // is named and kept byte for byte, and it is still write-protected.
    void ExpectTheStopToKeep(const std::string& name, const std::vector<uint8_t>& old)
    {
        kill(child.Pid(), SIGTERM);
        party.clear();
        EXPECT_EQ(child.WaitExit(kWaitMs), kExitSaveFailed) << Said();
        const std::string said = Said();
        EXPECT_EQ(run_folder::CountOfLines(said, KeptLines(name)), 1u) << said;
        EXPECT_EQ(run_folder::CountOf(said, "Could not save "), 1u) << said;
        EXPECT_EQ(run_folder::CountOfLines(said, { "Stopped with 1 file(s) not saved" }), 1u) << said;
        EXPECT_EQ(ReadWholeFile(dir + "/" + name), old);
        EXPECT_EQ(fs::status(dir + "/" + name).permissions() & fs::perms::owner_write, fs::perms::none);
    }

    void ExpectAPlaysSaveOver(const std::string& kept, bool slotSaved);

    TempDir outside;
    ChildProgram child;
};

TEST_F(HostileFiles, AStartFileThatIsANamedPipeEndsTheStartAtOnceNamingItAndWritesNothing)
{
    std::vector<std::string> names
        = { "profile.ini", "system.dat", "gamekif.dat", "data/text.bin", "data/pack.bin" };
    for (const char* pack : kCheckedDataFileNames)
        names.push_back(std::string("data/") + pack);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = dir + "/" + name;
        fs::rename(path, path + ".kept");
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        const run_folder::Snapshot before = run_folder::TakeSnapshot(dir);
        EXPECT_EQ(RunToEnd(), kExitFailed) << "a start that waits on the pipe is killed\n" << Said();
        const std::string said = Said();
        EXPECT_NE(said.find(name), std::string::npos) << said;
        // The settings files are named with what stands in their place, once; a data file in the
        // data-file check's words (changed).
        if (name.find('/') == std::string::npos) {
            const std::string line = "Could not read " + path + ": a named pipe, not a regular file";
            EXPECT_EQ(run_folder::CountOf(said, line), 1u) << said;
        }
        EXPECT_EQ(said.find("started"), std::string::npos) << said;
        EXPECT_EQ(run_folder::TakeSnapshot(dir), before) << "nothing is written";
        fs::remove(path);
        fs::rename(path + ".kept", path);
    }
}

// Without read permission (which the superuser does not need, so the host runs as an unprivileged
// user) a file the start reads is named with the system's reason, once, in the words of a file that
// could not be read: a data file that stands there is not missing.
TEST_F(HostileFiles, AStartFileThatCannotBeReadIsNamedWithItsReasonNotAsMissing)
{
    const std::string program = std::string(BinaryDir()) + "/veldran";
    if (geteuid() == 0) {
        if (!unprivileged::HandToNobody(dir) || !unprivileged::HandToNobody(outside.Path()))
            GTEST_SKIP() << "the run folder cannot be given to an unprivileged user here (a user namespace, say)";
        if (!unprivileged::CanRunAsNobody(program, dir))
            GTEST_SKIP() << "the program cannot run as an unprivileged user here";
        child.setup.beforeExec = unprivileged::DropToNobody;
    }
    // What text 16 (a missing data file) says after the file's name.
    const std::string missingText = Text(16);
    ASSERT_NE(missingText.find("%s"), std::string::npos);
    const std::string missingSaid = missingText.substr(missingText.find("%s") + 2);
    const std::vector<std::string> names = { "profile.ini", "system.dat", "gamekif.dat", "data/text.bin",
        "data/pack.bin", std::string("data/") + kCheckedDataFileNames[0] };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = dir + "/" + name;
        fs::permissions(path, fs::perms::none);
        EXPECT_EQ(RunToEnd(), kExitFailed) << Said();
        const std::string said = Said();
        EXPECT_EQ(run_folder::CountOf(said, "Could not read " + path + ": Permission denied\n"), 1u) << said;
        EXPECT_EQ(said.find("missing"), std::string::npos) << said;
        EXPECT_EQ(said.find(missingSaid), std::string::npos) << said;
        EXPECT_EQ(said.find("started"), std::string::npos) << said;
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                | fs::perms::others_read);
    }
}

// The members' visits change the visitor data, whose digest the stop records in gamekif.dat: the
// visitors are saved all the same, and only gamekif.dat's save is reported failed (no text 62, the
// area's save failure).
TEST_F(HostileFiles, AStopOverAWriteProtectedVisitorDigestFileSavesTheVisitorsKeepsItAndExitsThree)
{
    const std::string visitors = dir + "/save/Areakif00.dat";
    const std::vector<uint8_t> oldVisitors = ReadWholeFile(visitors);
    const std::vector<uint8_t> old = ReadWholeFile(dir + "/gamekif.dat");
    WriteProtect("gamekif.dat");
    ASSERT_NO_FATAL_FAILURE(StartRegisteredChild());
    for (const char* name : { "Ann", "Ben", "Cid" })
        ASSERT_NO_FATAL_FAILURE(JoinMember(name));
    ExpectTheStopToKeep("gamekif.dat", old);
    EXPECT_NE(ReadWholeFile(visitors), oldVisitors) << "the visits are saved";
    EXPECT_EQ(Said().find(Text(62)), std::string::npos) << Said();
}

// A slot whose file is write-protected is saved by nothing: three members join and leave, and the
// stop's save of their visits is refused, the slot file named, both of its files byte for byte as
// before.
TEST_F(HostileFiles, AStopOverAWriteProtectedSlotFileWritesNoneOfTheSlotsFilesAndExitsThree)
{
    const std::string visitors = dir + "/save/Areakif00.dat";
    const std::vector<uint8_t> oldData = ReadWholeFile(dir + "/save/AreaData00.dat");
    const std::vector<uint8_t> oldVisitors = ReadWholeFile(visitors);
    WriteProtect("save/AreaData00.dat");
    ASSERT_NO_FATAL_FAILURE(StartRegisteredChild());
    for (const char* name : { "Ann", "Ben", "Cid" })
        ASSERT_NO_FATAL_FAILURE(JoinMember(name));
    for (auto& member : party) {
        ASSERT_TRUE(member->admission.Send(peers::kLeave));
        ASSERT_TRUE(PumpAll([&] { return member->game.Closed(); })) << "the host did not let the member go";
    }
    ExpectTheStopToKeep("save/AreaData00.dat", oldData);
    EXPECT_EQ(ReadWholeFile(visitors), oldVisitors);
}

// A play's booking with `kept` write-protected. The slot file, its visitor file and system.dat,
// which records the slot file's digest, are written together or not at all: with system.dat kept
// none of them is; with gamekif.dat kept all three are, as nothing reads the visitor digests it
// holds. Either way `kept` is named and the exit status says so, and at the next start the slot
// file matches its record, so the slot lists show it and the hall of fame the lobby hears holds it
// as the best area.
void HostileFiles::ExpectAPlaysSaveOver(const std::string& kept, bool slotSaved)
{
    // Slot 1, never played, is hosted at the next start, so slot 0 reaches that start's hall of
    // fame only through its scan of the slots, which passes over a slot at odds with its record.
    CAreaData other;
    ASSERT_EQ(other.LoadAreaData(0), 1) << other.GetLoadFailure();
    other.identifier[1] += 1;
    other.SetName("Other");
    other.playCount = 0;
    other.playTotal = 0;
    ASSERT_EQ(other.SaveAreaData(1), 1);

    const std::string data = dir + "/save/AreaData00.dat";
    const std::string visitors = dir + "/save/Areakif00.dat";
    const std::vector<uint8_t> oldData = ReadWholeFile(data);
    const std::vector<uint8_t> oldVisitors = ReadWholeFile(visitors);
    const std::vector<uint8_t> oldSystem = ReadWholeFile(dir + "/system.dat");
    const std::vector<uint8_t> oldKept = ReadWholeFile(dir + "/" + kept);
    WriteProtect(kept);
    ASSERT_NO_FATAL_FAILURE(StartRegisteredChild());
    ASSERT_NO_FATAL_FAILURE(PlayATripOf(JoinMember("Ann")));
    ASSERT_TRUE(PumpAll([&] { return run_folder::CountOfLines(Said(), KeptLines(kept)) > 0; }))
        << "the booked trip was not saved\n"
        << Said();
    if (slotSaved) {
        EXPECT_NE(ReadWholeFile(data), oldData) << "the booked trip is in the slot file";
        EXPECT_NE(ReadWholeFile(visitors), oldVisitors) << "Ann's visit is in the visitor file";
        EXPECT_NE(ReadWholeFile(dir + "/system.dat"), oldSystem) << "the slot file's new digest is recorded";
    } else {
        EXPECT_EQ(ReadWholeFile(data), oldData);
        EXPECT_EQ(ReadWholeFile(visitors), oldVisitors);
    }
    const std::vector<uint8_t> booked = ReadWholeFile(data);
    // The stop saves the visitor data on its own, and names the kept file's failed save once.
    ExpectTheStopToKeep(kept, oldKept);
    EXPECT_EQ(ReadWholeFile(data), booked);

    LoadSettings();
    CCheckedFile file;
    ASSERT_EQ(file.Open(data, 0), 1);
    EXPECT_EQ(GetSystemSettings().MatchAreaDataDigest(0, file.GetHeader()), 1);
    peers::LoginLobby login;
    ASSERT_TRUE(login.Listen());
    ASSERT_TRUE(StartServedBy(login, "1")) << Said();
    ASSERT_TRUE(login.CollectUntil([&] { return login.Heard(kBestArea); })) << Said();
    const peers::Bytes bestArea = login.Bodies(kBestArea).at(0);
    peers::WireReader best(bestArea);
    best.U16();
    best.Text();
    EXPECT_EQ(best.U32(), identifier[0]);
    EXPECT_EQ(best.U32(), identifier[1]);
}

TEST_F(HostileFiles, APlaysSaveOverAWriteProtectedSystemDatWritesNoneOfTheSlotsFiles)
{
    ExpectAPlaysSaveOver("system.dat", false);
}

TEST_F(HostileFiles, APlaysSaveOverAWriteProtectedGamekifDatWritesTheSlotAndSystemDat)
{
    ExpectAPlaysSaveOver("gamekif.dat", true);
}

TEST_F(HostileFiles, ASlotThatCannotBeReadIsNamedWithItsReasonOnce)
{
    const std::string data = dir + "/save/AreaData00.dat";
    const std::string visitors = dir + "/save/Areakif00.dat";
    const std::vector<uint8_t> good = ReadWholeFile(data);
    const std::vector<uint8_t> goodVisitors = ReadWholeFile(visitors);
    struct Row {
        const char* what;
        std::function<void()> spoil;
        const char* line;
    };
    const Row rows[] = {
        { "missing", [&] { fs::remove(data); }, "save/AreaData00.dat: No such file or directory" },
        { "a folder",
            [&] {
                fs::remove(data);
                fs::create_directory(data);
            },
            "save/AreaData00.dat: a folder, not a regular file" },
        { "a named pipe",
            [&] {
                fs::remove(data);
                ASSERT_EQ(mkfifo(data.c_str(), 0644), 0);
            },
            "save/AreaData00.dat: a named pipe, not a regular file" },
        { "damaged",
            [&] {
                std::vector<uint8_t> bytes = good;
                bytes[40] ^= 1;
                WriteWholeFile(data, bytes);
            },
            "save/AreaData00.dat: the file is damaged (its digest does not match)" },
        { "damaged visitor file",
            [&] {
                std::vector<uint8_t> bytes = goodVisitors;
                bytes[30] ^= 1;
                WriteWholeFile(visitors, bytes);
            },
            "save/Areakif00.dat: the file is damaged (its digest does not match)" },
    };
    const std::string notRead = Text(66);
    ASSERT_FALSE(notRead.empty());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.spoil();
        EXPECT_EQ(RunToEnd(), kExitFailed) << Said();
        const std::string said = Said();
        EXPECT_EQ(run_folder::CountOf(said, std::string("Could not read ") + row.line), 1u) << said;
        EXPECT_EQ(run_folder::CountOf(said, "Could not read "), 1u) << said;
        EXPECT_EQ(run_folder::CountOf(said, notRead), 1u) << said;
        fs::remove_all(data);
        WriteWholeFile(data, good);
        WriteWholeFile(visitors, goodVisitors);
    }
}

} // namespace
