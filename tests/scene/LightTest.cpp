/*
 * Checks the four light kinds by calling Illuminate at chosen positions. Each check compares the
 * returned lit flag and the first output value, which, with a white colour, is the effective
 * intensity after radius, cone and depth fall-off. Further tests cover how lights follow their own
 * and their parent's transform, and the factory that builds a light from a record type. The last
 * test covers the light list, which keeps priority order and drops a light when it is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "SceneTestSupport.h"
#include "model/LightNode.h"

namespace {

// An intensity equal to this cut-off is expected to leave a position unlit, as the "at the
// cut-off" and "dim" cases show.
const float kCut = 1.0f / 128.0f;

struct Case {
    const char* what;
    plat::Vec4 p;
    int lit;
    float effective;  // colour r is 1, so out[0] is the effective intensity
};

void Check(CLightNode& light, const Case& c)
{
    // The output is prefilled with -1, so values Illuminate did not write stand out. The effective
    // intensity is compared only when both the call and the case say lit.
    float out[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int lit = light.Illuminate(out, c.p);
    EXPECT_EQ(lit, c.lit) << c.what;
    if (lit && c.lit) {
        EXPECT_NEAR(out[0], c.effective, 1e-4) << c.what;
    }
}

void White(CLightNode& l)
{
    for (float& c : l.colour)
        c = 1.0f;
}

TEST(Lights, DirectionalCutOffAndDirection)
{
    CDirectionalLight d(nullptr);
    White(d);
    d.intensity = kCut;
    Check(d, {"at the cut-off", {0, 0, 0, 1}, 0, 0});
    d.intensity = 0.5f;
    Check(d, {"lit everywhere", {1e6f, -3, 2, 1}, 1, 0.5f});
    // Turned a quarter turn about x, the light points along -z turned: (0, 1, 0).
    CSceneNode root;
    d.parent = &root;
    plat::MatrixRotationX(&root.local, 3.14159265f / 2);
    root.dirty = 1;
    float out[8];
    // For a directional light, out[4..6] holds the light's direction in world space, and out[7] is
    // 0.
    ASSERT_EQ(d.Illuminate(out, plat::Vec4{0, 0, 0, 1}), 1);
    EXPECT_NEAR(out[4], 0, 1e-6);
    EXPECT_NEAR(out[5], 1, 1e-6);
    EXPECT_NEAR(out[6], 0, 1e-6);
    EXPECT_EQ(out[7], 0);
}

TEST(Lights, BeamCases)
{
    CBeamLight b(nullptr);
    White(b);
    b.intensity = 0.8f;
    b.SetRadii(10, 20);
    // far = 0: any depth in front, full intensity inside the inner radius.
    Check(b, {"far 0, deep", {3, 4, -1e6f, 1}, 1, 0.8f});
    Check(b, {"behind", {0, 0, 0.5f, 1}, 0, 0});
    Check(b, {"on the light", {0, 0, 0, 1}, 1, 0.8f});
    // At radius 15 between radii 10 and 20, the fall-off is (20 - 15) / (20 - 10) = 0.5, giving
    // 0.8 × 0.5 = 0.4.
    Check(b, {"between radii", {15, 0, -5, 1}, 1, 0.4f});
    Check(b, {"beyond outer", {0, 20.5f, -5, 1}, 0, 0});
    // At 19.95 the intensity would be 0.8 × 0.05 / 10 = 0.004, below 1/128 ≈ 0.0078, so the
    // position counts as unlit.
    Check(b, {"faded below the cut-off", {0, 19.95f, -5, 1}, 0, 0});
    b.nearDepth = 20;
    b.farDepth = 100;
    Check(b, {"before near", {0, 0, -10, 1}, 1, 0.8f});
    // At depth 60 between near 20 and far 100, the fade is (100 - 60) / (100 - 20) = 0.5, giving
    // 0.4.
    Check(b, {"half way to far", {0, 0, -60, 1}, 1, 0.4f});
    Check(b, {"past far", {0, 0, -101, 1}, 0, 0});
    // Radius 15 and depth 60 each halve the intensity: 0.8 × 0.5 × 0.5 = 0.2.
    Check(b, {"fade and rim", {15, 0, -60, 1}, 1, 0.2f});
    b.intensity = kCut;
    Check(b, {"dim", {0, 0, -1, 1}, 0, 0});

    // The light sits at (0, 0, 50) pointing down -z: it reaches the position through its inverse.
    b.intensity = 1;
    b.farDepth = 0;
    // The light sits at z = 50 and shines toward -z, so z = 49 is just in front of it and z = 51
    // is behind it.
    b.local.m[3][2] = 50;
    b.dirty = 1;
    Check(b, {"moved", {0, 0, 49, 1}, 1, 1});
    Check(b, {"moved, behind", {0, 0, 51, 1}, 0, 0});
}

TEST(Lights, SpotCases)
{
    CSpotLight s(nullptr);
    White(s);
    // SetConeDegrees takes full cone angles and stores half-angles.
    s.SetConeDegrees(30, 60);  // half-angles 15 and 30 degrees
    const double tanIn = std::tan(15 * 3.14159265358979 / 180), tanOut = std::tan(30 * 3.14159265358979 / 180);
    EXPECT_NEAR(s.tanOuter, tanOut, 1e-6);
    Check(s, {"on axis", {0, 0, -10, 1}, 1, 1});
    Check(s, {"inside inner cone", {0, 2.5f, -10, 1}, 1, 1});
    // At depth 10 the inner and outer radii are 10·tan 15° ≈ 2.68 and 10·tan 30° ≈ 5.77. Radius 4
    // falls between them and gives (5.77 - 4) / (5.77 - 2.68) ≈ 0.57.
    float e = float((10 * tanOut - 4) / (10 * tanOut - 10 * tanIn));
    Check(s, {"between cones", {4, 0, -10, 1}, 1, e});
    Check(s, {"outside", {0, 6, -10, 1}, 0, 0});
    Check(s, {"behind", {0, 0, 1, 1}, 0, 0});
    s.nearDepth = 0;
    s.farDepth = 20;
    // Depth 10 with near 0 and far 20 halves the intensity.
    Check(s, {"faded by depth", {0, 0, -10, 1}, 1, 0.5f});
    Check(s, {"past far", {0, 0, -21, 1}, 0, 0});
}

TEST(Lights, PointCases)
{
    CPointLight p(nullptr);
    White(p);
    p.local.m[3][0] = 100;
    p.dirty = 1;
    // Outer radius 0: every position at full intensity.
    Check(p, {"no fall-off", {-1e5f, 3, 9, 1}, 1, 1});
    p.SetRadii(10, 20);
    Check(p, {"inside inner", {105, 0, 0, 1}, 1, 1});
    Check(p, {"between", {100, 15, 0, 1}, 1, 0.5f});
    // At distance 19.5 the fall-off is (20 - 19.5) / 10 = 0.05. At 19.95 it would be 0.005, below
    // the cut-off.
    Check(p, {"just lit", {100, 0, 19.5f, 1}, 1, 0.05f});
    Check(p, {"below the cut-off", {100, 0, 19.95f, 1}, 0, 0});
    Check(p, {"outside", {121, 0, 0, 1}, 0, 0});
    float out[8];
    ASSERT_EQ(p.Illuminate(out, plat::Vec4{100, 0, -5, 1}), 1);
    // For a point light, out[4..6] is the unit vector from the light to the position: (0, 0, -5)
    // normalises to (0, 0, -1).
    EXPECT_NEAR(out[6], -1, 1e-6);
    // The light follows its parent.
    CSceneNode root;
    p.parent = &root;
    root.local.m[3][1] = 1000;
    root.dirty = 1;
    // With the parent raised to y = 1000, the light's world position becomes (100, 1000, 0), and
    // the old position at y = 0 is now out of reach.
    Check(p, {"moved with its parent", {100, 1000, 0, 1}, 1, 1});
    Check(p, {"left behind", {105, 0, 0, 1}, 0, 0});
    p.intensity = kCut;
    Check(p, {"dim", {100, 1000, 0, 1}, 0, 0});
}

TEST(Lights, FactoryMakesTheClassOfTheRecordType)
{
    for (uint16_t type = 0; type < 6; ++type) {
        LightRecord rec(nullptr);
        rec.type = type;
        std::unique_ptr<CLightNode> l(CreateLightNode(&rec));
        // Only record types 1 to 4 produce a light. Type 1 gets priority -1 and the others 0.
        if (type < 1 || type > 4) {
            EXPECT_FALSE(l);
            continue;
        }
        ASSERT_TRUE(l);
        EXPECT_EQ(l->Type(), type);
        EXPECT_EQ(l->Record(), &rec);
        EXPECT_EQ(l->Priority(), type == 1 ? -1 : 0);
    }
    EXPECT_EQ(GetDefaultLight().Priority(), 0);
    EXPECT_EQ(GetDefaultLight().intensity, 1.0f);
}

TEST(LightList, PriorityOrderAndUnlinking)
{
    CLightList list;
    CDirectionalLight sun(nullptr);
    CPointLight a(nullptr), b(nullptr);
    auto c = std::make_unique<CBeamLight>(nullptr);
    list.InsertByPriority(&sun);
    list.InsertByPriority(&a);
    list.InsertByPriority(&b);
    list.InsertByPriority(c.get());
    // Priority 0 lights in insertion order, then the directional light (-1).
    std::vector<CLightNode*> order;
    for (CLightNode* l = list.Head(); l; l = l->Next())
        order.push_back(l);
    // Lights of equal priority keep their insertion order, and the lower-priority directional
    // light goes last, even though it was inserted first.
    EXPECT_EQ(order, (std::vector<CLightNode*>{&a, &b, c.get(), &sun}));
    EXPECT_EQ(list.Tail(), &sun);
    EXPECT_EQ(sun.Prev(), c.get());
    // InsertAfter on a light that is already listed is expected to leave the list unchanged.
    list.InsertAfter(nullptr, &a);  // already listed: nothing happens
    EXPECT_EQ(list.Head(), &a);
    c.reset();  // a light unlinks itself when it goes
    EXPECT_EQ(b.Next(), &sun);
    EXPECT_EQ(sun.Prev(), &b);
    CLightList other;
    // Remove on a list that does not hold the light leaves the light's list link as it was.
    other.Remove(&a);  // not in that list
    EXPECT_EQ(a.List(), &list);
    list.Remove(&a);
    EXPECT_EQ(list.Head(), &b);
    EXPECT_EQ(a.List(), nullptr);
    list.InsertAfter(&sun, &a);
    EXPECT_EQ(list.Tail(), &a);
}

} // namespace
