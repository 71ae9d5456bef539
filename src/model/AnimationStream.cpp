/*
 * Reads an animation section of a model and replays it later. ReadAnimation walks the section's
 * records: key sets go through ReadKeySet and ReadTrack into per-channel tracks of timed segments.
 * Every other record is copied through WalkFrameRecord into a normalised byte copy, where entry
 * indices become dense channel numbers. WalkFrameRecord is the single description of each record's
 * fields; a CopyWriter uses it to build the copy, and a RecordCollector uses it to read records
 * back out. RewindAnimation must run on a cursor before ReadFrames, which replays the copy up to a
 * target frame into a sink.
 */
#include "model/AnimationStream.h"

#include <cstring>
#include <unordered_map>

#include "model/LoaderStatus.h"
#include "model/ModelFile.h"
#include "model/NamePattern.h"

namespace {
// Every refusal in these helpers throws kLoaderErrorBadModel.
[[noreturn]] void Bad() { throw int(kLoaderErrorBadModel); }

// slot indexes KeySet::tracks and also selects the track's three bits in the key set's mode word.
// defaultValue fills the start value of a track the file leaves out.
struct TrackLayout {
    int slot;
    TrackType type;
    float defaultValue;
};

// Tracks of each key set, in the order their bodies follow each other.
std::vector<TrackLayout> TracksOf(uint16_t type)
{
    using T = TrackType;
    switch (type) {
    case kKeysObject:
        return {{0, T::Vector, 0}, {1, T::Rotation, 0}, {2, T::Vector, 1}, {3, T::Scalar, 1}};
    case kKeysMaterial:
        return {{0, T::Scalar, 0}, {1, T::Scalar, 0}};
    // Directional lights have no slot 0, so bits 0-2 of their mode word are never read.
    case kKeysDirectionalLight:
        return {{1, T::Rotation, 0}, {2, T::Colour, 0}, {3, T::Scalar, 1}};
    case kKeysBeamLight:
    case kKeysSpotLight:
        return {{0, T::Vector, 0}, {1, T::Rotation, 0}, {2, T::Colour, 0}, {3, T::Scalar, 1},
                {4, T::Scalar, 0}, {5, T::Scalar, 0}, {6, T::Scalar, 0}, {7, T::Scalar, 0}};
    case kKeysPointLight:
        return {{0, T::Vector, 0}, {2, T::Colour, 0}, {3, T::Scalar, 1}, {4, T::Scalar, 0}, {5, T::Scalar, 0}};
    default:
        return {};
    }
}

// Colour tracks count 3 here, but ReadTrack reads them as one packed 32-bit word instead.
int Components(TrackType t) { return t == TrackType::Scalar ? 1 : 3; }

// Each angle goes through QuantizeAngle before the XYZ rotation is built, so start and key
// rotations use the same quantised values.
plat::Mat4 QuantizedRotation(const float deg[3])
{
    return RotationXYZ(QuantizeAngle(deg[0]), QuantizeAngle(deg[1]), QuantizeAngle(deg[2]));
}

// There are 256 ticks per frame, computed in 64 bits; more than 8388607 frames would pass
// INT32_MAX and are refused. Example: 10 frames are 2560 ticks.
int32_t Ticks(uint64_t frames)
{
    uint64_t t = frames * 256;
    if (t > INT32_MAX)
        Bad();
    return int32_t(t);
}

// Mode 1 holds one constant value. Mode 2 holds a key count, the first key's frame and value, then
// count - 1 keys of frame and value. These become segments, each with its duration in ticks and
// its change from the previous key. Frames may repeat but not go back, and a repeated frame gives
// a zero-length segment.
void ReadTrack(KeyTrack& track, CBlockStream& in, uint32_t frameCount)
{
    const int n3 = Components(track.type);
    if (track.mode == 1) {
        if (track.type == TrackType::Colour)
            track.constantColour = in.ReadU32();
        else
            for (int i = 0; i < n3; ++i)
                track.constant[i] = in.ReadF32();
        return;
    }
    uint32_t count = in.ReadU32();
    uint32_t t0 = in.ReadU32();
    if (count == 0)
        Bad();
    // Zero-filled so that scalar tracks leave components 1 and 2 at zero.
    float prev[3] = {0, 0, 0};
    uint32_t prevColour = 0;
    if (track.type == TrackType::Colour)
        prevColour = track.startColour = in.ReadU32();
    else
        for (int i = 0; i < n3; ++i)
            prev[i] = track.start[i] = in.ReadF32();
    plat::Mat4 prevRotation;
    plat::MatrixIdentity(&prevRotation);
    // Rotation keys are kept as matrices, so each segment can hold the turn from the previous key
    // rather than a difference of angles.
    if (track.type == TrackType::Rotation)
        prevRotation = track.startRotation = QuantizedRotation(prev);
    else
        plat::MatrixIdentity(&track.startRotation);
    if (in.PastEnd())
        Bad();
    // A segment with no change, used before the first key and after the last; a colour segment
    // carries the colour it holds.
    auto hold = [&](int32_t dt) {
        TrackSegment s;
        s.dt = dt;
        if (track.type == TrackType::Colour)
            s.colour = prevColour;
        track.segments.push_back(s);
    };
    // When the first key comes after frame 0, a hold covers the time up to it.
    if (t0 > 0)
        hold(Ticks(t0));
    uint32_t prevFrame = t0;
    for (uint32_t k = 1; k < count; ++k) {
        uint32_t frame = in.ReadU32();
        if (in.PastEnd() || frame < prevFrame)
            Bad();
        TrackSegment s;
        s.dt = Ticks(frame - prevFrame);
        if (track.type == TrackType::Colour) {
            s.colour = prevColour = in.ReadU32();
        } else {
            float v[3] = {0, 0, 0};
            for (int i = 0; i < n3; ++i)
                v[i] = in.ReadF32();
            if (track.type == TrackType::Rotation) {
                // The transpose of the previous rotation is its inverse, so back times m is the
                // turn from the previous key to this one; it is stored as an axis and an angle.
                plat::Mat4 m = QuantizedRotation(v), back, d;
                plat::MatrixTranspose(&back, &prevRotation);
                plat::MatrixMultiply(&d, &back, &m);
                AxisAngle aa = MatrixToAxisAngle(d);
                s.axis = {aa.x, aa.y, aa.z};
                s.angle = aa.angle;
                prevRotation = m;
            } else {
                for (int i = 0; i < n3; ++i) {
                    s.delta[i] = v[i] - prev[i];
                    prev[i] = v[i];
                }
            }
        }
        track.segments.push_back(s);
        prevFrame = frame;
    }
    if (in.PastEnd())
        Bad();
    // The last hold runs to frameCount, or is empty when the last key is at or past it. Example:
    // t0 10, keys at 20 and 20 and frameCount 30 give a hold of 2560 ticks, segments of 2560 and
    // 0, and a last hold of 2560.
    hold(frameCount > prevFrame ? Ticks(frameCount - prevFrame) : 0);
}
} // namespace

