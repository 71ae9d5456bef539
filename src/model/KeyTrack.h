#pragma once
// Key tracks of animations: per animated property a constant or a list of segments, and the state
// that a model instance advances through them (time in 1/256 frame).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Math3d.h"

enum class TrackType : uint8_t { Scalar, Vector, Rotation, Colour };

struct TrackSegment {
    int32_t dt = 0;          // length in 1/256 frame
    float delta[3] = {};     // scalar and vector: change over the segment
    uint32_t colour = 0;     // colour: the target colour
    plat::Vec3 axis{};       // rotation: relative rotation over the segment
    float angle = 0;
};

struct KeyTrack {
    TrackType type = TrackType::Scalar;
    uint8_t mode = 0;              // 0 not animated, 1 constant, 2 key list
    float defaultValue = 0;        // scalars and vectors without animation
    float constant[3] = {};        // mode 1 (rotation: degrees x, y, z)
    uint32_t constantColour = 0;
    float start[3] = {};           // mode 2
    uint32_t startColour = 0;
    plat::Mat4 startRotation{};
    std::vector<TrackSegment> segments;
};

// The value of a track: scalars in v[0], vectors in v[0..2], colours as r, g, b, a, rotations in m.
struct TrackValue {
    float v[4] = {};
    plat::Mat4 m{};
};

struct TrackState {
    float value[3] = {};
    uint32_t colour = 0;
    plat::Mat4 rotation{};
    int32_t time = 0;
    size_t segment = 0;
};

void RewindTrack(const KeyTrack& track, TrackState& state);
// The value of a track without keys (mode 0 or 1), which AdvanceTrack gives for it at every time.
TrackValue ConstantTrackValue(const KeyTrack& track);
// Moves the state on by `a` (1/256 frame) and gives the value there.
TrackValue AdvanceTrack(const KeyTrack& track, TrackState& state, int32_t a);

// Packed colour to floats with intensity k: RGB when the top byte is 0, else HSV (alpha left alone).
void DecodeColour(uint32_t colour, float k, float out[4]);
void BlendColours(uint32_t c1, uint32_t c2, float w, float out[4]);
