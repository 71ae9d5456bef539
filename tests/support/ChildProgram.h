#pragma once
// The built program in a child process: its folder, arguments and environment, what the child does
// to itself before the program starts (a file-size limit, another user), and its standard output
// and error relayed through pipes into files by the test process, so that no limit of the child
// cuts them short and the child writes no file of its own for them.
//
//   ChildProgram child;
//   child.setup.folder = run;  child.setup.stdoutPath = out + "/stdout.txt";  ...
//   ASSERT_TRUE(child.Start(program, { "0" }));
//   int status = child.WaitExit(kWaitMs);  // the exit code, 128 + signal, or -1 while it runs
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/Process.h"

class ChildProgram {
public:
    // Exit statuses of a child that never reached the program.
    static constexpr int kNoFolder = 90;
    static constexpr int kNoExec = 92;
    static constexpr int kSetupRefused = 93;

    struct Setup {
        std::string folder;
        std::vector<std::pair<std::string, std::string>> environment;
        std::string stdoutPath;
        std::string stderrPath;
        // Runs in the child just before the program starts; false ends the child with kSetupRefused.
        std::function<bool()> beforeExec;
    };

    ChildProgram() = default;
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    ~ChildProgram() { Kill(); }

    bool Start(const std::string& program, const std::vector<std::string>& args)
    {
        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return false;
        if (pipe2(err, O_CLOEXEC) != 0) {
            close(out[0]);
            close(out[1]);
            return false;
        }
        std::fflush(nullptr);
        m_pid = fork();
        if (m_pid < 0)
            return false;
        if (m_pid == 0)
            RunChild(program, args, out[1], err[1]);
        close(out[1]);
        close(err[1]);
        m_relay = std::thread([this, o = out[0], e = err[0]] { Relay(o, e); });
        return true;
    }

    // The child's exit status (128 + signal when a signal ended it) once it ended within `ms`, with
    // all its output in the files; -1 while it still runs.
    int WaitExit(int ms)
    {
        if (m_pid <= 0)
            return m_status;
        const int status = WaitFor(m_pid, ms);
        if (status == -1)
            return -1;
        m_pid = -1;
        m_status = status;
        if (m_relay.joinable())
            m_relay.join();
        return status;
    }

    // Ends a child still running at once.
    void Kill()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            WaitExit(kWaitMs);
        }
        if (m_relay.joinable())
            m_relay.join();
    }

    pid_t Pid() const { return m_pid; }

    Setup setup;

private:
    [[noreturn]] void RunChild(
        const std::string& program, const std::vector<std::string>& args, int out, int err)
    {
        if (dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(kNoFolder);
        if (!setup.folder.empty() && chdir(setup.folder.c_str()) != 0)
            _exit(kNoFolder);
        for (const auto& [name, value] : setup.environment)
            setenv(name.c_str(), value.c_str(), 1);
        if (setup.beforeExec && !setup.beforeExec())
            _exit(kSetupRefused);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>("veldran"));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(kNoExec);
    }

    // Copies both pipes into their files until the child closed them.
    void Relay(int out, int err)
    {
        FILE* files[2]
            = { std::fopen(setup.stdoutPath.c_str(), "wb"), std::fopen(setup.stderrPath.c_str(), "wb") };
        pollfd fds[2] = { { out, POLLIN, 0 }, { err, POLLIN, 0 } };
        int open = 2;
        while (open > 0) {
            if (poll(fds, 2, -1) < 0)
                continue;
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || fds[i].revents == 0)
                    continue;
                char buffer[4096];
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n > 0 && files[i] != nullptr) {
                    std::fwrite(buffer, 1, static_cast<size_t>(n), files[i]);
                    std::fflush(files[i]);
                } else if (n <= 0) {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        for (FILE* f : files)
            if (f != nullptr)
                std::fclose(f);
    }

    pid_t m_pid = -1;
    int m_status = -1;
    std::thread m_relay;
};
