#pragma once
// The lobby client on the real server socket task, stepped frame by frame on a game task list with
// a test clock, against the test lobby on loopback; the area it announces is a small fixture.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/TaskList.h"
#include "area/HallOfFame.h"
#include "data/NGWordList.h"
#include "link/Wire.h"
#include "lobby/LoginLobby.h"
#include "net/link/NetHub.h"
#include "net/link/ServerSocketTask.h"
#include "net/lobby/LobbyArea.h"
#include "net/lobby/LobbyClient.h"
#include "platform/Time.h"

class FixtureArea : public ILobbyArea {
public:
    FixtureArea()
    {
        // The whole field is used: nothing past it may go out.
        std::memset(serverField, 'S', sizeof serverField);
        std::memcpy(serverField + CLobbyClient::kServerNameSize - 2, "XY", 2);
        const char list[] = "1\r\nbad\r\n";
        ng.LoadText(list, sizeof list - 1);
        const uint32_t best[2] = { 0x01020304, 0x05060708 };
        hall.OfferCategory1("Best", best, 30, 12000, 77);
        hall.OfferCategory2("Deep", best, 44, 5, 6);
        hall.OfferCategory3("Busy", best, 10, 12000, 8);
        hall.OfferCategory4("Fine", best, 10, 3, 91);
    }
    const char* ServerNameField() override { return serverField; }
    LobbyAreaInfo AreaInfo() override { return info; }
    const CAreaHallOfFame& HallOfFame() override { return hall; }
    const CNGWordList& NGWords() override { return ng; }
    int16_t ClientEntryCount() override { return entries; }

    // The name as it goes out: 64 bytes.
    static std::string SentServerName() { return std::string(CLobbyClient::kServerNameSize - 2, 'S') + "XY"; }

    char serverField[CLobbyClient::kServerNameSize + 8] = {};
    LobbyAreaInfo info { "a bad name", 12, true, false, { 0xAABBCCDD, 0x11223344 } };
    CAreaHallOfFame hall;
    CNGWordList ng;
    int16_t entries = 2;
};

class NoMessageHub : public IServerMessageHub {
public:
    bool Init(uint16_t) override { return true; }
    void Update() override { }
    void Dispatch(CClientPacket&, uint16_t) override { }
    bool OnClientAccept(uint16_t) override { return false; }
    void OnClientClosed(uint16_t) override { }
    bool OnSendBlocked(uint16_t, mtFrameView*, uint32_t) override { return false; }
    void ReleaseClientTables() override { }
};

class LobbyFixture : public ::testing::Test {
protected:
    LobbyFixture()
        : scoped(&clock)
        , client(area)
    {
        // Server names in the fixture are a full field without a NUL; the trailing bytes must never show.
        std::memcpy(area.serverField + CLobbyClient::kServerNameSize, "PASTEND", 8);
        list.SetSleepFunction([](uint32_t) {});
        list.Init();
        task = CreateServerSocketTask(&messageHub, &client);
        lobby.SetPump(Frame());
        lobby.Listen(0);
    }
    ~LobbyFixture() override { list.DeleteAll(); }

    peers::Pump Frame()
    {
        return [this] { list.RunFrame(); };
    }
    bool PumpUntil(const std::function<bool()>& done, int ms = peers::kExpectMs)
    {
        return peers::PumpUntil(done, ms, Frame());
    }

    // The lobby link up, the handshake done.
    bool ConnectLink()
    {
        if (!client.Connect("127.0.0.1", lobby.Port()) || !lobby.Accept() || !lobby.AnswerHandshake())
            return false;
        return PumpUntil([&] { return client.IsConnected(); });
    }

    // The next message from the program that is not a keep-alive.
    bool Next(peers::LobbyMessage& m, int ms = peers::kExpectMs)
    {
        for (;;) {
            if (lobby.Receive(m, ms) != peers::LinkResult::kGot)
                return false;
            if (m.family != 0x0002 && m.family != 49)
                return true;
        }
    }

    plat::TestClock clock;
    plat::ScopedClock scoped;
    CGameTaskList list;
    FixtureArea area;
    NoMessageHub messageHub;
    CLobbyClient client;
    CTaskServerSocket* task = nullptr;
    peers::LoginLobby lobby;
};
