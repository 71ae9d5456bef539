// The built program's headless start does the boot's work that needs no screen: a damaged
// system.dat ends the start before anything is written (a damaged gamekif.dat or profile.ini does
// not), a missing one is made, a save changed outside the program is reported at the lobby login,
// and the hall of fame the lobby hears is built from every save slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "HostedRoadFixture.h"
#include "area/AreaData.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "link/Wire.h"
#include "lobby/LobbyCodec.h"
#include "lobby/LoginLobby.h"
#include "platform/Cp932.h"
#include "support/ChildProgram.h"
#include "support/TempDir.h"

namespace headless_boot {

namespace fs = std::filesystem;

constexpr uint16_t kJoin = 0x7016;
constexpr uint16_t kBestArea = 0x7881;
constexpr uint16_t kBestRecord = 0x7887;

// Every file and folder below `root`, files with their bytes.
std::map<std::string, std::vector<uint8_t>> FolderBytes(const std::string& root)
{
    std::map<std::string, std::vector<uint8_t>> shot;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        shot[entry.path().string()] = entry.is_regular_file() ? ReadWholeFile(entry.path().string())
                                                              : std::vector<uint8_t> {};
    return shot;
}

// A lobby record (0x7887) as the lobby reads it.
struct BestRecord {
    uint16_t category = 0;
    std::string name;
    uint32_t identifier[2] = {};
};

BestRecord DecodeBestRecord(const peers::Bytes& body)
{
    peers::WireReader r(body);
    BestRecord record;
    r.U16(); // the lobby's id for the host
    r.Text(); // the server name
    record.category = r.U16();
    record.name = r.Text();
    record.identifier[0] = r.U32();
    record.identifier[1] = r.U32();
    return record;
}

// The run folder of the hosted road; the program's output and its runtime folder (the instance
// lock) lie outside it, so that what the program writes into the folder is all that changes there.
class HeadlessBoot : public hosted_road::HostedRoad {
protected:
    void TearDown() override
    {
        child.Kill();
        HostedRoad::TearDown();
    }

    // Starts `veldran 0` in the run folder.
    bool StartChild()
    {
        child.setup.folder = dir;
        child.setup.environment = { { "XDG_RUNTIME_DIR", outside.Path() } };
        child.setup.stdoutPath = outside.File("stdout.txt");
        child.setup.stderrPath = outside.File("stderr.txt");
        return child.Start(std::string(BinaryDir()) + "/veldran", { "0" });
    }

    // The program started against `login`, which serves its login on a thread; profile.ini names
    // that lobby, with `more` after its keys.
    void StartServed(peers::LoginLobby& login, const std::string& more = "")
    {
        std::ofstream(dir + "/profile.ini", std::ios::binary)
            << "[VELDRAN]\nPORT=" << clientPort << "\nLOBBY_HOST=127.0.0.1\nLOBBY_PORT=" << login.Port() << "\n"
            << more;
        std::thread serving([this, &login] { served = login.ServeLogin({}); });
        const bool started = StartChild();
        serving.join();
        ASSERT_TRUE(started);
        ASSERT_TRUE(served) << StdOut() << StdErr();
    }

    // Records what `login` receives until a message of `family` came; false when none came in the
    // generous deadline or the link closed first.
    static bool ReceiveUntil(peers::LoginLobby& login, uint16_t family, int ms = kWaitMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            peers::LobbyMessage m;
            const peers::LinkResult got = login.Receive(m, 500);
            if (got == peers::LinkResult::kGot) {
                login.recorded.push_back(m);
                if (m.family == family)
                    return true;
            } else if (got != peers::LinkResult::kTimeout) {
                return false;
            }
        }
        return false;
    }

    // Stops the host with SIGTERM and returns its exit status.
    int Stop()
    {
        if (child.Pid() > 0)
            kill(child.Pid(), SIGTERM);
        return child.WaitExit(kWaitMs);
    }

    std::string StdOut() const { return ReadFile(outside.File("stdout.txt")); }
    std::string StdErr() const { return ReadFile(outside.File("stderr.txt")); }
    std::string Text(int32_t n) const
    {
        CTextTable texts;
        EXPECT_EQ(texts.Load(dir + "/data/text.bin"), 1);
        return plat::ToUtf8(texts.Get(n));
    }

    // Saves slot 0's area into `slot` under another name and identifier, played more often and
    // better than slot 0; system.dat records its digest, as the program's own save does.
    void SaveBetterArea(int32_t slot, const char* name, uint32_t identifierOut[2])
    {
        CAreaData area;
        ASSERT_EQ(area.LoadAreaData(0), 1) << area.GetLoadFailure();
        area.identifier[1] += static_cast<uint32_t>(slot);
        area.SetName(name);
        const uint32_t average = area.playCount == 0 ? 0 : area.playTotal / area.playCount;
        for (int i = 0; i < 7; ++i)
            area.AddPlayResult(average * 2 + 100);
        ASSERT_EQ(area.SaveAreaData(slot), 1) << area.GetLoadFailure();
        identifierOut[0] = area.identifier[0];
        identifierOut[1] = area.identifier[1];
    }

    TempDir outside;
    ChildProgram child;
};

