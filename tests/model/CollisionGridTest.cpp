// The coarse query grid against the list it narrows: every registered mesh whose bounds reach a box
// comes out, in registration order, through moves, turns, re-registration and removal; and a query
// over many randomly placed meshes answers exactly as one over a single mesh at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "model/Collision.h"
#include "model/CollisionGrid.h"

namespace {

HitTriangleBlock Square(float half, float height)
{
    HitTriangleBlock b;
    plat::Vec3 c[2][3] = {{{-half, -half, height}, {half, -half, height}, {half, half, height}},
                          {{-half, -half, height}, {half, half, height}, {-half, half, height}}};
    for (auto& t : c) {
        HitTriangle h;
        if (BuildHitTriangle(t, 0x2, h))
            b.triangles.push_back(h);
    }
    b.meshMin = {-half, -half, height};
    b.meshMax = {half, half, height};
    b.groupMin = b.meshMin;
    b.groupMax = b.meshMax;
    b.triangleCount = uint32_t(b.triangles.size());
    return b;
}

plat::Mat4 At(float x, float y, float turn = 0.0f)
{
    plat::Mat4 m;
    plat::MatrixRotationZ(&m, turn);
    m(3, 0) = x;
    m(3, 1) = y;
    return m;
}

// The meshes of the whole list whose world bounds (as either query kind sees them) reach the box.
std::vector<const CCollisionMesh*> Near(float x0, float y0, float x1, float y1, float reach)
{
    std::vector<const CCollisionMesh*> out;
    for (CCollisionMesh* m = CCollisionMesh::ListHead(); m; m = m->next)
        if (m->world(3, 0) + reach >= x0 && m->world(3, 0) - reach <= x1 && m->world(3, 1) + reach >= y0 &&
            m->world(3, 1) - reach <= y1)
            out.push_back(m);
    return out;
}

std::vector<const CCollisionMesh*> Gathered(float x0, float y0, float x1, float y1)
{
    CCollisionMesh* found[collision_grid::kMaxCandidates];
    uint32_t n = 0;
    EXPECT_TRUE(collision_grid::Gather(x0, y0, x1, y1, found, collision_grid::kMaxCandidates, &n));
    return std::vector<const CCollisionMesh*>(found, found + n);
}

bool Contains(const std::vector<const CCollisionMesh*>& all, const std::vector<const CCollisionMesh*>& part)
{
    size_t k = 0;
    for (const CCollisionMesh* m : all)
        if (k < part.size() && part[k] == m)
            ++k;
    return k == part.size();  // in the same order
}

TEST(CollisionGrid, NearMeshesComeOutInRegistrationOrderThroughMovesAndRemoval)
{
    HitTriangleBlock block = Square(100.0f, 10.0f);
    std::vector<std::unique_ptr<CCollisionMesh>> meshes;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> at(-60000.0f, 60000.0f);
    for (int i = 0; i < 300; ++i) {
        auto m = std::make_unique<CCollisionMesh>(COwnerTag{}, &block);
        if (i % 2)
            m->SetTransform(At(at(rng), at(rng), 0.7f));
        m->Register(0);
        if (i % 2 == 0)
            m->SetTransform(At(at(rng), at(rng)));
        meshes.push_back(std::move(m));
    }
    // Moves, a removal and a re-registration, which puts the mesh last in the list.
    meshes[3]->SetTransform(At(10.0f, 10.0f));
    meshes[4]->Unregister();
    meshes[5]->Unregister();
    meshes[5]->SetTransform(At(20.0f, 20.0f));
    meshes[5]->Register(1);
    const float reach = 100.0f * 1.42f;
    for (int q = 0; q < 400; ++q) {
        const float x = q < 20 ? 0.0f : at(rng), y = q < 20 ? 0.0f : at(rng), w = float(q % 7) * 900.0f;
        const auto got = Gathered(x - w, y - w, x + w, y + w);
        const auto want = Near(x - w, y - w, x + w, y + w, reach);
        EXPECT_TRUE(Contains(got, want)) << "query " << q;
        for (size_t i = 1; i < got.size(); ++i)
            EXPECT_LT(got[i - 1]->gridSequence, got[i]->gridSequence);
        for (const CCollisionMesh* m : got)
            EXPECT_TRUE(m->IsRegistered());
    }
    const auto home = Gathered(-1.0f, -1.0f, 1.0f, 1.0f);
    ASSERT_GE(home.size(), 2u);
    EXPECT_EQ(home.back(), meshes[5].get()) << "re-registered last";
    CCollisionMesh* wide[collision_grid::kMaxCandidates];
    uint32_t n = 0;
    EXPECT_FALSE(collision_grid::Gather(-50000.0f, 0.0f, 50000.0f, 1.0f, wide, collision_grid::kMaxCandidates, &n))
        << "a box the grid cannot narrow walks the list";
    EXPECT_FALSE(collision_grid::Gather(NAN, 0.0f, 1.0f, 1.0f, wide, collision_grid::kMaxCandidates, &n));
}

TEST(CollisionGrid, TheSameBoxAskedAgainSeesEveryChangeBetween)
{
    // A mover's probes ask for one box again and again; what changed in between shows each time.
    HitTriangleBlock block = Square(100.0f, 10.0f);
    CCollisionMesh a(COwnerTag{}, &block), b(COwnerTag{}, &block);
    a.SetTransform(At(500.0f, 500.0f));
    a.Register(0);
    const float box[4] = {0.0f, 0.0f, 1000.0f, 1000.0f};
    auto ask = [&] { return Gathered(box[0], box[1], box[2], box[3]); };
    using List = std::vector<const CCollisionMesh*>;
    EXPECT_EQ(ask(), List{&a});
    EXPECT_EQ(ask(), List{&a});
    b.SetTransform(At(700.0f, 300.0f));
    b.Register(0);
    EXPECT_EQ(ask(), (List{&a, &b}));
    a.SetTransform(At(9000.0f, 9000.0f)); // moved out of the box's cells
    EXPECT_EQ(ask(), List{&b});
    a.SetTransform(At(600.0f, 600.0f));
    EXPECT_EQ(ask(), (List{&a, &b}));
    b.Unregister();
    EXPECT_EQ(ask(), List{&a});
    // Too little room for the answer is still a failure, also right after it was given.
    CCollisionMesh* one[1];
    uint32_t n = 0;
    b.Register(0);
    EXPECT_EQ(ask(), (List{&a, &b}));
    EXPECT_FALSE(collision_grid::Gather(box[0], box[1], box[2], box[3], one, 1, &n));
    a.Unregister();
    b.Unregister();
    EXPECT_TRUE(ask().empty());
}

TEST(CollisionGrid, QueriesAnswerAsOverEachMeshAlone)
{
    // Many meshes across cell borders; each query's answer is the nearest of the answers the meshes
    // give one at a time (a mesh alone cannot be skipped by the grid).
    HitTriangleBlock block = Square(300.0f, 50.0f);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> at(0.0f, 12000.0f);
    std::vector<plat::Mat4> places;
    for (int i = 0; i < 60; ++i)
        places.push_back(At(at(rng), at(rng), i % 3 ? 0.0f : 0.4f));
    std::vector<plat::Vec4> points;
    for (int i = 0; i < 200; ++i)
        points.push_back({at(rng), at(rng), 200.0f, 1.0f});
    auto query = [](const plat::Vec4& p) {
        plat::Vec4 a = p, b{p.x, p.y, -500.0f, 1.0f};
        const float d = SegmentQueryAll(a, b, 0x2);
        plat::Vec4 c{p.x, p.y, 60.0f, 1.0f};
        const float s = SphereQuery(c, 150.0f, 0x2, 1);
        return std::vector<float>{d, b.z, s, c.x, c.y};
    };
    std::vector<std::vector<float>> alone(points.size(), {-1.0f, 0.0f, -1.0f, 0.0f, 0.0f});
    for (const plat::Mat4& place : places) {
        CCollisionMesh m(COwnerTag{}, &block);
        m.SetTransform(place);
        m.Register(1);
        for (size_t i = 0; i < points.size(); ++i) {
            const std::vector<float> r = query(points[i]);
            if (r[0] >= 0.0f && (alone[i][0] < 0.0f || r[0] < alone[i][0]))
                alone[i][0] = r[0], alone[i][1] = r[1];
            if (r[2] >= 0.0f && (alone[i][2] < 0.0f || r[2] < alone[i][2]))
                alone[i][2] = r[2], alone[i][3] = r[3], alone[i][4] = r[4];
        }
    }
    std::vector<std::unique_ptr<CCollisionMesh>> all;
    for (const plat::Mat4& place : places) {
        all.push_back(std::make_unique<CCollisionMesh>(COwnerTag{}, &block));
        all.back()->SetTransform(place);
        all.back()->Register(1);
    }
    int hits = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const std::vector<float> r = query(points[i]);
        EXPECT_EQ(r[0], alone[i][0]) << "segment " << i;
        if (r[0] >= 0.0f) {
            EXPECT_EQ(r[1], alone[i][1]);
            ++hits;
        }
        EXPECT_EQ(r[2], alone[i][2]) << "sphere " << i;
    }
    EXPECT_GT(hits, 10);
}

