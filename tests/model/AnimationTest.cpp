/*
 * Tests for animations loaded from QMS text, covering key tracks sampled frame by frame and the
 * frame stream replayed into a recording sink. Each test builds a model with LoadQmsText and finds
 * the animation record by name. It then checks sampled track values, the channel layout, the
 * records delivered per frame, or the parse code returned for malformed input. Track values are
 * read through RewindTrack and then AdvanceTrack. The stream is read through RewindAnimation and
 * then ReadFrames with increasing frame numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>

#include "ModelTestSupport.h"
#include "model/LoaderStatus.h"

namespace {

const double kPi = 3.141592653589793;

AnimationRecord* Anim(CModelFile& f, const char* name) { return FindAs<AnimationRecord>(f, name); }

// gtest allows ASSERT only in functions returning void, so this reference-returning helper uses
// EXPECT. A missing channel or key set is reported, but indexing still goes ahead, so callers must
// pass a channel that has keys.
const KeyTrack& Track(AnimationRecord& a, size_t channel, int slot)
{
    EXPECT_LT(channel, a.channels.size());
    EXPECT_TRUE(a.channels[channel].keys);
    return a.channels[channel].keys->tracks[slot];
}

// Values of a track sampled once per frame from frame 0 to `last`.
std::vector<TrackValue> Sample(const KeyTrack& t, int last)
{
    // The first advance of 0 reads frame 0. Each advance of 256 then moves one frame on, so out[f]
    // is the value at frame f and the vector holds last + 1 values.
    TrackState s;
    RewindTrack(t, s);
    std::vector<TrackValue> out{AdvanceTrack(t, s, 0)};
    for (int f = 1; f <= last; ++f)
        out.push_back(AdvanceTrack(t, s, 256));
    return out;
}

plat::Mat4 Rz(double degrees)
{
    plat::Mat4 m;
    // The platform rotation takes radians, so degrees are scaled by pi / 180 first.
    plat::MatrixRotationZ(&m, float(degrees * kPi / 180));
    return m;
}

void ExpectMat(const plat::Mat4& a, const plat::Mat4& b, float eps, const char* what)
{
    // All 16 elements are compared with one tolerance, and each failure names the element and the
    // caller's label.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], eps) << what << " [" << r << "][" << c << "]";
}

TEST(AnimationTracks, ScalarKeysHoldBeforeTheFirstKeyThenRamp)
{
    auto f = LoadQmsText(R"(
file A.QMS
object ROOT
animation FADE frames 20
keys object ROOT
alpha key 5 1.0 key 15 0.0
translation key 0 0 0 0 key 10 10 -20 5
endkeys
frame 1
stop
endanim
end)");
    AnimationRecord* a = Anim(*f, "FADE");
    ASSERT_TRUE(a);
    std::vector<TrackValue> alpha = Sample(Track(*a, 0, 3), 25);
    for (int frame = 0; frame <= 25; ++frame) {
        // Worked example: frame 10 is halfway between key 5 (1.0) and key 15 (0.0), so want = 1 -
        // 5/10 = 0.5. Frames up to 5 hold the first key and frames from 15 on hold the last.
        double want = frame <= 5 ? 1.0 : frame >= 15 ? 0.0 : 1.0 - (frame - 5) / 10.0;
        EXPECT_NEAR(alpha[frame].v[0], want, 1e-6) << frame;
    }
    std::vector<TrackValue> move = Sample(Track(*a, 0, 0), 20);
    // Frame 3 of the ramp from (0, 0, 0) at frame 0 to (10, -20, 5) at frame 10 is 3/10 of the
    // way: (3, -6, 1.5).
    EXPECT_NEAR(move[3].v[0], 3.0, 1e-5);
    EXPECT_NEAR(move[3].v[1], -6.0, 1e-5);
    EXPECT_NEAR(move[3].v[2], 1.5, 1e-5);
    EXPECT_NEAR(move[20].v[1], -20.0, 1e-5);
    // Tracks without keys give their defaults: scale 1.
    TrackState s;
    const KeyTrack& scale = Track(*a, 0, 2);
    // The file gives no scale line, and such a track is expected to report mode 0.
    EXPECT_EQ(scale.mode, 0);
    EXPECT_EQ(AdvanceTrack(scale, s, 256).v[1], 1.0f);
}

TEST(AnimationTracks, RotationKeysTurnXFirstHoldAtTheEndAndTakeTheShorterWay)
{
    auto f = LoadQmsText(R"(
file R.QMS
object A
object B
object C
animation TURN frames 20
keys object A
rotation key 0 0 0 0 key 10 0 0 90
endkeys
keys object B
rotation key 0 0 0 170 key 10 0 0 -170
endkeys
keys object C
rotation const 90 0 90
endkeys
frame 1
stop
endanim
end)");
    AnimationRecord* a = Anim(*f, "TURN");
    ASSERT_TRUE(a);
    // Rotation tracks deliver a matrix in .m rather than components in .v; slot 1 is the rotation
    // of each object channel.
    std::vector<TrackValue> turn = Sample(Track(*a, 0, 1), 20);
    ExpectMat(turn[0].m, Rz(0), 1e-6f, "start");
    // Frame 5 of a 0-to-90 degree turn about z is 45 degrees; the looser tolerance allows for
    // float error in the interpolated matrix.
    ExpectMat(turn[5].m, Rz(45), 1e-4f, "half way");
    for (int frame = 10; frame <= 20; ++frame)
        ExpectMat(turn[frame].m, Rz(90), 1e-4f, "held after the last key");

    // 170 to -170 degrees is 20 degrees through 180, not 340 the other way.
    std::vector<TrackValue> wrap = Sample(Track(*a, 1, 1), 10);
    // Halfway along the 20-degree arc from 170 is 180; a 340-degree path the other way would give
    // 0 here.
    ExpectMat(wrap[5].m, Rz(180), 1e-3f, "through 180");
    ExpectMat(wrap[10].m, Rz(-170), 1e-3f, "end");

    // A constant rotation of 90 about x then 90 about z sends +y to +z: x turns first.
    TrackState s;
    // A constant track needs no stepping, so an advance of 0 is enough to read it.
    TrackValue c = AdvanceTrack(Track(*a, 2, 1), s, 0);
    plat::Vec3 y{0, 1, 0}, out;
    plat::Vec3TransformNormal(&out, &y, &c.m);
    EXPECT_NEAR(out.x, 0, 1e-6);
    EXPECT_NEAR(out.y, 0, 1e-6);
    EXPECT_NEAR(out.z, 1, 1e-6);
}

TEST(AnimationTracks, ZeroLengthSegmentsGiveTheirEndValue)
{
    auto f = LoadQmsText(R"(
file Z.QMS
object ROOT
animation JUMP frames 10
keys object ROOT
alpha key 0 0.0 key 0 1.0 key 10 0.5
endkeys
frame 1
stop
endanim
end)");
    std::vector<TrackValue> v = Sample(Track(*Anim(*f, "JUMP"), 0, 3), 12);
    // Both first keys sit at frame 0 and the later one, 1.0, is the value there. The ramp to 0.5
    // at frame 10 therefore starts from 1.0, and frame 4 is 1.0 - 0.5 * 4/10 = 0.8.
    EXPECT_EQ(v[0].v[0], 1.0f);
    EXPECT_NEAR(v[4].v[0], 0.8, 1e-6);
    EXPECT_NEAR(v[10].v[0], 0.5, 1e-6);
    EXPECT_NEAR(v[12].v[0], 0.5, 1e-6);
    // No sample may be NaN, including the one taken on the zero-length segment.
    for (const TrackValue& x : v)
        EXPECT_FALSE(std::isnan(x.v[0]));
}

TEST(AnimationTracks, PackedColours)
{
    struct Case {
        uint32_t colour;
        float k;
        float r, g, b;
    };
    // With top byte 0 the low three bytes are red, green and blue, each divided by 255 and scaled
    // by k. With a non-zero top byte the cases read as hue in the low byte and, as the grey case
    // shows, no saturation in the next byte with 0x80 above it giving 128/255.
    const Case cases[] = {
        {0x00332211, 2.0f, 0x11 * 2 / 255.0f, 0x22 * 2 / 255.0f, 0x33 * 2 / 255.0f},
        {0x01800000, 1.0f, 128 / 255.0f, 128 / 255.0f, 128 / 255.0f},  // hue 0, no saturation: grey
        {0x01800000, 0.5f, 64 / 255.0f, 64 / 255.0f, 64 / 255.0f},
        {0x01FFFF00, 1.0f, 1, 0, 0},                                // hue 0: red
        {0x01FFFF2B, 1.0f, 1 - 2 / 256.0f, 1, 0},                   // hue 43: just past yellow
        {0x01FFFF80, 1.0f, 0, 1, 1},                                // hue 128: cyan
        {0x01FFFFD5, 1.0f, 254 / 256.0f, 0, 1},                     // hue 213: nearly magenta
    };
    for (const Case& c : cases) {
        // Alpha is preset to 0.75 so the check can see whether decoding writes it.
        float out[4] = {0, 0, 0, 0.75f};
        DecodeColour(c.colour, c.k, out);
        EXPECT_NEAR(out[0], c.r, 1e-6) << std::hex << c.colour;
        EXPECT_NEAR(out[1], c.g, 1e-6) << std::hex << c.colour;
        EXPECT_NEAR(out[2], c.b, 1e-6) << std::hex << c.colour;
        // In the RGB cases alpha is expected to be overwritten with 0.
        EXPECT_EQ(out[3], (c.colour >> 24) ? 0.75f : 0.0f);  // HSV leaves alpha alone
    }
    auto f = LoadQmsText(R"(
file C.QMS
light LAMP type 4
animation GLOW frames 4
keys point LAMP
colour key 0 0x000000FF key 4 0x0000FF00
intensity const 3
endkeys
frame 1
stop
endanim
end)");
    AnimationRecord* a = Anim(*f, "GLOW");
    // Slot 2 of the point channel is its colour. It ramps from red 0x000000FF to green 0x0000FF00
    // over 4 frames, so frame 1 is 1/4 of the way: red 0.75 and green 0.25.
    std::vector<TrackValue> c = Sample(Track(*a, 0, 2), 5);
    EXPECT_NEAR(c[1].v[0], 0.75, 1e-6);
    EXPECT_NEAR(c[1].v[1], 0.25, 1e-6);
    EXPECT_NEAR(c[4].v[1], 1.0, 1e-6);
    // Frame 5 lies past the last key, so the value holds at pure green with red 0.
    EXPECT_NEAR(c[5].v[0], 0.0, 1e-6);
    // The constant intensity 3 is read from slot 3 at frame 0.
    EXPECT_EQ(Sample(Track(*a, 0, 3), 0)[0].v[0], 3.0f);
    EXPECT_EQ(Track(*a, 0, 4).mode, 0);
}

class Recorder : public IFrameRecordSink {
public:
    // Each record is copied into the vector, so the tests can inspect everything delivered after
    // ReadFrames returns.
    void ApplyFrameRecord(const FrameRecord& r) override { records.push_back(r); }
    std::vector<FrameRecord> records;
};

// The shared stream has a key set for ARM before its frames. Frames 1, 3 and 7 carry records:
// events, a texture offset on SKIN, an object record for LEG and a value0601 word. Frames 2 and 8
// are empty, and the stream ends with loop.
const char* kTimeline = R"(
file T.QMS
object ROOT
object ARM parent ROOT
object LEG parent ROOT
material SKIN
animation WALK frames 12
keys object ARM
alpha const 1
endkeys
frame 1
event ROOT 10 100
texoffset SKIN u 0.5 v 0.25
frame 2
frame 3
event ARM 20 200
object LEG t 1 2 3 alpha 0.5
value0601 0x12345678
frame 7
event LEG 30 300
frame 8
loop
endanim
end)";

TEST(AnimationStream, ChannelsAndTheNormalisedCopy)
{
    auto f = LoadQmsText(kTimeline);
    AnimationRecord* a = Anim(*f, "WALK");
    ASSERT_TRUE(a);
    // Channels in order of first appearance: ARM (key set), ROOT, SKIN, LEG.
    ASSERT_EQ(a->channels.size(), 4u);
    EXPECT_STREQ(a->channels[0].entry->name, "ARM");
    EXPECT_STREQ(a->channels[1].entry->name, "ROOT");
    EXPECT_STREQ(a->channels[2].entry->name, "SKIN");
    EXPECT_STREQ(a->channels[3].entry->name, "LEG");
    EXPECT_TRUE(a->channels[0].keys);
    EXPECT_FALSE(a->channels[3].keys);
    // ARM and LEG both name ROOT as their parent, which is channel 1; ROOT and SKIN have no parent
    // and hold 0xFFFF.
    EXPECT_EQ(a->parentIndex, (std::vector<uint16_t>{1, 0xFFFF, 0xFFFF, 1}));
    EXPECT_EQ(a->materialChannels, 1u);
    EXPECT_EQ(a->flags & 1, 1u);
    // Only the low 24 bits of 0x12345678 are kept.
    EXPECT_EQ(a->value0601, 0x345678u);
    // Frame 1 is the first frame given in the stream.
    EXPECT_EQ(a->startFrame, 1u);
    // The normalised copy holds words 32-bit words, which is 4 bytes each.
    EXPECT_EQ(a->copy.size(), size_t(a->words) * 4);
}

TEST(AnimationStream, FrameEventTimeline)
{
    auto f = LoadQmsText(kTimeline);
    AnimationRecord* a = Anim(*f, "WALK");
    AnimationCursor cursor;
    RewindAnimation(*a, cursor);
    Recorder rec;
    std::vector<uint32_t> next;
    for (uint32_t frame = 1; frame <= 9; ++frame)
        next.push_back(ReadFrames(*a, cursor, frame, &rec));
    // Each call returns the next frame that has records. After frame 3 the answer stays 7 until
    // frame 7 is read, and after frame 8 it is the loop marker.
    EXPECT_EQ(next, (std::vector<uint32_t>{2, 3, 7, 7, 7, 7, 8, kFrameLoop, kFrameLoop}));
    std::vector<std::tuple<uint32_t, uint16_t, uint32_t>> seen;
    for (const FrameRecord& r : rec.records)
        seen.emplace_back(r.frame, r.type, r.channels.empty() ? 0xFFFFu : r.channels[0]);
    using E = std::tuple<uint32_t, uint16_t, uint32_t>;
    // The channel numbers follow the order of first appearance: the ROOT event is channel 1, the
    // SKIN offset 2, the ARM event 0 and the LEG object 3.
    EXPECT_EQ(seen, (std::vector<E>{E{1, kAnimEvent, 1}, E{1, kAnimTextureOffset, 2}, E{3, kAnimEvent, 0},
                                    E{3, kAnimObject, 3}, E{3, kAnim0601, 0xFFFF}, E{7, kAnimEvent, 3}}));
    EXPECT_EQ(rec.records[0].words, (std::vector<uint32_t>{10, 100}));
    // Optional fields come back as present in the file: flags, tx, ty, tz, alpha.
    const FrameRecord& obj = rec.records[3];
    ASSERT_EQ(obj.words.size(), 5u);
    EXPECT_EQ(obj.words[0], 0xFFEu & ~0x0Eu & ~0x400u);
    float alpha;
    // Alpha is the fifth word, after the flags and three translation words; it is stored as raw
    // float bits, so it is copied out rather than converted.
    std::memcpy(&alpha, &obj.words[4], 4);
    EXPECT_EQ(alpha, 0.5f);
    // The loop starts over from frame 1.
    RewindAnimation(*a, cursor);
    rec.records.clear();
    // After the rewind, frame 1 yields its two records again, the event and the texture offset,
    // and the next frame is 2.
    EXPECT_EQ(ReadFrames(*a, cursor, 1, &rec), 2u);
    EXPECT_EQ(rec.records.size(), 2u);
}

TEST(AnimationStream, SparseMarkersReplayAtTheirFrames)
{
    auto f = LoadQmsText(R"(
file S.QMS
object ROOT
animation BLINK frames 20
frame 4
event ROOT 1 0
frame 9
event ROOT 2 0
stop
endanim
end)");
    AnimationRecord* a = Anim(*f, "BLINK");
    // The first frame in the stream is 4, not 1.
    EXPECT_EQ(a->startFrame, 4u);
    AnimationCursor cursor;
    RewindAnimation(*a, cursor);
    Recorder rec;
    std::vector<size_t> counts;
    for (uint32_t frame = 1; frame <= 10; ++frame) {
        ReadFrames(*a, cursor, frame, &rec);
        counts.push_back(rec.records.size());
    }
    // Nothing comes before frame 4. Reading frame 4 gives one record, frames 5 to 8 add none, and
    // frame 9 adds the second.
    EXPECT_EQ(counts, (std::vector<size_t>{0, 0, 0, 1, 1, 1, 1, 1, 2, 2}));
    EXPECT_EQ(rec.records[1].frame, 9u);
}

TEST(AnimationStream, KeySetsGivenTwice)
{
    auto f = LoadQmsText(R"(
file K.QMS
object ROOT
material SKIN
animation TWICE frames 5
keys object ROOT
alpha const 0.1
endkeys
keys object ROOT
alpha const 0.2
endkeys
keys material SKIN
u const 1
endkeys
keys material SKIN
u const 2
endkeys
frame 1
stop
endanim
end)");
    AnimationRecord* a = Anim(*f, "TWICE");
    EXPECT_FLOAT_EQ(Track(*a, 0, 3).constant[0], 0.2f);  // objects: the second replaces the first
    EXPECT_FLOAT_EQ(Track(*a, 1, 0).constant[0], 1.0f);  // materials: the first stays
}

TEST(AnimationStream, BrokenStreamsFailTheParse)
{
    std::string many = "file M.QMS\nanimation MANY frames 2\nframe 1\n";
    // This builds 1025 events in one frame, each on a different name.
    for (int i = 0; i < 1025; ++i)
        many += "event O" + std::to_string(i) + " 1 1\n";
    many += "stop\nendanim\nend\n";
    std::string atCap = many;
    // Removing the last event leaves exactly 1024, which parses with code 0; the full 1025 fails.
    atCap.erase(atCap.find("event O1024 1 1\n"), std::string("event O1024 1 1\n").size());
    EXPECT_EQ(ParseCode(BuildQms(atCap)), 0);
    EXPECT_EQ(ParseCode(BuildQms(many)), kLoaderErrorBadModel);

    const std::string small = "file W.QMS\nobject R\nanimation A frames 2 words 5\nframe 1\nevent R 1 1\nstop\nendanim\nend\n";
    // words 5 gives the record too few words for the copy its stream needs.
    EXPECT_EQ(ParseCode(BuildQms(small)), kLoaderErrorBadModel);  // the copy would overrun its words

    // The failing streams are: a raw subrecord of type 0x7777; frame numbers that go backwards;
    // alpha keys whose frames go backwards; and an event whose target is written as @77.
    const char* bad[] = {
        "file B.QMS\nobject R\nanimation A frames 2\nframe 1\nrawsub 0x7777 1\nstop\nendanim\nend\n",
        "file B.QMS\nobject R\nanimation A frames 2\nframe 3\nframe 2\nstop\nendanim\nend\n",
        "file B.QMS\nobject R\nanimation A frames 9\nkeys object R\nalpha key 5 1 key 3 0\nendkeys\nstop\nendanim\nend\n",
        "file B.QMS\nobject R\nanimation A frames 2\nevent @77 1 1\nstop\nendanim\nend\n",
    };
    for (const char* d : bad)
        EXPECT_EQ(ParseCode(BuildQms(d)), kLoaderErrorBadModel) << d;

    // A stream that runs into the end of the file without its terminator.
    std::vector<uint8_t> cut = BuildQms("file E.QMS\nobject R\nanimation A frames 2\nframe 1\nevent R 1 1\nstop\nendanim\nend\n");
    // The last 24 bytes of the built image are dropped, so the stream has no end.
    cut.resize(cut.size() - 12 - 12);
    EXPECT_EQ(ParseCode(cut), kLoaderErrorBadModel);
}

} // namespace
