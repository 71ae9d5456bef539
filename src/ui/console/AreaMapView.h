#pragma once
// What the area view container asks of the views it holds (the town map, the field map and the
// dungeon map). Each view is a panel the container makes, opens, steps, draws and deletes; it is
// never in a window list of its own. The views of other files register their makers here.
#include <cstdint>

class CWindowBase;

// The kinds of place in the area store's status block; the container shows the view of the kind.
enum AreaMapKind : int32_t {
    AREA_MAP_TOWN = 0,
    AREA_MAP_FIELD = 1,
    AREA_MAP_DUNGEON = 2,
    AREA_MAP_KIND_COUNT = 3,
};

class IAreaMapView {
public:
    virtual ~IAreaMapView() = default;

    // The panel itself: the container opens it, draws it and hands it mouse presses, and deletes it
    // through it (after ReleaseControls).
    virtual CWindowBase* Window() = 0;
    // Set while this is the view of the current kind and a subject is set.
    virtual void SetShown(int32_t shown) = 0;
    virtual int32_t IsShown() const = 0;
    // The area changed to this view's kind: flash alpha 1.0, flash active, rebuild requested.
    virtual void RequestShow() = 0;
    // The container's per-frame step while this is the view of the current kind (marker pulse,
    // camera).
    virtual void Step() = 0;
};

// Makes a view with the container as its owner and no open delay; the container opens it.
using AreaMapViewMaker = IAreaMapView* (*)(CWindowBase* owner);
// The maker of a kind's view; a kind without a maker shows the noise.
void SetAreaMapViewMaker(int32_t kind, AreaMapViewMaker maker);
AreaMapViewMaker GetAreaMapViewMaker(int32_t kind);

// The marker pulse of the town and field maps: the phase advances pi/30 per tick and wraps into
// -pi..pi; the alpha byte of the player arrows follows it (32..255, period 60 ticks).
float AdvanceMarkerPhase(float phase, int32_t ticks);
uint32_t MarkerPulseAlpha(float phase);

// A player arrow: the world position (x, z) and heading of one of the three player slots whose in-use
// and data words are set.
struct PlayerMarker {
    float x = 0.0f, z = 0.0f, heading = 0.0f;
};
// Reads the player slots under the slot table's lock; returns how many were written (0..3).
int32_t ReadPlayerMarkers(PlayerMarker out[3]);

// Static noise over a screen rectangle with the system noise texture at a random offset from the
// interface thread's generator; the colour is white with the given alpha byte.
void DrawMapNoise(float x, float y, float w, float h, uint32_t alphaByte);