std::unique_ptr<KeySet> ReadKeySet(uint16_t type, CBlockStream& in, uint32_t frameCount)
{
    auto set = std::make_unique<KeySet>();
    set->tag = type;
    // Three bits per slot: 0 means absent, 1 constant and 2 keyed; anything else is refused.
    // Example: mode 0x11 makes slot 0 constant and slot 1 keyed.
    set->mode = in.ReadU32();
    // Track bodies follow each other in TracksOf order, so that order must match the file.
    for (const TrackLayout& layout : TracksOf(type)) {
        KeyTrack& t = set->tracks[layout.slot];
        t.type = layout.type;
        t.defaultValue = layout.defaultValue;
        t.mode = uint8_t((set->mode >> (3 * layout.slot)) & 7);
        // Every listed track starts with the identity rotation and its default start value, and an
        // absent track keeps both.
        plat::MatrixIdentity(&t.startRotation);
        if (t.mode > 2)
            Bad();
        for (int i = 0; i < 3; ++i)
            t.start[i] = layout.defaultValue;
        if (t.mode != 0)
            ReadTrack(t, in, frameCount);
    }
    if (in.PastEnd())
        Bad();
    return set;
}

// Reports a frame record's fields to the visitor in file order: Object for words holding an entry
// index, Word and Half for data, and Align4 where the stream pads to four bytes. Returns false,
// having read nothing, for a type it does not know.
bool WalkFrameRecord(uint16_t type, CBlockStream& in, IRecordFieldVisitor& out)
{
    auto words = [&](int n) {
        for (int i = 0; i < n; ++i)
            out.Word(in.ReadU32());
    };
    // One optional word per flag bit, present when the bit is clear. Example: object flags 0x6 set
    // bits 1 and 2, so 9 of the 11 words follow.
    auto optional = [&](uint32_t flags, int firstBit, int n) {
        for (int i = 0; i < n; ++i)
            if (!(flags & (1u << (firstBit + i))))
                out.Word(in.ReadU32());
    };
    switch (type) {
    case kAnimObject: {
        out.Object(in.ReadU32());
        uint32_t flags = in.ReadU32();
        out.Word(flags);
        optional(flags, 1, 11);
        return true;
    }
    case kAnimEvent:
        out.Object(in.ReadU32());
        words(2);
        return true;
    case kAnimTextureOffset: {
        out.Object(in.ReadU32());
        uint32_t flags = in.ReadU32();
        out.Word(flags);
        optional(flags, 0, 2);
        return true;
    }
    case kAnimCamera: {
        out.Object(in.ReadU32());
        uint32_t flags = in.ReadU32();
        out.Word(flags);
        optional(flags, 1, 8);
        return true;
    }
    case kAnim0601:
    case kAnimLastFrame:
        words(1);
        return true;
    case kAnimDirectionalLight: {
        out.Object(in.ReadU32());
        uint32_t flags = in.ReadU32();
        out.Word(flags);
        words(4);
        if (flags & 0x20)
            words(1);
        return true;
    }
    case kAnimBeamLight:
    case kAnimSpotLight:
        out.Object(in.ReadU32());
        words(1 + 12);
        return true;
    case kAnimPointLight:
        out.Object(in.ReadU32());
        words(1 + 7);
        return true;
    case kAnimMesh16:
    case kAnimMesh32: {
        out.Object(in.ReadU32());
        uint32_t k = in.ReadU32();
        out.Word(k);
        // The counts come from the file, so each loop also stops once the stream is past its end.
        for (uint32_t g = 0; g < k && !in.PastEnd(); ++g) {
            uint32_t n = in.ReadU32();
            out.Word(n);
            if (type == kAnimMesh16) {
                // n * 3 is computed in 64 bits so that a large n cannot wrap.
                for (uint64_t i = 0; i < uint64_t(n) * 3 && !in.PastEnd(); ++i)
                    out.Half(in.ReadU16());
                in.Align(4);
                out.Align4();
            } else {
                for (uint32_t i = 0; i < n && !in.PastEnd(); ++i)
                    out.Word(in.ReadU32());
            }
        }
        return true;
    }
    case kAnimLinkList: {
        out.Object(in.ReadU32());
        uint16_t n = in.ReadU16();
        out.Half(n);
        in.Align(4);
        out.Align4();
        for (uint16_t i = 0; i < n && !in.PastEnd(); ++i) {
            out.Object(in.ReadU32());
            out.Word(in.ReadU32());
        }
        return true;
    }
    case kAnim1801:
        words(5);
        return true;
    default:
        return false;
    }
}

