// Per-update cost of model instances: advancing a 64-object animation (key tracks every update,
// frame records every frame) and rebuilding world matrices of its hierarchy, as a stage with many
// animated models does each frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "model/ModelFile.h"
#include "model/ModelInstance.h"
#include "qms/Qms.h"

namespace {

// 64 objects in a chain, each with translation, rotation and alpha keys; one object record per frame.
const std::vector<uint8_t>& Rig()
{
    // The static lambda writes the rig text once, on the first call. A failed WriteQms throws with
    // the writer's error message. Each object names the previous one as its parent, forming a
    // 64-deep chain. Every object has keys at frames 0, 30 and 59, and its rotation key at frame
    // 30 uses the object's index.
    static std::vector<uint8_t> bytes = [] {
        std::string d = "file RIG.QMS\nsubfile _RIG\n";
        std::string keys;
        for (int i = 0; i < 64; ++i) {
            std::string n = "OBJ_" + std::to_string(i);
            d += "object " + n + (i ? " parent OBJ_" + std::to_string(i - 1) : "") + "\n";
            keys += "keys object " + n + "\ntranslation key 0 0 0 0 key 30 1 2 3 key 59 0 0 0\n" +
                    "rotation key 0 0 0 0 key 30 10 20 " + std::to_string(i) + " key 59 0 0 0\n" +
                    "alpha key 0 1 key 59 0.5\nendkeys\n";
        }
        d += "animation ANM_rig frames 60\n" + keys;
        // The frame numbers run from 1 to 59, so f % 64 is f itself: frame 5 records OBJ_5, and
        // objects 1 to 59 each get exactly one record.
        for (int f = 1; f < 60; ++f)
            d += "frame " + std::to_string(f) + "\nobject OBJ_" + std::to_string(f % 64) +
                 " t 1 2 3 r 4 5 6 s 1 1 1 alpha 1 show 1\n";
        d += "loop\nendanim\nend\n";
        std::vector<uint8_t> out;
        std::string error;
        if (!qms::WriteQms(d, out, error))
            throw std::runtime_error(error);
        return out;
    }();
    return bytes;
}

std::unique_ptr<CModelFile> Load()
{
    // Each Load parses a new file over the shared static bytes, and those bytes outlive every file
    // that is parsed from them.
    auto f = std::make_unique<CModelFile>();
    f->Stream()->InitOverMemory(Rig().data(), Rig().size());
    f->Parse();
    return f;
}

void BM_AdvanceOneFrame(benchmark::State& state)
{
    auto f = Load();
    CModelInstance inst;
    inst.SetAnimationByName(f.get(), "ANM_rig");
    for (auto _ : state)
        benchmark::DoNotOptimize(inst.Advance(256));
    // Each item counts as one of the 64 objects advanced.
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_AdvanceOneFrame);

void BM_AdvanceAndUpdateWorlds(benchmark::State& state)
{
    auto f = Load();
    CModelInstance inst;
    inst.SetAnimationByName(f.get(), "ANM_rig");
    std::vector<CSceneNode*> nodes;
    // The scene nodes are collected once, before timing starts, so the loop measures only
    // advancing the animation and the world updates.
    for (size_t i = 0; i < inst.ChannelCount(); ++i)
        nodes.push_back(inst.Slot(i).scene);
    for (auto _ : state) {
        inst.Advance(256);
        for (CSceneNode* n : nodes)
            benchmark::DoNotOptimize(n->UpdateWorldMatrix().m[3][0] + n->ComputeWorldAlpha());
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_AdvanceAndUpdateWorlds);

void BM_Bind(benchmark::State& state)
{
    auto f = Load();
    // The record is looked up once, so the loop times only the binding.
    auto* anim = dynamic_cast<AnimationRecord*>(f->FindObject("ANM_rig"));
    CModelInstance inst;
    for (auto _ : state)
        inst.SetAnimation(anim);
}
BENCHMARK(BM_Bind);

} // namespace
