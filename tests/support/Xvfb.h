#pragma once
// A private X server (Xvfb) for the tests that need a real window system.
#include "support/Process.h"

#include <csignal>
#include <string>
#include <vector>

class XvfbServer {
public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() { Stop(); }

    // Starts Xvfb on a free display (it reports the number it chose); true when it runs.
    // `extra` is passed on, e.g. "-wr" for a white root window.
    bool Start(const std::string& program, const std::vector<std::string>& extra = {})
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            std::vector<std::string> words = { "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                               "1024x768x24", "-nolisten", "tcp" };
            words.insert(words.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (std::string& w : words)
                argv.push_back(w.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            return false;
        m_name = ":" + number;
        return true;
    }
    // Starts the Xvfb installed on the PATH: empty when it runs, else why not, for the test's skip.
    std::string StartInstalled(const std::vector<std::string>& extra = {})
    {
        const std::string program = FindProgram("Xvfb");
        if (program.empty())
            return "Xvfb is not installed (Debian package xvfb)";
        return Start(program, extra) ? std::string() : "Xvfb did not start";
    }
    // Ends the server: politely first, then for sure.
    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        if (WaitFor(m_pid, 5000) == -1) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }
    const std::string& DisplayName() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};
