#pragma once
// A private message bus (the system's dbus-daemon with a configuration of our own) and a login
// manager on it that hands out delay inhibitors and announces sleeps on request. An inhibitor is
// one end of a pipe: the test keeps the other end and sees it reach its end when the holder lets
// the inhibitor go, as the real login manager does.
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

#include <dbus/dbus.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

class PrivateLoginBus {
public:
    PrivateLoginBus() = default;
    PrivateLoginBus(const PrivateLoginBus&) = delete;
    PrivateLoginBus& operator=(const PrivateLoginBus&) = delete;
    ~PrivateLoginBus() { Stop(); }

    // Starts the bus; with `withLogin` a login manager owns its name on it. False when the bus
    // could not start (no dbus-daemon).
    bool Start(bool withLogin = true)
    {
        const std::string daemon = FindProgram("dbus-daemon");
        if (daemon.empty())
            return false;
        const std::string config = m_dir.Write("bus.conf",
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>system</type><listen>unix:path="
                + m_dir.File("bus")
                + "</listen>\n"
                  "<auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>\n"
                  "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n");
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_daemon = fork();
        if (m_daemon == 0) {
            close(fds[0]);
            const std::string configArg = "--config-file=" + config;
            const std::string printArg = "--print-address=" + std::to_string(fds[1]);
            execl(daemon.c_str(), "dbus-daemon", configArg.c_str(), "--nofork", printArg.c_str(),
                static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char c;
        while (m_daemon > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            m_address += c;
        close(fds[0]);
        if (m_address.empty())
            return false;
        if (withLogin && !StartLogin())
            return false;
        return true;
    }

    const std::string& Address() const { return m_address; }

    // Inhibitors handed out so far.
    int InhibitCalls() const { return m_inhibitCalls.load(); }
    // Waits until `n` inhibitors were handed out.
    bool WaitForInhibitCalls(int n, int ms = kWaitMs) const
    {
        return WaitUntil([&] { return InhibitCalls() >= n; }, ms);
    }
    // The inhibitor handed out as number `index` (0 first) is let go: its pipe reached its end.
    bool Released(int index) const
    {
        int fd = -1;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (index < 0 || index >= static_cast<int>(m_readEnds.size()))
                return false;
            fd = m_readEnds[static_cast<size_t>(index)];
        }
        pollfd p { fd, POLLIN, 0 };
        char byte;
        return poll(&p, 1, 0) == 1 && read(fd, &byte, 1) == 0;
    }
    bool WaitForRelease(int index, int ms = kWaitMs) const
    {
        return WaitUntil([&] { return Released(index); }, ms);
    }

    // The login manager announces a sleep (true) or the wake after it (false).
    void AnnounceSleep(bool sleeping)
    {
        std::lock_guard<std::mutex> hold(m_sendLock);
        DBusMessage* signal = dbus_message_new_signal(
            "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
        dbus_bool_t value = sleeping ? TRUE : FALSE;
        dbus_message_append_args(signal, DBUS_TYPE_BOOLEAN, &value, DBUS_TYPE_INVALID);
        dbus_connection_send(m_login, signal, nullptr);
        dbus_connection_flush(m_login);
        dbus_message_unref(signal);
    }

    void Stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
        if (m_login != nullptr) {
            dbus_connection_close(m_login);
            dbus_connection_unref(m_login);
            m_login = nullptr;
        }
        for (int fd : m_readEnds)
            close(fd);
        m_readEnds.clear();
        if (m_daemon > 0) {
            kill(m_daemon, SIGTERM);
            if (WaitFor(m_daemon, 5000) == -1) {
                kill(m_daemon, SIGKILL);
                waitpid(m_daemon, nullptr, 0);
            }
            m_daemon = -1;
        }
    }

private:
    bool StartLogin()
    {
        DBusError error;
        dbus_error_init(&error);
        m_login = dbus_connection_open_private(m_address.c_str(), &error);
        if (m_login == nullptr || !dbus_bus_register(m_login, &error)
            || dbus_bus_request_name(m_login, "org.freedesktop.login1", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error)
                != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
            dbus_error_free(&error);
            return false;
        }
        dbus_connection_set_exit_on_disconnect(m_login, FALSE);
        m_thread = std::thread([this] { Serve(); });
        return true;
    }

    // Answers Inhibit with a fresh pipe's write end; everything else is left unanswered.
    void Serve()
    {
        while (!m_stop.load()) {
            {
                std::lock_guard<std::mutex> hold(m_sendLock);
                if (!dbus_connection_read_write(m_login, 0))
                    return;
            }
            DBusMessage* message = nullptr;
            {
                std::lock_guard<std::mutex> hold(m_sendLock);
                message = dbus_connection_pop_message(m_login);
            }
            if (message == nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if (dbus_message_is_method_call(message, "org.freedesktop.login1.Manager", "Inhibit"))
                AnswerInhibit(message);
            dbus_message_unref(message);
        }
    }

    void AnswerInhibit(DBusMessage* call)
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        DBusMessage* reply = dbus_message_new_method_return(call);
        dbus_message_append_args(reply, DBUS_TYPE_UNIX_FD, &ends[1], DBUS_TYPE_INVALID);
        {
            std::lock_guard<std::mutex> hold(m_sendLock);
            dbus_connection_send(m_login, reply, nullptr);
            dbus_connection_flush(m_login);
        }
        dbus_message_unref(reply);
        // The message took its own copy of the write end.
        close(ends[1]);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_readEnds.push_back(ends[0]);
        }
        m_inhibitCalls.fetch_add(1);
    }

    TempDir m_dir;
    pid_t m_daemon = -1;
    std::string m_address;
    DBusConnection* m_login = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_inhibitCalls { 0 };
    std::mutex m_sendLock;
    mutable std::mutex m_lock;
    std::vector<int> m_readEnds;
};
