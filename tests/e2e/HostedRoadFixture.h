#pragma once
// The built program hosting the demo area on the headless road: a run folder made from the data
// set, the test lobby on a loopback port, the program started in that folder, and scripted players
// joined over loopback. Road tests derive from HostedRoad:
//
//   TEST_F(HostedRoad, ...) { StartRegistered(); RoadMember& ann = JoinMember("Ann"); ... }
//
// A test that drives the lobby itself uses ServeLobby, Start and WaitServed instead.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/ClientPort.h"
#include "area/AreaData.h"
#include "area/SaveFiles.h"
#include "PartyMoveSteps.h"
#include "client/ScriptedGamePlayer.h"
#include "client/ScriptedPlayer.h"
#include "data/SystemSettings.h"
#include "lobby/LoginLobby.h"
#include "support/ReadFile.h"
#include "support/BuildPaths.h"
#include "support/WaitUntil.h"

namespace hosted_road {

using Clock = std::chrono::steady_clock;

using e2e_ports::FreeClientPort;

// One scripted player: its link, its admission and its game-side player.
struct RoadMember {
    peers::ScriptedClient client;
    peers::ScriptedPlayer admission { client };
    peers::ScriptedGamePlayer game { client };
};

class HostedRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "veldran_road_XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        top = buf.data();
        // The run folder lies deep, as an operator's may: what the host logs must not depend on it.
        // Every folder above it may be passed through, so that a host run as another user reaches it.
        fs::permissions(top, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        dir = top + "/an/operators/run/folder/lying/some/eighty/characters/deep";
        fs::create_directories(dir);
        const std::string build = BinaryDir();
        fs::copy(build + "/run-template", dir, fs::copy_options::recursive);
        fs::copy(build + "/data", dir + "/data", fs::copy_options::recursive);
        ASSERT_TRUE(lobby.Listen());
        clientPort = FreeClientPort();
        std::ofstream(dir + "/profile.ini") << "[VELDRAN]\nPORT=" << clientPort
                                            << "\nLOBBY_HOST=127.0.0.1\nLOBBY_PORT=" << lobby.Port() << "\n";
        SetSaveDirectory(dir + "/save");
        LoadSettings();
        CAreaData area;
        ASSERT_EQ(area.LoadAreaData(0), 1) << area.GetLoadFailure();
        identifier[0] = area.identifier[0];
        identifier[1] = area.identifier[1];
    }
    void TearDown() override
    {
        // The members' links close before the program and the folder go.
        party.clear();
        if (lobbyThread.joinable())
            lobbyThread.join();
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        SetSaveDirectory("");
        std::error_code ec;
        std::filesystem::remove_all(top, ec);
    }

    // The run folder's system settings, whose digests the save files are checked against.
    void LoadSettings()
    {
        CSystemSettings& settings = GetSystemSettings();
        plat::LockGuard lock(settings.lock);
        settings.SetDirectory(dir);
        settings.Load();
    }
    // Starts the program in the run folder; its output goes to stdout.txt and stderr.txt there.
    void Start()
    {
        const std::string program = std::string(BinaryDir()) + "/veldran";
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(90);
            setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
            if (!freopen((dir + "/stdout.txt").c_str(), "w", stdout) || !freopen((dir + "/stderr.txt").c_str(), "w", stderr))
                _exit(91);
            execl(program.c_str(), "veldran", "0", static_cast<char*>(nullptr));
            _exit(92);
        }
    }
    // The lobby serves the login on a thread of its own.
    void ServeLobby(const peers::LoginScript& script = {})
    {
        lobbyThread = std::thread([this, script] { served = lobby.ServeLogin(script); });
    }
    // True when the area was registered and listed.
    bool WaitServed()
    {
        if (lobbyThread.joinable())
            lobbyThread.join();
        return served;
    }
    // The lobby served, the program started and its area registered.
    void StartRegistered()
    {
        ServeLobby();
        Start();
        ASSERT_TRUE(WaitServed()) << Out();
    }
    // The program's exit status and how long it took to come; -1 when it did not exit in `ms`.
    int WaitForExit(std::chrono::milliseconds* took, int ms = kWaitMs)
    {
        const auto start = Clock::now();
        int status = 0;
        while (Clock::now() - start < std::chrono::milliseconds(ms)) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                *took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        *took = std::chrono::milliseconds(ms);
        return -1;
    }
    std::string Out() { return ReadFile(dir + "/stdout.txt"); }

    // Pumps every member whose link is open (so each keeps its duties) until `done` holds; false
    // when time ran out.
    bool PumpAll(const std::function<bool()>& done, int ms = peers::kExpectMs)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (Clock::now() > end)
                return false;
            for (auto& m : party)
                if (!m->game.Closed())
                    m->game.Pump(5);
        }
        return true;
    }
    // A new member admitted and joined with a character of that name and those items, the others
    // pumped meanwhile; it stays in `party`.
    RoadMember& JoinMember(const std::string& name, const std::vector<peers::PeerItem>& items = {})
    {
        party.push_back(std::make_unique<RoadMember>());
        RoadMember& m = *party.back();
        JoinInto(m, name, items);
        return m;
    }

    // Pumps the party until `holds` is true of every member; false when time ran out.
    bool EveryMember(const std::function<bool(RoadMember&)>& holds, int ms = peers::kExpectMs)
    {
        return PumpAll(
            [&] {
                for (auto& m : party)
                    if (!holds(*m))
                        return false;
                return true;
            },
            ms);
    }
    // The first member chooses the demo area's first world by the texts of its words and the party
    // goes to its field; true once every member heard the step's end (333).
    bool PartyInFirstField(int ms = peers::kExpectMs)
    {
        CAreaData area;
        if (party.empty() || area.LoadAreaData(0) != 1 || area.Worlds().empty())
            return false;
        const CWorldData& world = *area.Worlds().front();
        peers::ScriptedGamePlayer& chooser = party.front()->game;
        peers::WorldWords words;
        if (!party_move::WordsOfWorld(area, world, chooser, words) || !chooser.ChooseWorld(words))
            return false;
        std::vector<size_t> marks;
        for (auto& m : party)
            marks.push_back(m->game.Mark());
        if (!chooser.GoToWorld())
            return false;
        return PumpAll(
            [&] {
                for (size_t i = 0; i < party.size(); ++i)
                    if (!party[i]->game.Received(peers::kFieldFamily, peers::kFdStepEnd, marks[i]))
                        return false;
                return true;
            },
            ms);
    }

    // The test's own temporary folder, and the run folder deep below it.
    std::string top;
    std::string dir;
    pid_t pid = -1;
    peers::LoginLobby lobby;
    std::thread lobbyThread;
    bool served = false;
    uint32_t identifier[2] = {};
    uint16_t clientPort = 0;
    std::vector<std::unique_ptr<RoadMember>> party;

private:
    void JoinInto(RoadMember& m, const std::string& name, const std::vector<peers::PeerItem>& items)
    {
        ASSERT_TRUE(m.client.Connect(clientPort));
        ASSERT_TRUE(m.client.Handshake());
        ASSERT_EQ(m.admission.Admit(identifier[0], identifier[1]).back(), 0x7007);
        m.game.Character().name = name;
        m.game.Character().items = items;
        ASSERT_TRUE(m.game.SendCharacterReport());
        ASSERT_TRUE(PumpAll([&] { return m.game.Received(0x1001, 300); })) << name << "\n" << Out();
        ASSERT_TRUE(m.game.SendJoinReady());
        ASSERT_TRUE(PumpAll([&] { return m.game.Received(0x1001, 303); })) << name << "\n" << Out();
    }
};

} // namespace hosted_road