namespace {
// Writes the normalised copy, never past its stated size.
class CopyWriter : public IRecordFieldVisitor {
public:
    // Writes fields little-endian into the animation's copy and assigns channels; limit is the
    // section's stated size in bytes.
    CopyWriter(std::vector<uint8_t>& out, size_t limit, std::unordered_map<uint32_t, uint32_t>& channels,
               std::vector<uint32_t>& order, uint32_t entryCount)
        : m_out(out), m_limit(limit), m_channels(channels), m_order(order), m_entryCount(entryCount)
    {
    }
    // Maps an entry index to a dense channel number in order of first appearance, so the same
    // index always gets the same channel. Indices at or past the entry count are refused, and so
    // is a channel past kMaxChannels.
    uint32_t Channel(uint32_t index)
    {
        if (index >= m_entryCount)
            Bad();
        auto it = m_channels.find(index);
        if (it != m_channels.end())
            return it->second;
        if (m_order.size() >= kMaxChannels)
            Bad();
        uint32_t c = uint32_t(m_order.size());
        m_channels.emplace(index, c);
        m_order.push_back(index);
        return c;
    }
    // In the copy, an entry index is replaced by its channel number, which ReadFrames later checks
    // against the channel list.
    void Object(uint32_t index) override { Word(Channel(index)); }
    void Word(uint32_t v) override
    {
        Room(4);
        for (int i = 0; i < 4; ++i)
            m_out.push_back(uint8_t(v >> (8 * i)));
    }
    void Half(uint16_t v) override
    {
        Room(2);
        m_out.push_back(uint8_t(v));
        m_out.push_back(uint8_t(v >> 8));
    }
    // Pads to the boundary the source stream aligns to, so the copy keeps the layout ReadFrames
    // reads back with Align(4).
    void Align4() override
    {
        while (m_out.size() % 4) {
            Room(1);
            m_out.push_back(0);
        }
    }

private:
    void Room(size_t n)
    {
        if (m_out.size() + n > m_limit)
            Bad();
    }
    std::vector<uint8_t>& m_out;
    size_t m_limit;
    std::unordered_map<uint32_t, uint32_t>& m_channels;
    std::vector<uint32_t>& m_order;
    uint32_t m_entryCount;
};
} // namespace

