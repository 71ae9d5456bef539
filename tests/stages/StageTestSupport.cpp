/*
 * Turns the authored stage model descriptions into parsed model files and sets up a controller
 * fixture over the recording game. Each description is compiled to QMS bytes in memory and parsed
 * into a CModelFile. Loaded models are cached by name in a map that lives for the whole program.
 * LogLines and DrawLog install a log sink and a draw hook for their lifetime. StageCtrlTest clears
 * the area store and installs the makers before it builds the controller, and it checks for
 * leftover collision meshes on teardown.
 */
#include "StageTestSupport.h"

#include <fstream>
#include <map>
#include <sstream>

#include "area/AreaBuilderTable.h"
#include "area/AreaStore.h"
#include "model/CollisionMesh.h"
#include "platform/Log.h"
#include "qms/Qms.h"
#include "support/BuildPaths.h"

namespace stages_test {

namespace {

const char* const kAllModels[] = {"town01", "town02", "town03", "town04", "town05", "se1_1", "se1_2",
                                  "se2_1",  "se1_5",  "se2_3",  "se2_4",  "se3_2",  "se3_4", "se4_3",
                                  "se4_5",  "se4_7",  "se4_8",  "se1_6",  "se4_9"};

// A function-local static, so it is built on first use. Erasing an entry destroys that model.
std::map<std::string, std::unique_ptr<CModelFile>>& Loaded()
{
    static std::map<std::string, std::unique_ptr<CModelFile>> files;
    return files;
}

void CountDraw(const StageDrawRecord& r, void* self) { static_cast<DrawLog*>(self)->drawn.push_back(r.model); }

} // namespace

std::unique_ptr<CModelFile> LoadStageModel(const std::string& name)
{
    std::ifstream in(std::string(SourceDir()) + "/data-src/models/stage_" + name + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    std::string error;
    // EXPECT_TRUE does not stop the test, so Parse still runs over whatever bytes were written.
    EXPECT_TRUE(qms::WriteQms(text.str(), *bytes, error)) << name << ": " << error;
    auto file = std::make_unique<CModelFile>();
    file->Stream()->InitOverMemory(bytes->data(), bytes->size());
    file->Parse();
    // The bytes outlive the file, as a loader's buffers do.
    static std::vector<std::shared_ptr<std::vector<uint8_t>>> keep;
    // This list only grows: a reload adds another buffer, and earlier ones stay until the program
    // exits.
    keep.push_back(bytes);
    return file;
}

void LoadAllStageModels()
{
    // Names already present are skipped, so calling this once per suite reads each description
    // only once.
    for (const char* name : kAllModels)
        if (!Loaded().count(name))
            Loaded()[name] = LoadStageModel(name);
}

void UnloadStageModel(const std::string& name) { Loaded().erase(name); }

// The new model is loaded before the assignment destroys the previous one.
void ReloadStageModel(const std::string& name) { Loaded()[name] = LoadStageModel(name); }

LogLines::LogLines()
{
    // The lambda holds this, so the object must stay where it is until the destructor clears the
    // sink.
    plat::SetLogSink([this](std::string_view line) { lines.emplace_back(line); });
}

LogLines::~LogLines() { plat::SetLogSink({}); }

std::vector<std::string> LogLines::Missing() const
{
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.find("missing") != std::string::npos)
            out.push_back(l);
    return out;
}

DrawLog::DrawLog() { SetStageDrawHook(&CountDraw, this); }

DrawLog::~DrawLog() { SetStageDrawHook(nullptr, nullptr); }

void StageCtrlTest::SetUp()
{
    // The store is emptied before the controller is made, so no areas from an earlier test are
    // left.
    GetAreaStore()->ReleaseAreas();
    GetAreaStore()->Reset();
    g_pAreaGameServices = &game;
    InstallAreaBuilders();
    ctrl = std::make_unique<CAreaCtrl>();
    // Areas past 13 are defined by the event groups: the game answers a stage definition for each.
    game.paramsHere = &stageDefinition;
    // Stage and variant are fixed here. EnterStage sets the number for each entry.
    stageDefinition.word[kDefStage] = 1;
    stageDefinition.word[kDefVariant] = 3;
}

void StageCtrlTest::TearDown()
{
    // The controller goes first, so any mesh still counted afterwards was not freed by it.
    ctrl.reset();
    EXPECT_EQ(MeshCount(), 0u) << "a collision mesh outlived the controller";
    RemoveAreaBuilders();
    g_pAreaGameServices = nullptr;
    GetAreaStore()->ReleaseAreas();
}

IAreaBuilt* StageCtrlTest::EnterTown(int32_t town)
{
    game.ChangeAreaByKind(0, town);
    return ctrl->EnterArea(0);
}

IAreaBuilt* StageCtrlTest::EnterStage(int32_t area)
{
    // The number is set before the change, so the game answers the new area with this definition.
    stageDefinition.word[kDefNumber] = area;
    game.ChangeAreaByKind(1, area);
    return ctrl->EnterArea(1);
}

void StageCtrlTest::Leave()
{
    ctrl->LeaveArea(true);
}

uint32_t MeshCount() { return CCollisionMesh::ListCount(); }

} // namespace stages_test
