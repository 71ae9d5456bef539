#include "model/CollisionGrid.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace collision_grid {
namespace {

// Cells of 2048 units hashed into 64 x 64 buckets; a mesh or a query wider than 8 cells is not
// narrowed (such meshes are always visited, such queries walk the list).
constexpr float kCell = 2048.0f;
constexpr int32_t kBuckets = 64;
constexpr int32_t kMaxSpan = 8;
// Bounds grow by this much before they are bucketed, so that the queries' small tolerances at a
// triangle's edge never fall between two cells.
constexpr float kMargin = 4.0f;

struct Grid {
    std::vector<CCollisionMesh*> buckets[kBuckets * kBuckets];
    std::vector<CCollisionMesh*> wide;  // meshes the grid does not narrow, in no particular order
    uint32_t nextSequence = 1;
    // Grows with every change of the buckets: the last gather's answer stands while it is unchanged.
    uint64_t generation = 1;
    // The last narrowed box: its cell range, the generation it saw and its meshes. The probes of
    // one mover ask for the same cells again and again.
    struct Last {
        uint64_t generation = 0;
        int32_t range[4] = {};
        // The range's cells as floats: a box edge v lies in cell r exactly when r <= v / kCell < r + 1.
        float low[4] = {}, high[4] = {};
        std::vector<CCollisionMesh*> found;
    } last;
};

// Never destroyed, so that meshes released during static destruction can still leave it.
Grid& TheGrid()
{
    static Grid* grid = new Grid;
    return *grid;
}

std::vector<CCollisionMesh*>& Bucket(int32_t cx, int32_t cy)
{
    return TheGrid().buckets[(cy & (kBuckets - 1)) * kBuckets + (cx & (kBuckets - 1))];
}

// The cell of v, floor(v / kCell), while that lies within a million of zero; false otherwise (not
// finite, or too far out). The cell size is a power of two, so the product is the quotient, and a
// truncation put right below zero is the floor without the library call.
constexpr float kPerCell = 1.0f / kCell;
static_assert(kPerCell * kCell == 1.0f);

bool CellOf(float v, int32_t& cell)
{
    const float q = v * kPerCell;
    // floor(q) > -1e6 exactly when q >= -999999; floor(q) < 1e6 exactly when q < 1e6.
    if (!(q >= -999999.0f && q < 1.0e6f))
        return false;
    const int32_t t = int32_t(q);
    cell = t - (q < float(t) ? 1 : 0);
    return true;
}

// The cell range of a box; false when it cannot be narrowed.
bool CellRange(float x0, float y0, float x1, float y1, int32_t r[4])
{
    if (!(CellOf(x0, r[0]) && CellOf(y0, r[1]) && CellOf(x1, r[2]) && CellOf(y1, r[3])))
        return false;
    return r[2] - r[0] < kMaxSpan && r[3] - r[1] < kMaxSpan;
}

// The world bounds of a mesh as either kind of query sees it: translated only, and turned as well.
bool MeshCells(const CCollisionMesh& m, int32_t r[4])
{
    if (!m.block)
        return false;
    const plat::Vec3& lo = m.block->meshMin;
    const plat::Vec3& hi = m.block->meshMax;
    const plat::Mat4& w = m.world;
    float x0 = lo.x + w(3, 0), y0 = lo.y + w(3, 1), x1 = hi.x + w(3, 0), y1 = hi.y + w(3, 1);
    for (int k = 0; k < 8; ++k) {
        const float cx = (k & 1) ? hi.x : lo.x, cy = (k & 2) ? hi.y : lo.y, cz = (k & 4) ? hi.z : lo.z;
        const float x = cx * w(0, 0) + cy * w(1, 0) + cz * w(2, 0) + w(3, 0);
        const float y = cx * w(0, 1) + cy * w(1, 1) + cz * w(2, 1) + w(3, 1);
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    return CellRange(x0 - kMargin, y0 - kMargin, x1 + kMargin, y1 + kMargin, r);
}

void Erase(std::vector<CCollisionMesh*>& v, CCollisionMesh* m)
{
    auto it = std::find(v.begin(), v.end(), m);
    if (it != v.end())
        v.erase(it);
}

void Place(CCollisionMesh* m)
{
    ++TheGrid().generation;
    int32_t r[4];
    m->gridWide = MeshCells(*m, r) ? 0 : 1;
    if (m->gridWide) {
        TheGrid().wide.push_back(m);
        return;
    }
    for (int32_t k = 0; k < 4; ++k)
        m->gridCells[k] = r[k];
    for (int32_t cy = r[1]; cy <= r[3]; ++cy)
        for (int32_t cx = r[0]; cx <= r[2]; ++cx) {
            std::vector<CCollisionMesh*>& b = Bucket(cx, cy);
            // Cells that share a bucket list the mesh once.
            if (std::find(b.begin(), b.end(), m) == b.end())
                b.push_back(m);
        }
}

void Unplace(CCollisionMesh* m)
{
    ++TheGrid().generation;
    if (m->gridWide) {
        Erase(TheGrid().wide, m);
        return;
    }
    for (int32_t cy = m->gridCells[1]; cy <= m->gridCells[3]; ++cy)
        for (int32_t cx = m->gridCells[0]; cx <= m->gridCells[2]; ++cx)
            Erase(Bucket(cx, cy), m);
}

} // namespace

void Insert(CCollisionMesh* mesh)
{
    mesh->gridSequence = TheGrid().nextSequence++;
    Place(mesh);
}

void Update(CCollisionMesh* mesh)
{
    Unplace(mesh);
    Place(mesh);
}

void Remove(CCollisionMesh* mesh) { Unplace(mesh); }

const std::vector<CCollisionMesh*>* Near(float x0, float y0, float x1, float y1)
{
    Grid& grid = TheGrid();
    Grid::Last& last = grid.last;
    if (last.generation == grid.generation) {
        // The same cells as last time, told without finding them.
        const float q[4] = { x0 * kPerCell, y0 * kPerCell, x1 * kPerCell, y1 * kPerCell };
        bool same = true;
        for (int k = 0; k < 4; ++k)
            same &= last.low[k] <= q[k] && q[k] < last.high[k];
        if (same)
            return &last.found;
    }
    int32_t r[4];
    if (!CellRange(x0, y0, x1, y1, r))
        return nullptr;
    if (last.generation == grid.generation && std::equal(r, r + 4, last.range))
        return &last.found;
    std::vector<CCollisionMesh*>& found = last.found;
    found.clear();
    auto add = [&found](CCollisionMesh* m) {
        if (std::find(found.begin(), found.end(), m) == found.end())
            found.push_back(m);
    };
    for (CCollisionMesh* m : grid.wide)
        add(m);
    for (int32_t cy = r[1]; cy <= r[3]; ++cy)
        for (int32_t cx = r[0]; cx <= r[2]; ++cx)
            for (CCollisionMesh* m : Bucket(cx, cy))
                add(m);
    // Registration order, as the list walk would meet them.
    std::sort(found.begin(), found.end(), [](const CCollisionMesh* a, const CCollisionMesh* b) {
        return a->gridSequence < b->gridSequence;
    });
    last.generation = grid.generation;
    std::copy(r, r + 4, last.range);
    for (int k = 0; k < 4; ++k) {
        last.low[k] = float(r[k]);
        last.high[k] = float(r[k] + 1);
    }
    return &found;
}

bool Gather(float x0, float y0, float x1, float y1, CCollisionMesh** out, uint32_t capacity, uint32_t* count)
{
    const std::vector<CCollisionMesh*>* found = Near(x0, y0, x1, y1);
    if (!found || found->size() > capacity)
        return false;
    std::copy(found->begin(), found->end(), out);
    *count = static_cast<uint32_t>(found->size());
    return true;
}

} // namespace collision_grid
