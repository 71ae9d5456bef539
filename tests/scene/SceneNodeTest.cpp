/*
 * Checks the scene node's transform and alpha bookkeeping against an independent double-precision
 * model. ApplyPose rebuilds a local transform from a pose: scale, then Rz, Ry, Rx, then
 * translation. Chains built by Chain are compared point by point with the matrices the nodes
 * compute. The tests also pin the limits of the upward walks: the world matrix reaches 63 nodes up
 * and the alpha product 80, and nodes past those limits are neither rebuilt nor read beyond their
 * stored values. A last test checks the sequence node's step counter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SceneTestSupport.h"
#include "model/ObjectNode.h"
#include "model/SceneNode.h"

namespace {

// Rotations of a row vector as the platform's matrices turn it.
DVec RotX(DVec p, double a) { return {p.x, p.y * std::cos(a) - p.z * std::sin(a), p.y * std::sin(a) + p.z * std::cos(a)}; }
DVec RotY(DVec p, double a) { return {p.x * std::cos(a) + p.z * std::sin(a), p.y, -p.x * std::sin(a) + p.z * std::cos(a)}; }
DVec RotZ(DVec p, double a) { return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a), p.z}; }

// A translation, Euler angles in radians (they go straight to cos and sin), and a per-axis scale.
struct Pose {
    DVec t, angles, scale;
};

// S, then Rz, Ry, Rx, then the translation: the order SetTransformScaled promises.
DVec ApplyPose(const Pose& q, DVec p)
{
    p = {p.x * q.scale.x, p.y * q.scale.y, p.z * q.scale.z};
    // Z turns first, so RotZ is innermost: the row vector is multiplied by Rz, then Ry, then Rx.
    p = RotX(RotY(RotZ(p, q.angles.z), q.angles.y), q.angles.x);
    return {p.x + q.t.x, p.y + q.t.y, p.z + q.t.z};
}

// Gives each index its own pose. Scale leaves 1 only on multiples of 9 (x = 1.01) and 5 (z =
// 0.99). For example, PoseOf(2) is t (3, -1, 0.5), angles (0.1, -0.06, 0.22) and scale (1, 1, 1).
Pose PoseOf(int i)
{
    return {{1.0 + i % 3, -0.5 * (i % 4), 0.25 * i},
            {0.05 * (i % 5), -0.03 * (i % 7), 0.11 * (i % 3)},
            {i % 9 == 0 ? 1.01 : 1.0, 1.0, i % 5 == 0 ? 0.99 : 1.0}};
}

void SetPose(CSceneNode& n, const Pose& q)
{
    n.SetTransformScaled(plat::Vec3{float(q.t.x), float(q.t.y), float(q.t.z)},
                         plat::Vec3{float(q.angles.x), float(q.angles.y), float(q.angles.z)},
                         plat::Vec3{float(q.scale.x), float(q.scale.y), float(q.scale.z)});
}

void ExpectNear(DVec a, DVec b, double eps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Node i's parent is node i - 1, so node 0 is the root and the last node is the deepest.
std::vector<std::unique_ptr<CSceneNode>> Chain(int n)
{
    std::vector<std::unique_ptr<CSceneNode>> nodes;
    for (int i = 0; i < n; ++i) {
        nodes.push_back(std::make_unique<CSceneNode>());
        if (i)
            nodes[i]->parent = nodes[i - 1].get();
        SetPose(*nodes[i], PoseOf(i));
    }
    return nodes;
}

TEST(SceneNode, TransformSettersComposeInTheirNamedOrder)
{
    CSceneNode n;
    Pose q{{3, -4, 5}, {0.3, -0.7, 1.1}, {2, 0.5, 1.5}};
    SetPose(n, q);
    DVec p{1.5, -2, 0.75};
    // The tolerance allows for the node building its matrix in float.
    ExpectNear(Apply(n.local, p), ApplyPose(q, p), 1e-5);

    plat::Vec3 t{7, 8, 9}, a{0.4f, 0.2f, -0.9f};
    n.SetTransformZYX(t, a);
    DVec zyx = RotX(RotY(RotZ(p, a.z), a.y), a.x);
    ExpectNear(Apply(n.local, p), {zyx.x + 7, zyx.y + 8, zyx.z + 9}, 1e-5);
    n.SetTransformXYZ(t, a);
    DVec xyz = RotZ(RotY(RotX(p, a.x), a.y), a.z);
    ExpectNear(Apply(n.local, p), {xyz.x + 7, xyz.y + 8, xyz.z + 9}, 1e-5);
    n.SetRotationZYX(a);
    // The expected point carries no translation, so the rotation setter replaces the whole local
    // matrix and drops the earlier (7, 8, 9).
    ExpectNear(Apply(n.local, p), zyx, 1e-5);
    EXPECT_EQ(n.dirty, 1);
}

TEST(SceneNode, WorldMatrixOfANode63Deep)
{
    auto nodes = Chain(63);
    const plat::Mat4& w = nodes.back()->UpdateWorldMatrix();
    DVec p{0.5, 1, -1};
    DVec want = p;
    // Folding from the deepest node toward the root: the point goes through its own pose first,
    // then each parent's.
    for (int i = 62; i >= 0; --i)
        want = ApplyPose(PoseOf(i), want);
    // 63 float matrix products add up error, hence the looser 1e-3.
    ExpectNear(Apply(w, p), want, 1e-3);
    for (auto& n : nodes)
        EXPECT_EQ(n->dirty, 0);
}

TEST(SceneNode, WorldMatrixChainStopsAt63Nodes)
{
    // The 64th node up is beyond the chain: it is neither rebuilt nor read beyond its current world.
    auto nodes = Chain(64);
    nodes.back()->UpdateWorldMatrix();
    // Node 63 walks up through nodes 62 to 1 only, so node 0 keeps its dirty mark and its identity
    // world.
    EXPECT_EQ(nodes[0]->dirty, 1);
    DVec p{1, 2, 3};
    DVec want = p;
    for (int i = 63; i >= 1; --i)
        want = ApplyPose(PoseOf(i), want);  // node 0's world is still the identity
    ExpectNear(Apply(nodes.back()->world, p), want, 1e-3);
}

TEST(SceneNode, StaleGrandparentRebuildsTheWholeChainDown)
{
    auto nodes = Chain(3);
    nodes[2]->UpdateWorldMatrix();
    Pose moved{{100, 0, 0}, {0, 0, 0.5}, {1, 1, 1}};
    // Only node 0 gets a new pose, yet the next update of node 2 must rebuild every world below
    // it, as the three checks show.
    SetPose(*nodes[0], moved);
    DVec p{1, 1, 1};
    nodes[2]->UpdateWorldMatrix();
    ExpectNear(Apply(nodes[0]->world, p), ApplyPose(moved, p), 1e-4);
    ExpectNear(Apply(nodes[1]->world, p), ApplyPose(moved, ApplyPose(PoseOf(1), p)), 1e-4);
    ExpectNear(Apply(nodes[2]->world, p), ApplyPose(moved, ApplyPose(PoseOf(1), ApplyPose(PoseOf(2), p))), 1e-4);
    EXPECT_EQ(nodes[0]->dirty + nodes[1]->dirty + nodes[2]->dirty, 0);
}

TEST(SceneNode, WorldAlphaThroughDeepChainsAndTheirLimit)
{
    // 85 nodes, all but the root taking their parent's alpha: the query collects 80 of them.
    std::vector<std::unique_ptr<CSceneNode>> nodes;
    for (int i = 0; i < 85; ++i) {
        nodes.push_back(std::make_unique<CSceneNode>());
        if (i) {
            nodes[i]->parent = nodes[i - 1].get();
            nodes[i]->flags |= CSceneNode::kTakesParentAlpha;
        }
        nodes[i]->SetLocalAlpha(i % 2 ? 0.99f : 0.995f);
    }
    // The window of 80 covers nodes 84 down to 5, so the root's 0.995 and nodes 1 to 4 stay out of
    // the expected product.
    double limited = 1.0;
    for (int i = 5; i < 85; ++i)
        limited *= nodes[i]->localAlpha;
    EXPECT_NEAR(nodes[84]->ComputeWorldAlpha(), limited, 1e-5);

    // Within the limit the product runs up to the first node that keeps its own alpha.
    double full = 1.0;
    for (int i = 0; i <= 40; ++i)
        full *= nodes[i]->localAlpha;
    // Setting every node's alpha again, in order from the root down, sets up the chain for the
    // unlimited product over nodes 0 to 40.
    nodes[0]->SetLocalAlpha(nodes[0]->localAlpha);
    for (int i = 1; i <= 40; ++i)
        nodes[i]->SetLocalAlpha(nodes[i]->localAlpha);
    EXPECT_NEAR(nodes[40]->ComputeWorldAlpha(), full, 1e-5);
    // The query from node 40 caches node 20's world alpha as the product of nodes 0 to 20, found
    // here by dividing the full product by nodes 21 to 40.
    EXPECT_NEAR(nodes[20]->worldAlpha, full / [&] {
        double rest = 1.0;
        for (int i = 21; i <= 40; ++i)
            rest *= nodes[i]->localAlpha;
        return rest;
    }(), 1e-5);
    EXPECT_EQ(nodes[20]->flags & CSceneNode::kAlphaStale, 0);

    // A node that keeps its own alpha takes a new one at once.
    nodes[0]->SetLocalAlpha(0.5f);
    EXPECT_EQ(nodes[0]->worldAlpha, 0.5f);
}

TEST(SequenceNode, CounterStopsAtItsLengthAndRestartsFromZero)
{
    // The sequence is 5 long. Step(4) reaches 4, and the next step would reach 5, so it stops. A
    // stopped sequence answers -1. After Restart the next step lands one short of its count:
    // Step(1) gives 0 and Step(3) gives 2.
    SequenceRecord rec(nullptr);
    rec.k = 5;
    CSequenceNode s(&rec);
    EXPECT_EQ(s.counter, 0);
    EXPECT_EQ(s.Step(4), 4);
    EXPECT_EQ(s.Step(1), int(CSequenceNode::kStopped));
    EXPECT_FALSE(s.IsRunning());
    EXPECT_EQ(s.Step(1), -1);
    s.Restart();
    EXPECT_TRUE(s.IsRunning());
    EXPECT_EQ(s.Step(1), 0);
    s.Restart();
    EXPECT_EQ(s.Step(3), 2);
}

} // namespace
