#pragma once
// A game task list of its own, a fresh area store and client manager for each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/TaskList.h"
#include "area/AreaStore.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/FlowLoader.h"
#include "loader/LoadList.h"

namespace game_test {

// Each load ends after `frames` polls with `result`; the load list is kept at each start.
class FakeLoader : public IFlowLoader {
public:
    int32_t frames = 1;
    std::vector<uint32_t> results; // per load; 1 when not given
    std::vector<std::vector<std::string>> loads;
    int32_t polls = 0;

    void ClearTables() override { }
    bool Start() override
    {
        std::vector<std::string> list;
        const LoaderTables& t = GetLoaderTables();
        for (uint32_t i = 0; i < t.loadCount; ++i)
            list.push_back(std::to_string(t.load[i].type) + ":" + t.load[i].name);
        loads.push_back(list);
        polls = 0;
        return true;
    }
    Poll PollEnd(uint32_t& exitCode) override
    {
        if (++polls < frames)
            return Poll::kRunning;
        size_t n = loads.size() - 1;
        exitCode = n < results.size() ? results[n] : 1;
        return Poll::kEnded;
    }
    void Join() override { }
    void UnloadUnwanted(bool) override { }
    void FreeAll() override { }
};



class GameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetAreaStore()->ReleaseAreas();
        GetAreaStore()->Reset();
        tasks = std::make_unique<CGameTaskList>();
        tasks->Init();
        tasks->SetSleepFunction([](uint32_t) {});
        clients = std::make_unique<CClientManager>();
        modes = std::make_unique<CAreaModeCtrl>();
        g_pClientManager = clients.get();
        g_pAreaModeCtrl = modes.get();
    }
    void TearDown() override
    {
        tasks->DeleteAll();
        tasks.reset();
        clients.reset();
        modes.reset();
        GetAreaStore()->ReleaseAreas();
        GetAreaStore()->Reset();
    }

    // Runs one game frame: running tasks step, killed tasks are deleted.
    void Frame() { tasks->RunFrame(); }

    std::unique_ptr<CGameTaskList> tasks;
    std::unique_ptr<CClientManager> clients;
    std::unique_ptr<CAreaModeCtrl> modes;
};

} // namespace game_test
