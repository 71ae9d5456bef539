/*
 * Evaluates animation key tracks. Tracks without keys give a fixed value. Keyed tracks step a
 * TrackState through their segments: each completed segment's change is applied to the running
 * value, and the value inside the current segment is interpolated. Colours are unpacked from
 * packed RGB or HSV words and blended as weighted sums. RewindTrack must load the state from the
 * track's start values before the first AdvanceTrack.
 */
#include "model/KeyTrack.h"

#include "model/NamePattern.h"

void DecodeColour(uint32_t colour, float k, float out[4])
{
    uint32_t b0 = colour & 0xFF, b1 = (colour >> 8) & 0xFF, b2 = (colour >> 16) & 0xFF;
    // The RGB path writes alpha as 0; the HSV path leaves out[3] untouched.
    if ((colour >> 24) == 0) {
        out[0] = float(b0) * k / 255.0f;
        out[1] = float(b1) * k / 255.0f;
        out[2] = float(b2) * k / 255.0f;
        out[3] = 0;
        return;
    }
    float s = float(b1) / 255.0f, v = float(b2) * k / 255.0f;
    // Hue times 6: the bits above the low byte pick the sector and the low byte gives the
    // fraction. Example: hue 128 gives 768, which is sector 3 with fraction 0.
    uint32_t h6 = b0 * 6;
    uint32_t sector = h6 >> 8;
    float f = float(h6 & 0xFF) / 256.0f;
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    float r = v, g = v, b = v;
    switch (sector) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
    out[0] = r;
    out[1] = g;
    out[2] = b;
}

void BlendColours(uint32_t c1, uint32_t c2, float w, float out[4])
{
    float a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0};
    // Each colour is decoded at its own weight as intensity: w = 0.25 sums 75% of c1 and 25% of
    // c2.
    DecodeColour(c1, 1 - w, a);
    DecodeColour(c2, w, b);
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + b[i];
    out[3] = 0;
}

void RewindTrack(const KeyTrack& track, TrackState& state)
{
    state.time = 0;
    state.segment = 0;
    for (int i = 0; i < 3; ++i)
        state.value[i] = track.start[i];
    state.colour = track.startColour;
    state.rotation = track.startRotation;
}

TrackValue ConstantTrackValue(const KeyTrack& track)
{
    TrackValue out;
    plat::MatrixIdentity(&out.m);
    switch (track.type) {
    case TrackType::Scalar:
    case TrackType::Vector:
        for (int i = 0; i < 3; ++i)
            out.v[i] = track.mode == 1 ? track.constant[i] : track.defaultValue;
        break;
    case TrackType::Colour:
        if (track.mode == 1)
            DecodeColour(track.constantColour, 1.0f, out.v);
        break;
    case TrackType::Rotation:
        if (track.mode == 1)
            out.m = RotationXYZ(track.constant[0] * 0.017453292f, track.constant[1] * 0.017453292f,
                                track.constant[2] * 0.017453292f);
        break;
    }
    return out;
}

TrackValue AdvanceTrack(const KeyTrack& track, TrackState& state, int32_t a)
{
    if (track.mode != 2)
        return ConstantTrackValue(track);
    // t is the time already spent inside the current segment plus the step.
    int64_t t = int64_t(a) + state.time;
    const size_t n = track.segments.size();
    // Only segments strictly shorter than t are completed. Example: lengths 256 and 512, time 0,
    // step 300 → segment 0 is applied, t becomes 44, and the value is 44/512 of the way through
    // segment 1.
    while (state.segment < n && track.segments[state.segment].dt < t) {
        const TrackSegment& s = track.segments[state.segment];
        switch (track.type) {
        case TrackType::Scalar:
        case TrackType::Vector:
            for (int i = 0; i < 3; ++i)
                state.value[i] += s.delta[i];
            break;
        case TrackType::Colour:
            state.colour = s.colour;
            break;
        case TrackType::Rotation: {
            plat::Mat4 d = AxisAngleToMatrix(s.axis.x, s.axis.y, s.axis.z, s.angle);
            // The completed segment's rotation is composed into the running rotation.
            plat::MatrixMultiply(&state.rotation, &state.rotation, &d);
            break;
        }
        }
        t -= s.dt;
        ++state.segment;
    }
    TrackValue out;
    plat::MatrixIdentity(&out.m);
    if (state.segment >= n) {
        // Past the last segment the track holds where it ended.
        state.time = 0;
        for (int i = 0; i < 3; ++i)
            out.v[i] = state.value[i];
        if (track.type == TrackType::Colour)
            DecodeColour(state.colour, 1.0f, out.v);
        out.m = state.rotation;
        return out;
    }
    // The remaining time inside the current segment is kept for the next call.
    state.time = int32_t(t);
    const TrackSegment& s = track.segments[state.segment];
    // A segment of no length has no inside: it stands for its end value.
    float f = s.dt == 0 ? 1.0f : float(t) / float(s.dt);
    switch (track.type) {
    case TrackType::Scalar:
    case TrackType::Vector:
        for (int i = 0; i < 3; ++i)
            out.v[i] = state.value[i] + s.delta[i] * f;
        break;
    case TrackType::Colour:
        BlendColours(state.colour, s.colour, f, out.v);
        break;
    case TrackType::Rotation: {
        plat::Mat4 d = AxisAngleToMatrix(s.axis.x, s.axis.y, s.axis.z, s.angle * f);
        plat::MatrixMultiply(&out.m, &state.rotation, &d);
        break;
    }
    }
    return out;
}