// Reads the header (entry index, frame count, and size in 32-bit words), then reads records until
// a frame marker at or above kFrameTerminator. Each record's type, padding and size are copied as
// a header; the size word is copied but never used to skip.
void CModelFile::ReadAnimation()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    uint32_t frameCount = s.ReadU32();
    uint32_t words = s.ReadU32();
    CheckStream();
    auto* anim = Make<AnimationRecord>(e, kKindAnimation, kListAnimations);
    anim->file = this;
    anim->frameCount = frameCount;
    anim->words = words;
    e->companion = nullptr;

    std::unordered_map<uint32_t, uint32_t> channelOf;
    std::vector<uint32_t> order;
    std::vector<std::unique_ptr<KeySet>> keys;
    CopyWriter copy(anim->copy, size_t(words) * 4, channelOf, order, EntryCount());
    bool started = false;
    uint32_t frame = 0;
    for (;;) {
        uint16_t type = s.ReadU16();
        // The second 16-bit field is read and dropped; in the copy, Align4 padding takes its
        // place.
        s.ReadU16();
        uint32_t size = s.ReadU32();
        CheckStream();
        copy.Half(type);
        copy.Align4();
        copy.Word(size);
        if (type == kAnimFrameMarker) {
            uint32_t n = s.ReadU32();
            CheckStream();
            // Frame markers must not go back.
            if (n < frame)
                Fail();
            frame = n;
            copy.Word(n);
            // The first non-zero marker fixes where replay begins; records ahead of it lie before
            // streamStart in the copy, and RewindAnimation skips them.
            if (!started && n > 0) {
                started = true;
                anim->streamStart = uint32_t(anim->copy.size());
                anim->startFrame = n;
            }
            if (n >= kFrameTerminator)
                break;
            continue;
        }
        if (type == kKeysObject || type == kKeysMaterial || type == kKeysDirectionalLight ||
            type == kKeysBeamLight || type == kKeysSpotLight || type == kKeysPointLight) {
            // The channel comes from the key set's entry index but is not written to the copy.
            // Only the key set's header is, and ReadFrames skips it.
            uint32_t channel = copy.Channel(s.ReadU32());
            std::unique_ptr<KeySet> set = ReadKeySet(type, s, frameCount);
            if (keys.size() <= channel)
                keys.resize(channel + 1);
            // A second material key set for a channel is ignored; any other replaces the first.
            if (!(type == kKeysMaterial && keys[channel] && keys[channel]->tag == kKeysMaterial))
                keys[channel] = std::move(set);
            continue;
        }
        size_t before = anim->copy.size();
        if (!WalkFrameRecord(type, s, copy))
            Fail();
        CheckStream();
        // The low three bytes of the record's copied word, read little-endian, become value0601.
        if (type == kAnim0601) {
            const uint8_t* p = anim->copy.data() + before;
            anim->value0601 = (uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16));
        }
        if (type == kAnimTextureOffset)
            anim->flags |= 1;
    }
    // The stated size is only a bound: a file could claim gigabytes, so the copy keeps what it holds.
    copy.Align4();
    anim->copy.shrink_to_fit();
    // Channels can come from frame records as well as key sets, so the key list is sized to the
    // channel count; a channel with no key set keeps a null KeySet.
    keys.resize(order.size());
    for (size_t c = 0; c < order.size(); ++c) {
        AnimationChannel ch;
        ch.entry = &m_entries[order[c]];
        ch.keys = std::move(keys[c]);
        if (ch.entry->kind == kKindMaterial)
            ++anim->materialChannels;
        anim->channels.push_back(std::move(ch));
    }
    // Each channel's parent index is the channel of its parent entry when that entry also became a
    // channel, and 0xFFFF otherwise. Example: if entry 4's parent is entry 2 and entry 2 became
    // channel 0, entry 4's channel gets parent index 0.
    for (const AnimationChannel& ch : anim->channels) {
        const ModelObjectEntry* parent = nullptr;
        if (auto* o = RecordAs<ObjectRecord>(ch.entry, kKindObject))
            parent = o->parent;
        else if (auto* x = RecordAs<ExternalRecord>(ch.entry, kKindExternal))
            parent = x->parent;
        uint16_t p = 0xFFFF;
        if (parent) {
            auto it = channelOf.find(uint32_t(parent - m_entries.data()));
            if (it != channelOf.end())
                p = uint16_t(it->second);
        }
        anim->parentIndex.push_back(p);
    }
}

