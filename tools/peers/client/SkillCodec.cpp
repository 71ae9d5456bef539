/*
 * Writes and reads the bodies of the skill and item families; every body starts with its code as a
 * u16. The skill-use and item decoders fill a local record and copy it out only when the body
 * parsed exactly, so a false return leaves the caller's record as it was. PredictTargetStates
 * reproduces the per-target states derived from a skill use's seed.
 */
#include "client/SkillCodec.h"

namespace peers {

namespace {

constexpr uint32_t kDrawBound = 0x7FFFFFFF;
// DecodeSkillUse refuses a target count above this before reading any target bytes.
constexpr size_t kMaxTargets = 32;

WireWriter Start(int16_t code)
{
    WireWriter w;
    w.U16(static_cast<uint16_t>(code));
    return w;
}

// The body was read whole and nothing is left over.
bool Exact(const WireReader& r)
{
    return r.ok() && r.Left() == 0;
}

} // namespace

Bytes EncodeSkillUse(const SkillUse& use)
{
    WireWriter w = Start(kSkUse);
    w.U8(use.userType).U8(use.userId).U8(use.targetType).U8(static_cast<uint8_t>(use.targets.size()));
    w.Raw(use.targets);
    // An absent trailing byte is written as 0, so every encoded use carries it. Its length is 15
    // plus the target count; for example, two targets give 17 bytes.
    w.U16(use.skillId).U16(use.mode).U32(use.seed).U8(use.trailing.value_or(0));
    return w.Take();
}

Bytes EncodePartySkillRequest(uint16_t skillId, uint8_t targetId)
{
    return Start(kSkPartyRequest).U16(skillId).U8(targetId).Take();
}

Bytes EncodePartySkillCancel()
{
    return Start(kSkPartyCancel).Take();
}

bool DecodeSkillUse(const Bytes& body, SkillUse& use)
{
    WireReader r(body);
    SkillUse out;
    if (static_cast<int16_t>(r.U16()) != kSkUse)
        return false;
    out.userType = r.U8();
    out.userId = r.U8();
    out.targetType = r.U8();
    size_t count = r.U8();
    if (count > kMaxTargets)
        return false;
    out.targets = r.Raw(count);
    out.skillId = r.U16();
    out.mode = r.U16();
    out.seed = r.U32();
    // A short body fails here, before its leftover length is examined.
    if (!r.ok())
        return false;
    // Exactly one byte left is the trailing byte and none leaves it empty. Two or more leftover
    // bytes fail the Exact check below.
    if (r.Left() == 1)
        out.trailing = r.U8();
    if (!Exact(r))
        return false;
    use = out;
    return true;
}

std::vector<uint32_t> PredictTargetStates(uint32_t seed, size_t count)
{
    std::vector<uint32_t> states;
    uint32_t state = seed;
    for (size_t i = 0; i < count; ++i) {
        // The product wraps modulo 2^32 before the remainder is taken. Seed 0 gives state 1021 and
        // draw 1021; the next round gives 1021*109+1021 = 112310.
        state = (state * 109u + 1021u) % 0xFFFFFFFEu;
        states.push_back(state % kDrawBound);
    }
    return states;
}

bool DecodeSkillMessage(const Bytes& body, SkillMessage& message)
{
    WireReader r(body);
    SkillMessage out;
    out.code = static_cast<int16_t>(r.U16());
    switch (out.code) {
    case kSkPartyList: {
        size_t n = r.U8();
        // The loop stops once the reader fails; Exact then rejects the body.
        for (size_t i = 0; i < n && r.ok(); ++i)
            out.skills.push_back(r.U16());
        break;
    }
    case kSkPartyStart:
    case kSkGauge:
        out.value = static_cast<int16_t>(r.U16());
        break;
    case kSkPartyEnd:
        out.value = r.U8();
        break;
    case kSkPartyJoin:
        out.key = r.U8();
        // The skill id is read as an unsigned u16 into the signed 32-bit value, so it is never
        // negative.
        out.value = r.U16();
        out.target = r.U8();
        break;
    case kSkPartyCancelled:
        break;
    default:
        return false;
    }
    if (!Exact(r))
        return false;
    message = out;
    return true;
}

Bytes EncodeItemValue(int16_t code, uint32_t value)
{
    // A zero byte precedes the value; DecodeItemMessage skips that byte for 353 and 464.
    return Start(code).U8(0).U32(value).Take();
}

Bytes EncodeItemUse(const ItemUse& use)
{
    return Start(kItUse).U8(use.userType).U8(use.userId).U8(use.targetType).U8(use.targetId).U32(use.code).Take();
}

bool DecodeItemMessage(const Bytes& body, ItemMessage& message)
{
    WireReader r(body);
    ItemMessage out;
    out.code = static_cast<int16_t>(r.U16());
    switch (out.code) {
    case kItGain:
    case kItConsume:
        r.U8();
        out.value = r.U32();
        break;
    case kItUse:
        out.use.userType = r.U8();
        out.use.userId = r.U8();
        out.use.targetType = r.U8();
        out.use.targetId = r.U8();
        out.use.code = r.U32();
        break;
    case kItRefused:
        out.use.userType = r.U8();
        out.use.userId = r.U8();
        out.use.code = r.U32();
        break;
    default:
        return false;
    }
    if (!Exact(r))
        return false;
    message = out;
    return true;
}

} // namespace peers
