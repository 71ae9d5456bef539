#pragma once
// The operator program in a child process of its own, made as main.cpp makes it: the stop signals
// installed first, then the window system and the program's composition. The test process keeps
// the run folder and the test lobby, sends the signals and reads the child's exit status:
//
//   StartChild([&] { HostSlotZero(); });  // in the child: the program up and hosting
//   AwaitChildReady();                     // the child got there and runs the program's loop
//   kill(child, SIGTERM);
//   WaitFor(child, ms);                    // the program's exit code
#include "OperatorConsoleFixture.h"

#include "app/StopSignals.h"
#include "support/Process.h"

#include <poll.h>

#include <csignal>
#include <cstdio>
#include <functional>

namespace operator_e2e {

class OperatorInChild : public OperatorConsole {
protected:
    static constexpr char kChildReady = 'r';
    static constexpr char kChildStopping = 's';
    static constexpr int kChildFailed = 99;
    static constexpr int kChildSkipped = 98;

    // The parent only prepares: the program is made in the child.
    void SetUp() override { PrepareRunFolder(); }

    void TearDown() override
    {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (reports >= 0)
            close(reports);
        OperatorConsole::TearDown();
    }

    // Forks the child, which makes the program, runs `drive`, reports kChildReady and runs the
    // program's loop to its end; it exits with the program's exit code, or kChildFailed when a check
    // of the child failed (the failure is printed by the child).
    void StartChild(const std::function<void()>& drive)
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::fflush(stdout);
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunChild(fds[1], drive);
        }
        close(fds[1]);
        reports = fds[0];
    }

    // True once the child reported `mark`; false when it ended or did not report within `ms`.
    bool AwaitChild(char mark, int ms = 120000)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(ms) * kRealTimeScale);
        while (Clock::now() < end) {
            pollfd p { reports, POLLIN, 0 };
            if (poll(&p, 1, 100) <= 0)
                continue;
            char got = 0;
            if (read(reports, &got, 1) != 1)
                return false;
            if (got == mark)
                return true;
        }
        return false;
    }

    // The child's ready report; a child that could not make its window system skips the test.
    void AwaitChildReady()
    {
        if (AwaitChild(kChildReady))
            return;
        const int status = WaitFor(child, kWaitMs);
        if (status != -1)
            child = -1;
        if (status == kChildSkipped)
            GTEST_SKIP() << "the child could not make its window system";
        FAIL() << "the child did not get ready (exit status " << status << ")";
    }

    // The child's exit status once it ended within `ms` (then it is gone), or -1.
    int AwaitChildExit(int ms)
    {
        const int status = WaitFor(child, ms * kRealTimeScale);
        if (status != -1)
            child = -1;
        return status;
    }

    pid_t child = -1;

private:
    [[noreturn]] void RunChild(int out, const std::function<void()>& drive)
    {
        InstallStopSignals();
        StartProgram();
        if (app == nullptr)
            _exit(HasFailure() ? kChildFailed : kChildSkipped);
        if (!HasFatalFailure())
            drive();
        int code = kChildFailed;
        if (!HasFatalFailure()) {
            Report(out, kChildReady);
            code = LoopUntilEnded(out);
        }
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(HasFailure() ? kChildFailed : code);
    }

    // The loop as the program's Run drives it, the players taking what comes. Once a stop signal
    // is in, the child says so and the clock crawls, so that the stop's game frames take their real
    // time and a second signal can land while it runs.
    int LoopUntilEnded(int out)
    {
        bool stopping = false;
        const auto end = Clock::now() + std::chrono::milliseconds(120000 * kRealTimeScale);
        while (Clock::now() < end) {
            if (!stopping && IsStopSignalled()) {
                stopping = true;
                Report(out, kChildStopping);
            }
            clock.Advance(stopping ? 1 : kFrameMs);
            int code = kChildFailed;
            if (!app->RunOnce(&code))
                return code;
            for (auto& m : members)
                if (m->game)
                    m->game->Pump(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "the program's loop did not end";
        return kChildFailed;
    }

    static void Report(int out, char mark)
    {
        if (write(out, &mark, 1) != 1)
            ADD_FAILURE() << "the report did not reach the test";
    }

    int reports = -1;
};

} // namespace operator_e2e
