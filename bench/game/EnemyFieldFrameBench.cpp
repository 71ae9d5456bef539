// One game frame (`CGameTaskList::RunFrame`) of the demo area's first field with the largest enemy
// load: the operator program in process with three scripted players and the viewer over loopback,
// the party in the field, and 256 enemies (every id byte) of all 22 families spread within 3000 of
// the players so that none sleeps, measured after warm-up frames while they chase, circle and attack.
// The frames run back to back on the game thread inside one queued call; each is timed alone.
// Between queued calls the game loop keeps running frames in real time, as many as the set-up's
// waits happen to take, and the field's own actors draw from the process-wide random generator in
// them. So each loaded figure places the load afresh in its own call, from a fixed generator state
// and without the field's placed objects (whose tilts and pulses carry that history into their
// draws): its frames then repeat exactly from run to run, and the label gives the enemies' state
// digest after them.
// Every enemy has its model, so that its motions play and its attacks end with them.
//
// Figures (manual time, one entry per frame; counters give the median and the 90th percentile):
// - DemoFieldOwnLoad: the field as the area made it, before the enemies are placed.
// - EnemyField: the frame with the server socket task frozen; its step (the message hub's update
//   and the network hub's poll that writes the send rings to the sockets) runs after the timer
//   stopped, so the hub's sends end in the links' send rings in process. Counters cpu_median_ms and
//   cpu_p90_ms give the game thread's processor time per frame, which waits for a core leave out.
// - EnemyFieldLoopback: the same frame with the socket step inside, writing to loopback sockets.
// - EnemyFieldShares: the entry task's step taken apart: the enemies' updates, the flush of the
//   entry batches, and the rest of the frame.
// The budget is a median under 0.5 ms on one core; the benchmark reports and never fails.
#include <benchmark/benchmark.h>

#include "FieldRoad.h"

#include "app/Random.h"
#include "app/ServerCore.h"
#include "app/TaskList.h"
#include "client/ScriptedPlayer.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyFamilies.h"
#include "game/records/GameRecords.h"
#include "game/units/UnitKind.h"
#include "model/ModelFile.h"
#include "net/link/ServerSocketTask.h"
#include "qms/Qms.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kEnemies = 256;
constexpr int kWarmUpFrames = 300;
constexpr int kTimedFrames = 600;
// The generator's state when a figure places its load: the one it starts a process with.
constexpr uint32_t kLoadSeed = 4352;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The enemy types of the load: family after family in turn, each family's variants in turn, linked
// enemies (which live only as a group) left out.
std::vector<int32_t> LoadTypes()
{
    std::vector<std::vector<int32_t>> byFamily(kEnemyFamilyCount);
    for (int32_t id = 0; id < CActorManager::kEnemyIdCount; ++id) {
        int32_t family = -1, variant = -1;
        const EnemyRecord* r = GetEnemyRecord(id);
        if (r != nullptr && r->unitKind != kUnitKindLinkedEnemy && IdToFamily(id, &family, &variant))
            byFamily[static_cast<size_t>(family)].push_back(id);
    }
    std::vector<int32_t> types;
    for (int32_t k = 0; static_cast<int32_t>(types.size()) < kEnemies && k < kEnemies * kEnemyFamilyCount; ++k) {
        const auto& ids = byFamily[static_cast<size_t>(k % kEnemyFamilyCount)];
        if (!ids.empty())
            types.push_back(ids[static_cast<size_t>(k / kEnemyFamilyCount) % ids.size()]);
    }
    return types;
}

