// Ground queries and collider resolves over a field-sized set of structure meshes: a frame of play
// asks about 100 ground heights and resolves about 60 colliders. The time shown is one such frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "model/Collision.h"

namespace {
using plat::Vec3;

// A box-shaped structure of 12 triangles plus a terraced floor of 8 x 8 cells (128 triangles).
HitTriangleBlock MakeStructure()
{
    HitTriangleBlock block;
    auto add = [&](Vec3 a, Vec3 b, Vec3 c) {
        Vec3 v[3] = {a, b, c};
        HitTriangle t;
        if (BuildHitTriangle(v, 0x2, t))
            block.triangles.push_back(t);
    };
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            float x = i * 50.0f, y = j * 50.0f, h = float((i + j) % 3) * 5.0f;
            add({x, y, h}, {x + 50, y, h}, {x, y + 50, h});
            add({x + 50, y, h}, {x + 50, y + 50, h}, {x, y + 50, h});
        }
    Vec3 c[8] = {{150, 150, 0}, {250, 150, 0}, {250, 250, 0}, {150, 250, 0},
                 {150, 150, 200}, {250, 150, 200}, {250, 250, 200}, {150, 250, 200}};
    int faces[6][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}, {0, 3, 2, 1}};
    for (auto& f : faces) {
        add(c[f[0]], c[f[1]], c[f[2]]);
        add(c[f[0]], c[f[2]], c[f[3]]);
    }
    block.meshMin = {0, 0, 0};
    block.meshMax = {400, 400, 200};
    block.groupMin = block.meshMin;
    block.groupMax = block.meshMax;
    block.triangleCount = uint32_t(block.triangles.size());
    return block;
}

void BM_GroundAndResolveFrame(benchmark::State& state)
{
    HitTriangleBlock block = MakeStructure();
    std::vector<std::unique_ptr<CCollisionMesh>> meshes;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> at(0.0f, 20000.0f);
    for (int i = 0; i < 200; ++i) {
        auto m = std::make_unique<CCollisionMesh>(COwnerTag{}, &block);
        plat::Mat4 t;
        plat::MatrixTranslation(&t, at(rng), at(rng), 0.0f);
        m->SetTransform(t);
        m->Register(0);
        meshes.push_back(std::move(m));
    }
    std::vector<std::unique_ptr<CCollider>> colliders;
    for (int i = 0; i < 60; ++i) {
        auto c = std::make_unique<CCollider>();
        c->radius = 30.0f;
        c->height = 30.0f;
        c->meshMask = 0x2;
        c->groupBits = 1;
        c->position = {meshes[i]->world(3, 0) + 200.0f + float(i % 5) * 20.0f, meshes[i]->world(3, 1) + 140.0f, 10.0f, 1.0f};
        c->SetEnabled(true);
        colliders.push_back(std::move(c));
    }
    std::vector<plat::Vec4> points;
    for (int i = 0; i < 100; ++i)
        points.push_back({meshes[i]->world(3, 0) + at(rng) / 50.0f, meshes[i]->world(3, 1) + at(rng) / 50.0f, 50.0f, 1.0f});
    for (auto _ : state) {
        float sum = 0;
        for (const plat::Vec4& p : points)
            sum += GetGroundHeight(p, 0x2);
        for (auto& c : colliders)
            sum += float(c->Resolve());
        benchmark::DoNotOptimize(sum);
    }
    // One item is one query of the frame (100 ground queries and 60 resolves).
    state.SetItemsProcessed(int64_t(state.iterations()) * 160);
}
BENCHMARK(BM_GroundAndResolveFrame);
} // namespace
