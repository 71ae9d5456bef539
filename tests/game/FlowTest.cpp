// The flow of an open area, frame by frame with a stand-in loader: the load, the first entry into
// the home town, the area change and the lobby connection; the failures of each; the stop sequence.
#include "GameFixture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/CallQueue.h"
#include "app/GameCalls.h"
#include "area/AreaData.h"
#include "area/SaveFiles.h"
#include "data/SystemSettings.h"
#include "support/TempDir.h"
#include "app/FakeServices.h"
#include "area/AreaCtrl.h"
#include "areactl/AreaCtrlDoubles.h"
#include "area/WorldData.h"
#include "game/actors/AreaPools.h"
#include "game/flow/AreaMainTask.h"
#include "game/flow/EntryTask.h"
#include "game/flow/FlowLoader.h"
#include "game/flow/GameCtrlTask.h"
#include "game/flow/GameServices.h"
#include "game/flow/MotherTask.h"
#include "game/flow/TaskIds.h"
#include "game/players/CharacterStore.h"
#include "game/records/GameRecords.h"
#include "loader/LoadList.h"
#include "platform/Time.h"
#include "support/BuildPaths.h"

namespace game_test {
namespace {

class FlowNet : public FakeNet {
public:
    using FakeNet::FakeNet;
    bool listenResult = true, login = false;
    bool ListenForClients(uint16_t port) override
    {
        REC("ListenForClients", port);
        return listenResult;
    }
    void CreateLobbyLoginTask() override
    {
        login = true;
        REC("CreateLobbyLoginTask");
    }
    bool HasLobbyLoginTask() override { return login; }
    void ClearJoinQueue() override { REC("ClearJoinQueue"); }
};

class FlowTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        net.socketTask = false;
        g_pUiServices = &ui;
        g_pNetServices = &net;
        g_pFlowLoader = &loader;
        g_pAreaBuilders = &builders;
        services = std::make_unique<CGameServices>();
        ctrl = std::make_unique<CAreaCtrl>();
        CAreaModeCtrl::integrityCheck = [] { return true; };
        ResetLoadList();
    }
    void TearDown() override
    {
        tasks->DeleteAll();
        ctrl.reset();
        services.reset();
        g_pUiServices = nullptr;
        g_pNetServices = nullptr;
        g_pFlowLoader = nullptr;
        g_pAreaBuilders = nullptr;
        ResetLoadList();
        GameTest::TearDown();
    }

    // One game frame, then the interface's queues, whose calls land in the journal.
    void Frame()
    {
        tasks->RunFrame();
        frameQueue.Drain();
        uiQueue.Drain();
    }
    // The mother's place after each frame, and what the frame asked of the network and the loader.
    std::string Step()
    {
        size_t loadsBefore = loader.loads.size();
        Frame();
        std::string s = "p" + std::to_string(g_pTaskMother->phase) + "s" + std::to_string(g_pTaskMother->step);
        if (loader.loads.size() > loadsBefore)
            s += " load";
        for (const std::string& call : journal.Take())
            if (call.rfind("Listen", 0) == 0 || call.rfind("CreateLobby", 0) == 0 || call.rfind("CreateServer", 0) == 0
                || call.rfind("CloseServerWaitBoxWithMessage", 0) == 0 || call.rfind("ShowMessageBox", 0) == 0
                || call.rfind("EndAreaSession", 0) == 0)
                s += " " + call;
        return s;
    }
    std::vector<std::string> Steps(int n)
    {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i)
            out.push_back(Step());
        return out;
    }

    CFrameCallQueue frameQueue;
    CUiCallQueue uiQueue;
    CallJournal journal;
    FakeUi ui { &journal };
    FlowNet net { &journal };
    FakeLoader loader;
    areactl_test::RecordingBuilders builders;
    std::unique_ptr<CGameServices> services;
    std::unique_ptr<CAreaCtrl> ctrl;
};

