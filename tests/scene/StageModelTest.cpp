// The stage wrappers: placement from point and placement records, the static model's collision mesh
// that moves by translation only, the range test of the draw, the two kinds of animated model, and
// what happens when a row names something the file does not hold.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "model/Collision.h"
#include "model/StageModel.h"

namespace {

// One file holds the post model with a point and a placement record, a floor model whose hit mesh
// has one triangle in the plane z = 0, a clump over the post object, and a three-frame animation
// that stops at frame 2.
const char* kStage = R"(
file stagewrap
subfile "_STAGEWRAP"
object OBJ_post model MDL_post
clump CMP_post children OBJ_post
model MDL_floor meshes 1
hitmesh HIT_floor target MDL_floor
group 2
tri -100 -100 0 100 -100 0 -100 100 0
endmesh
model MDL_post meshes 1
point DMY_pt 10 20 30
placement DMY_rec 1 2 3 0 0 90
animation ANM_spin frames 3
keys object OBJ_post
translation const 0 0 0
endkeys
frame 2
stop
endanim
end
)";

// Installs itself as the stage draw hook for its lifetime and records every draw. The destructor
// clears the hook so no later draw reaches a destroyed counter.
struct DrawCounter {
    std::vector<StageDrawRecord> draws;
    static void Hook(const StageDrawRecord& r, void* self) { static_cast<DrawCounter*>(self)->draws.push_back(r); }
    DrawCounter() { SetStageDrawHook(&Hook, this); }
    ~DrawCounter() { SetStageDrawHook(nullptr, nullptr); }
};

// snprintf cuts names to the fixed field sizes and always terminates them. The default range 0
// means the model is drawn at any distance, as the draw test shows.
StageStaticModelDesc Row(const char* model, uint32_t kind, const char* at, float range = 0, uint32_t group = 1)
{
    StageStaticModelDesc d{};
    d.group = group;
    std::snprintf(d.model, sizeof d.model, "%s", model);
    d.placementKind = kind;
    std::snprintf(d.placement, sizeof d.placement, "%s", at);
    d.range = range;
    return d;
}

class StageModelTest : public ::testing::Test {
protected:
    void SetUp() override { file = LoadScene(kStage); }
    std::unique_ptr<CModelFile> file;
    const COwnerTag owner{1, 9, 0, 2};
};

TEST_F(StageModelTest, PlacementTakesThePointOrTheTurnedRecordOrTheOrigin)
{
    // Kind None, the unknown kind 7, and a point lookup on a placement record all leave the origin
    // with w 0. A point gives its position with w 1. A record gives its position and its 90-degree
    // z turn as pi / 2.
    struct Case {
        uint32_t kind;
        const char* at;
        plat::Vec4 position;
        plat::Vec4 rotation;
    } cases[] = {
        {kStagePlaceNone, "DMY_pt", {0, 0, 0, 0}, {0, 0, 0, 0}},
        {kStagePlacePoint, "DMY_pt", {10, 20, 30, 1}, {0, 0, 0, 0}},
        {kStagePlaceRecord, "DMY_rec", {1, 2, 3, 1}, {0, 0, std::numbers::pi_v<float> / 2, 0}},
        {7, "DMY_pt", {0, 0, 0, 0}, {0, 0, 0, 0}},
        {kStagePlacePoint, "DMY_rec", {0, 0, 0, 0}, {0, 0, 0, 0}},  // a record of the wrong kind
    };
    for (const Case& c : cases) {
        auto m = CStageStaticModel::Make(owner, file.get(), Row("MDL_post", c.kind, c.at));
        ASSERT_TRUE(m);
        const plat::Vec4& p = m->GetPosition();
        const plat::Vec4& r = m->GetRotation();
        EXPECT_EQ(std::vector<float>({p.x, p.y, p.z, p.w}),
                  std::vector<float>({c.position.x, c.position.y, c.position.z, c.position.w}))
            << c.kind << " " << c.at;
        // Only z is compared, and with a tolerance, since the degrees pass through a float
        // conversion to radians.
        EXPECT_NEAR(r.z, c.rotation.z, 1e-6) << c.kind << " " << c.at;
        EXPECT_EQ(r.x, 0.0f);
    }
    // An animated model on the record stands at its position turned by Rz * Ry * Rx.
    StageAnimModelDesc anim{3, nullptr, "ANM_spin", kStagePlaceRecord, "DMY_rec", 5500};
    auto a = CStageAnimModel::Make(owner, file.get(), anim);
    ASSERT_TRUE(a && a->Instance());
    const plat::Mat4& w = a->Instance()->UpdateWorldMatrix();
    DVec x = Apply(w, {1, 0, 0});
    EXPECT_NEAR(x.x, 1, 1e-5);
    EXPECT_NEAR(x.y, 3, 1e-5);  // the x axis turned a quarter about z, then moved to (1, 2, 3)
    EXPECT_NEAR(x.z, 3, 1e-5);
}