// The models of the load's enemies that the field did not load for its own, made from the data
// set's shared enemy description as the packs hold them: without its model an enemy plays no
// motion, so its attacks never end and run to the state's time limit. They live as long as the
// process, as the enemies that hold them may outlive the scene. False with the reason on failure.
bool MakeMissingEnemyModels(const std::vector<int32_t>& types, std::string& error)
{
    struct Made {
        std::vector<uint8_t> bytes;
        std::unique_ptr<CModelFile> file;
    };
    static auto* made = new std::vector<std::unique_ptr<Made>>;
    std::ifstream in(std::string(VELDRAN_SOURCE_DIR) + "/data-src/models/enemy.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::set<std::string> codes;
    for (int32_t id : types) {
        const EnemyRecord* r = GetEnemyRecord(id);
        if (r != nullptr && r->modelCode != nullptr && FindModelFile(r->modelCode) == nullptr)
            codes.insert(r->modelCode);
    }
    for (const std::string& code : codes) {
        std::string description = text.str();
        for (const std::string key : { "$NAME", "$CODE" })
            for (size_t at; (at = description.find(key)) != std::string::npos;)
                description.replace(at, key.size(), code);
        auto m = std::make_unique<Made>();
        if (!qms::WriteQms(description, m->bytes, error)) {
            error = "enemy model " + code + ": " + error;
            return false;
        }
        m->file = std::make_unique<CModelFile>();
        m->file->Stream()->InitOverMemory(m->bytes.data(), m->bytes.size());
        m->file->Parse();
        if (FindModelFile(code.c_str()) == nullptr) {
            error = "enemy model " + code + " was not registered";
            return false;
        }
        made->push_back(std::move(m));
    }
    return true;
}

enum class FrameMode { kSocketOutside, kSocketInside, kShares };

// The game thread's own processor time: on a loaded machine the wall clock also counts the time
// the thread waited for a core.
double ThreadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

// FNV-1a over every enemy's place, headings, speed, states, hit points and flags.
uint64_t EnemyStateDigest()
{
    uint64_t hash = 0xCBF29CE484222325ull;
    auto add = [&hash](auto value) {
        unsigned char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        for (unsigned char b : bytes) {
            hash ^= b;
            hash *= 0x100000001B3ull;
        }
    };
    for (CActor* a = TheActorManager().Enemies().head; a != nullptr; a = a->listNext) {
        auto* e = dynamic_cast<CEnemy*>(a);
        if (e == nullptr)
            continue;
        add(e->idByte);
        for (int i = 0; i < 3; ++i) {
            add(e->position[i]);
            add(e->orientation[i]);
        }
        add(e->MoveHeading());
        add(e->speed);
        add(e->aiState);
        add(e->state);
        add(e->hp);
        add(e->enemyFlags);
    }
    return hash;
}

struct FrameTimes {
    std::vector<double> frame;
    std::vector<double> cpu;
    std::vector<double> enemies, flush, rest;
    int32_t placed = 0;
    uint64_t digest = 0;
};

class EnemyFieldScene : public operator_e2e::FieldRoad {
public:
    void TestBody() override { }

    // False with the reason when the scene could not be made.
    bool Build(std::string& error)
    {
        SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            error = "the operator program did not start";
            return false;
        }
        keys = EnterField({ "Ann", "Bob", "Cid" });
        if (keys.size() != 3) {
            error = "the party did not reach the field";
            return false;
        }
        // The frame is measured without it when the slot does not take it (counter "viewer").
        viewerInGame = JoinViewer();
        return true;
    }
    void Tear() { TearDown(); }

    // The viewer takes the viewer slot; the test stands it in the game as the viewer's own task
    // would once it placed it, so that the party's sends reach it too.
    bool JoinViewer()
    {
        members.push_back(std::make_unique<operator_e2e::Member>());
        operator_e2e::Member& m = *members.back();
        m.name = "viewer";
        if (!m.client.Connect(clientPort, 5000) || !m.client.Handshake(5000))
            return false;
        // Without a server name or the browser's status window the hub answers "refused" but keeps
        // the viewer in its slot until the link closes, which is all the frame needs of it.
        peers::ScriptedViewer viewer(m.client);
        viewerAnswer = viewer.RequestViewerSlot(5000);
        if (viewerAnswer != peers::kViewerAccepted && viewerAnswer != peers::kViewerRefused)
            return false;
        m.game = std::make_unique<peers::ScriptedGamePlayer>(m.client);
        bool inGame = false;
        OnGame([&] {
            CViewerSlot& slot = GetClientManager().ViewerSlot();
            if (slot.viewer != nullptr) {
                slot.state = 3;
                inGame = true;
            }
        });
        return inGame;
    }

    // The load's types and the models they lack; the load itself is placed by each figure.
    bool PrepareLoad(std::string& error)
    {
        if (!PlayerPosition(keys[0], centre)) {
            error = "no player position";
            return false;
        }
        types = LoadTypes();
        bool modelled = false;
        OnGame([&] { modelled = MakeMissingEnemyModels(types, error); });
        return modelled;
    }

    // On the game thread: the field's own enemies and placed objects make way, the generator is
    // set to a fixed state, and the load is placed around the party. The number placed.
    int32_t PlaceLoad()
    {
        CActorManager& manager = TheActorManager();
        while (manager.Enemies().head != nullptr)
            manager.RemoveEnemy(manager.Enemies().head);
        while (manager.PlacedObjects().head != nullptr)
            manager.RemovePlacedObject(manager.PlacedObjects().head);
        SeedMtRandom(kLoadSeed);
        int32_t made = 0;
        for (size_t k = 0; k < types.size(); ++k) {
            // Rings of 400 to 3000 around the party, a golden angle apart.
            const float radius = 400.0f + static_cast<float>(k % 14) * 200.0f;
            const float angle = static_cast<float>(k) * 2.3999632f;
            const float where[3] = { centre[0] + radius * std::cos(angle), centre[1] + radius * std::sin(angle),
                                     centre[2] };
            made += operator_e2e::SpawnFieldEnemy(types[k], where) != nullptr ? 1 : 0;
        }
        return made;
    }

    // Frames run back to back on the game thread: `warmUp` untimed, then `timed` of the mode; with
    // `place`, the load is placed first in the same call.
    FrameTimes Run(FrameMode mode, int warmUp, int timed, bool place)
    {
        FrameTimes out;
        OnGame(
            [&] {
                CGameTaskList* list = g_pServerCore->GetGameTaskList();
                CTask* socket = list->FindTask(CTaskServerSocket::kTaskId);
                CTaskEntry* entry = g_pTaskEntry;
                if (socket == nullptr || entry == nullptr)
                    return;
                if (place) {
                    out.placed = PlaceLoad();
                    if (out.placed != kEnemies)
                        return;
                }
                list->SetSleepFunction([](uint32_t) { });
                auto socketStep = [&] {
                    socket->state = TASK_RUN;
                    socket->stateFunction(socket);
                };
                for (int i = 0; i < warmUp; ++i)
                    list->RunFrame();
                for (int i = 0; i < timed; ++i) {
                    if (mode == FrameMode::kSocketInside) {
                        const auto t0 = Clock::now();
                        list->RunFrame();
                        out.frame.push_back(Ms(t0, Clock::now()));
                        continue;
                    }
                    socket->state = TASK_FROZEN;
                    if (mode == FrameMode::kSocketOutside) {
                        const double c0 = ThreadCpuMs();
                        const auto t0 = Clock::now();
                        list->RunFrame();
                        out.frame.push_back(Ms(t0, Clock::now()));
                        out.cpu.push_back(ThreadCpuMs() - c0);
                    } else {
                        entry->state = TASK_FROZEN;
                        const auto t0 = Clock::now();
                        entry->ClearFrameBatches();
                        TheActorManager().UpdateAll();
                        const auto t1 = Clock::now();
                        entry->Flush();
                        const auto t2 = Clock::now();
                        list->RunFrame();
                        const auto t3 = Clock::now();
                        entry->state = TASK_RUN;
                        out.enemies.push_back(Ms(t0, t1));
                        out.flush.push_back(Ms(t1, t2));
                        out.rest.push_back(Ms(t2, t3));
                        out.frame.push_back(Ms(t0, t3));
                    }
                    socketStep();
                }
                list->SetSleepFunction(nullptr);
                // What the benchmark may count on: every placed enemy awake and in play.
                activeEnemies = TheActorManager().CountActiveEnemies();
                out.digest = EnemyStateDigest();
            },
            600000);
        return out;
    }

    std::vector<uint8_t> keys;
    float centre[3] = {};
    std::vector<int32_t> types;
    int32_t activeEnemies = 0;
    uint16_t viewerAnswer = 0;
    bool viewerInGame = false;
};

