#pragma once
// A resolver stand-in that blocks until opened, like a host-name look-up that hangs. A watchdog
// opens it after twice the tests' wait, so a connection that waits for it fails its test instead of
// hanging, and never before a test has given up on its own waits; `OpenedByWatchdog` tells that
// apart. The destructor opens it and waits until every connect thread has ended.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "net/socket/Connection.h"
#include "support/WaitUntil.h"

class BlockingResolver {
public:
    BlockingResolver()
    {
        State& s = Shared();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.open = false;
        s.byWatchdog = false;
        s.entered = 0;
        mtSetResolver(&Resolve);
        m_watchdog = std::thread([] {
            State& s = Shared();
            std::unique_lock<std::mutex> lock(s.mutex);
            if (!s.cond.wait_for(lock, std::chrono::milliseconds(2 * kWaitMs), [&] { return s.open; })) {
                s.open = true;
                s.byWatchdog = true;
                s.cond.notify_all();
            }
        });
    }
    ~BlockingResolver()
    {
        Open();
        m_watchdog.join();
        mtSetResolver(nullptr);
        WaitUntil([] { return mtLiveConnectAttempts() == 0; });
    }
    BlockingResolver(const BlockingResolver&) = delete;
    BlockingResolver& operator=(const BlockingResolver&) = delete;

    // True when `count` look-ups have started within the tests' wait.
    bool WaitEntered(int count)
    {
        State& s = Shared();
        std::unique_lock<std::mutex> lock(s.mutex);
        return s.cond.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return s.entered >= count; });
    }
    void Open()
    {
        State& s = Shared();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.open = true;
        s.cond.notify_all();
    }
    bool IsOpen() const
    {
        State& s = Shared();
        std::lock_guard<std::mutex> lock(s.mutex);
        return s.open;
    }
    bool OpenedByWatchdog() const
    {
        State& s = Shared();
        std::lock_guard<std::mutex> lock(s.mutex);
        return s.byWatchdog;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable cond;
        bool open = false;
        bool byWatchdog = false;
        int entered = 0;
    };
    static State& Shared()
    {
        static State state;
        return state;
    }
    static bool Resolve(const char*, uint32_t& address)
    {
        State& s = Shared();
        std::unique_lock<std::mutex> lock(s.mutex);
        ++s.entered;
        s.cond.notify_all();
        s.cond.wait(lock, [&] { return s.open; });
        address = htonl(INADDR_LOOPBACK);
        return true;
    }

    std::thread m_watchdog;
};
