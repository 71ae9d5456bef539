#pragma once
// A game task list of its own, a fresh area store and client manager for each test.
#include <gtest/gtest.h>

#include <memory>

#include "app/TaskList.h"
#include "area/AreaStore.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"

namespace game_test {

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
