// The collider list: registration order, the generation that voids gathered neighbours, and the
// grid through which gathers find tracked colliders without visiting every one.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/ColliderList.h"
#include "model/Collision.h"
#include "model/IntrusiveList.h"

namespace {
using plat::Vec4;

constexpr double kCellSize = 256.0;
// Cells share the buckets of a 64 x 64 square by their indices modulo 64, so that a gather's cells
// of one row lie side by side; a bucket's entries name their cell.
constexpr int64_t kBucketSide = 64;
constexpr size_t kBuckets = size_t(kBucketSide * kBucketSide);
// Cell indices beyond this put a collider with those every gather visits.
constexpr double kLargestCell = 1.0e9;
// A gather whose box spans more cells than this visits every collider instead.
constexpr int64_t kMostCells = 64;

// Never freed: colliders of other static objects may leave the list during exit.
struct Lists {
    IntrusiveList<CCollider> list;
    std::vector<CCollider*> order;
    // Registered colliders that are untracked or stand where no cell holds them.
    std::vector<CCollider*> loose;
    struct Entry {
        int64_t cell;
        CCollider* collider;
    };
    std::vector<Entry> buckets[kBuckets];
    // Per bucket row, a bit for each bucket that holds an entry: empty buckets are passed over
    // without reading them.
    uint64_t occupied[kBucketSide] = {};
    uint64_t generation = 1;
    uint64_t sequence = 0;
    // The largest radius a tracked collider reported; never lowered.
    float largestRadius = 0.0f;
};

Lists& L()
{
    static auto* lists = new Lists;
    return *lists;
}

void Erase(std::vector<CCollider*>& v, CCollider* c)
{
    auto it = std::find(v.begin(), v.end(), c);
    if (it != v.end())
        v.erase(it);
}

// The cell index along one axis; false when there is none (not finite, or too far out).
bool CellIndex(double v, int64_t& out)
{
    const double i = std::floor(v / kCellSize);
    if (!(std::fabs(i) <= kLargestCell))
        return false;
    out = int64_t(i);
    return true;
}

int64_t CellKey(int64_t i, int64_t j)
{
    return (i << 32) ^ (j & 0xFFFFFFFFll);
}

size_t BucketRow(int64_t cell) { return size_t((cell >> 32) & (kBucketSide - 1)); }
size_t BucketColumn(int64_t cell) { return size_t(cell & (kBucketSide - 1)); }
size_t Bucket(int64_t cell) { return BucketRow(cell) * size_t(kBucketSide) + BucketColumn(cell); }

// Room left for the rounding of the single-precision pair test: far more than its error at any
// distance a world holds.
double NeighbourMargin(double reach)
{
    return 1.0 + reach * 1e-4;
}

double SquaredDistance(const double c[3], const Vec4& p)
{
    const double dx = double(p.x) - c[0], dy = double(p.y) - c[1], dz = double(p.z) - c[2];
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

struct ColliderGrid {
    static void Place(CCollider& c)
    {
        Lists& l = L();
        int64_t i = 0, j = 0;
        c.m_binnedRadius = c.radius;
        if (c.m_tracked && CellIndex(c.position.x, i) && CellIndex(c.position.y, j) && c.radius >= 0.0f) {
            c.m_inGrid = true;
            c.m_cell = CellKey(i, j);
            l.buckets[Bucket(c.m_cell)].push_back({ c.m_cell, &c });
            l.occupied[BucketRow(c.m_cell)] |= uint64_t(1) << BucketColumn(c.m_cell);
            l.largestRadius = std::max(l.largestRadius, c.radius);
        } else {
            c.m_inGrid = false;
            l.loose.push_back(&c);
        }
    }
    static void Lift(CCollider& c)
    {
        Lists& l = L();
        if (!c.m_inGrid) {
            Erase(l.loose, &c);
            return;
        }
        auto& bucket = l.buckets[Bucket(c.m_cell)];
        for (auto it = bucket.begin(); it != bucket.end(); ++it) {
            if (it->collider == &c) {
                bucket.erase(it);
                break;
            }
        }
        if (bucket.empty())
            l.occupied[BucketRow(c.m_cell)] &= ~(uint64_t(1) << BucketColumn(c.m_cell));
        c.m_inGrid = false;
    }
    // Where the collider stands now differs from where the grid holds it.
    static bool Stale(const CCollider& c)
    {
        int64_t i = 0, j = 0;
        const bool placeable = CellIndex(c.position.x, i) && CellIndex(c.position.y, j) && c.radius >= 0.0f;
        if (!c.m_inGrid)
            return placeable;
        return !placeable || CellKey(i, j) != c.m_cell || c.radius != c.m_binnedRadius;
    }
    static uint64_t Sequence(const CCollider& c) { return c.m_sequence; }
    static void SetSequence(CCollider& c) { c.m_sequence = ++L().sequence; }
    static bool Tracked(const CCollider& c) { return c.m_tracked; }
    static void SetTracked(CCollider& c) { c.m_tracked = true; }
};

const std::vector<CCollider*>& collider_list::Order()
{
    return L().order;
}

CCollider::~CCollider() { Unregister(); }

uint32_t CCollider::Register()
{
    Lists& l = L();
    if (!registered) {
        registered = 1;
        l.list.Append(this);
        l.order.push_back(this);
        ColliderGrid::SetSequence(*this);
        ColliderGrid::Place(*this);
        ++l.generation;
    }
    return l.list.count;
}

void CCollider::Unregister()
{
    if (!registered)
        return;
    Lists& l = L();
    l.list.Remove(this);
    Erase(l.order, this);
    ColliderGrid::Lift(*this);
    registered = 0;
    ++l.generation;
}

void CCollider::Track()
{
    if (m_tracked)
        return;
    m_tracked = true;
    if (registered) {
        ColliderGrid::Lift(*this);
        ColliderGrid::Place(*this);
    }
}

void CCollider::Moved()
{
    if (registered && m_tracked && ColliderGrid::Stale(*this)) {
        ColliderGrid::Lift(*this);
        ColliderGrid::Place(*this);
    }
}

uint32_t CCollider::CountUnreportedMoves()
{
    uint32_t n = 0;
    for (const CCollider* c : L().order)
        n += ColliderGrid::Tracked(*c) && ColliderGrid::Stale(*c) ? 1 : 0;
    return n;
}

CCollider* CCollider::ListHead() { return L().list.head; }
uint32_t CCollider::ListCount() { return L().list.count; }

void CColliderNeighbours::Gather(const CCollider& self, const Vec4& centre, float reach)
{
    const Lists& l = L();
    m_owner = &self;
    m_generation = l.generation;
    m_centre[0] = centre.x;
    m_centre[1] = centre.y;
    m_centre[2] = centre.z;
    m_reach = reach;
    m_list.clear();
    const float cx = centre.x, cy = centre.y, cz = centre.z;
    auto consider = [&](const CCollider* o) __attribute__((always_inline)) {
        // Most are far off along some axis: a box a thousandth wider than the kept ball turns
        // them away in single precision before the exact test.
        const float box = (reach + o->radius) * 1.001f + 2.0f;
        if (std::fabs(o->position.x - cx) > box || std::fabs(o->position.y - cy) > box
            || std::fabs(o->position.z - cz) > box)
            return;
        // Kept unless beyond every sphere of the region by more than the margin; NaN places are
        // dropped, as the pair test drops them too.
        const double limit = m_reach + double(o->radius);
        const double keep = limit + NeighbourMargin(limit);
        if (SquaredDistance(m_centre, o->position) <= keep * keep && keep >= 0.0 && o != &self)
            m_list.push_back(o);
    };

    // The grid's colliders lie within the box of the largest radius, or are too far to keep.
    const double limit = m_reach + double(l.largestRadius);
    const double half = limit + NeighbourMargin(limit) + 1.0;
    int64_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    const bool boxed = half >= 0.0 && CellIndex(m_centre[0] - half, i0) && CellIndex(m_centre[0] + half, i1)
        && CellIndex(m_centre[1] - half, j0) && CellIndex(m_centre[1] + half, j1)
        && (i1 - i0 + 1) * (j1 - j0 + 1) <= kMostCells;
    if (!boxed) {
        for (const CCollider* o : l.order)
            consider(o);
        return;
    }
    for (const CCollider* o : l.loose)
        consider(o);
    for (int64_t i = i0; i <= i1; ++i) {
        const uint64_t row = l.occupied[BucketRow(CellKey(i, 0))];
        if (row == 0)
            continue;
        for (int64_t j = j0; j <= j1; ++j) {
            const int64_t cell = CellKey(i, j);
            if ((row >> BucketColumn(cell) & 1) == 0)
                continue;
            for (const Lists::Entry& e : l.buckets[Bucket(cell)]) {
                if (e.cell == cell)
                    consider(e.collider);
            }
        }
    }
    // Back into list order, in which the probes add up their push.
    std::sort(m_list.begin(), m_list.end(), [](const CCollider* a, const CCollider* b) {
        return ColliderGrid::Sequence(*a) < ColliderGrid::Sequence(*b);
    });
}

bool CColliderNeighbours::Covers(const CCollider& probe) const
{
    return &probe == m_owner && m_generation == L().generation
        && std::sqrt(SquaredDistance(m_centre, probe.position)) + double(probe.radius) <= m_reach;
}
