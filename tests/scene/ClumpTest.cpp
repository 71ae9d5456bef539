/*
 * Loads a small scene description and checks the clump node built from its clump record. It covers
 * which children get nodes and how their parents are wired, including around an external reference
 * that resolves only after another file is loaded. It also covers pattern search over the
 * children, alpha passed down the tree, and collision meshes that register and follow the clump's
 * transform. LoadScene parses each text and Find picks a record by name.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "app/PointerTable.h"
#include "model/ClumpNode.h"
#include "model/ObjectNode.h"

namespace {

const char* kScene = R"(
file SCENE.QMS
subfile "_SCENE"
subfile "#FAR"
entry FARAWAY sub 1
object OBJ_root model MDL_box
object OBJ_arm parent OBJ_root
object OBJ_hand parent OBJ_arm
extras OBJ_hand flags 1
dummy DMY_tip
sequence SEQ_fire a 1 b 2 triples 1 2 3
material MAT_skin
external EXT_far parent OBJ_hand target FARAWAY
object OBJ_late parent EXT_far
model MDL_box meshes 1
hitmesh HIT_box target MDL_box
group 0
tri 0 0 0 1 0 0 0 1 0
endmesh
clump CMP_all children OBJ_root OBJ_arm OBJ_hand DMY_tip SEQ_fire MAT_skin EXT_far OBJ_late
end
)";

const char* kFar = R"(
file FAR.QMS
subfile "_FAR"
object FARAWAY
end
)";

TEST(ClumpNode, ChildrenParentsAndEmptyPlaces)
{
    auto f = LoadScene(kScene);
    auto* rec = Find<ClumpRecord>(*f, "CMP_all");
    ASSERT_TRUE(rec);
    // Flag bit 1 on the record stays set while EXT_far's target lies in a file that is not loaded.
    EXPECT_TRUE(rec->flags & 1);  // the external child is not resolved yet
    COwnerTag tag(2, 5, 1, 3);
    CClumpNode clump(tag, rec);
    ASSERT_EQ(clump.ChildCount(), 8u);
    // The children are expected in the clump line's order. MAT_skin and EXT_far get no node, so
    // their kind reads as 0.
    const uint16_t kinds[8] = {kKindObject, kKindObject, kKindObject, kKindDummy, kKindSequence, 0, 0, kKindObject};
    for (uint32_t i = 0; i < 8; ++i) {
        CSceneNode* c = clump.Child(i);
        EXPECT_EQ(c ? c->kind : 0, kinds[i]) << i;
    }
    EXPECT_EQ(clump.Child(0)->parent, &clump);
    EXPECT_EQ(clump.Child(1)->parent, clump.Child(0));
    EXPECT_EQ(clump.Child(2)->parent, clump.Child(1));
    // DMY_tip names no parent, so it hangs directly from the clump.
    EXPECT_EQ(clump.Child(3)->parent, &clump);
    // Its parent is the empty place of the unresolved external: it hangs from the clump.
    EXPECT_EQ(clump.Child(7)->parent, &clump);

    auto* root = static_cast<CObjectNode*>(clump.Child(0));
    // Only OBJ_root names a model, and MDL_box has a hit mesh, so only the root gets a mesh with a
    // collision part. That part carries the clump's owner tag.
    ASSERT_TRUE(root->mesh);
    EXPECT_EQ(root->visibility, 3);
    EXPECT_TRUE(root->objectFlags & CObjectNode::kShown);
    ASSERT_TRUE(root->mesh->collision);
    EXPECT_EQ(root->mesh->collision->owner, tag);
    EXPECT_EQ(static_cast<CObjectNode*>(clump.Child(1))->mesh, nullptr);
    EXPECT_EQ(static_cast<CObjectNode*>(clump.Child(1))->visibility, 0);

    // Alpha: the hand takes its parent's.
    clump.SetAlpha(0.5f);
    EXPECT_EQ(clump.Child(1)->worldAlpha, 0.5f);
    // The hand's computed alpha is expected to be 0.5 × 0.5 = 0.25, one step further down than the
    // arm's 0.5.
    EXPECT_NEAR(clump.Child(2)->ComputeWorldAlpha(), 0.25f, 1e-6);

    // Once the far file is loaded, a new clump finds the external child.
    auto far = LoadScene(kFar);
    // Loading the far file clears the flag on the same record. A clump built afterwards finds
    // FARAWAY, gives it an object node at index 6 under OBJ_hand, and OBJ_late then hangs from it.
    EXPECT_FALSE(rec->flags & 1);
    CClumpNode again(tag, rec);
    ASSERT_TRUE(again.Child(6));
    EXPECT_EQ(again.Child(6)->kind, kKindObject);
    EXPECT_EQ(again.Child(6)->parent, again.Child(2));
    EXPECT_EQ(again.Child(7)->parent, again.Child(6));
}

TEST(ClumpNode, FindNodesByPattern)
{
    auto f = LoadScene(kScene);
    CClumpNode clump(COwnerTag(), Find<ClumpRecord>(*f, "CMP_all"));
    // FindNodes returns the first child in clump order whose name matches. "*" matches any run of
    // characters and "?" matches one character, so OBJ_* gives OBJ_root.
    EXPECT_EQ(clump.FindNodes("OBJ_*"), clump.Child(0));
    EXPECT_EQ(clump.FindNodes("OBJ_h?nd"), clump.Child(2));
    EXPECT_EQ(clump.FindNodes("DMY_tip"), clump.Child(3));
    EXPECT_EQ(clump.FindNodes("MAT_skin"), nullptr);  // no node
    EXPECT_EQ(clump.FindNodes("EXT*"), nullptr);       // unresolved: an empty place
    CPointerTable list;
    list.Reset(0);
    EXPECT_EQ(clump.FindNodes("*", &list), nullptr);
    // With a list, every match is collected: the 8 children minus the 2 empty places leave 6. Each
    // entry stores the node and its kind.
    ASSERT_EQ(list.Count(), 6);
    EXPECT_EQ(list.PointerAt(3), clump.Child(3));
    EXPECT_EQ(list.ValueAt(3), kKindDummy);
    EXPECT_EQ(list.PointerAt(5), clump.Child(7));
    clump.FindNodes("OBJ_*", &list);  // already listed: not added again
    EXPECT_EQ(list.Count(), 6);
}

TEST(ClumpNode, CollisionMeshesFollowTheClump)
{
    auto f = LoadScene(kScene);
    // The collision list count is global, so the test measures changes against the count before
    // the clump exists.
    uint32_t before = CCollisionMesh::ListCount();
    {
        CClumpNode clump(COwnerTag(), Find<ClumpRecord>(*f, "CMP_all"));
        CCollisionMesh* mesh = static_cast<CObjectNode*>(clump.Child(0))->mesh->collision.get();
        clump.EnableCollision();
        EXPECT_EQ(CCollisionMesh::ListCount(), before + 1);
        EXPECT_EQ(mesh->transformMode, 0u);
        // EnableCollisionAs on a mesh that is already registered does not add it again. It only
        // changes the transform mode.
        clump.EnableCollisionAs(3);
        EXPECT_EQ(CCollisionMesh::ListCount(), before + 1);
        EXPECT_EQ(mesh->transformMode, 3u);
        EXPECT_EQ(mesh->block->triangleCount, 1u);

        clump.SetTransformZYX(plat::Vec3{10, 20, 30}, plat::Vec3{0, 0, 0});
        clump.UpdateCollisionTransforms(&clump);
        // A translation of (10, 20, 30) puts 20 in the world matrix's fourth row and its negative,
        // -20, in the inverse.
        EXPECT_EQ(mesh->world.m[3][1], 20);
        EXPECT_EQ(mesh->inverse.m[3][1], -20);
        plat::Mat4 m;
        plat::MatrixScaling(&m, 2, 2, 2);
        clump.SetCollisionMatrix(m);
        // A uniform scale of 2 inverts to 0.5.
        EXPECT_EQ(mesh->inverse.m[0][0], 0.5f);
        clump.Draw();
        // Drawing is expected to clear the dirty flag of child nodes.
        EXPECT_EQ(clump.Child(1)->dirty, 0);

        clump.DisableCollision();
        EXPECT_EQ(CCollisionMesh::ListCount(), before);
        // Collision is left enabled on purpose, so the closing check shows the clump's destruction
        // removes the mesh from the list.
        clump.EnableCollision();
    }
    // A mesh that goes unregisters itself.
    EXPECT_EQ(CCollisionMesh::ListCount(), before);
}

TEST(ClumpNode, NullRecordMakesAnEmptyClumpAndSaysSo)
{
    LogCapture log;
    CClumpNode clump(COwnerTag(), nullptr);
    EXPECT_EQ(clump.ChildCount(), 0u);
    EXPECT_EQ(clump.FindNodes("*"), nullptr);
    clump.Draw();
    clump.EnableCollision();
    // Only one log line is expected for the null record, however many calls follow on the empty
    // clump.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("clump"), std::string::npos);

    CMeshInstance mesh(COwnerTag(), nullptr);
    EXPECT_EQ(mesh.collision, nullptr);
    EXPECT_EQ(mesh.bounds, nullptr);
    EXPECT_EQ(log.lines.size(), 2u);
}

} // namespace