TEST_F(StageModelTest, StaticCollisionIsRegisteredAtOnceAndMovesByTranslationOnly)
{
    // Collision meshes sit in a shared list, so the counts are taken relative to what is already
    // there.
    const uint32_t before = CCollisionMesh::ListCount();
    {
        auto floor = CStageStaticModel::Make(owner, file.get(), Row("MDL_floor", kStagePlaceRecord, "DMY_rec"));
        ASSERT_TRUE(floor && floor->Mesh().collision);
        EXPECT_EQ(CCollisionMesh::ListCount(), before + 1);
        EXPECT_EQ(floor->Mesh().collision->owner, owner);
        // Still at the identity: the ground is at height 0 over the model-space triangle.
        plat::Vec4 a{-50, -50, 10, 1}, b{-50, -50, -10, 1};
        // The model triangle covers local (-50, -50), since 50 + 50 < 200 from its corner at
        // (-100, -100). A segment from z 10 to z -10 meets it at z 0, 10 units from its start.
        EXPECT_NEAR(SegmentQueryAny(a, b, 0xFFFFFFFFu), 10.0f, 1e-4);

        floor->SetPosition({500, 0, 40, 1});
        EXPECT_EQ(floor->GetPosition().x, 500.0f);
        const plat::Mat4& m = floor->Mesh().collision->world;
        const plat::Mat4& inv = floor->Mesh().collision->inverse;
        // The upper 3x3 stays the identity even though the record turns the model a quarter: only
        // translation reaches the collision.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(m.m[r][c], r == c ? 1.0f : 0.0f) << "the record's quarter turn reached the collision";
        EXPECT_EQ(std::vector<float>({m.m[3][0], m.m[3][1], m.m[3][2]}), std::vector<float>({500, 0, 40}));
        // The inverse translation is simply the negated one, which holds because the rotation part
        // is the identity.
        EXPECT_EQ(std::vector<float>({inv.m[3][0], inv.m[3][1], inv.m[3][2]}), std::vector<float>({-500, 0, -40}));
        a = {450, -50, 100, 1};
        b = {450, -50, 0, 1};
        // Moved to (500, 0, 40), the triangle lies at z 40, and (450, -50) is inside it. A segment
        // from z 100 down meets it after 60.
        EXPECT_NEAR(SegmentQueryAny(a, b, 0xFFFFFFFFu), 60.0f, 1e-3);

        // The post has no hit mesh, so it registers nothing and moving it leaves the count alone.
        auto post = CStageStaticModel::Make(owner, file.get(), Row("MDL_post", kStagePlaceNone, ""));
        ASSERT_TRUE(post);
        EXPECT_FALSE(post->Mesh().collision);
        post->SetPosition({7, 8, 9, 1});
        EXPECT_EQ(post->GetPosition().z, 9.0f);
        EXPECT_EQ(CCollisionMesh::ListCount(), before + 1);
    }
    // Destroying the floor at the end of the scope takes its mesh off the list again.
    EXPECT_EQ(CCollisionMesh::ListCount(), before);
}

TEST_F(StageModelTest, DrawInRangeComparesTheGroundPlaneDistanceStrictly)
{
    DrawCounter counter;
    // Each case builds a fresh model at DMY_pt, that is (10, 20, 30).
    auto at = [&](float range) {
        auto m = CStageStaticModel::Make(owner, file.get(), Row("MDL_post", kStagePlacePoint, "DMY_pt", range));
        return m;
    };
    struct Case {
        float range;
        plat::Vec4 viewer;
        bool hasViewer;
        bool drawn;
    } cases[] = {
        {0, {1e9f, 1e9f, 0, 1}, true, true},      // range 0: always
        {5, {13, 24, 30, 1}, true, false},        // exactly 5 away on the ground plane
        {5.01f, {13, 24, 30, 1}, true, true},
        {5, {10, 20, -1000, 1}, true, true},      // height does not count
        {30, {0, 0, 0, 1}, false, true},          // no viewer: the position itself, |(10, 20)| < 30
        {20, {0, 0, 0, 1}, false, false},
    };
    for (const Case& c : cases) {
        counter.draws.clear();
        auto m = at(c.range);
        StageView view{c.viewer, c.hasViewer};
        // Viewer (13, 24) is sqrt(9 + 16) = 5 from (10, 20), so range 5 fails and 5.01 passes: the
        // test is strict. Without a viewer the model's own ground distance from the origin is
        // used, about 22.4, which is inside 30 but not 20.
        m->DrawInRange(&view);
        EXPECT_EQ(counter.draws.size(), c.drawn ? 1u : 0u) << c.range;
        if (!counter.draws.empty()) {
            EXPECT_EQ(counter.draws[0].model, m.get());
        }
    }
    counter.draws.clear();
    StageView far{{1e9f, 0, 0, 1}, true};
    at(5)->Draw(&far);
    ASSERT_EQ(counter.draws.size(), 1u) << "Draw ignores the range";
    // The offset is the model position minus the viewer position, computed in float.
    EXPECT_EQ(counter.draws[0].offset.x, 10.0f - 1e9f);
}

