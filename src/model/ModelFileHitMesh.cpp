// Hit meshes: triangles with their planes, edges and surface classes, made once at load time.
#include <cmath>

#include "model/Collision.h"
#include "model/ModelFile.h"

namespace {
// Starting corner of an empty box: meshMin begins at plus this value and meshMax at minus it, so
// the first kept triangle replaces both whenever its coordinates lie inside that range.
constexpr float kBoundStart = 16777216.0f;

plat::Vec3 Sub(const plat::Vec3& a, const plat::Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Classifies a unit normal by its elevation angle, atan2 of z over the horizontal length, scaled
// so that half a turn is 32768 and wrapped into 16 bits. Worked cases: (0,0,1) gives 0x4000, a
// floor; (0,0,-1) gives -16384, which wraps to 0xC000, a ceiling; any horizontal normal gives 0, a
// wall.
uint32_t SurfaceClass(const plat::Vec3& n)
{
    float a = std::atan2(n.z, std::sqrt(n.x * n.x + n.y * n.y));
    uint16_t q = uint16_t(uint32_t(int32_t(a / 3.14159265f * 32768.0f)));
    if (q > 0x1C00 && q < 0x6400)
        return kSurfaceFloor;
    if (q > 0xA000 && q < 0xE000)
        return kSurfaceCeiling;
    return kSurfaceWall;
}

} // namespace

// False for a triangle without area (or with coordinates that are not numbers): it has no plane.
bool BuildHitTriangle(const plat::Vec3 c[3], uint32_t attribute, HitTriangle& t)
{
    // Edge i runs from corner i to corner i+1, wrapping back to corner 0, and length[i] and
    // edge[i] below follow the same order.
    plat::Vec3 e[3] = {Sub(c[1], c[0]), Sub(c[2], c[1]), Sub(c[0], c[2])};
    plat::Vec3 cross, n;
    plat::Vec3 e02 = Sub(c[2], c[0]);
    plat::Vec3Cross(&cross, &e[0], &e02);
    // The cross product's length is twice the area, and only zero, NaN or infinity matter here; a
    // NaN also fails the greater-than test.
    float area = plat::Vec3Length(&cross);
    if (!(area > 0.0f) || !std::isfinite(area))
        return false;
    plat::Vec3Normalize(&n, &cross);
    t = HitTriangle{};
    t.min = {std::fmin(c[0].x, std::fmin(c[1].x, c[2].x)), std::fmin(c[0].y, std::fmin(c[1].y, c[2].y)),
             std::fmin(c[0].z, std::fmin(c[1].z, c[2].z))};
    t.max = {std::fmax(c[0].x, std::fmax(c[1].x, c[2].x)), std::fmax(c[0].y, std::fmax(c[1].y, c[2].y)),
             std::fmax(c[0].z, std::fmax(c[1].z, c[2].z))};
    // The top three bits of the attribute are cleared before the surface class is OR'd in.
    t.flags = (attribute & 0x1FFFFFFFu) | SurfaceClass(n);
    // Plane offset chosen so that n·p + d is zero for every point p on the triangle.
    t.d = -(n.x * c[0].x + n.y * c[0].y + n.z * c[0].z);
    for (int i = 0; i < 3; ++i) {
        t.v[i] = {c[i].x, c[i].y, c[i].z, 1.0f};
        t.length[i] = plat::Vec3Length(&e[i]);
        plat::Vec3 u;
        plat::Vec3Normalize(&u, &e[i]);
        t.edge[i] = {u.x, u.y, u.z, 1.0f};
    }
    t.normal = {n.x, n.y, n.z, 1.0f};
    return true;
}

void CModelFile::ReadHitMesh()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    ModelObjectEntry* target = Ref(s.ReadU32());
    uint16_t groups = s.ReadU16();
    // Read and ignored.
    s.ReadU16();
    uint32_t total = s.ReadU32();
    CheckStream();
    if (groups == 0)
        return;
    // total counts corners, so it must split into whole triangles. Each group's count must split
    // the same way, and all the groups together must use exactly total corners, which is checked
    // after the loop.
    if (total % 3 != 0)
        Fail();
    HitTriangleBlock block;
    block.meshMin = {kBoundStart, kBoundStart, kBoundStart};
    block.meshMax = {-kBoundStart, -kBoundStart, -kBoundStart};
    uint64_t seen = 0;
    for (uint16_t g = 0; g < groups; ++g) {
        uint32_t count = s.ReadU32();
        uint32_t attribute = s.ReadU32();
        CheckStream();
        if (count % 3 != 0 || seen + count > total)
            Fail();
        seen += count;
        for (uint32_t i = 0; i < count; i += 3) {
            plat::Vec3 c[3];
            for (plat::Vec3& v : c)
                v = {s.ReadF32(), s.ReadF32(), s.ReadF32()};
            CheckStream();
            HitTriangle t;
            // A degenerate triangle is dropped without error and leaves the bounds untouched, so
            // triangleCount can be less than total divided by three.
            if (!BuildHitTriangle(c, attribute, t))
                continue;
            block.meshMin = {std::fmin(block.meshMin.x, t.min.x), std::fmin(block.meshMin.y, t.min.y),
                             std::fmin(block.meshMin.z, t.min.z)};
            block.meshMax = {std::fmax(block.meshMax.x, t.max.x), std::fmax(block.meshMax.y, t.max.y),
                             std::fmax(block.meshMax.z, t.max.z)};
            block.triangles.push_back(t);
        }
        // The second set of corners serves drawing only.
        for (uint32_t i = 0; i < count && !s.PastEnd(); ++i)
            s.Skip(12);
        CheckStream();
    }
    if (seen != total)
        Fail();
    // If every triangle was dropped, both boxes stay inverted, with min above max.
    block.groupMin = block.meshMin;
    block.groupMax = block.meshMax;
    block.triangleCount = uint32_t(block.triangles.size());
    // Queued on the hit-mesh list, where PostLoad later points the target model at this entry.
    auto* r = Make<HitMeshRecord>(e, kKindHitMesh, kListHitMeshes);
    r->target = target;
    r->block = std::move(block);
}
