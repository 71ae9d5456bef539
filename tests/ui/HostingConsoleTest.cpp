// The headless hosting console with recording game and network services on a stepped clock: the
// stop with and without clients (warning, wait of at most 5000 ms, one stop), an ended session,
// and the single login retry 300-599 s after the lobby failed.
#include "../app/FakeServices.h"
#include "app/CallQueue.h"
#include "area/AreaStore.h"
#include "platform/CRand.h"
#include "platform/Time.h"
#include "ui/console/HostingConsole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class HostingConsole : public ::testing::Test {
protected:
    void SetUp() override { FreshSlots(); }
    void TearDown() override { FreshSlots(); }
    // Every slot as the program starts with it: a slot's clear keeps the being-disconnected word,
    // which the stop sets, so it is put back here for the tests that follow in this process.
    static void FreshSlots()
    {
        CClientSlotTable& table = GetAreaStore()->clientSlots;
        table.Lock();
        for (int i = 0; i < CClientSlotTable::kPlayerSlots; ++i)
            table.Player(i) = CClientSlot {};
        table.Viewer() = CClientSlot {};
        table.Unlock();
    }
    std::vector<std::string> Drain()
    {
        queue.Drain();
        return fakes.journal.Take();
    }
    static size_t Count(const std::vector<std::string>& calls, const std::string& call)
    {
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
    }
    void SetClients(int n)
    {
        for (int i = 0; i < CClientSlotTable::kPlayerSlots; ++i)
            GetAreaStore()->clientSlots.Player(i).inUse = i < n ? 1 : 0;
    }
    void Advance(uint32_t ms)
    {
        clock.Advance(ms);
        console.Step();
    }

    InstalledFakes fakes;
    CGameCallQueue queue;
    plat::TestClock clock;
    plat::ScopedClock scoped { &clock };
    CHostingConsole console;
};

TEST_F(HostingConsole, StopWarnsTheClientsAndWaitsAtMostFiveSeconds)
{
    struct Row {
        int clients;
        bool leave;          // the clients leave after 1000 ms
        uint32_t stopAfterMs; // when the stop is posted
    };
    const Row rows[] = { { 0, false, 0 }, { 3, true, 1000 }, { 2, false, 5001 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.clients);
        CHostingConsole fresh;
        SetClients(row.clients);
        fresh.BeginStop();
        fresh.BeginStop();
        std::vector<std::string> calls = Drain();
        EXPECT_EQ(Count(calls, "SendChat(255,'')"), row.clients != 0 ? 1u : 0u) << "text 89 (empty table here)";
        EXPECT_EQ(GetAreaStore()->clientSlots.Player(0).flagWord, row.clients != 0 ? 1u : 0u);
        uint32_t elapsed = 0;
        size_t stops = Count(calls, "BeginAreaStop()");
        while (stops == 0 && elapsed < 6000) {
            clock.Advance(500);
            elapsed += 500;
            if (row.leave && elapsed >= 1000)
                SetClients(0);
            fresh.Step();
            stops += Count(Drain(), "BeginAreaStop()");
        }
        EXPECT_EQ(stops, 1u);
        EXPECT_GE(elapsed, row.stopAfterMs);
        EXPECT_LT(elapsed, row.stopAfterMs + 500);
        EXPECT_FALSE(fresh.SessionOver());
        fresh.ControlWindowAreaStopped();
        EXPECT_TRUE(fresh.SessionOver());
        EXPECT_FALSE(fresh.SessionFailed());
        for (int i = 0; i < 10; ++i)
            Advance(1000);
        EXPECT_EQ(Count(Drain(), "BeginAreaStop()"), 0u) << "one stop only";
        FreshSlots();
    }
}

TEST_F(HostingConsole, AnEndedSessionStopsTheAreaAndFailsTheHost)
{
    console.EndAreaSession(0);
    EXPECT_EQ(Count(Drain(), "BeginAreaStop()"), 1u);
    EXPECT_TRUE(console.SessionOver());
    EXPECT_TRUE(console.SessionFailed());
    EXPECT_TRUE(console.ControlWindowExists());
}

TEST_F(HostingConsole, LobbyFailuresScheduleExactlyOneRetryBetween300And599Seconds)
{
    for (uint32_t seed : { 1u, 7u, 12345u, 99999u }) {
        plat::srand(seed);
        CHostingConsole fresh;
        for (int i = 0; i < 3; ++i)
            fresh.ShowLobbyFailureInfo();
        ASSERT_TRUE(fresh.RetryPending());
        const uint32_t delay = fresh.RetryDelayMs();
        EXPECT_GE(delay, 300000u);
        EXPECT_LE(delay, 599000u);
        EXPECT_EQ(delay % 1000, 0u);
        clock.Advance(delay - 1);
        fresh.Step();
        EXPECT_EQ(Count(Drain(), "RetryLobbyLogin()"), 0u);
        clock.Advance(1);
        fresh.Step();
        fresh.Step();
        EXPECT_EQ(Count(Drain(), "RetryLobbyLogin()"), 1u);
        clock.Advance(600000);
        fresh.Step();
        EXPECT_EQ(Count(Drain(), "RetryLobbyLogin()"), 0u);
    }
    // A stop drops a pending retry.
    console.ShowLobbyFailureInfo();
    console.BeginStop();
    Advance(600000);
    EXPECT_EQ(Count(Drain(), "RetryLobbyLogin()"), 0u);
}

} // namespace
