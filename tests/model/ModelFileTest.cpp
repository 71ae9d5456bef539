/*
 * Builds model files from a text description with test-support helpers, then checks what the
 * loader makes of each chunk. The chunks cover names, linked records, companions, slot tables,
 * version-dependent fields and hit-mesh triangles, whose values are compared with a
 * double-precision recomputation. Loaded files can be found by name, and their entries refer
 * across files through '#' sub-file names. Loading a defining file resolves the open references in
 * files loaded earlier, and unloading it reopens them. The malformed-file cases expect the
 * bad-model loader code. The last test feeds the parser through a ring of blocks written from
 * another thread.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <thread>

#include "ModelTestSupport.h"
#include "model/LightNode.h"
#include "model/LoaderStatus.h"
#include "model/MaterialState.h"

namespace {

// One of every chunk kind the reader knows.
const char* kEveryChunk = R"(
file "EVERY.QMS"
version 256
framebound 40
words 7 8 9
subfile "_EVERY"
hook
palette PAL colours 0xFF0000FF 0xFF00FF00
texture TEX palette PAL format 5 1 levels 64 32 32 16
material MAT texture TEX value 0.25 base 100 200
material MAT texture - value 9 base 1 1
camera CAM
light SUN type 1
light LAMP type 4
light ODD type 9
extras ROOT flags 3 linked ARM ref2 SUN ref3 CAM
object ROOT model BODY
object ARM parent ROOT model ARMMESH model2 BODY
extras ARM flags 2
model BODY value 1.5 flags 0x1FF meshes 3 mode 7 value2 11
model ARMMESH flags 8
model EMPTY meshes 0
bounds BOX target BODY min -1 -2 -3 max 1 2 5
clump SKEL children ROOT ARM TIP
dummy TIP ref ARM
sequence SEQ ref MAT a 1 b 2 c 3 d 4 e 5 f 6 g 7 triples 1 2 3 4 5 6
clump SEQCLUMP children SEQ ROOT
external EXTARM parent ROOT target ARM
chunk1000 C10 values 1 2 3
chunk1100 C11 values 1 2 3
chunk1200 C12 values 1 2 3 4
point SPAWN 1 2 3
placement GATE 4 5 6 90 -45 180
slots 0:- 0:KNOB 1:GLOW 1:-
slotvalues GLOW values 1 2 3 4 5 6 bytes 7 8 word 9
slotvalues - values 9 9 9 9 9 9 bytes 1 1 word 1
link CHAIN ref ROOT
link LOOSE ref -
chunk2200 1 2 2 3
hitmesh FLOOR target BODY
group 1
tri 0 0 0 1 0 0 0 1 0
endmesh
animation IDLE frames 10
frame 1
stop
endanim
end 40
)";

// Checks one file that holds one chunk of every kind the reader knows, so that links between
// entries resolve within a single file.
TEST(ModelFile, ReadsEveryChunkKind)
{
    auto f = LoadQmsText(kEveryChunk);
    EXPECT_STREQ(f->Name(), "EVERY.QMS");
    EXPECT_EQ(f->Version(), 256);
    EXPECT_EQ(f->FrameBound(), 40u);
    // The last frame is the frame bound minus one: 40 gives 39.
    EXPECT_EQ(f->LastFrame(), 39u);
    EXPECT_EQ(f->HeaderWords(), (std::vector<uint32_t>{7, 8, 9}));
    EXPECT_EQ(f->ParseState(), 2);
    EXPECT_EQ(f->Status(), CModelFile::kStatusHeader | CModelFile::kStatusComplete | CModelFile::kStatus2200);
    // Chunks 0x1100 and 0x1200 only set the kind: their entries stay open, and so the file's flag.
    EXPECT_NE(f->Flags() & CModelFile::kFlagUnresolved, 0u);
    for (uint32_t i = 0; i < f->EntryCount(); ++i) {
        const ModelObjectEntry* e = f->Entry(i);
        EXPECT_EQ(e->unresolved, e->kind == kKind1100 || e->kind == kKind1200) << e->name;
    }
    // Lookup by file name is case-sensitive: the lower-case name finds nothing.
    EXPECT_EQ(FindModelFile("EVERY.QMS"), f.get());
    EXPECT_EQ(FindModelFile("every.qms"), nullptr);

    auto* pal = FindAs<PaletteRecord>(*f, "PAL");
    auto* tex = FindAs<TextureRecord>(*f, "TEX");
    ASSERT_TRUE(pal && tex);
    // Named references such as "palette PAL" are stored as pointers to the named entry.
    EXPECT_EQ(tex->palette, pal->entry);
    EXPECT_EQ(tex->format, 5);
    // The four level numbers 64 32 32 16 make two levels, and the second begins with 32.
    ASSERT_EQ(tex->levels.size(), 2u);
    EXPECT_EQ(tex->levels[1][0], 32);

    // The second material chunk finds the entry defined and changes nothing.
    auto* mat = FindAs<MaterialRecord>(*f, "MAT");
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->texture, tex->entry);
    EXPECT_FLOAT_EQ(mat->value, 0.25f);
    EXPECT_EQ(mat->baseU, 100);
    // The material entry's companion holds the material together with its texture, palette and
    // value.
    auto* state = static_cast<MaterialState*>(mat->entry->companion);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->texture, tex);
    EXPECT_EQ(state->palette, pal);
    EXPECT_EQ(state->material, mat);
    EXPECT_FLOAT_EQ(state->value, 0.25f);

    auto* sun = FindAs<LightRecord>(*f, "SUN");
    ASSERT_TRUE(sun);
    EXPECT_EQ(sun->type, 1);
    auto* node = static_cast<CLightNode*>(sun->entry->companion);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->Record(), sun);
    EXPECT_EQ(FindAs<LightRecord>(*f, "ODD")->entry->companion, nullptr);  // no light class for type 9
    EXPECT_TRUE(FindAs<CameraRecord>(*f, "CAM"));

    // Extras before the object are folded in; extras after it are stored straight away.
    auto* root = FindAs<ObjectRecord>(*f, "ROOT");
    auto* arm = FindAs<ObjectRecord>(*f, "ARM");
    ASSERT_TRUE(root && arm);
    EXPECT_EQ(root->objectFlags, 3u);
    EXPECT_STREQ(root->linked->name, "ARM");
    EXPECT_EQ(root->ref2, sun->entry);
    EXPECT_STREQ(root->ref3->name, "CAM");
    EXPECT_EQ(arm->objectFlags, 2u);
    EXPECT_EQ(arm->parent, root->entry);

    auto* body = FindAs<ModelRecord>(*f, "BODY");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->flags, 0x1FF);
    EXPECT_EQ(body->mode, 3);
    EXPECT_EQ(body->value2, 11);
    EXPECT_EQ(body->subMeshCount, 3);
    EXPECT_FLOAT_EQ(body->value, 1.5f);
    // Bounds moved into the model; the bounds entry keeps no record.
    EXPECT_FLOAT_EQ(body->boundsMin.z, -3);
    EXPECT_FLOAT_EQ(body->boundsMax.z, 5);
    // The centre is the midpoint of the bounds: z = (-3 + 5) / 2 = 1, with w set to 1.
    EXPECT_FLOAT_EQ(body->boundsCentre.z, 1);
    EXPECT_FLOAT_EQ(body->boundsCentre.w, 1);
    EXPECT_EQ(f->FindObject("BOX"), nullptr);
    EXPECT_EQ(f->List(CModelFile::kListBounds), nullptr);
    EXPECT_STREQ(body->hitMesh->name, "FLOOR");
    // A model without sub-meshes is defined without a record.
    EXPECT_EQ(f->FindObject("EMPTY"), nullptr);

    auto* skel = FindAs<ClumpRecord>(*f, "SKEL");
    ASSERT_TRUE(skel);
    // ARM's model is a part of its parent (flag 8): ROOT takes it as second model, ARM leaves the clump.
    ASSERT_EQ(skel->children.size(), 2u);
    EXPECT_STREQ(skel->children[0]->name, "ROOT");
    EXPECT_STREQ(skel->children[1]->name, "TIP");
    EXPECT_EQ(skel->parentMap, (std::vector<uint16_t>{0xFFFF, 0xFFFF}));
    EXPECT_STREQ(root->model2->name, "ARMMESH");
    EXPECT_EQ(skel->flags & 1, 0u);
    EXPECT_EQ(body->clumpObjects, &skel->children);  // skinned: flag bits 1, 2
    // A clump led by a sequence is dropped.
    EXPECT_EQ(f->FindObject("SEQCLUMP"), nullptr);

    auto* dummy = FindAs<DummyRecord>(*f, "TIP");
    ASSERT_TRUE(dummy);
    EXPECT_EQ(dummy->ref, arm->entry);
    auto* seq = FindAs<SequenceRecord>(*f, "SEQ");
    ASSERT_TRUE(seq);
    EXPECT_EQ(seq->k, 2);
    EXPECT_EQ(seq->g, 7u);
    // The six triple numbers form two triples, and the second triple ends in 6.
    EXPECT_EQ(seq->triples[1][2], 6);

    // A pattern ending in '*' finds the external entry whose name starts with "EXT".
    auto* ext = static_cast<ExternalRecord*>(f->FindObject("EXT*"));
    ASSERT_TRUE(ext);
    EXPECT_EQ(ext->target, arm->entry);
    EXPECT_EQ(f->FindObject("EXTARM"), ext);  // "EXT" patterns name external entries themselves
    EXPECT_STREQ(ext->entry->name, "EXTARM");

    // The 0x1000, 0x1100 and 0x1200 chunks leave no record to find by name.
    for (const char* name : {"C10", "C11", "C12"})
        EXPECT_EQ(f->FindObject(name), nullptr);

    auto* spawn = FindAs<PointRecord>(*f, "SPAWN");
    ASSERT_TRUE(spawn);
    EXPECT_FLOAT_EQ(spawn->position.y, 2);
    EXPECT_FLOAT_EQ(spawn->position.w, 1);
    auto* gate = FindAs<PlacementRecord>(*f, "GATE");
    ASSERT_TRUE(gate);
    // Angles are given in degrees in the file and stored in radians.
    EXPECT_FLOAT_EQ(gate->angles[0], 90 * 0.017453292f);
    EXPECT_FLOAT_EQ(gate->angles[1], -45 * 0.017453292f);

    // Slots: the file gives both defaults (ref '-'), so slot numbers follow the file's order.
    const SlotTable* slots = f->Slots();
    ASSERT_TRUE(slots);
    EXPECT_EQ(slots->count0, 2);  // n0 - z0 + 1
    EXPECT_EQ(slots->count1, 2);
    EXPECT_EQ(slots->total, 4);
    ASSERT_TRUE(slots->default0 && slots->default1);
    EXPECT_EQ(slots->default0->slot, 0);  // the entry "0:-"
    auto* knob = static_cast<SlotKind0Record*>(f->FindObject("KNOB"));
    ASSERT_TRUE(knob);
    // The file order 0:-, 0:KNOB, 1:GLOW, 1:- gives slots 0, 1, 2 and 3.
    EXPECT_EQ(knob->slot, 1);
    EXPECT_EQ(knob->entry->kind, kKindSlotTable);
    auto* glow = FindAs<SlotRecord>(*f, "GLOW");
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->slot, 2);
    EXPECT_EQ(glow->values[5], 6);
    EXPECT_EQ(glow->byte1, 8);
    EXPECT_EQ(glow->word, 9u);
    EXPECT_EQ(slots->default1->slot, 3);
    EXPECT_EQ(slots->default1->values[0], 9);

    auto* chain = FindAs<LinkRecord>(*f, "CHAIN");
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->ref, root->entry);
    // A '-' reference is stored as null.
    EXPECT_EQ(FindAs<LinkRecord>(*f, "LOOSE")->ref, nullptr);

    auto* idle = FindAs<AnimationRecord>(*f, "IDLE");
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->frameCount, 10u);
}

// When no '-' entries are given, the defaults take slots 0 and 1, and the file's entries follow in
// file order.
TEST(ModelFile, SlotTableDefaultsWhenTheFileGivesNone)
{
    auto f = LoadQmsText("file S.QMS\nslots 1:A 0:B\nend\n");
    const SlotTable* s = f->Slots();
    ASSERT_TRUE(s && s->default0 && s->default1);
    EXPECT_EQ(s->default0->slot, 0);
    EXPECT_EQ(s->default1->slot, 1);
    EXPECT_EQ(FindAs<SlotRecord>(*f, "A")->slot, 2);
    // The lambda reads the stored 32-bit word as a float, and the test expects the default to be
    // 1000.0f.
    EXPECT_FLOAT_EQ([&] { float v; uint32_t w = FindAs<SlotRecord>(*f, "A")->word; std::memcpy(&v, &w, 4); return v; }(),
                    1000.0f);
    EXPECT_EQ(static_cast<SlotKind0Record*>(f->FindObject("B"))->slot, 3);
}

TEST(ModelFile, VersionBranches)
{
    // Before 150 objects have no second model; before 256 model flags keep their low byte only.
    auto v149 = LoadQmsText(R"(
file V149.QMS
version 149
object ROOT model BODY
model BODY flags 0x1FF
texture T levels 8 8
palette P colours 1 2
end)");
    EXPECT_EQ(FindAs<ObjectRecord>(*v149, "ROOT")->model2, nullptr);
    EXPECT_EQ(FindAs<ModelRecord>(*v149, "BODY")->flags, 0xFF);
    // At version 149, the two level numbers yield a single level; compare the two levels read at
    // version 256.
    EXPECT_EQ(FindAs<TextureRecord>(*v149, "T")->levels.size(), 1u);

    // The palette line here has no colours.
    auto v143 = LoadQmsText("file V143.QMS\nversion 143\ntexture T levels 4 2\npalette P\npoint X 1 2 3\nend\n");
    ASSERT_TRUE(FindAs<TextureRecord>(*v143, "T"));
    EXPECT_EQ(FindAs<TextureRecord>(*v143, "T")->levels[0][0], 4);
    EXPECT_FLOAT_EQ(FindAs<PointRecord>(*v143, "X")->position.z, 3);  // read after a misaligned chunk
}

// Expected values of a hit triangle, worked out in double precision here.
struct Expected {
    // Holds the unit normal, the plane offset d, the three edge lengths, the unit edge directions
    // and the expected surface class.
    double n[3], d, len[3], edge[3][3];
    uint32_t surface;
};

// Computes the normal as (v1-v0)×(v2-v0) normalised, and d = -n·v0, so points on the plane satisfy
// n·p + d = 0. Edge k runs from corner k to corner k+1. An elevation above 39.375 degrees is
// floor, below -45 is ceiling, and anything else is wall. For example, normals 40 degrees up are
// floor, 39 up and 44 down are wall, and 50 down is ceiling.
Expected Work(const double v[3][3])
{
    Expected e{};
    double a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = v[1][i] - v[0][i];
        b[i] = v[2][i] - v[0][i];
    }
    double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    double l = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    for (int i = 0; i < 3; ++i)
        e.n[i] = c[i] / l;
    e.d = -(e.n[0] * v[0][0] + e.n[1] * v[0][1] + e.n[2] * v[0][2]);
    for (int k = 0; k < 3; ++k) {
        const double* p = v[k];
        const double* q = v[(k + 1) % 3];
        double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
        e.len[k] = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int i = 0; i < 3; ++i)
            e.edge[k][i] = d[i] / e.len[k];
    }
    // Elevation of the normal above the ground plane (z is up).
    double degrees = std::atan2(e.n[2], std::hypot(e.n[0], e.n[1])) * 180.0 / 3.141592653589793;
    e.surface = degrees > 39.375 ? kSurfaceFloor : degrees < -45.0 ? kSurfaceCeiling : kSurfaceWall;
    return e;
}

TEST(ModelFile, HitMeshTriangles)
{
    // Triangles chosen around the class limits: 40 and 39 degree slopes, 44 and 50 degree overhangs.
    const double tris[][3][3] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},                     // floor, normal +z
        {{0, 0, 2}, {0, 1, 2}, {1, 0, 2}},                     // ceiling, normal -z
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}},                     // wall
        {{0, 0, 0}, {1, 0, std::tan(50 * 3.141592653589793 / 180)}, {0, 1, 0}},  // normal 40 deg up
        {{0, 0, 0}, {1, 0, std::tan(51 * 3.141592653589793 / 180)}, {0, 1, 0}},  // normal 39 deg up
        {{0, 0, 0}, {0, 1, 0}, {1, 0, std::tan(46 * 3.141592653589793 / 180)}},  // normal 44 deg down
        {{0, 0, 0}, {0, 1, 0}, {1, 0, std::tan(40 * 3.141592653589793 / 180)}},  // normal 50 deg down
        {{3, -2, 7.5}, {-1, 4, 0.25}, {2, 2, -3}},
    };
    std::string desc = "file HIT.QMS\nmodel GROUND\nhitmesh HIT target GROUND\ngroup 0xE0000005\n";
    char line[512];
    for (int t = 0; t < 4; ++t) {
        // %.9g prints enough digits for each value to read back as the same float.
        std::snprintf(line, sizeof(line), "tri %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", tris[t][0][0],
                      tris[t][0][1], tris[t][0][2], tris[t][1][0], tris[t][1][1], tris[t][1][2], tris[t][2][0],
                      tris[t][2][1], tris[t][2][2]);
        desc += line;
    }
    // This triangle is collinear, so of the nine triangles written only eight are kept.
    desc += "tri 1 1 1 2 2 2 3 3 3\n";  // no area: dropped
    desc += "group 7\n";
    for (int t = 4; t < 8; ++t) {
        std::snprintf(line, sizeof(line), "tri %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", tris[t][0][0],
                      tris[t][0][1], tris[t][0][2], tris[t][1][0], tris[t][1][1], tris[t][1][2], tris[t][2][0],
                      tris[t][2][1], tris[t][2][2]);
        desc += line;
    }
    desc += "endmesh\nend\n";
    auto f = LoadQmsText(desc);
    auto* h = FindAs<HitMeshRecord>(*f, "HIT");
    ASSERT_TRUE(h);
    EXPECT_STREQ(h->target->name, "GROUND");
    EXPECT_STREQ(FindAs<ModelRecord>(*f, "GROUND")->hitMesh->name, "HIT");
    const HitTriangleBlock& b = h->block;
    ASSERT_EQ(b.triangleCount, 8u);
    ASSERT_EQ(b.triangles.size(), 8u);
    EXPECT_EQ(b.groupCount, 1u);

    // The table covers only the first seven triangles. The eighth is checked against Work alone.
    const uint32_t surfaces[] = {kSurfaceFloor, kSurfaceCeiling, kSurfaceWall, kSurfaceFloor,
                                 kSurfaceWall,  kSurfaceWall,    kSurfaceCeiling};
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (int t = 0; t < 8; ++t) {
        const HitTriangle& got = b.triangles[t];
        Expected e = Work(tris[t]);
        if (t < 7) {
            EXPECT_EQ(e.surface, surfaces[t]) << "the test's own table, triangle " << t;
        }
        // Triangles written under "group 0xE0000005" are expected to carry flags 5, and those
        // under "group 7" flags 7, each combined with its surface class.
        EXPECT_EQ(got.flags, (t < 4 ? 5u : 7u) | e.surface) << t;
        const float* n = &got.normal.x;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(n[i], e.n[i], 1e-6) << t;
            EXPECT_NEAR(got.length[i], e.len[i], 1e-5) << t;
            EXPECT_NEAR((&got.edge[0].x)[i], e.edge[0][i], 1e-6) << t;
            EXPECT_NEAR((&got.edge[1].x)[i], e.edge[1][i], 1e-6) << t;
            EXPECT_NEAR((&got.edge[2].x)[i], e.edge[2][i], 1e-6) << t;
            // Only the x coordinate of each corner is compared here.
            EXPECT_FLOAT_EQ((&got.v[i].x)[0], float(tris[t][i][0]));
            double mn = std::min({tris[t][0][i], tris[t][1][i], tris[t][2][i]});
            double mx = std::max({tris[t][0][i], tris[t][1][i], tris[t][2][i]});
            EXPECT_FLOAT_EQ((&got.min.x)[i], float(mn));
            EXPECT_FLOAT_EQ((&got.max.x)[i], float(mx));
            lo[i] = std::min(lo[i], mn);
            hi[i] = std::max(hi[i], mx);
        }
        EXPECT_NEAR(got.d, e.d, 1e-5) << t;
        EXPECT_EQ(got.normal.w, 1.0f);
        EXPECT_EQ(got.v[2].w, 1.0f);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ((&b.meshMin.x)[i], float(lo[i]));
        EXPECT_FLOAT_EQ((&b.meshMax.x)[i], float(hi[i]));
        EXPECT_FLOAT_EQ((&b.groupMax.x)[i], float(hi[i]));
    }
}

// A hit mesh with no groups defines no entry and leaves entry 1 with kind 0. The next chunk is
// still read.
TEST(ModelFile, HitMeshWithoutGroupsDefinesNothing)
{
    auto f = LoadQmsText("file G0.QMS\nhitmesh NONE total 6\nendmesh\npoint AFTER 1 1 1\nend\n");
    EXPECT_EQ(f->FindObject("NONE"), nullptr);
    EXPECT_TRUE(FindAs<PointRecord>(*f, "AFTER"));
    EXPECT_EQ(f->Entry(1)->kind, 0);
}

const char* kProps = R"(
file "PROPS.QMS"
subfile "_PROPS"
object SWORD model BLADE
model BLADE flags 8
material STEEL value 2
end
)";

// Refers to objects of PROPS.QMS through '#PROPS' entries.
const char* kHero = R"(
file "HERO.QMS"
subfile "_HERO"
subfile "#PROPS"
entry SWORD sub 1
entry STEEL sub 1
object HAND
external EXTSWORD parent HAND target SWORD
clump RIG children HAND SWORD
end
)";

// HERO.QMS is loaded before PROPS.QMS, so its '#PROPS' entries stay open until the defining file
// arrives.
TEST(ModelFile, CrossFileReferencesBothWaysThenUnloadAndReload)
{
    auto hero = LoadQmsText(kHero);
    EXPECT_NE(hero->Flags() & CModelFile::kFlagUnresolved, 0u);
    EXPECT_EQ(hero->FindObject("SWORD"), nullptr);  // through the external: target still open
    auto* rig = FindAs<ClumpRecord>(*hero, "RIG");
    ASSERT_TRUE(rig);
    // Bit 1 of the clump flags is set while its children are open and clears once they resolve.
    EXPECT_EQ(rig->flags & 1, 1u);

    // Loading the defining file resolves the older file's references (outward).
    auto propsBytes = BuildQms(kProps);
    auto props = LoadQms(propsBytes);
    EXPECT_EQ(hero->Flags() & CModelFile::kFlagUnresolved, 0u);
    auto* sword = FindAs<ObjectRecord>(*props, "SWORD");
    ASSERT_TRUE(sword);
    EXPECT_EQ(hero->FindObject("SWORD"), sword);
    EXPECT_EQ(hero->FindObject("SW*"), sword);
    EXPECT_EQ(rig->flags & 1, 0u);  // the clump's children now resolve
    ASSERT_EQ(rig->children.size(), 2u);

    // Unloading turns the references back into open ones, without touching freed records.
    props.reset();
    EXPECT_NE(hero->Flags() & CModelFile::kFlagUnresolved, 0u);
    EXPECT_EQ(hero->FindObject("SWORD"), nullptr);
    for (uint32_t i = 1; i < hero->EntryCount(); ++i) {
        ModelObjectEntry* e = hero->Entry(i);
        if (e->IsReference()) {
            EXPECT_TRUE(e->unresolved) << e->name;
            EXPECT_EQ(e->kind, 0) << e->name;
        }
    }

    // Loading it again resolves them once more; then the inward direction: a new referring file.
    props = LoadQms(propsBytes);
    auto* sword2 = FindAs<ObjectRecord>(*props, "SWORD");
    EXPECT_EQ(hero->FindObject("SWORD"), sword2);
    // Renames the file so the second load becomes a distinct file that refers to PROPS while PROPS
    // is already loaded.
    auto hero2 = LoadQmsText(std::string(kHero).replace(std::string(kHero).find("HERO.QMS"), 8, "HERO2.QM"));
    EXPECT_EQ(hero2->Flags() & CModelFile::kFlagUnresolved, 0u);
    EXPECT_EQ(hero2->FindObject("SWORD"), sword2);
    hero.reset();
    // Unloading the other referring file does not disturb hero2's references. Only unloading PROPS
    // reopens them.
    EXPECT_EQ(hero2->FindObject("SWORD"), sword2);
    props.reset();
    EXPECT_EQ(hero2->FindObject("SWORD"), nullptr);
}

// "sub n" selects the n-th subfile line, counting from 0. "#SHARED" matches A's "_SHARED" because
// names are compared after the first byte, while "#OTHER" does not match.
TEST(ModelFile, ReferenceMatching)
{
    auto a = LoadQmsText("file A.QMS\nsubfile \"_SHARED\"\nobject THING\nend\n");
    auto b = LoadQmsText("file B.QMS\nsubfile \"#SHARED\"\nsubfile \"#OTHER\"\nentry THING\nentry THING sub 1\nend\n");
    ModelObjectEntry* ref = b->Entry(1);
    ModelObjectEntry* def = a->Entry(1);
    EXPECT_TRUE(MatchEntryReference(ref, def));
    EXPECT_FALSE(MatchEntryReference(ref, ref));       // never another '#' entry
    EXPECT_FALSE(MatchEntryReference(b->Entry(2), def));  // sub-file names differ after the first byte
    EXPECT_FALSE(ref->unresolved);
    EXPECT_EQ(ref->kind, kKindObject);
    EXPECT_TRUE(b->Entry(2)->unresolved);
}

TEST(ModelFile, MalformedFilesFailCleanly)
{
    const std::string good = "file BAD.QMS\nobject ROOT\nmodel BODY\nend\n";
    const std::vector<uint8_t> bytes = BuildQms(good);
    ASSERT_EQ(ParseCode(bytes), 0);
    // Every cut of a good file fails with the format code, never more.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + ptrdiff_t(cut));
        EXPECT_EQ(ParseCode(part), kLoaderErrorBadModel) << "cut at " << cut;
    }
    struct Case {
        const char* what;
        std::string desc;
    };
    const Case cases[] = {
        {"unknown chunk", "file X.QMS\nraw 0x4242 1 2\nend\n"},
        {"object index past the table", "file X.QMS\nobject @1000\nend\n"},
        {"reference past the table", "file X.QMS\nobject ROOT parent @99999\nend\n"},
        {"huge clump child", "file X.QMS\nclump C children @4000000000\nend\n"},
        {"hit mesh total not the sum", "file X.QMS\nhitmesh H total 6\ngroup 0\ntri 0 0 0 1 0 0 0 1 0\nendmesh\nend\n"},
        {"slot values without slot table", "file X.QMS\nslotvalues - values 1 2 3 4 5 6\nend\n"},
        {"slot on an object", "file X.QMS\nobject ROOT\nslots 1:ROOT\nend\n"},
        {"slot kind 2", "file X.QMS\nraw 0x1700 1 2 0\nend\n"},
        {"no end chunk", "file X.QMS\nobject ROOT\nend\ntrailer 0\n"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = BuildQms(c.desc);
        if (std::string(c.what) == "no end chunk") {
            // Drop the end chunk's 12 bytes and the trailer: the rest stops short.
            b.resize(b.size() - 16);
        }
        EXPECT_EQ(ParseCode(b), kLoaderErrorBadModel) << c.what;
    }
    // A hit-mesh group whose count is not a multiple of three.
    std::vector<uint8_t> h = BuildQms("file X.QMS\nhitmesh H\ngroup 0\ntri 0 0 0 1 0 0 0 1 0\nendmesh\nend\n");
    // Body of the hit mesh starts after the header and index; patch V and v (both 3) to 4.
    std::vector<uint8_t> pattern3 = {3, 0, 0, 0};
    int patched = 0;
    // Scans for 4-byte-aligned words equal to 3 past byte 100, beyond the header and index, and
    // sets the first two to 4. The patched count confirms both words were found.
    for (size_t i = 0; i + 8 < h.size() && patched < 2; ++i)
        if (std::memcmp(&h[i], pattern3.data(), 4) == 0 && i % 4 == 0 && i > 100) {
            h[i] = 4;
            ++patched;
        }
    EXPECT_EQ(patched, 2);
    EXPECT_EQ(ParseCode(h), kLoaderErrorBadModel);

    // Unterminated names.
    std::vector<uint8_t> n = bytes;
    // Fills 32 bytes from offset 12 with 'A', so no zero byte ends a name there.
    std::memset(&n[12], 'A', 32);
    EXPECT_EQ(ParseCode(n), kLoaderErrorBadModel);
}

TEST(ModelFile, StreamedThroughBlocksFromAnotherThread)
{
    // The loader's road: one thread writes the image into a ring of blocks, another parses it.
    std::string desc = "file BIG.QMS\nsubfile _BIG\n";
    // Enough points to make the image larger than the ring, so the producer must wait for blocks
    // that the parser has released.
    for (int i = 0; i < 3000; ++i)
        desc += "point P" + std::to_string(i) + " " + std::to_string(i) + " 0 1\n";
    desc += "end\n";
    std::vector<uint8_t> bytes = BuildQms(desc);
    ASSERT_GT(bytes.size(), 4u * 4096u);
    CBlockStream stream;
    // Sets up a ring of four 4096-byte blocks, as the size assertion above assumes.
    ASSERT_TRUE(stream.Init(nullptr, 4096, 4));
    std::thread producer([&] {
        size_t done = 0;
        while (done < bytes.size()) {
            uint8_t* p;
            // Writes as much as the current block has room for, advances past it, and commits once
            // after the last byte.
            uint32_t room = stream.BeginWrite(&p);
            size_t n = std::min<size_t>(room, bytes.size() - done);
            std::memcpy(p, bytes.data() + done, n);
            stream.AdvanceWrite(uint32_t(n));
            done += n;
        }
        stream.CommitWrite();
    });
    {
        CModelFile f(&stream);
        f.Parse();
        // Waits for and releases the remaining readable data before joining, so the producer's
        // final write and commit can finish.
        stream.WaitReadable();
        stream.ReleaseRead();
        producer.join();
        auto* p = FindAs<PointRecord>(f, "P2999");
        ASSERT_TRUE(p);
        EXPECT_FLOAT_EQ(p->position.x, 2999);
    }
}

} // namespace