// Of the settings files damaged, only system.dat ends the start (exit 1, naming it, writing
// nothing); a damaged gamekif.dat is accepted, and profile.ini is read as far as it can be, a line
// it cannot make out counting as missing: the host runs until it is stopped (exit 0).
TEST_F(HeadlessBoot, OfTheSettingsFilesDamagedOnlySystemDatEndsTheStart)
{
    // A line whose key lost a bit (LINK_KEY naming a key the lobby does not share, which would make
    // it refuse the link if it were read) and bytes that are no text at all.
    const char junk[] = "\x00\xFF\xFE\x01=\n[GEN\x00RAL]\nSAFE_MODE\n";
    const std::string damagedLines
        = std::string("LINK\xDF") + "KEY=notTheLobbysKey\n" + std::string(junk, sizeof junk - 1);
    struct Row {
        const char* name;
        int status;
    };
    const Row rows[] = { { "system.dat", 1 }, { "gamekif.dat", 0 }, { "profile.ini", 0 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir + "/" + row.name;
        const std::vector<uint8_t> good = ReadWholeFile(path);
        if (std::string(row.name) != "profile.ini") {
            std::vector<uint8_t> damaged = good;
            ASSERT_GT(damaged.size(), 100u);
            damaged[100] ^= 0x08;
            WriteWholeFile(path, damaged);
        }
        if (row.status != 0) {
            const auto before = FolderBytes(dir);
            ASSERT_TRUE(StartChild());
            EXPECT_EQ(child.WaitExit(kWaitMs), row.status);
            const std::string err = StdErr();
            // Text 18 names system.dat; the line adds where it lies.
            EXPECT_NE(err.find(Text(18) + " (" + path + ")"), std::string::npos) << err;
            EXPECT_EQ(StdOut().find("started"), std::string::npos) << StdOut();
            EXPECT_EQ(FolderBytes(dir), before) << "the run folder is left byte for byte";
        } else {
            peers::LoginLobby login;
            ASSERT_TRUE(login.Listen());
            ASSERT_NO_FATAL_FAILURE(StartServed(login, row.name == std::string("profile.ini") ? damagedLines : ""));
            EXPECT_NE(StdOut().find("started: save slot 0"), std::string::npos) << StdOut();
            EXPECT_EQ(Stop(), row.status) << StdOut() << StdErr();
        }
        WriteWholeFile(path, good);
    }
}

TEST_F(HeadlessBoot, AMissingSystemDatIsMadeWithGamekifDatAndTheHostStarts)
{
    ASSERT_TRUE(fs::remove(dir + "/system.dat"));
    ASSERT_TRUE(fs::remove(dir + "/gamekif.dat"));
    ASSERT_NO_FATAL_FAILURE(StartServed(lobby));
    EXPECT_NE(StdOut().find("started: save slot 0"), std::string::npos) << StdOut();
    EXPECT_EQ(IsSystemDataValid(), 1) << "system.dat was made whole";
    CSystemSettings kif;
    kif.SetDirectory(dir);
    EXPECT_EQ(kif.LoadKif(), 1) << "gamekif.dat was made with it";
    EXPECT_EQ(Stop(), 0) << StdOut() << StdErr();
}

// What the lobby hears after the join, as the windowed road sends it: the server name (0x7873)
// first when a save file failed its digest, then the best records of the hall of fame, which holds
// the best of every slot.
TEST_F(HeadlessBoot, TheLobbyLoginReportsChangedSavesAndTheBestOfEverySlot)
{
    uint32_t best[2] = {};
    ASSERT_NO_FATAL_FAILURE(SaveBetterArea(3, "Elsewhere", best));
    struct Row {
        const char* what;
        bool changedSave;
    };
    for (const Row row : { Row { "every save sound", false }, Row { "a save changed outside", true } }) {
        SCOPED_TRACE(row.what);
        if (row.changedSave) {
            // Slot 7 holds a copy of slot 3 with one bit flipped in its body.
            std::vector<uint8_t> bytes = ReadWholeFile(dir + "/save/AreaData03.dat");
            bytes[bytes.size() / 2] ^= 0x10;
            WriteWholeFile(dir + "/save/AreaData07.dat", bytes);
        }
        peers::LoginLobby login;
        ASSERT_TRUE(login.Listen());
        ASSERT_NO_FATAL_FAILURE(StartServed(login));
        ASSERT_TRUE(ReceiveUntil(login, kBestArea)) << StdOut();
        const std::vector<uint16_t> families = login.Families();
        const auto join = std::find(families.begin(), families.end(), kJoin);
        ASSERT_NE(join, families.end());
        const std::vector<uint16_t> afterJoin(join + 1, families.end());
        const std::vector<uint16_t> expected = row.changedSave
            ? std::vector<uint16_t> { peers::kLobbyServerName, kBestArea }
            : std::vector<uint16_t> { kBestArea };
        EXPECT_EQ(afterJoin, expected);
        if (row.changedSave) {
            // The name the registration (0x785B) carried.
            std::string name;
            ASSERT_TRUE(peers::DecodeServerName(login.Bodies(peers::kLobbyServerName).at(0), name));
            const peers::Bytes registration = login.Bodies(0x785B).at(0);
            EXPECT_EQ(name, peers::WireReader(registration).Text());
        }
        // The best area by plays and play value, and the most played, come from slot 3.
        const peers::Bytes bestArea = login.Bodies(kBestArea).at(0);
        peers::WireReader area(bestArea);
        area.U16();
        area.Text();
        EXPECT_EQ(area.U32(), best[0]);
        EXPECT_EQ(area.U32(), best[1]);
        EXPECT_EQ(area.Text(), "Elsewhere");
        ASSERT_TRUE(ReceiveUntil(login, kBestRecord));
        ASSERT_TRUE(ReceiveUntil(login, kBestRecord));
        const BestRecord plays = DecodeBestRecord(login.Bodies(kBestRecord).at(1));
        EXPECT_EQ(plays.category, 2);
        EXPECT_EQ(plays.name, "Elsewhere");
        EXPECT_EQ(plays.identifier[1], best[1]);
        EXPECT_EQ(Stop(), 0) << StdOut() << StdErr();
    }
}

} // namespace headless_boot
