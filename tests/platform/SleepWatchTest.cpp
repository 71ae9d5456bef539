// The machine's sleep as the login manager announces it, against a private bus the test starts: the
// delay inhibitor is held from the start, the announcement reaches the program, the inhibitor is
// let go once the program answered and taken again on the wake; without a bus or a login manager
// nothing is announced and nothing breaks.
#include "PrivateLoginBus.h"

#include "platform/SleepWatch.h"

#include <gtest/gtest.h>

#include <atomic>

// libdbus keeps some of its global state for the life of the process; the leak check is told so.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

class SleepWatchTest : public ::testing::Test {
protected:
    void StartBus(bool withLogin = true)
    {
        if (FindProgram("dbus-daemon").empty())
            GTEST_SKIP()
                << "dbus-daemon is not installed (Debian package dbus-daemon); the bus test is skipped";
        ASSERT_TRUE(bus.Start(withLogin)) << "the private bus did not start";
    }

    PrivateLoginBus bus;
    std::atomic<int> announced { 0 };
};

TEST_F(SleepWatchTest, TheSleepWaitsForTheAnswerAndTheWakeTakesANewDelay)
{
    StartBus();
    auto watch = plat::SleepWatch::Start([this] { announced.fetch_add(1); }, bus.Address());
    ASSERT_NE(watch, nullptr);
    ASSERT_TRUE(bus.WaitForInhibitCalls(1));
    EXPECT_TRUE(watch->HoldsInhibitor());
    EXPECT_FALSE(bus.Released(0));

    const auto announcedAt = std::chrono::steady_clock::now();
    bus.AnnounceSleep(true);
    ASSERT_TRUE(WaitUntil([&] { return announced.load() == 1; }));
    // Not answered yet: once the watch has ended a round past the announcement (and so weighed the
    // missing answer), the sleep is still held back.
    const uint64_t round = watch->Rounds();
    ASSERT_TRUE(WaitUntil([&] { return watch->Rounds() > round; }));
    EXPECT_FALSE(bus.Released(0));

    watch->Answered();
    EXPECT_TRUE(bus.WaitForRelease(0));
    EXPECT_LT(std::chrono::steady_clock::now() - announcedAt,
        std::chrono::milliseconds(plat::SleepWatch::kAnswerBoundMs))
        << "let go by the bound, not by the answer";
    EXPECT_TRUE(WaitUntil([&] { return !watch->HoldsInhibitor(); }));

    bus.AnnounceSleep(false);
    ASSERT_TRUE(bus.WaitForInhibitCalls(2));
    EXPECT_TRUE(WaitUntil([&] { return watch->HoldsInhibitor(); }));
    EXPECT_EQ(announced.load(), 1) << "the wake is no sleep";

    // The program's end lets the delay go as well.
    watch.reset();
    EXPECT_TRUE(bus.WaitForRelease(1));
}

TEST_F(SleepWatchTest, AnUnansweredSleepGoesOnAfterTheBound)
{
    StartBus();
    auto watch = plat::SleepWatch::Start([this] { announced.fetch_add(1); }, bus.Address());
    ASSERT_NE(watch, nullptr);
    ASSERT_TRUE(bus.WaitForInhibitCalls(1));
    bus.AnnounceSleep(true);
    ASSERT_TRUE(WaitUntil([&] { return announced.load() == 1; }));
    const auto announcedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(bus.WaitForRelease(0, plat::SleepWatch::kAnswerBoundMs + kWaitMs));
    EXPECT_GE(std::chrono::steady_clock::now() - announcedAt,
        std::chrono::milliseconds(plat::SleepWatch::kAnswerBoundMs - 500));
}

TEST_F(SleepWatchTest, WithoutABusOrALoginManagerNothingIsAnnounced)
{
    TempDir nowhere;
    EXPECT_EQ(
        plat::SleepWatch::Start([this] { announced.fetch_add(1); }, "unix:path=" + nowhere.File("none")),
        nullptr);

    // A bus without a login manager: the watch runs without a delay and ends cleanly.
    StartBus(false);
    auto watch = plat::SleepWatch::Start([this] { announced.fetch_add(1); }, bus.Address());
    ASSERT_NE(watch, nullptr);
    EXPECT_FALSE(watch->HoldsInhibitor());
    watch.reset();
    EXPECT_EQ(announced.load(), 0);
}

} // namespace