TEST_F(StageModelTest, AnimatedRowsMakeAnInstanceOrAClump)
{
    // Both names given: the animation wins.
    auto both = CStageAnimModel::Make(owner, file.get(), {3, "CMP_post", "ANM_spin", kStagePlaceNone, nullptr, 0});
    ASSERT_TRUE(both);
    EXPECT_TRUE(both->Instance());
    EXPECT_FALSE(both->Clump());
    EXPECT_EQ(both->Update(nullptr), 0);
    // Each Update advances the instance one frame. The next one reaches the stop at frame 2 and
    // returns 1.
    EXPECT_EQ(both->Instance()->Frame(), 1);
    EXPECT_EQ(both->Update(nullptr), 1) << "frame 2 is the end of three frames";

    auto clump = CStageAnimModel::Make(owner, file.get(), {2, "CMP_post", nullptr, kStagePlacePoint, "DMY_pt", 0});
    ASSERT_TRUE(clump && clump->Clump());
    EXPECT_FALSE(clump->Instance());
    EXPECT_EQ(clump->Update(nullptr), 0);
    // The clump's world translation becomes the new position, replacing the one DMY_pt gave it.
    clump->SetPosition({4, 5, 6, 1});
    const plat::Mat4& w = clump->Clump()->UpdateWorldMatrix();
    EXPECT_EQ(std::vector<float>({w.m[3][0], w.m[3][1], w.m[3][2]}), std::vector<float>({4, 5, 6}));

    auto unlit = CStageAnimModel::Make(owner, file.get(), {2, nullptr, "ANM_spin", kStagePlaceNone, nullptr, 0}, true);
    // With the extra true argument the instance still comes out bound to its animation.
    ASSERT_TRUE(unlit && unlit->Instance()->IsBound());
}

TEST_F(StageModelTest, MissingNamesGiveNoModelAndOneLogLineEach)
{
    // Clears the names already logged so this test counts from zero. The second pass then checks
    // that a repeated miss logs nothing new.
    ForgetLoggedStageNames();
    LogCapture log;
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(CStageStaticModel::Make(owner, file.get(), Row("MDL_gone", 0, "")));
        EXPECT_FALSE(CStageStaticModel::Make(owner, file.get(), Row("DMY_pt", 0, ""))) << "a point is no model";
        EXPECT_FALSE(CStageAnimModel::Make(owner, file.get(), {2, nullptr, "ANM_gone", 0, nullptr, 0}));
        EXPECT_FALSE(CStageAnimModel::Make(owner, file.get(), {2, "CMP_gone", nullptr, 0, nullptr, 0}));
        EXPECT_FALSE(CStageAnimModel::Make(owner, nullptr, {2, "CMP_post", nullptr, 0, nullptr, 0}));
        // A missing record still builds the model, at the origin.
        auto m = CStageStaticModel::Make(owner, file.get(), Row("MDL_post", kStagePlacePoint, "DMY_gone"));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->GetPosition().x, 0.0f);
    }
    int gone = 0;
    for (const std::string& l : log.lines)
        gone += l.find("_gone") != std::string::npos;
    // The four names with "_gone" are MDL_gone, ANM_gone, CMP_gone and DMY_gone. Over two passes
    // this gives 4, not 8. The point used as a model and the null file add no such line.
    EXPECT_EQ(gone, 4) << "each missing name is logged once";
}

class TestStage : public CStageBase {
public:
    TestStage(const char* name, const StageStaticModelDesc* rows, size_t n) : CStageBase(COwnerTag(0, 1, -1, -1), 1, name)
    {
        const StageAnimModelDesc anim{2, "CMP_post", nullptr, 0, nullptr, 0};
        // The one animated row names a clump only, so slot 0 of the animated models gets a clump.
        Build(rows, n, &anim, 1);
    }
};

TEST_F(StageModelTest, StageBaseOwnsItsSlotsAndSkipsWhatCannotBeMade)
{
    const uint32_t before = CCollisionMesh::ListCount();
    // Slot 1 names a model the file lacks and stays empty. Slots 0 and 2 each make a floor with
    // its own collision mesh, hence two more in the list.
    const StageStaticModelDesc rows[] = {Row("MDL_floor", 0, ""), Row("MDL_absent", 0, ""), Row("MDL_floor", 0, "")};
    {
        TestStage stage("stagewrap", rows, 3);
        EXPECT_TRUE(stage.Static(0));
        EXPECT_FALSE(stage.Static(1));
        EXPECT_TRUE(stage.Static(2));
        EXPECT_TRUE(stage.Anim(0));
        EXPECT_EQ(CCollisionMesh::ListCount(), before + 2);
    }
    EXPECT_EQ(CCollisionMesh::ListCount(), before);
    // The name "stagewrap" finds the fixture's file, which stays registered while the fixture
    // holds it. This name finds no file, so every slot stays empty.
    TestStage none("no such file", rows, 3);
    EXPECT_FALSE(none.ModelFile());
    EXPECT_FALSE(none.Static(0));
    EXPECT_FALSE(none.Anim(0));
}

} // namespace
