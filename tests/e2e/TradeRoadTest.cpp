// The built program on the headless road with the test lobby and three scripted players that joined
// with items: a trade of items and money, a trade back, an offer of an item no longer held, a third
// player's accept and a partner who leaves mid-trade.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <vector>

#include "area/AreaData.h"
#include "area/SaveFiles.h"
#include "data/SystemSettings.h"
#include "client/ScriptedGamePlayer.h"
#include "client/ScriptedPlayer.h"
#include "client/TradeCodec.h"
#include "lobby/LoginLobby.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using peers::TradeItem;
using peers::TradeMessage;

uint16_t FreeClientPort()
{
    uint16_t start = static_cast<uint16_t>(20000 + (getpid() * 7 + 31) % 101);
    for (uint16_t i = 0; i <= 100; ++i) {
        uint16_t port = static_cast<uint16_t>(20000 + (start - 20000 + i) % 101);
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (free)
            return port;
    }
    return 20000;
}

struct Member {
    peers::ScriptedClient client;
    peers::ScriptedPlayer admission { client };
    peers::ScriptedGamePlayer game { client };
};
using Party = std::vector<std::unique_ptr<Member>>;

class TradeRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "veldran_trade_XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        dir = mkdtemp(buf.data());
        std::string build = VELDRAN_BINARY_DIR;
        fs::copy(build + "/run-template", dir, fs::copy_options::recursive);
        fs::copy(build + "/data", dir + "/data", fs::copy_options::recursive);
        ASSERT_TRUE(lobby.Listen());
        clientPort = FreeClientPort();
        std::ofstream(dir + "/profile.ini") << "[VELDRAN]\nPORT=" << clientPort
                                            << "\nLOBBY_HOST=127.0.0.1\nLOBBY_PORT=" << lobby.Port() << "\n";
        SetSaveDirectory(dir + "/save");
        {
            CSystemSettings& settings = GetSystemSettings();
            plat::LockGuard lock(settings.lock);
            settings.SetDirectory(dir);
            settings.Load();
        }
        CAreaData area;
        ASSERT_EQ(area.LoadAreaData(0), 1) << area.GetLoadFailure();
        identifier[0] = area.identifier[0];
        identifier[1] = area.identifier[1];
    }
    void TearDown() override
    {
        if (lobbyThread.joinable())
            lobbyThread.join();
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        SetSaveDirectory("");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void Start()
    {
        lobbyThread = std::thread([this] { served = lobby.ServeLogin({}, 20000); });
        std::string program = std::string(VELDRAN_BINARY_DIR) + "/veldran";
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
        lobbyThread.join();
        ASSERT_TRUE(served) << Out();
    }
    std::string Out()
    {
        std::ifstream in(dir + "/stdout.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Pumps every member until `done` holds; false when time ran out.
    bool PumpAll(const std::function<bool()>& done, int ms = 8000)
    {
        auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (Clock::now() > end)
                return false;
            for (auto& m : party)
                if (!m->game.Closed())
                    m->game.Pump(5);
        }
        return true;
    }
    void JoinWith(const char* name, const std::vector<peers::PeerItem>& items)
    {
        party.push_back(std::make_unique<Member>());
        Member& m = *party.back();
        ASSERT_TRUE(m.client.Connect(clientPort, 3000));
        ASSERT_TRUE(m.client.Handshake(3000));
        ASSERT_EQ(m.admission.Admit(identifier[0], identifier[1]).back(), 0x7007);
        m.game.Character().name = name;
        m.game.Character().items = items;
        ASSERT_TRUE(m.game.SendCharacterReport());
        ASSERT_TRUE(PumpAll([&] { return m.game.Received(0x1001, 300); })) << name << "\n" << Out();
        ASSERT_TRUE(m.game.SendJoinReady());
        ASSERT_TRUE(PumpAll([&] { return m.game.Received(0x1001, 303); })) << name << "\n" << Out();
    }
    // The first trade message of the code the member heard from position `since` on.
    static const TradeMessage* Heard(const peers::ScriptedGamePlayer& p, int16_t code, size_t since = 0)
    {
        const auto& t = p.Trades();
        for (size_t i = since; i < t.size(); ++i)
            if (t[i].code == code)
                return &t[i];
        return nullptr;
    }
    bool Await(const peers::ScriptedGamePlayer& p, int16_t code, size_t since = 0)
    {
        return PumpAll([&] { return Heard(p, code, since) != nullptr; });
    }
    // A trade from `a` to `b` with the offers up to both sides' ready: true at 514.
    bool OpenAndOffer(Member& a, Member& b, const std::vector<TradeItem>& fromA, uint32_t moneyA,
                      const std::vector<TradeItem>& fromB)
    {
        uint8_t ka = a.game.Join().clientId, kb = b.game.Join().clientId;
        size_t ma = a.game.Trades().size(), mb = b.game.Trades().size();
        a.game.SendTrade(peers::EncodeTradeKey(peers::kTrRequest, kb));
        if (!Await(b.game, peers::kTrRequest, mb))
            return false;
        b.game.SendTrade(peers::EncodeTradeKey(peers::kTrAccept, ka));
        if (!Await(a.game, peers::kTrAccepted, ma))
            return false;
        a.game.SendTrade(peers::EncodeTradeItems(kb, fromA));
        a.game.SendTrade(peers::EncodeTradeMoney(kb, moneyA));
        b.game.SendTrade(peers::EncodeTradeItems(ka, fromB));
        a.game.SendTrade(peers::EncodeTradeKey(peers::kTrReady, kb));
        b.game.SendTrade(peers::EncodeTradeKey(peers::kTrReady, ka));
        return Await(a.game, peers::kTrConfirmPhase, ma) && Await(b.game, peers::kTrConfirmPhase, mb);
    }
    // Both confirm and, once probed, acknowledge.
    bool ConfirmAndAcknowledge(Member& a, Member& b)
    {
        int pa = a.game.TradeProbes(), pb = b.game.TradeProbes();
        a.game.SendTrade(peers::EncodeTradeKey(peers::kTrConfirm, 0));
        b.game.SendTrade(peers::EncodeTradeKey(peers::kTrConfirm, 0));
        if (!PumpAll([&] { return a.game.TradeProbes() > pa && b.game.TradeProbes() > pb; }))
            return false;
        return a.game.AcknowledgeTrade() && b.game.AcknowledgeTrade();
    }

    std::string dir;
    pid_t pid = -1;
    peers::LoginLobby lobby;
    std::thread lobbyThread;
    bool served = false;
    uint32_t identifier[2] = {};
    uint16_t clientPort = 0;
    Party party;
};

TEST_F(TradeRoad, PlayersTradeItemsAndMoneyAndNothingIsMadeOrLost)
{
    Start();
    const TradeItem potion { 5, 10, 1 };
    const TradeItem blade { 1, 0, 1 };
    JoinWith("Ann", { { 5, 10, 1 } });
    JoinWith("Ben", { { 1, 0, 1 } });
    JoinWith("Cid", {});
    Member& a = *party[0];
    Member& b = *party[1];
    Member& c = *party[2];
    const uint8_t ka = a.game.Join().clientId, kb = b.game.Join().clientId;

    // A gives its potion and money for B's blade.
    size_t ma = a.game.Trades().size(), mb = b.game.Trades().size();
    ASSERT_TRUE(OpenAndOffer(a, b, { potion }, 500, { blade })) << Out();
    ASSERT_TRUE(ConfirmAndAcknowledge(a, b)) << Out();
    ASSERT_TRUE(Await(a.game, peers::kTrResult, ma) && Await(b.game, peers::kTrResult, mb)) << Out();
    const TradeMessage* toA = Heard(a.game, peers::kTrResult, ma);
    EXPECT_EQ(toA->key, kb);
    EXPECT_EQ(toA->zeroEntries, 1u);
    EXPECT_EQ(toA->items, (std::vector<TradeItem> { blade }));
    EXPECT_EQ(toA->money, 0u);
    const TradeMessage* toB = Heard(b.game, peers::kTrResult, mb);
    EXPECT_EQ(toB->items, (std::vector<TradeItem> { potion }));
    EXPECT_EQ(toB->money, 500u);

    // A offers the potion it no longer holds: the trade breaks off and nothing moves.
    ma = a.game.Trades().size();
    mb = b.game.Trades().size();
    ASSERT_TRUE(OpenAndOffer(a, b, { potion }, 0, { potion })) << Out();
    ASSERT_TRUE(ConfirmAndAcknowledge(a, b)) << Out();
    ASSERT_TRUE(Await(a.game, peers::kTrDecline, ma)) << Out();
    EXPECT_EQ(Heard(a.game, peers::kTrDecline, ma)->key, kb);
    EXPECT_TRUE(Await(b.game, peers::kTrDecline, mb));
    EXPECT_EQ(Heard(a.game, peers::kTrResult, ma), nullptr);

    // B gives the potion it received back to A; the host still holds B's potion, so this completes.
    ma = a.game.Trades().size();
    mb = b.game.Trades().size();
    ASSERT_TRUE(OpenAndOffer(b, a, { potion }, 0, {})) << Out();
    ASSERT_TRUE(ConfirmAndAcknowledge(b, a)) << Out();
    ASSERT_TRUE(Await(a.game, peers::kTrResult, ma)) << Out();
    EXPECT_EQ(Heard(a.game, peers::kTrResult, ma)->items, (std::vector<TradeItem> { potion }));
    EXPECT_EQ(Heard(a.game, peers::kTrDecline, ma), nullptr);

    // A third player's accept of A's request is refused; B leaving mid-trade tells A.
    size_t mc = c.game.Trades().size();
    ma = a.game.Trades().size();
    mb = b.game.Trades().size();
    a.game.SendTrade(peers::EncodeTradeKey(peers::kTrRequest, kb));
    ASSERT_TRUE(Await(b.game, peers::kTrRequest, mb)) << Out();
    c.game.SendTrade(peers::EncodeTradeKey(peers::kTrAccept, ka));
    ASSERT_TRUE(Await(c.game, peers::kTrDecline, mc)) << Out();
    EXPECT_EQ(Heard(c.game, peers::kTrDecline, mc)->key, ka);
    EXPECT_EQ(Heard(c.game, peers::kTrDecline, mc)->value, 0);
    EXPECT_EQ(Heard(a.game, peers::kTrAccepted, ma), nullptr);
    b.game.SendTrade(peers::EncodeTradeKey(peers::kTrAccept, ka));
    ASSERT_TRUE(Await(a.game, peers::kTrAccepted, ma)) << Out();
    b.client.Close();
    ASSERT_TRUE(Await(a.game, peers::kTrDecline, ma)) << Out();
    EXPECT_EQ(Heard(a.game, peers::kTrDecline, ma)->key, kb);
    EXPECT_EQ(Heard(a.game, peers::kTrDecline, ma)->value, 1);
    EXPECT_EQ(a.game.BadBodies() + c.game.BadBodies(), 0);
}

} // namespace