TEST(CollisionGrid, BoxesOnCellEdgesFindTheMeshesThere)
{
    // Meshes whose bounds end on a cell edge (cells are 2048 wide) or just beside one, below zero
    // too, and boxes that start or end there: the grid answers as the list walk does.
    HitTriangleBlock block = Square(100.0f, 10.0f);
    const float places[] = { 0.0f, -0.0f, 1948.0f, 2148.0f, -2148.0f, -1948.0f, 4095.99f, -4096.0f, 104.0f, -104.0f, -2160.0f };
    std::vector<std::unique_ptr<CCollisionMesh>> meshes;
    for (float x : places) {
        auto m = std::make_unique<CCollisionMesh>(COwnerTag{}, &block);
        m->SetTransform(At(x, -x));
        m->Register(0);
        meshes.push_back(std::move(m));
    }
    const float edges[] = { 0.0f, -0.0f, 2048.0f, -2048.0f, 2047.999f, -2048.001f, 1e-30f, -1e-30f, 4096.0f, -4096.0f, -2070.0f };
    for (float a : edges)
        for (float b : edges) {
            const float x0 = std::min(a, b), x1 = std::max(a, b);
            const auto got = Gathered(x0, -x1, x1, -x0);
            EXPECT_TRUE(Contains(got, Near(x0, -x1, x1, -x0, 100.0f))) << a << " " << b;
        }
    // The last cells the grid narrows, a million either side of zero, and the first it does not.
    CCollisionMesh* out[collision_grid::kMaxCandidates];
    uint32_t n = 0;
    const float lastCell = 999999.0f * 2048.0f, firstOut = 1.0e6f * 2048.0f;
    EXPECT_TRUE(collision_grid::Gather(lastCell, 0.0f, lastCell + 10.0f, 1.0f, out, collision_grid::kMaxCandidates, &n));
    EXPECT_TRUE(collision_grid::Gather(-lastCell, 0.0f, -lastCell + 10.0f, 1.0f, out, collision_grid::kMaxCandidates, &n));
    EXPECT_FALSE(collision_grid::Gather(firstOut, 0.0f, firstOut + 10.0f, 1.0f, out, collision_grid::kMaxCandidates, &n));
    EXPECT_FALSE(collision_grid::Gather(-lastCell - 2048.0f, 0.0f, 0.0f, 1.0f, out, collision_grid::kMaxCandidates, &n));
    EXPECT_FALSE(collision_grid::Gather(0.0f, INFINITY, 1.0f, 1.0f, out, collision_grid::kMaxCandidates, &n));
}

} // namespace
