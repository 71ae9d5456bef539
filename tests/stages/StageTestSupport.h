#pragma once
// Fixtures for the town and stage tests: the authored stage models read from their descriptions in
// data-src/models, a controller over the recording game double with the program's own makers, and a
// counting draw hook.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "areactl/AreaCtrlDoubles.h"
#include "area/AreaCtrl.h"
#include "model/ModelFile.h"
#include "model/StageModel.h"

namespace stages_test {

// Reads data-src/models/stage_NAME.txt into a model file that stays registered while it lives.
std::unique_ptr<CModelFile> LoadStageModel(const std::string& name);

// Every authored town and stage model, loaded once for the test program.
void LoadAllStageModels();
// Drops one loaded model (gone from the registry) or reads it again.
void UnloadStageModel(const std::string& name);
void ReloadStageModel(const std::string& name);

// Collects the log lines written during its lifetime.
class LogLines {
public:
    LogLines();
    ~LogLines();
    // The lines that name a missing stage part.
    std::vector<std::string> Missing() const;
    std::vector<std::string> lines;
};

// The static models a frame drew, in order.
class DrawLog {
public:
    DrawLog();
    ~DrawLog();
    std::vector<const CStageStaticModel*> drawn;
};

// A controller with the program's makers over the recording game, in the stage or town a test enters.
class StageCtrlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadAllStageModels(); }
    void SetUp() override;
    void TearDown() override;

    // Puts the party in the town or field and builds it.
    IAreaBuilt* EnterTown(int32_t town);
    IAreaBuilt* EnterStage(int32_t area);
    void Leave();

    areactl_test::FakeGame game;
    AreaDefinition stageDefinition;
    std::unique_ptr<CAreaCtrl> ctrl;
};

uint32_t MeshCount();

} // namespace stages_test
