/*
 * Exercises the platform thread, manual-reset event and recursive lock together: each thread runs
 * a lambda whose return value becomes its exit code, events hold threads back or let them go, and
 * joins with timeouts check when a thread has ended.
 */
#include "platform/Thread.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>

TEST(Thread, ExitCodeAndEnd)
{
    plat::Thread thread;
    EXPECT_FALSE(thread.IsStarted());
    // A thread that was never started joins at once, even with a zero timeout.
    EXPECT_TRUE(thread.Join(0)); // nothing to wait for
    ASSERT_TRUE(thread.Start([] { return 42u; }));
    EXPECT_TRUE(thread.Join());
    EXPECT_TRUE(thread.HasEnded());
    EXPECT_EQ(thread.ExitCode(), 42u);

    // An ended thread object can run again.
    ASSERT_TRUE(thread.Start([] { return 7u; }));
    EXPECT_TRUE(thread.Join(kWaitMs));
    EXPECT_EQ(thread.ExitCode(), 7u);
}

TEST(Thread, JoinTimesOutWhileRunning)
{
    plat::ManualResetEvent release;
    plat::Thread thread;
    ASSERT_TRUE(thread.Start([&] {
        release.Wait();
        return 3u;
    }));
    // The worker is still blocked on the event, so a 20 ms join reports failure and a second Start
    // on the same object is refused.
    EXPECT_FALSE(thread.Join(20));
    EXPECT_FALSE(thread.HasEnded());
    EXPECT_FALSE(thread.Start([] { return 0u; })); // still running
    release.Set();
    EXPECT_TRUE(thread.Join());
    EXPECT_TRUE(thread.HasEnded());
    EXPECT_EQ(thread.ExitCode(), 3u);
}

TEST(ManualResetEvent, StaysSetUntilReset)
{
    plat::ManualResetEvent event;
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.Wait(0));
    EXPECT_FALSE(event.Wait(10));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0)); // not consumed by a wait
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
    EXPECT_TRUE(plat::ManualResetEvent(true).IsSet());
}

TEST(ManualResetEvent, WakesEveryWaiter)
{
    plat::ManualResetEvent event;
    std::atomic<int> woken{0};
    plat::Thread a, b;
    auto waiter = [&] {
        // Set may come before either thread reaches Wait; because the event stays set, both waits
        // still return true and woken reaches 2.
        if (event.Wait())
            ++woken;
        return 0u;
    };
    ASSERT_TRUE(a.Start(waiter));
    ASSERT_TRUE(b.Start(waiter));
    event.Set();
    EXPECT_TRUE(a.Join(kWaitMs));
    EXPECT_TRUE(b.Join(kWaitMs));
    EXPECT_EQ(woken.load(), 2);
}

TEST(RecursiveLock, OwnerMayEnterAgain)
{
    plat::RecursiveLock lock;
    plat::LockGuard outer(lock);
    // The owning thread enters a second time; the Unlock balances only this entry, so the outer
    // guard still holds the lock and the other thread's TryLock must fail.
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
    plat::Thread other;
    // Starts true, so if the other thread never ran, the expectation below fails.
    bool otherGot = true;
    ASSERT_TRUE(other.Start([&] {
        otherGot = lock.TryLock();
        if (otherGot)
            lock.Unlock();
        return 0u;
    }));
    other.Join();
    EXPECT_FALSE(otherGot);
}
