#pragma once
// The marker stage of areas 9-12, built on "se1_6" (area 12 adds "se4_9"): a floor, a platform
// carried by the node of a driver animation, and forty markers rising over a 10 x 10 grid of cells
// around the stage. Areas 9-11 hand the controller the return position, the stage value and the
// marker positions; area 12 has a fixed return position and three fixed hit clumps instead.
#include <array>
#include <cstdint>
#include <memory>

#include "area/StageGimmicks.h"

// One moving marker.
struct StageMarker {
    int32_t cellX = 0, cellZ = 0;
    int32_t age = 0;
    int32_t life = 0;
    float spin = 0;
    float angle = 0;
    float rise = 0;
    plat::Vec4 position{0, 0, 0, 1};
    std::unique_ptr<CClumpNode> clump;
};

constexpr int32_t kMarkerCount = 40;
constexpr int32_t kMarkerGridSize = 10;

// The one grid of taken cells for the whole program: cell (x, z) at x * 10 + z, 1 = taken.
uint8_t* GetMarkerGrid();

class CStageGimmickMarker final : public CStageGimmick {
public:
    CStageGimmickMarker(const COwnerTag& owner, int32_t area);
    ~CStageGimmickMarker() override;

    void Update(const StageView* view) override;
    void DrawGroup3() override {}
    void StepPlatform();
    void UpdateMarkers();

    int32_t Area() const { return m_area; }
    int32_t Step() const { return m_step; }
    int32_t Playing() const { return m_playing; }
    const StageMarker& Marker(size_t i) const { return m_markers[i]; }
    const plat::Vec4& MarkerOffset() const { return m_markerOffset; }
    const plat::Vec4& LastPlatformPosition() const { return m_lastPlatform; }
    CModelInstance* Driver() { return m_driver.get(); }
    CClumpNode* HitClump(size_t i) { return i < 3 ? m_hitClumps[i].get() : nullptr; }
    CModelInstance* Se4_7Instance() { return m_se4_7.get(); }

private:
    void InitMarker(StageMarker& m);
    void DriveDriver();
    bool AdvanceDriver();  // true at the driver's end
    // The driver node's translation row, brought up to date (zero when there is no node).
    plat::Vec4 DriverTranslation();
    void BuildHitClumps();

    int32_t m_area;
    int32_t m_step = 0;
    int32_t m_playing = 0;
    CModelFile* m_se4_9 = nullptr;
    std::array<std::unique_ptr<CClumpNode>, 3> m_hitClumps;
    std::unique_ptr<CModelInstance> m_se4_7;
    std::array<StageMarker, kMarkerCount> m_markers;
    plat::Vec4 m_markerOffset{0, 0, 0, 0};
    plat::Vec4 m_lastPlatform{0, 0, 0, 1};
    std::unique_ptr<CModelInstance> m_driver;
    const char* m_driverNode = nullptr;
};