TEST_F(FlowTest, OpensTheHomeTownAndListensFrameByFrame)
{
    loader.frames = 2; // each load takes a second look
    services->CreateAreaMainTask();
    ASSERT_NE(g_pTaskMother, nullptr);
    EXPECT_EQ(GetAreaStore()->mode.load(), 1);
    std::vector<std::string> expected = {
        "p0s1 load", // load step 0: the common models
        "p0s1", // the loader still runs
        "p0s2", // it ended well
        "p1s0", // the store and the mode queue are set up; mode 5 queued
        "p1s0", // mode 5: the first entry moves the party to the home town and queues mode 6
        "p1s1 load", // mode 6 step 0: leave, book, queue the town's models
        "p1s1",
        "p1s2",
        "p1s3", // step 2 builds the town
        "p1s3", // step 3 shows the map; the console reports it in its frame
        "p1s4",
        "p1s0", // step 4 queues the lobby connection
        "p1s0 CreateServerSocketTask() ListenForClients(20000) CreateLobbyLoginTask()",
        "p1s0",
    };
    EXPECT_EQ(Steps(static_cast<int>(expected.size())), expected);
    EXPECT_EQ(g_pTaskMother->lobbyPending, 0);
    EXPECT_EQ(GetAreaModeCtrl().kind, 0);
    EXPECT_EQ(GetAreaModeCtrl().town, 0);
    ASSERT_NE(g_pTaskEntry, nullptr);
    EXPECT_EQ(g_pTaskEntry->state, TASK_FROZEN); // until the first arrival report, though none is expected
    g_pTaskEntry->OnArrival(0);
    EXPECT_EQ(g_pTaskEntry->state, TASK_RUN);
    ASSERT_NE(g_pTaskGameCtrl, nullptr);
    EXPECT_EQ(builders.log.front(), "make town 0 at (0,0,-1,-1)");

    // The exact model queues: the common models, then the town's.
    ASSERT_EQ(loader.loads.size(), 2u);
    std::vector<std::string> common = { "0:XASC00.QMS", "0:XNOTE.QMS" };
    for (const char* skill : { "CTU0SKI2", "CTU0SKI3", "CTU0SKI4", "CBU0SKI2", "CBU0SKI3", "CBU0SKI4", "CHA0SKI2",
                               "CHA0SKI3", "CHA0SKI4", "CLA0SKI2", "CLA0SKI3", "CLA0SKI4", "CHB0SKI2", "CHB0SKI3",
                               "CHB0SKI4" })
        common.push_back(std::string("8:") + skill + ".QMS");
    common.push_back("1:STR8000E.QMS");
    EXPECT_EQ(loader.loads[0], common);
    ASSERT_GT(loader.loads[1].size(), common.size());
    EXPECT_TRUE(std::equal(common.begin(), common.end(), loader.loads[1].begin()));
    EXPECT_NE(std::find(loader.loads[1].begin(), loader.loads[1].end(), "15:TOWN01.QMS"), loader.loads[1].end())
        << "the town model of home town 0: " << ::testing::PrintToString(loader.loads[1]);
}

// Each frame of the mode phase adds its time to the character store's play time as to the
// expedition time; a change to a town makes the party whole in its first step, before the town
// loads, and a change to a field does not.
TEST_F(FlowTest, ThePlayTimeCountsEachFrameAndOnlyATownMakesThePartyWhole)
{
    plat::TestClock clock(5000);
    plat::ScopedClock scopedClock(&clock);
    services->CreateAreaMainTask();
    auto frame = [&] {
        clock.Advance(20);
        Frame();
    };
    for (int i = 0; i < 40 && !(g_pTaskMother->phase == 1 && g_pTaskMother->step == 0 && g_pTaskEntry); ++i)
        frame();
    ASSERT_TRUE(g_pTaskEntry != nullptr && g_pTaskMother->step == 0) << "the home town was not built";
    ASSERT_NE(g_pCharacterStore, nullptr);
    const int32_t playBefore = g_pCharacterStore->PlayTime();
    const int32_t expeditionBefore = GetAreaModeCtrl().expeditionTime;
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(g_pCharacterStore->PlayTime() - playBefore, 100);
    EXPECT_EQ(GetAreaModeCtrl().expeditionTime - expeditionBefore, 100);

    struct Case {
        int32_t kind;
        int32_t gaugeAfterStepZero;
    };
    for (const Case c : { Case { 1, 40 }, Case { 0, 0 } }) {
        SCOPED_TRACE(c.kind);
        clients->partyGauge = 40;
        GetAreaModeCtrl().ChangeArea(c.kind, 0, c.kind == 1 ? 0 : -1, -1, -1, -1);
        // The change first waits for the console's map to let go of the place being left.
        for (int i = 0; i < 10 && g_pTaskMother->step == 0; ++i)
            frame();
        ASSERT_EQ(g_pTaskMother->step, 1) << "step 0 of the change has run";
        EXPECT_EQ(clients->partyGauge, c.gaugeAfterStepZero);
        for (int i = 0; i < 40 && g_pTaskMother->step != 0; ++i)
            frame();
    }
}

