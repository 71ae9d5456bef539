// The collider list: registration order, the generation that voids gathered neighbours, and the
// table of places through which gathers find the tracked colliders without loading every one.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/ColliderList.h"
#include "model/Collision.h"
#include "model/IntrusiveList.h"

namespace {
using plat::Vec4;

// Never freed: colliders of other static objects may leave the list during exit.
struct Lists {
    IntrusiveList<CCollider> list;
    std::vector<CCollider*> order;
    // Beside `order`, the place and radius of each collider as its owner last reported them: a
    // gather reads these short arrays from end to end and loads only the colliders near it. An
    // untracked collider's radius here is infinite, so that it is always loaded and tested.
    std::vector<float> x, y, z, radius;
    uint64_t generation = 1;
};

Lists& L()
{
    static auto* lists = new Lists;
    return *lists;
}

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

// Equal as stored: a NaN copy of a NaN place is no change.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

} // namespace

struct ColliderTable {
    // Writes the collider's row of the table from where it stands now.
    static void Copy(const CCollider& c)
    {
        Lists& l = L();
        const size_t k = c.m_index;
        l.x[k] = c.position.x;
        l.y[k] = c.position.y;
        l.z[k] = c.position.z;
        l.radius[k] = c.m_tracked ? c.radius : std::numeric_limits<float>::infinity();
    }
    static void Append(CCollider& c)
    {
        Lists& l = L();
        c.m_index = l.order.size();
        l.order.push_back(&c);
        l.x.push_back(0.0f);
        l.y.push_back(0.0f);
        l.z.push_back(0.0f);
        l.radius.push_back(0.0f);
        Copy(c);
    }
    static void Remove(const CCollider& c)
    {
        Lists& l = L();
        const auto k = std::ptrdiff_t(c.m_index);
        l.order.erase(l.order.begin() + k);
        l.x.erase(l.x.begin() + k);
        l.y.erase(l.y.begin() + k);
        l.z.erase(l.z.begin() + k);
        l.radius.erase(l.radius.begin() + k);
        for (size_t i = size_t(k); i < l.order.size(); ++i)
            l.order[i]->m_index = i;
    }
    // A tracked collider's row differs from where it stands.
    static bool Stale(const CCollider& c)
    {
        const Lists& l = L();
        const size_t k = c.m_index;
        return c.registered && c.m_tracked
            && !(SameBits(l.x[k], c.position.x) && SameBits(l.y[k], c.position.y) && SameBits(l.z[k], c.position.z)
                && SameBits(l.radius[k], c.radius));
    }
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
        ColliderTable::Append(*this);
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
    ColliderTable::Remove(*this);
    registered = 0;
    ++l.generation;
}

void CCollider::Track()
{
    if (m_tracked)
        return;
    m_tracked = true;
    if (registered)
        ColliderTable::Copy(*this);
}

void CCollider::Moved()
{
    if (registered && m_tracked)
        ColliderTable::Copy(*this);
}

uint32_t CCollider::CountUnreportedMoves()
{
    uint32_t n = 0;
    for (const CCollider* c : L().order)
        n += ColliderTable::Stale(*c) ? 1 : 0;
    return n;
}

CCollider* CCollider::ListHead() { return L().list.head; }
uint32_t CCollider::ListCount() { return L().list.count; }

void CColliderNeighbours::Gather(const CCollider& self, const Vec4& centre, float reach)
{
    Lists& l = L();
    m_owner = &self;
    m_generation = l.generation;
    m_centre[0] = centre.x;
    m_centre[1] = centre.y;
    m_centre[2] = centre.z;
    m_reach = reach;
    m_list.clear();
    const float cx = centre.x, cy = centre.y, cz = centre.z;
    // Most are far off along some axis: a box a thousandth wider than the kept ball turns them
    // away in single precision before the exact test, which keeps a collider unless it lies beyond
    // every sphere of the region by more than the margin; NaN places are dropped, as the pair test
    // drops them too.
    auto exact = [&](float x, float y, float z, float radius) __attribute__((always_inline)) {
        const double limit = m_reach + double(radius);
        const double keep = limit + NeighbourMargin(limit);
        const double dx = double(x) - m_centre[0], dy = double(y) - m_centre[1], dz = double(z) - m_centre[2];
        return dx * dx + dy * dy + dz * dz <= keep * keep && keep >= 0.0;
    };
    const float* xs = l.x.data();
    const float* ys = l.y.data();
    const float* zs = l.z.data();
    const float* rs = l.radius.data();
    // A row that passed the box test on the ground plane: a tracked collider's row holds its place
    // bit for bit, so the row answers for it, and the exact test alone decides (the box is wider
    // than the kept ball by far more than any rounding); an untracked one (its row's radius
    // infinite) is tested as it stands.
    auto visit = [&](size_t k) __attribute__((always_inline)) {
        const CCollider* o = l.order[k];
        if (o == &self)
            return;
        if (rs[k] != std::numeric_limits<float>::infinity()) {
            if (exact(xs[k], ys[k], zs[k], rs[k]))
                m_list.push_back(o);
            return;
        }
        const float box = (reach + o->radius) * 1.001f + 2.0f;
        if (std::fabs(o->position.x - cx) > box || std::fabs(o->position.y - cy) > box
            || std::fabs(o->position.z - cz) > box)
            return;
        if (exact(o->position.x, o->position.y, o->position.z, o->radius))
            m_list.push_back(o);
    };
    // The box test over the table on the ground plane, four rows at a time where the processor
    // allows.
    const size_t n = l.order.size();
    size_t k0 = 0;
#if defined(__SSE2__)
    const __m128 vReach = _mm_set1_ps(reach), vWider = _mm_set1_ps(1.001f), vTwo = _mm_set1_ps(2.0f);
    const __m128 vx = _mm_set1_ps(cx), vy = _mm_set1_ps(cy);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    for (; k0 + 4 <= n; k0 += 4) {
        const __m128 box = _mm_add_ps(_mm_mul_ps(_mm_add_ps(vReach, _mm_loadu_ps(rs + k0)), vWider), vTwo);
        const __m128 dx = _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(xs + k0), vx), magnitude);
        const __m128 dy = _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(ys + k0), vy), magnitude);
        const __m128 far = _mm_or_ps(_mm_cmpgt_ps(dx, box), _mm_cmpgt_ps(dy, box));
        for (uint32_t bits = ~uint32_t(_mm_movemask_ps(far)) & 0xFu; bits != 0; bits &= bits - 1)
            visit(k0 + size_t(std::countr_zero(bits)));
    }
#endif
    for (size_t k = k0; k < n; ++k) {
        const float box = (reach + rs[k]) * 1.001f + 2.0f;
        if (!(std::fabs(xs[k] - cx) > box || std::fabs(ys[k] - cy) > box))
            visit(k);
    }
}

bool CColliderNeighbours::Covers(const CCollider& probe) const
{
    return &probe == m_owner && m_generation == L().generation
        && std::sqrt(SquaredDistance(m_centre, probe.position)) + double(probe.radius) <= m_reach;
}
