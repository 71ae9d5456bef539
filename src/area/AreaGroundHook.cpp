#include "area/AreaGroundHook.h"

#include <cmath>

#include "area/AreaCtrl.h"
#include "model/Collision.h"

namespace {
// One wrap into [lo, hi); an empty or unusable rectangle leaves the value alone.
float WrapInto(float v, float lo, float hi)
{
    float w = hi - lo;
    if (!(w > 0.0f) || !std::isfinite(v))
        return v;
    // Already inside, fmod would return it unchanged.
    const float d = v - lo;
    const float r = d >= 0.0f && d < w ? d : std::fmod(d, w);
    return lo + (r < 0.0f ? r + w : r);
}

class CAreaGroundHook : public IGroundHook {
public:
    plat::Vec4 WrapWorldPosition(const plat::Vec4& p) const override
    {
        if (!g_pAreaCtrl)
            return {p.x, p.y, p.z, 1.0f};
        const WorldRect& r = g_pAreaCtrl->GetWorldRect();
        return {WrapInto(p.x, r.minX, r.maxX), WrapInto(p.y, r.minY, r.maxY), p.z, 1.0f};
    }
    bool UsesTerrainFallback() const override
    {
        return g_pAreaCtrl && g_pAreaCtrl->GetLocation().kind == 1 && !g_pAreaCtrl->IsStageShown();
    }
    float TerrainHeight(float x, float z) const override
    {
        // A point that is not a number has no terrain under it; the caller keeps its own height.
        if (!g_pAreaCtrl || !std::isfinite(x) || !std::isfinite(z))
            return -1.0f;
        return g_pAreaCtrl->GetTerrainHeight(x, z);
    }
    uint32_t TerrainAttribute() const override { return g_pAreaCtrl ? g_pAreaCtrl->GetTerrainAttribute() : 0; }
};

const CAreaGroundHook g_hook;
} // namespace

void InstallAreaGroundHook() { SetGroundHook(&g_hook); }
void RemoveAreaGroundHook() { SetGroundHook(nullptr); }