struct SceneHolder {
    std::unique_ptr<EnemyFieldScene> scene;
    std::string error;
    bool loaded = false;
    FrameTimes own;
};

SceneHolder g_holder;

// The scene is built once for all the figures: first the field's own load is measured, then the
// load's models are made; each loaded figure places the load itself.
SceneHolder& Holder()
{
    SceneHolder& holder = g_holder;
    if (holder.scene || !holder.error.empty())
        return holder;
    holder.scene = std::make_unique<EnemyFieldScene>();
    if (!holder.scene->Build(holder.error))
        return holder;
    holder.own = holder.scene->Run(FrameMode::kSocketOutside, 60, kTimedFrames, false);
    holder.loaded = holder.scene->PrepareLoad(holder.error);
    return holder;
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Feeds the frames' times to the benchmark, one iteration each.
void Report(benchmark::State& state, const std::vector<double>& frames)
{
    if (frames.empty()) {
        state.SkipWithError("no frame was run");
        return;
    }
    size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime(frames[i++ % frames.size()] / 1000.0);
    state.counters["median_ms"] = Percentile(frames, 0.5);
    state.counters["p90_ms"] = Percentile(frames, 0.9);
}

void BM_DemoFieldOwnLoad(benchmark::State& state)
{
    SceneHolder& h = Holder();
    if (!h.scene || h.own.frame.empty()) {
        state.SkipWithError(h.error.c_str());
        return;
    }
    Report(state, h.own.frame);
    state.counters["enemies"] = 0;
}

void RunLoaded(benchmark::State& state, FrameMode mode)
{
    SceneHolder& h = Holder();
    if (!h.loaded) {
        state.SkipWithError(h.error.c_str());
        return;
    }
    const FrameTimes t = h.scene->Run(mode, kWarmUpFrames, kTimedFrames, true);
    if (t.placed != kEnemies) {
        const std::string error = "placed " + std::to_string(t.placed) + " enemies of " + std::to_string(kEnemies);
        state.SkipWithError(error.c_str());
        return;
    }
    Report(state, t.frame);
    char label[48];
    std::snprintf(label, sizeof label, "digest %016llx", static_cast<unsigned long long>(t.digest));
    state.SetLabel(label);
    if (!t.cpu.empty()) {
        state.counters["cpu_median_ms"] = Percentile(t.cpu, 0.5);
        state.counters["cpu_p90_ms"] = Percentile(t.cpu, 0.9);
    }
    state.counters["active_enemies"] = h.scene->activeEnemies;
    state.counters["viewer"] = h.scene->viewerInGame ? 1 : 0;
    if (mode == FrameMode::kShares) {
        state.counters["enemies_ms"] = Percentile(t.enemies, 0.5);
        state.counters["flush_ms"] = Percentile(t.flush, 0.5);
        state.counters["rest_ms"] = Percentile(t.rest, 0.5);
        // Where the slow frames spend their time.
        state.counters["enemies_p90_ms"] = Percentile(t.enemies, 0.9);
        state.counters["flush_p90_ms"] = Percentile(t.flush, 0.9);
        state.counters["rest_p90_ms"] = Percentile(t.rest, 0.9);
    }
}

void BM_EnemyField(benchmark::State& state) { RunLoaded(state, FrameMode::kSocketOutside); }
void BM_EnemyFieldLoopback(benchmark::State& state) { RunLoaded(state, FrameMode::kSocketInside); }
void BM_EnemyFieldShares(benchmark::State& state) { RunLoaded(state, FrameMode::kShares); }

BENCHMARK(BM_DemoFieldOwnLoad)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnemyField)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnemyFieldLoopback)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnemyFieldShares)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

// The program is torn down after the last figure, while everything it made still exists.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (g_holder.scene) {
        g_holder.scene->Tear();
        g_holder.scene.reset();
    }
    benchmark::Shutdown();
    return 0;
}