void RewindAnimation(const AnimationRecord& anim, AnimationCursor& cursor)
{
    // Replay reads the copy rather than the model stream, so it can be rewound and run again.
    cursor.stream.InitOverMemory(anim.copy.data(), anim.copy.size());
    cursor.stream.Skip(anim.streamStart);
    cursor.pending = anim.startFrame;
}

namespace {
class RecordCollector : public IRecordFieldVisitor {
public:
    // Gathers fields into a FrameRecord. Object receives channel numbers, because the copy holds
    // them in place of entry indices; Align4 does nothing, because the stream aligns itself.
    explicit RecordCollector(FrameRecord& r) : m_r(r) {}
    void Object(uint32_t index) override { m_r.channels.push_back(index); }
    void Word(uint32_t v) override { m_r.words.push_back(v); }
    void Half(uint16_t v) override { m_r.halves.push_back(v); }
    void Align4() override {}

private:
    FrameRecord& m_r;
};
} // namespace

// Example: with markers 5 and 9 and target 7, records after marker 5 are applied with frame 5,
// then marker 9 is read and left pending and 9 is returned; a later call with target 9 resumes
// there. Without a sink the records are still read through.
uint32_t ReadFrames(const AnimationRecord& anim, AnimationCursor& cursor, uint32_t target, IFrameRecordSink* sink)
{
    CBlockStream& s = cursor.stream;
    // The marker read last stays pending until its frame is reached, so sparse markers replay in time.
    while (cursor.pending <= target) {
        uint16_t type = s.ReadU16();
        // Mirrors the header CopyWriter wrote: type, padding, then a size that is not used.
        s.Align(4);
        s.ReadU32();
        if (s.PastEnd())
            Bad();
        if (type == kAnimFrameMarker) {
            uint32_t n = s.ReadU32();
            if (s.PastEnd())
                Bad();
            cursor.pending = n;
            continue;
        }
        FrameRecord r;
        r.type = type;
        r.frame = cursor.pending;
        RecordCollector collect(r);
        if (type >= kKeysObject && (type == kKeysObject || type == kKeysMaterial || type == kKeysDirectionalLight ||
                                    type == kKeysBeamLight || type == kKeysSpotLight || type == kKeysPointLight))
            continue;  // key sets leave only their header in the copy
        if (!WalkFrameRecord(type, s, collect) || s.PastEnd())
            Bad();
        // The record's first channel is checked against the channel count before the sink sees it.
        if (sink && r.channels.size() > 0 && r.channels[0] >= anim.channels.size())
            Bad();
        if (sink)
            sink->ApplyFrameRecord(r);
    }
    return cursor.pending;
}
