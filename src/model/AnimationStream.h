#pragma once
// Animations of model files: the key sets of frame 0, the channels that number the animated objects,
// the normalised copy of the frame records, and replaying those records frame by frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/BlockStream.h"
#include "model/KeyTrack.h"
#include "model/ModelRecords.h"

enum : uint16_t {
    kAnimFrameMarker = 0xFF01,
    kAnimObject = 0x0101,
    kAnimEvent = 0x0108,
    kAnimTextureOffset = 0x0201,
    kAnimCamera = 0x0502,
    kAnim0601 = 0x0601,
    kAnimDirectionalLight = 0x0602,
    kAnimBeamLight = 0x0604,
    kAnimSpotLight = 0x0606,
    kAnimPointLight = 0x0608,
    kAnimMesh16 = 0x0802,
    kAnimMesh32 = 0x0803,
    kAnimLinkList = 0x1901,
    kAnim1801 = 0x1801,
    kAnimLastFrame = 0x0005,
    kKeysObject = 0x0102,
    kKeysMaterial = 0x0202,
    kKeysDirectionalLight = 0x0603,
    kKeysBeamLight = 0x0605,
    kKeysSpotLight = 0x0607,
    kKeysPointLight = 0x0609,
};

constexpr uint32_t kFrameTerminator = 0xFFFFFF00u;
constexpr uint32_t kFrameStop = 0xFFFFFFFFu;
constexpr uint32_t kFrameLoop = 0xFFFFFFFEu;
constexpr size_t kMaxChannels = 1024;

// Track i of a key set sits at mode bits 3i..3i+2; unused positions stay mode 0.
struct KeySet {
    uint16_t tag = 0;
    uint32_t mode = 0;
    KeyTrack tracks[8];
};

struct AnimationChannel {
    ModelObjectEntry* entry = nullptr;
    std::unique_ptr<KeySet> keys;
};

struct AnimationRecord : QmsRecord {
    using QmsRecord::QmsRecord;
    CModelFile* file = nullptr;
    uint32_t frameCount = 0;
    uint32_t words = 0;            // size of the normalised copy in 32-bit words
    uint32_t streamStart = 0;      // byte offset in `copy` where the records after frame 0 start
    uint32_t startFrame = 0;       // the frame those records belong to (1 in dense files)
    std::vector<AnimationChannel> channels;
    std::vector<uint16_t> parentIndex;
    uint32_t materialChannels = 0;
    uint32_t flags = 0;            // bit 0: the stream has texture-offset records
    uint32_t value0601 = 0;        // low 24 bits of the last 0x0601 record
    std::vector<uint8_t> copy;     // little-endian, at most `words` * 4 bytes
};

// Builds the key set of a key-set sub-chunk body from `in`; throws kLoaderErrorBadModel on bad data.
// The object index has been read already.
std::unique_ptr<KeySet> ReadKeySet(uint16_t type, CBlockStream& in, uint32_t frameCount);

// One frame record as replayed: channels are the object fields (first the record's own object),
// words every other 32-bit field in order, halves the 16-bit mesh values.
struct FrameRecord {
    uint16_t type = 0;
    uint32_t frame = 0;
    std::vector<uint32_t> channels;
    std::vector<uint32_t> words;
    std::vector<uint16_t> halves;
};

class IFrameRecordSink {
public:
    virtual ~IFrameRecordSink() = default;
    virtual void ApplyFrameRecord(const FrameRecord& record) = 0;
};

// An instance's reading place in an animation's normalised copy.
struct AnimationCursor {
    CBlockStream stream;
    uint32_t pending = 0;  // the frame that the records at the stream position belong to
};

void RewindAnimation(const AnimationRecord& anim, AnimationCursor& cursor);
// Applies every record up to and including frame `target` and returns the number of the next frame
// marker above it (a terminator when the stream ends). Throws kLoaderErrorBadModel on a damaged copy.
uint32_t ReadFrames(const AnimationRecord& anim, AnimationCursor& cursor, uint32_t target,
                    IFrameRecordSink* sink);

// Walks one frame record body (not a key set or marker) field by field. Returns false for types that
// are not frame records.
class IRecordFieldVisitor {
public:
    virtual ~IRecordFieldVisitor() = default;
    virtual void Object(uint32_t index) = 0;
    virtual void Word(uint32_t value) = 0;
    virtual void Half(uint16_t value) = 0;
    virtual void Align4() = 0;
};
bool WalkFrameRecord(uint16_t type, CBlockStream& in, IRecordFieldVisitor& out);