TEST_F(FlowTest, AFailedLoadHaltsTheFlow)
{
    struct Case {
        std::vector<uint32_t> results;
        int frames;
        std::string failure;
    } cases[] = {
        { { 0 }, 2, "p0s8 EndAreaSession(0) CloseServerWaitBoxWithMessage(" },
        { { 1, 0 }, 6, "p1s8 EndAreaSession(0) ShowMessageBox(" },
    };
    for (const Case& c : cases) {
        loader.results = c.results;
        services->CreateAreaMainTask();
        loader.loads.clear();
        modes->ResetAll();
        modes->ResetLocation();
        std::vector<std::string> steps = Steps(c.frames);
        EXPECT_EQ(steps.back().rfind(c.failure, 0), 0u) << steps.back();
        EXPECT_NE(steps.back().find("(message 61)"), std::string::npos) << steps.back();
        if (c.results.size() == 2) {
            EXPECT_NE(steps.back().find("(message 60)"), std::string::npos) << steps.back();
        }
        EXPECT_EQ(Steps(3), std::vector<std::string>(3, steps.back().substr(0, 4))) << "nothing runs after";
        tasks->DeleteAll();
        tasks->Init();
    }
}

TEST_F(FlowTest, ATakenPortLeavesTheAreaWithoutClientsAndWithoutLogin)
{
    net.listenResult = false;
    services->CreateAreaMainTask();
    std::vector<std::string> steps = Steps(11);
    const std::string& last = steps.back();
    EXPECT_NE(last.find("ListenForClients(20000) EndAreaSession(0) CloseServerWaitBoxWithMessage("), std::string::npos)
        << last;
    EXPECT_NE(last.find("(message 561)"), std::string::npos) << last;
    EXPECT_FALSE(net.login);
    EXPECT_EQ(g_pTaskMother->lobbyPending, 1);
}

} // namespace
} // namespace game_test


namespace game_test {
namespace {

// Slots of a run folder that each fail one check of the start: the start shows its text and
// makes no task.
TEST_F(FlowTest, TheStartRefusesBadSlotsWithTheirTexts)
{
    namespace fs = std::filesystem;
    TempDir dir;
    std::string build = BinaryDir();
    fs::copy(build + "/run-template", dir.Path(), fs::copy_options::recursive);
    SetSaveDirectory(dir.Path() + "/save");
    {
        CSystemSettings& settings = GetSystemSettings();
        plat::LockGuard lock(settings.lock);
        settings.SetDirectory(dir.Path());
        settings.Load();
    }
    // Slots 1-3 are slot 0 with its first, second or third word list emptied.
    for (int32_t list = 0; list < 3; ++list) {
        CAreaData area;
        ASSERT_EQ(area.LoadAreaData(0), 1) << area.GetLoadFailure();
        std::vector<AreaWord*> words = area.Words().List(list);
        for (AreaWord* word : words) {
            area.Words().RemoveWord(list, word);
            delete word; // a removed word is no longer the record's to free
        }
        ASSERT_EQ(area.SaveAreaData(list + 1), 1);
    }
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    CGameCallQueue gameQueue;
    struct Case {
        int32_t slot;
        bool onlineEvent;
        int32_t text;
    } cases[] = {
        { 9, true, 66 }, // no such slot
        { 0, false, 67 }, // no online-event file
        { 1, true, 70 },
        { 2, true, 71 },
        { 3, true, 72 },
    };
    for (const Case& c : cases) {
        fs::remove_all(dir.Path() + "/data");
        if (c.onlineEvent) {
            fs::create_directories(dir.Path() + "/data");
            fs::copy(build + "/data/OnlineEvent.dat", dir.Path() + "/data/OnlineEvent.dat");
        }
        journal.Take();
        ASSERT_TRUE(OpenHostedArea(c.slot, nullptr));
        gameQueue.Drain();
        uiQueue.Drain();
        std::vector<std::string> calls = journal.Take();
        std::string shown = "(message " + std::to_string(c.text) + ")";
        EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                               [&](const std::string& call) {
                                   return call.rfind("CloseServerWaitBoxWithMessage", 0) == 0
                                       && call.find(shown) != std::string::npos;
                               }),
                  calls.end())
            << c.slot << ": " << ::testing::PrintToString(calls);
        EXPECT_NE(std::find(calls.begin(), calls.end(), "EndAreaSession(0)"), calls.end());
        EXPECT_EQ(g_pTaskAreaMain, nullptr) << "no task";
    }
    // The good slot opens.
    ASSERT_TRUE(OpenHostedArea(0, nullptr));
    gameQueue.Drain();
    EXPECT_NE(g_pTaskAreaMain, nullptr);
    ASSERT_EQ(chdir(cwd), 0);
    SetSaveDirectory("");
}

} // namespace
} // namespace game_test


