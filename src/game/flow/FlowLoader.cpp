/*
 * Lets the game flow drive the loader's master thread without blocking: Start begins a run,
 * PollEnd checks for its end each frame, and Join or FreeAll wait for it before models are freed.
 * FlowLoader() returns the installed g_pFlowLoader when one is set, otherwise one function-local
 * CThreadLoader kept for the program's life.
 */
#include "game/flow/FlowLoader.h"

#include "loader/LoadList.h"
#include "loader/ModelLoader.h"
#include "platform/Thread.h"

IFlowLoader* g_pFlowLoader = nullptr;

namespace {

class CThreadLoader final : public IFlowLoader {
public:
    void ClearTables() override { ClearLoadedObjectTables(); }
    bool Start() override
    {
        m_thread.Join();
        return m_thread.Start([] { return LoaderMasterThread(nullptr); });
    }
    Poll PollEnd(uint32_t& exitCode) override
    {
        if (!m_thread.IsStarted())
            return Poll::kWaitFailed;
        // Join(0) serves as a zero-wait test, so false means the thread is still running and
        // PollEnd returns without waiting.
        if (!m_thread.Join(0))
            return Poll::kRunning;
        exitCode = m_thread.ExitCode();
        return Poll::kEnded;
    }
    void Join() override { m_thread.Join(); }
    void UnloadUnwanted(bool force) override { UnloadUnwantedObjects(force); }
    void FreeAll() override
    {
        m_thread.Join();
        FreeLoadedObjects();
    }

private:
    plat::Thread m_thread;
};

} // namespace

IFlowLoader& FlowLoader()
{
    static CThreadLoader loader;
    return g_pFlowLoader ? *g_pFlowLoader : loader;
}
