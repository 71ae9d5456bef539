#pragma once
// The camera part every map view of the editor carries: a zoomable top-down camera for the live
// view and a fixed one for the cached whole-map images, the view width, the zoom index and the
// scroll flags. The tool palette and the mini-map drive the current view only through the virtual
// operations, so zoom and scroll behave the same on every map view. It also saves and restores the
// top-left corner of the back buffer while a view renders its cached images there.
#include "app/ViewTransform.h"
#include "platform/Math3d.h"

#include <cstdint>

namespace plat::gfx {
class Texture;
}

// The shared scratch rows of the region save: 512 rows of 2048 bytes.
constexpr int32_t kMapScratchRowBytes = 2048;
constexpr int32_t kMapScratchRows = 512;
bool CreateMapScratchBuffer();
void FreeMapScratchBuffer();
uint8_t* MapScratchBuffer();

enum MapScrollFlag : uint8_t {
    SCROLL_LEFT = 1,
    SCROLL_RIGHT = 2,
    SCROLL_UP = 4,
    SCROLL_DOWN = 8,
};

class CMapViewCamera {
public:
    static constexpr int32_t kZoomCount = 12;
    static const float kZoomFactors[kZoomCount];

    CMapViewCamera();
    virtual ~CMapViewCamera() = default;
    CMapViewCamera(const CMapViewCamera&) = delete;
    CMapViewCamera& operator=(const CMapViewCamera&) = delete;

    // Each view gives its own versions; the camera itself does nothing.
    virtual void ApplyZoom() { }
    virtual void ScrollUp() { }
    virtual void ScrollDown() { }
    virtual void ScrollLeft() { }
    virtual void ScrollRight() { }
    virtual void UpdateScrollFlags() { }

    // The top-left w x h pixels of the back buffer into the scratch rows and back (w, h at most 512).
    void SaveBackBufferRegion(int32_t w, int32_t h);
    void RestoreBackBufferRegion();

    // The live camera's centre (its translation row).
    float CentreX() const { return liveCamera(3, 0); }
    float CentreY() const { return liveCamera(3, 1); }

    CViewTransform liveCamera;
    plat::Mat4 liveProjection {};
    CViewTransform fullCamera;
    plat::Mat4 fullProjection {};
    float viewWidth = 0.0f;
    uint8_t activeFlags[2] = {};
    uint8_t scrollFlags = 0;
    uint32_t spare = 0;
    int8_t zoomIndex = 0;

private:
    void CopyRegion(bool toBackBuffer);
    int32_t m_savedWidth = 0;
    int32_t m_savedHeight = 0;
};

// The floor-map views' versions of the operations: a square map of 60000 units on both axes, seen
// from z -15000.
class CFloorMapCamera : public CMapViewCamera {
public:
    static constexpr float kMapSize = 60000.0f;
    static constexpr float kScrollStep = 500.0f;
    static constexpr float kCameraZ = -15000.0f;

    CFloorMapCamera();
    void ApplyZoom() override;
    void ScrollUp() override { CentreCamera(CentreX(), CentreY() + kScrollStep); }
    void ScrollDown() override { CentreCamera(CentreX(), CentreY() - kScrollStep); }
    void ScrollLeft() override { CentreCamera(CentreX() - kScrollStep, CentreY()); }
    void ScrollRight() override { CentreCamera(CentreX() + kScrollStep, CentreY()); }
    void UpdateScrollFlags() override;
    // The centre clamped so the view stays on the map, then the view matrix.
    void CentreCamera(float cx, float cy);
};
