/*
 * Checks model instances playing animations loaded from scene text. Position runs in units of 256
 * per frame: Advance moves it and queues the events of the frames it crosses, Seek replays without
 * events, and a stop or loop marker decides what happens at the end. Other tests cover binding:
 * node creation and parenting, first poses, attached clumps, lights joining the instance's list,
 * and channel order in searches. The rest cover frame records that set visibility, transforms and
 * the camera; limits on bones and material states; huge frame counts; and bit-exact agreement of
 * keyed poses with a plain walk of every track.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "app/PointerTable.h"
#include "model/ModelInstance.h"

namespace {

// 30 frames: the body walks 10 units a frame; every frame has an event, frame 3 two of them.
std::string WalkFixture(const char* terminator, int lastFrame)
{
    std::string d = R"(
file PLAY.QMS
subfile "_PLAY"
object OBJ_body
object OBJ_head parent OBJ_body
animation ANM_walk frames 30
keys object OBJ_body
translation key 0 0 0 0 key 29 290 0 0
endkeys
)";
    // Frame f gets an event with code 100 + f on the body. Frame 3 also gets code 203 on the head,
    // so one step there queues two events.
    for (int f = 1; f <= lastFrame; ++f) {
        d += "frame " + std::to_string(f) + "\nevent OBJ_body " + std::to_string(100 + f) + " " + std::to_string(f) + "\n";
        if (f == 3)
            d += "event OBJ_head 203 3\n";
    }
    d += std::string(terminator) + "\nendanim\nend\n";
    return d;
}

float BodyX(CModelInstance& inst) { return inst.FindNode("OBJ_body")->UpdateWorldMatrix().m[3][0]; }

std::vector<uint32_t> Codes(const CModelInstance& inst)
{
    std::vector<uint32_t> out;
    for (const ModelEvent& e : inst.PendingEvents())
        out.push_back(e.code);
    return out;
}

TEST(ModelInstance, OneShotEndsOnThe29thUpdateAndStaysThere)
{
    auto f = LoadScene(WalkFixture("stop", 29));
    CModelInstance inst;
    inst.SetAnimation(Find<AnimationRecord>(*f, "ANM_walk"));
    ASSERT_TRUE(inst.IsBound());
    // A play step of 256 position units moves exactly one frame.
    EXPECT_EQ(inst.PlayStep(), 256);
    for (int u = 1; u <= 28; ++u) {
        ASSERT_EQ(inst.Advance(inst.PlayStep()), 0) << u;
        // The body's key runs from x = 0 at frame 0 to 290 at frame 29, so each frame adds 10
        // units.
        EXPECT_NEAR(BodyX(inst), 10.0f * u, 1e-3);
        EXPECT_EQ(Codes(inst), std::vector<uint32_t>(u == 3 ? std::vector<uint32_t>{103, 203} : std::vector<uint32_t>{uint32_t(100 + u)}));
    }
    // The 29th step lands on the stop marker: Advance returns 1 and queues frame 29's event.
    EXPECT_EQ(inst.Advance(256), 1);
    EXPECT_EQ(inst.Position(), 29u * 256);
    EXPECT_EQ(Codes(inst), std::vector<uint32_t>{129});
    // Advancing after the end keeps the position at frame 29 and queues no events.
    EXPECT_EQ(inst.Advance(256), 1);
    EXPECT_EQ(inst.Position(), 29u * 256);
    EXPECT_TRUE(inst.PendingEvents().empty());
    EXPECT_NEAR(BodyX(inst), 290.0f, 1e-3);
}

TEST(ModelInstance, AStepOf1000ReadsFramesOneToThreeAndDispatchesNewestFirst)
{
    auto f = LoadScene(WalkFixture("stop", 29));
    CModelInstance inst;
    inst.SetAnimation(Find<AnimationRecord>(*f, "ANM_walk"));
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    inst.eventCallback = [&](const ModelEvent* e) {
        seen.push_back({e->code, e->frame});
        EXPECT_EQ(e->kind, kKindObject);
        EXPECT_EQ(e->node, e->code == 203 ? static_cast<void*>(inst.FindNode("OBJ_head"))
                                          : static_cast<void*>(inst.FindNode("OBJ_body")));
    };
    EXPECT_EQ(inst.Advance(1000), 0);
    // 1000 / 256 gives frame 3 with a remainder of 1000 - 768 = 232.
    EXPECT_EQ(inst.Frame(), 3);
    EXPECT_EQ(inst.Fraction(), 232);
    // The pose uses the fraction too: 1000 / 256 × 10 ≈ 39.06 units, not the 30 of frame 3 alone.
    EXPECT_NEAR(BodyX(inst), 1000.0f / 256 * 10, 1e-3);
    inst.DispatchEvents();
    // Events are dispatched newest first: frame 3's pair, with 203 ahead of 103, then frames 2 and
    // 1.
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint32_t>>{{203, 3}, {103, 3}, {102, 2}, {101, 1}}));
    // The fraction carries: 24 more units reach frame 4 and its event only.
    EXPECT_EQ(inst.Advance(24), 0);
    EXPECT_EQ(inst.Position(), 4u * 256);
    EXPECT_EQ(Codes(inst), std::vector<uint32_t>{104});
}

TEST(ModelInstance, LoopWrapsToZeroAndRestartsTheKeys)
{
    auto f = LoadScene(WalkFixture("loop", 5));
    CModelInstance inst;
    inst.SetAnimation(Find<AnimationRecord>(*f, "ANM_walk"));
    for (int u = 1; u <= 4; ++u)
        ASSERT_EQ(inst.Advance(256), 0);
    // Frame 5 meets the loop marker, so the position wraps to 0 and Advance still returns 0. Frame
    // 5's event stays queued.
    EXPECT_EQ(inst.Advance(256), 0);  // frame 5 meets the loop marker
    EXPECT_EQ(inst.Position(), 0u);
    EXPECT_EQ(Codes(inst), std::vector<uint32_t>{105});
    EXPECT_EQ(inst.Advance(256), 0);
    EXPECT_EQ(inst.Frame(), 1);
    // After the wrap the keys restart, so frame 1 again puts the body at x = 10.
    EXPECT_NEAR(BodyX(inst), 10.0f, 1e-3);
    EXPECT_EQ(Codes(inst), std::vector<uint32_t>{101});
}

TEST(ModelInstance, SeekBackReplaysWithoutEvents)
{
    auto f = LoadScene(WalkFixture("stop", 29));
    CModelInstance inst;
    inst.SetAnimation(Find<AnimationRecord>(*f, "ANM_walk"));
    int calls = 0;
    inst.eventCallback = [&](const ModelEvent*) { ++calls; };
    for (int u = 0; u < 5; ++u)
        inst.Advance(256);
    EXPECT_EQ(inst.PendingEvents().size(), 1u);
    EXPECT_EQ(inst.Seek(5 * 256), 0);  // the current position: only the events go
    EXPECT_TRUE(inst.PendingEvents().empty());
    // Seeking back to frame 2.5 replays the tracks from the start and gives x = 25 with no events.
    // The callback is held back during the replay and restored afterwards.
    EXPECT_EQ(inst.Seek(2 * 256 + 128), 0);
    EXPECT_EQ(inst.Frame(), 2);
    EXPECT_EQ(inst.Fraction(), 128);
    EXPECT_NEAR(BodyX(inst), 25.0f, 1e-3);
    inst.DispatchEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(inst.eventCallback);  // the callback is back
    EXPECT_EQ(inst.Seek(10 * 256), 0);
    EXPECT_TRUE(inst.PendingEvents().empty());
    // The replay goes on from where the seek left it.
    inst.Advance(256);
    // After the seek to frame 10, one step crosses only frame 11, so only event 111 is queued.
    EXPECT_EQ(Codes(inst), std::vector<uint32_t>{111});
    inst.DispatchEvents();
    EXPECT_EQ(calls, 1);
    // A seek past the end is clamped to frame 29 and reports the end with 1.
    EXPECT_EQ(inst.Seek(100 * 256), 1);  // past the end: clamped, ended
    EXPECT_EQ(inst.Position(), 29u * 256);
}

TEST(ModelInstance, NodesTakeTheirFirstPoseWhenBound)
{
    auto f = LoadScene(R"(
file POSE.QMS
subfile "_POSE"
object OBJ_body
object OBJ_head parent OBJ_body
animation ANM_stand frames 3
keys object OBJ_body
translation const 5 6 7
alpha const 0.5
endkeys
keys object OBJ_head
translation key 1 0 0 1 key 2 0 0 2
endkeys
frame 1
stop
endanim
end
)");
    CModelInstance inst(COwnerTag(2, 1, 0, 4));
    // The instance's own translation of x = 100 comes on top of the body's constant (5, 6, 7).
    inst.SetTransformZYX(plat::Vec3{100, 0, 0}, plat::Vec3{0, 0, 0});
    inst.SetAnimationByName(f.get(), "ANM_stand");
    CSceneNode* head = inst.FindNode("OBJ_head");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->parent, inst.FindNode("OBJ_body"));
    EXPECT_EQ(inst.FindNode("OBJ_body")->parent, &inst);
    const plat::Mat4& w = head->UpdateWorldMatrix();
    // The head's world position is (100 + 5 + 0, 6, 7 + 1), because the head holds its first key
    // (0, 0, 1) before frame 1.
    EXPECT_NEAR(w.m[3][0], 105, 1e-4);
    EXPECT_NEAR(w.m[3][1], 6, 1e-4);
    EXPECT_NEAR(w.m[3][2], 8, 1e-4);  // the head holds its first key before frame 1
    EXPECT_EQ(inst.FindNode("OBJ_body")->worldAlpha, 0.5f);
    EXPECT_EQ(static_cast<CObjectNode*>(head)->owner, COwnerTag(2, 1, 0, 4));
}

TEST(ModelInstance, AttachedClumpIsDrivenAndReparented)
{
    auto f = LoadScene(R"(
file RIG.QMS
subfile "_RIG"
object OBJ_base
object OBJ_arm parent OBJ_base
object OBJ_prop parent OBJ_base
clump CMP_rig children OBJ_base OBJ_arm OBJ_prop
animation ANM_wave frames 5
keys object OBJ_arm
translation const 1 2 3
endkeys
frame 1
stop
endanim
end
)");
    CClumpNode clump(COwnerTag(), Find<ClumpRecord>(*f, "CMP_rig"));
    CSceneNode* base = clump.Child(0);
    CSceneNode* arm = clump.Child(1);
    CSceneNode* prop = clump.Child(2);
    {
        CModelInstance inst;
        inst.AttachClump(&clump);
        inst.SetAnimation(Find<AnimationRecord>(*f, "ANM_wave"));
        EXPECT_EQ(inst.FindNode("OBJ_arm"), arm);
        // OBJ_arm is animated but its parent OBJ_base is not, so the arm is moved under the
        // instance. OBJ_prop has no keys and stays under the base.
        EXPECT_EQ(arm->parent, &inst);  // its parent is not animated
        EXPECT_EQ(prop->parent, base);
        EXPECT_EQ(arm->local.m[3][1], 2);
        inst.Advance(256);
        EXPECT_EQ(arm->UpdateWorldMatrix().m[3][2], 3);
    }
    // The clump gets its child back when the instance goes.
    EXPECT_EQ(arm->parent, base);
}

const char* kLights = R"(
file LIT.QMS
subfile "_LIT"
light LGT_sun type 1
light LGT_lamp type 4
animation ANM_lit frames 4
keys directional LGT_sun
intensity const 0.5
endkeys
keys point LGT_lamp
position const 1 2 3
colour const 0x00FF8000
intensity key 0 1.0 key 2 0.0
outer const 20
endkeys
frame 1
pointlight LGT_lamp pos 9 9 9 colour 0x000000FF intensity 0.25 inner 1 outer 2
stop
endanim
end
)";

TEST(ModelInstance, LightsJoinTheListByPriorityUnlessOff)
{
    auto f = LoadScene(kLights);
    CModelInstance lit;
    lit.SetAnimationByName(f.get(), "ANM_lit");
    auto* lamp = static_cast<CPointLight*>(lit.FindNode("LGT_lamp"));
    auto* sun = static_cast<CLightNode*>(lit.FindNode("LGT_sun"));
    ASSERT_TRUE(lamp && sun);
    // The instance builds its own lamp node instead of using the companion object stored on the
    // scene entry.
    EXPECT_NE(static_cast<void*>(lamp), f->FindObject("LGT_lamp")->entry->companion);
    EXPECT_EQ(lit.Lights().Head(), lamp);
    EXPECT_EQ(lit.Lights().Tail(), sun);
    EXPECT_EQ(sun->intensity, 0.5f);

    CModelInstance dark;
    // With lights off, no light joins the instance's list, but the lamp node is still made and
    // posed from its key track at frame 0.
    dark.SetLightsOff(true);
    dark.SetAnimationByName(f.get(), "ANM_lit");
    EXPECT_EQ(dark.Lights().Head(), nullptr);
    lamp = static_cast<CPointLight*>(dark.FindNode("LGT_lamp"));
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->parent, &dark);
    EXPECT_EQ(lamp->intensity, 1.0f);
    EXPECT_EQ(lamp->outer, 20.0f);
    EXPECT_EQ(lamp->local.m[3][1], 2.0f);
    EXPECT_EQ(lamp->colour[0], 0.0f);
    EXPECT_NEAR(lamp->colour[1], 128 / 255.0, 1e-6);
    EXPECT_EQ(lamp->colour[2], 1.0f);
    // Frame 1: the key track moves on, then the replayed record sets the light.
    dark.Advance(256);
    EXPECT_EQ(lamp->intensity, 0.25f);
    EXPECT_EQ(lamp->local.m[3][0], 9.0f);
    // The frame record's outer radius of 2 is stored squared, as 4.
    EXPECT_EQ(lamp->outerSquared, 4.0f);
    EXPECT_EQ(lamp->colour[0], 1.0f);
    float out[8];
    EXPECT_EQ(lamp->Illuminate(out, plat::Vec4{9, 9, 10.5f, 1}), 1);
    // At (9, 9, 10.5) the lamp is 1.5 away, between inner 1 and outer 2, so the fall-off is (2 -
    // 1.5) / (2 - 1) = 0.5, giving 0.25 × 0.5.
    EXPECT_NEAR(out[0], 0.25f * 0.5f, 1e-6);
}

TEST(ModelInstance, MissingRecordsLeaveTheInstanceUnbound)
{
    auto f = LoadScene(WalkFixture("stop", 3));
    LogCapture log;
    CModelInstance inst;
    inst.SetAnimation(nullptr);
    EXPECT_FALSE(inst.IsBound());
    EXPECT_EQ(inst.Advance(256), 0);
    EXPECT_EQ(inst.Seek(512), 0);
    EXPECT_EQ(inst.FindNode("*"), nullptr);
    // A null record logs once. Advance, Seek and FindNode on an unbound instance return 0 or null
    // without logging.
    ASSERT_EQ(log.lines.size(), 1u);

    inst.SetAnimationByName(f.get(), "ANM_missing");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[1].find("ANM_missing"), std::string::npos);
    EXPECT_NE(log.lines[1].find("PLAY.QMS"), std::string::npos);

    inst.SetAnimationByName(f.get(), "ANM_walk");
    EXPECT_TRUE(inst.IsBound());
    // Naming a record that is not an animation unbinds the instance and logs a third line. A null
    // scene file logs the fourth.
    inst.SetAnimationByName(f.get(), "OBJ_body");  // not an animation
    EXPECT_FALSE(inst.IsBound());
    EXPECT_EQ(inst.Advance(256), 0);
    inst.SetAnimationByName(nullptr, "ANM_walk");
    EXPECT_EQ(log.lines.size(), 4u);
}

TEST(ModelInstance, FindNodeFollowsChannelOrder)
{
    auto f = LoadScene(R"(
file FIND.QMS
subfile "_FIND"
object OBJ_a
object OBJ_b
object OBJ_c
extras OBJ_a linked OBJ_b
extras OBJ_b linked OBJ_c
material MAT_x
subfile "#ELSEWHERE"
entry GONE sub 1
external EXT_gone target GONE
animation ANM_find frames 2
keys object OBJ_b
alpha const 1
endkeys
keys material MAT_x
u const 0.5
endkeys
frame 1
event OBJ_a 1 1
event EXT_gone 2 1
stop
endanim
end
)");
    CModelInstance inst;
    inst.SetAnimation(Find<AnimationRecord>(*f, "ANM_find"));
    // The channels are OBJ_b and MAT_x from the key blocks, then OBJ_a and EXT_gone from the
    // events. That order shows in Slot(3) and in the list below.
    ASSERT_EQ(inst.ChannelCount(), 4u);
    CSceneNode* b = inst.FindNode("OBJ_b");
    // Linked objects: only channels of the animation are linked.
    EXPECT_EQ(static_cast<CObjectNode*>(inst.FindNode("OBJ_a"))->linked, b);
    // OBJ_b's link to OBJ_c is dropped because OBJ_c is not a channel of the animation.
    EXPECT_EQ(static_cast<CObjectNode*>(b)->linked, nullptr);
    // The unresolved external gets no node; its event is skipped.
    EXPECT_EQ(inst.Slot(3).Pointer(), nullptr);
    EXPECT_EQ(inst.FindNode("EXT_gone"), nullptr);
    inst.Advance(256);
    EXPECT_EQ(Codes(inst), std::vector<uint32_t>{1});
    // OBJ_b wins over OBJ_a because it comes earlier in channel order.
    EXPECT_EQ(inst.FindNode("OBJ_?"), b);
    EXPECT_EQ(inst.FindNode("OBJ_c"), nullptr);  // not animated
    CPointerTable list;
    list.Reset(0);
    inst.FindNodes("*", &list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.PointerAt(0), b);
    // The material channel is listed through its material slot, with the material kind as its
    // value.
    EXPECT_EQ(list.PointerAt(1), &inst.MaterialSlots()[0]);
    EXPECT_EQ(list.ValueAt(1), kKindMaterial);
    EXPECT_EQ(list.PointerAt(2), inst.FindNode("OBJ_a"));
    inst.FindNodes("OBJ_*", &list);
    EXPECT_EQ(list.Count(), 3);
}

TEST(ModelInstance, FrameRecordsSetVisibilityTransformsAndCamera)
{
    auto f = LoadScene(R"(
file REC.QMS
subfile "_REC"
object OBJ_ghost model MDL_box
extras OBJ_ghost flags 2
dummy DMY_mark
camera CAM_eye
model MDL_box meshes 1
hitmesh HIT_box target MDL_box
group 0
tri 0 0 0 1 0 0 0 1 0
endmesh
animation ANM_rec frames 4
frame 1
object OBJ_ghost t 0 0 0 show 1
object DMY_mark t 5 0 0 r 0 0 90
camera CAM_eye pos 0 0 10 angles 0 0 0 fov 60
frame 2
object OBJ_ghost t 1 0 0 show 0 alpha 2
stop
endanim
end
)");
    uint32_t before = CCollisionMesh::ListCount();
    {
        CModelInstance inst;
        inst.SetAnimation(Find<AnimationRecord>(*f, "ANM_rec"));
        auto* ghost = static_cast<CObjectNode*>(inst.FindNode("OBJ_ghost"));
        ASSERT_TRUE(ghost && ghost->mesh && ghost->mesh->collision);
        ASSERT_TRUE(inst.Camera());
        inst.Advance(256);
        // Frame 1 shows the ghost at the origin, and the expected visibility is 1, not 2.
        EXPECT_EQ(ghost->visibility, 1);  // shown, but hidden at the origin
        DVec p = Apply(inst.FindNode("DMY_mark")->UpdateWorldMatrix(), {1, 0, 0});
        EXPECT_NEAR(p.x, 5, 1e-5);
        // The dummy's 90° turn about z takes (1, 0, 0) to (0, 1, 0), and the translation adds 5 on
        // x.
        EXPECT_NEAR(p.y, 1, 1e-5);
        EXPECT_EQ(inst.Camera()->fieldOfView, 60.0f);
        DVec eye = Apply(inst.Camera()->view, {0, 0, 10});
        // The view matrix takes the camera's position (0, 0, 10) to the origin.
        EXPECT_NEAR(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z, 0, 1e-6);
        inst.Advance(256);
        EXPECT_EQ(ghost->visibility, 2);
        // Frame 2's alpha of 2 is expected to come out as 1.
        EXPECT_EQ(ghost->localAlpha, 1.0f);

        inst.EnableCollision();
        EXPECT_EQ(CCollisionMesh::ListCount(), before + 1);
        inst.SetTransformZYX(plat::Vec3{0, 0, 50}, plat::Vec3{0, 0, 0});
        inst.UpdateCollisionTransforms();
        // The collision world matrix joins the ghost's frame 2 translation (x = 1) with the
        // instance's z = 50.
        EXPECT_EQ(ghost->mesh->collision->world.m[3][0], 1);
        EXPECT_EQ(ghost->mesh->collision->world.m[3][2], 50);
        inst.SetObjectsShown(false);
        EXPECT_FALSE(ghost->objectFlags & CObjectNode::kShown);
    }
    EXPECT_EQ(CCollisionMesh::ListCount(), before);
}

TEST(ModelInstance, SkinnedMeshesAndMaterialSlotsKeepTheirLimits)
{
    std::string d = "file SKIN.QMS\nsubfile \"_SKIN\"\nmodel MDL_skin flags 2 meshes 1\n";
    std::string clump = "clump CMP_skel children";
    std::string keys;
    // The scene has 65 objects, each with the skinned model, each a clump child and each keyed, so
    // all 65 become channels.
    for (int i = 0; i < 65; ++i) {
        std::string name = "OBJ_" + std::to_string(i);
        d += "object " + name + " model MDL_skin\n";
        clump += " " + name;
        keys += "keys object " + name + "\ntranslation const " + std::to_string(i) + " 0 0\nendkeys\n";
    }
    d += clump + "\nanimation ANM_skin frames 2\n" + keys + "frame 1\nstop\nendanim\nend\n";
    auto f = LoadScene(d);
    LogCapture log;
    CModelInstance inst;
    inst.SetAnimation(Find<AnimationRecord>(*f, "ANM_skin"));
    ASSERT_EQ(inst.ChannelCount(), 65u);
    int withBones = 0;
    for (size_t i = 0; i < 65; ++i) {
        auto* o = static_cast<CObjectNode*>(inst.Slot(i).scene);
        ASSERT_TRUE(o && o->mesh);
        if (o->mesh->bones.empty())
            continue;
        ++withBones;
        ASSERT_EQ(o->mesh->bones.size(), 65u);
        EXPECT_EQ(o->mesh->bones[7], inst.FindNode("OBJ_7"));
    }
    // 64 objects get a 65-entry bone table indexed like the channels. One object gets none, and
    // one line is logged for it.
    EXPECT_EQ(withBones, 64);
    EXPECT_EQ(log.lines.size(), 1u);

    MaterialSlot slot;
    std::vector<MaterialState> states(17);
    for (auto& s : states)
        EXPECT_EQ(slot.Add(&s), &s != &states.back());
    // Adding a state that is already in the slot returns true without adding a copy.
    EXPECT_TRUE(slot.Add(&states[0]));  // already there
    EXPECT_EQ(slot.states.size(), MaterialSlot::kMaxStates);
}

} // namespace

namespace {

TEST(ModelInstance, HugeFrameCountsAndStepsStayInRange)
{
    auto f = LoadScene(R"(
file HUGE.QMS
subfile "_HUGE"
object OBJ_a
animation ANM_huge frames 4000000000
frame 1
event OBJ_a 1 1
stop
endanim
end
)");
    CModelInstance inst;
    inst.SetAnimation(Find<AnimationRecord>(*f, "ANM_huge"));
    // A step of 0xFFFFFFFF is clamped to INT32_MAX, which is frame 8388607 with fraction 255. The
    // move still reaches the stop marker, so Advance reports the end and frame 1's event is
    // queued.
    EXPECT_EQ(inst.Advance(0xFFFFFFFFu), 1);
    EXPECT_EQ(inst.Position(), uint32_t(INT32_MAX));
    EXPECT_EQ(inst.Frame(), INT32_MAX >> 8);
    EXPECT_EQ(inst.Fraction(), 255);
    EXPECT_EQ(inst.PendingEvents().size(), 1u);
    EXPECT_EQ(inst.Advance(256), 1);
    // Seeking to 0 clears the ended state and returns 0.
    EXPECT_EQ(inst.Seek(0), 0);
    EXPECT_EQ(inst.Position(), 0u);
}

} // namespace

namespace {

// The pose the key tracks give an object, worked out the plain way: every track advanced, then
// scale times rotation with the translation in the fourth row.
struct PlainPose {
    // Rewinds all eight tracks, so the first Step gives the same pose the instance takes when
    // bound.
    explicit PlainPose(const KeySet& keys) : keys(keys)
    {
        for (int t = 0; t < 8; ++t)
            RewindTrack(keys.tracks[t], states[t]);
    }
    void Step(int32_t step)
    {
        for (int t = 0; t < 8; ++t)
            v[t] = AdvanceTrack(keys.tracks[t], states[t], step);
        plat::Mat4 scale;
        plat::MatrixScaling(&scale, v[2].v[0], v[2].v[1], v[2].v[2]);
        // The local matrix is the scale matrix times track 1's rotation matrix, and the
        // translation from track 0 goes into the fourth row.
        plat::MatrixMultiply(&local, &scale, &v[1].m);
        for (int i = 0; i < 3; ++i)
            local.m[3][i] = v[0].v[i];
    }
    const KeySet& keys;
    TrackState states[8];
    TrackValue v[8];
    plat::Mat4 local;
};

// Floats are compared by their bytes, so even a difference in the last bit fails the check.
bool SameBits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

} // namespace

// Tracks without keys are worked out once at the bind; every pose stays the one the plain walk of
// all tracks gives, bit for bit, whichever tracks carry keys and however far a step goes.
TEST(ModelInstance, KeyedPosesMatchThePlainTrackWalk)
{
    auto f = LoadScene(R"(
file KEYS.QMS
subfile "_KEYS"
object OBJ_move
object OBJ_fixed
object OBJ_turn
object OBJ_grow
object OBJ_bare
light LGT_lamp type 4
animation ANM_keys frames 40
keys object OBJ_move
translation key 0 0 0 0 key 39 -30 7.5 0.1
rotation const 10 -20 33
scale const 1.5 -2 0.25
alpha key 3 1 key 30 0.2
endkeys
keys object OBJ_fixed
translation const 5 6 7
rotation const 0 0 90
scale const 2 2 2
alpha const 0.5
endkeys
keys object OBJ_turn
rotation key 0 0 0 0 key 13 45 0 -170 key 39 0 90 170
scale const -1 1 3
endkeys
keys object OBJ_grow
translation const 1 2 3
rotation const 30 0 0
scale key 2 1 1 1 key 20 0.5 4 -3
endkeys
keys object OBJ_bare
endkeys
keys point LGT_lamp
position key 0 1 2 3 key 39 4 5 6
colour const 0x00FF8000
intensity key 0 1.0 key 20 0.0
inner const 2
outer const 20
endkeys
frame 39
stop
endanim
end
)");
    AnimationRecord* anim = Find<AnimationRecord>(*f, "ANM_keys");
    ASSERT_TRUE(anim);
    CModelInstance inst;
    inst.SetAnimation(anim);
    ASSERT_TRUE(inst.IsBound());
    struct Watched {
        const char* name;
        CSceneNode* node;
        PlainPose plain;
    };
    std::vector<Watched> watched;
    // Each channel with a key set gets a plain walker. The empty OBJ_bare block counts, which
    // makes 5 objects plus the lamp.
    for (size_t c = 0; c < anim->channels.size(); ++c) {
        const char* name = anim->channels[c].entry->name;
        if (anim->channels[c].keys)
            watched.push_back(Watched{name, inst.FindNode(name), PlainPose(*anim->channels[c].keys)});
    }
    ASSERT_EQ(watched.size(), 6u);
    auto expectSame = [&](int32_t step) {
        for (Watched& w : watched) {
            SCOPED_TRACE(std::string(w.name) + " after a step of " + std::to_string(step));
            ASSERT_TRUE(w.node);
            w.plain.Step(step);
            // For an object, the walker compares the local matrix and track 3 as alpha. For the
            // point light, it compares track 0 as position, 2 as colour, 3 as intensity and 5 as
            // the outer radius.
            if (w.plain.keys.tag == kKeysObject) {
                EXPECT_TRUE(SameBits(&w.node->local, &w.plain.local, sizeof w.plain.local));
                EXPECT_TRUE(SameBits(&w.node->localAlpha, &w.plain.v[3].v[0], sizeof(float)));
            } else {
                auto* lamp = static_cast<CPointLight*>(w.node);
                EXPECT_TRUE(SameBits(&lamp->local.m[3][0], w.plain.v[0].v, 3 * sizeof(float)));
                EXPECT_TRUE(SameBits(lamp->colour, w.plain.v[2].v, 3 * sizeof(float)));
                EXPECT_TRUE(SameBits(&lamp->intensity, &w.plain.v[3].v[0], sizeof(float)));
                EXPECT_EQ(lamp->outer, w.plain.v[5].v[0]);
            }
        }
    };
    // A step of 0 on the fresh walkers matches the pose the bind produced.
    expectSame(0); // the bind's first pose
    // The steps include zero, a partial frame, a multi-frame jump and one running past the last
    // key at frame 39.
    for (uint32_t step : {256u, 100u, 1000u, 7u, 0u, 2560u, 256u, 3333u})
        inst.Advance(step), expectSame(int32_t(step));
}
