#pragma once
// Ends the process when a test does not finish in time: a deadlock would otherwise hang the run.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

class Watchdog {
public:
    // `parties` names who deadlocked in the line left on stderr.
    Watchdog(std::chrono::seconds limit, const char* parties)
        : m_thread([this, limit, parties] {
            std::unique_lock<std::mutex> hold(m_mutex);
            if (!m_done.wait_for(hold, limit, [this] { return m_finished; })) {
                std::fprintf(stderr, "watchdog: %s deadlocked\n", parties);
                std::abort();
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};