namespace game_test {
namespace {

// The demo area's first world entered from the home town: before its models load, the area pools
// hold the world's enemies and the field's object types, their models are queued between the common
// models and the field's own, and the entry task lists the enemies for the clients.
TEST_F(FlowTest, EnteringAFieldPreparesItsEnemiesAndObjectTypesBeforeTheLoad)
{
    namespace fs = std::filesystem;
    TempDir dir;
    fs::copy(std::string(BinaryDir()) + "/run-template/save", dir.Path() + "/save",
             fs::copy_options::recursive);
    SetSaveDirectory(dir.Path() + "/save");
    ASSERT_EQ(GetAreaStore()->LoadSlot(0), 1);
    const CAreaData& area = *GetAreaStore()->GetArea();
    ASSERT_FALSE(area.Worlds().empty());
    const CWorldData& world = *area.Worlds().front();

    services->CreateAreaMainTask();
    auto runUntil = [&](auto done) {
        for (int i = 0; i < 40 && !done(); ++i)
            Frame();
        return done();
    };
    // The home town is built and the change has finished.
    ASSERT_TRUE(runUntil([] { return g_pTaskMother->phase == 1 && g_pTaskMother->step == 0 && g_pTaskEntry; }));
    ctrl->EnterWorld(world.Id1(), world.Id2(), world.Id3());
    ASSERT_EQ(GetAreaModeCtrl().kind, 1);
    ASSERT_TRUE(runUntil([] { return g_pTaskMother->step == 3; }));

    int32_t ids[3] = { -1, -1, -1 };
    world.GetEnemyIds(ids, 0, ctrl->GetDefinitionVariant() == 3 ? 1 : 0);
    std::vector<int32_t> enemies;
    for (int32_t id : ids)
        if (id != -1)
            enemies.push_back(id);
    ASSERT_FALSE(enemies.empty()) << "the demo world brings enemies";

    const AreaPools& pools = TheAreaPools();
    std::vector<int32_t> pool(pools.spawnPool.begin(), pools.spawnPool.begin() + SpawnPoolCount());
    EXPECT_EQ(pool, enemies);
    EXPECT_EQ(g_pTaskEntry->enemyPool, enemies) << "what the clients are told the area's enemy types are";

    const std::vector<int32_t> fieldTypes = { 0, 1, 6, 15, 18, 20, 21 };
    for (int32_t type : fieldTypes)
        EXPECT_NE(std::find(pools.objectTypes.begin(), pools.objectTypes.end(), type), pools.objectTypes.end())
            << type;
    const auto food = std::count_if(pools.objectTypes.begin(), pools.objectTypes.end(),
                                    [](int32_t t) { return t >= 23 && t <= 32; });
    EXPECT_EQ(food, ctrl->GetWorldType() == 4 ? 0 : 1);
    EXPECT_EQ(std::count(pools.objectTypes.begin(), pools.objectTypes.end(), 16), 0) << "no chaos gate in a field";

    // The field's load: the common models first, the field's type-1 model last, the enemies' and the
    // portal's models in between.
    const std::vector<std::string>& list = loader.loads.back();
    ASSERT_GT(list.size(), 18u);
    EXPECT_EQ(list.front(), "0:XASC00.QMS");
    EXPECT_EQ(list[17], "1:STR8000E.QMS");
    EXPECT_EQ(list.back(), "1:STR8001E.QMS");
    auto queued = [&](const std::string& entry) { return std::find(list.begin(), list.end(), entry) != list.end(); };
    for (int32_t id : enemies) {
        const EnemyRecord* record = GetEnemyRecord(id);
        ASSERT_NE(record, nullptr);
        std::string name = record->modelCode;
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(queued(std::to_string(record->loadKind) + ":" + name + ".QMS"))
            << id << ": " << ::testing::PrintToString(list);
    }
    EXPECT_TRUE(queued("12:XMAGCIR.QMS")) << ::testing::PrintToString(list);

    tasks->DeleteAll();
    SetSaveDirectory("");
}

} // namespace
} // namespace game_test
