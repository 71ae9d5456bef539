// The world's ground plane wraps at its rectangle's edges: a unit leaving at max x comes back at
// min x, and the nearest copy of a point is the one within half the world's size in each direction.
#include <cmath>

#include "area/AreaCtrl.h"
#include "game/units/Unit.h"
#include "game/units/UnitRegistry.h"
#include "game/units/UnitWorld.h"

// When set, this rectangle is used instead of the open area's, and it is checked ahead of
// g_pAreaCtrl.
const WorldRect* g_pUnitWorldRect = nullptr;

namespace {

constexpr float kReferenceRadius = 999999.0f;

// The fourth component is 1, as in position.
void SetResult(float* out, float x, float y, float z)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = 1.0f;
}

void CopyPoint(float* out, const float* in)
{
    for (int i = 0; i < 4; ++i)
        out[i] = in[i];
}

// One axis of an offset brought within half the world's size.
bool WrapOffset(float& d, float size)
{
    float half = size / 2.0f;
    if (d < -half) {
        d += size;
        return true;
    }
    if (d > half) {
        d -= size;
        return true;
    }
    return false;
}

} // namespace

const WorldRect& CurrentUnitWorldRect()
{
    static const WorldRect kNone {};
    if (g_pUnitWorldRect != nullptr)
        return *g_pUnitWorldRect;
    if (g_pAreaCtrl != nullptr)
        return g_pAreaCtrl->GetWorldRect();
    return kNone;
}

bool WrapWorldPosition(float* out, const float* in)
{
    const WorldRect& r = CurrentUnitWorldRect();
    float x = in[0];
    float y = in[1];
    bool moved = false;
    // With no world rectangle (no area open) nothing wraps.
    if (r.maxX <= r.minX || r.maxY <= r.minY) {
        SetResult(out, x, y, in[2]);
        return false;
    }
    // Only one width is added or taken away: in a rectangle 0..1000, x 1200 becomes 200 but x 2500
    // only becomes 1500.
    if (x < r.minX) {
        x += r.maxX - r.minX;
        moved = true;
    } else if (x > r.maxX) {
        x -= r.maxX - r.minX;
        moved = true;
    }
    if (y < r.minY) {
        y += r.maxY - r.minY;
        moved = true;
    } else if (y > r.maxY) {
        y -= r.maxY - r.minY;
        moved = true;
    }
    SetResult(out, x, y, in[2]);
    return moved;
}

bool CUnit::GetWrappedOffset(float* out, const float* point) const
{
    const WorldRect& r = CurrentUnitWorldRect();
    // Example in a rectangle 0..1000: a unit at x 950 and a point at x 50 give dx -900, which
    // wraps to 100, the short way across the edge.
    float dx = point[0] - position[0];
    float dy = point[1] - position[1];
    bool wrappedX = WrapOffset(dx, r.maxX - r.minX);
    bool wrappedY = WrapOffset(dy, r.maxY - r.minY);
    SetResult(out, dx, dy, point[2]);
    return wrappedX || wrappedY;
}

bool CUnit::AddWrappedOffset(float* out, const float* offset) const
{
    const WorldRect& r = CurrentUnitWorldRect();
    float w = r.maxX - r.minX;
    float h = r.maxY - r.minY;
    float cx = r.minX + w / 2.0f;
    float cy = r.minY + h / 2.0f;
    float x = position[0] + offset[0];
    float y = position[1] + offset[1];
    bool wrapped = false;
    // Only the copy that lands back inside the rectangle is taken.
    if (position[0] >= cx && offset[0] < -w / 2.0f) {
        x += w;
        wrapped = true;
    } else if (position[0] < cx && offset[0] > w / 2.0f) {
        x -= w;
        wrapped = true;
    }
    if (position[1] >= cy && offset[1] < -h / 2.0f) {
        y += h;
        wrapped = true;
    } else if (position[1] < cy && offset[1] > h / 2.0f) {
        y -= h;
        wrapped = true;
    }
    SetResult(out, x, y, offset[2]);
    return wrapped;
}

float CUnit::GetWrappedDistance(const float* point) const
{
    float d[4];
    GetWrappedOffset(d, point);
    // Only the ground components count; height is ignored.
    return std::sqrt(d[0] * d[0] + d[1] * d[1]);
}

void CUnit::RefreshReferencePlayer(bool onlyWhenNull)
{
    // With onlyWhenNull, a held pointer is kept without checking that the unit still lives;
    // otherwise a unit that IsLiveUnit no longer knows is replaced.
    bool stale = referencePlayer == nullptr || (!onlyWhenNull && !IsLiveUnit(referencePlayer));
    if (stale)
        referencePlayer = FindNearestUnit(this, 0x03, kSearchAnyState, kReferenceRadius);
}

bool CUnit::GetOffsetFromNearestPlayer(float* out, const float* point)
{
    RefreshReferencePlayer(false);
    // When no player is found, the point comes back unchanged, with false.
    if (referencePlayer == nullptr) {
        CopyPoint(out, point);
        return false;
    }
    return referencePlayer->GetWrappedOffset(out, point);
}

bool CUnit::GetPointFromNearestPlayer(float* out, const float* offset)
{
    RefreshReferencePlayer(false);
    if (referencePlayer == nullptr) {
        CopyPoint(out, offset);
        return false;
    }
    return referencePlayer->AddWrappedOffset(out, offset);
}

bool CUnit::GetNearestImage(float* out, const float* point)
{
    RefreshReferencePlayer(true);
    if (referencePlayer == nullptr) {
        CopyPoint(out, point);
        return false;
    }
    // The offset is measured from this unit, not from the reference player, which is only checked
    // for null here.
    float offset[4];
    GetWrappedOffset(offset, point);
    return AddWrappedOffset(out, offset);
}
