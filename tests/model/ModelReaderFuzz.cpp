// Feeds arbitrary bytes to the model-file reader (twice, so that the two copies resolve their
// references into each other and unload again) and to the describer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/ModelFile.h"
#include "qms/Qms.h"

namespace {
// Gives ReadFrames a place to deliver each record; the running count is never checked and only
// makes every delivered record get touched.
class Sink : public IFrameRecordSink {
public:
    void ApplyFrameRecord(const FrameRecord& r) override { seen += r.words.size() + r.channels.size(); }
    size_t seen = 0;
};

// Runs wildcard lookups, then for each animation in the list reads frames and steps every key
// track, so one malformed animation still lets the rest be visited.
void Exercise(CModelFile& f)
{
    f.FindObject("*");
    f.FindObject("EXT*");
    for (QmsRecord* r = f.List(CModelFile::kListAnimations); r; r = r->next) {
        auto* anim = static_cast<AnimationRecord*>(r);
        AnimationCursor cursor;
        RewindAnimation(*anim, cursor);
        Sink sink;
        // An int thrown while reading frames ends frame reading for this animation only; its
        // channels are still stepped below.
        try {
            uint32_t frame = 0;
            // The 64-call cap ends the loop for data that never reaches kFrameTerminator.
            for (int i = 0; i < 64 && frame < kFrameTerminator; ++i)
                frame = ReadFrames(*anim, cursor, frame, &sink);
        } catch (int) {
        }
        for (const AnimationChannel& ch : anim->channels) {
            if (!ch.keys)
                continue;
            for (const KeyTrack& t : ch.keys->tracks) {
                TrackState state;
                RewindTrack(t, state);
                // Steps each track at times 0, 97, 194 and so on up to 679.
                for (int step = 0; step < 8; ++step)
                    AdvanceTrack(t, state, 97 * step);
            }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        // The inner block destroys both files before the describer runs on the same bytes.
        CModelFile first, second;
        first.Stream()->InitOverMemory(data, size);
        second.Stream()->InitOverMemory(data, size);
        try {
            first.Parse();
            Exercise(first);
        } catch (int) {
        }
        try {
            second.Parse();
            Exercise(second);
        } catch (int) {
        }
        // Second is exercised again after first is gone, so its lookups run without its
        // counterpart's records.
        first.Unload();
        Exercise(second);
    }
    std::string text, error;
    // Runs on the raw input whatever the parse did; the result and both strings are ignored.
    qms::DescribeQms(data, size, text, error);
    return 0;
}
