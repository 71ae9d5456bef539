/*
 * Builds the party-move and affect client bodies and turns host bodies back into a
 * PartyMoveMessage. Every encoder starts from Start, which writes the big-endian code.
 * DecodePartyMove reads the code and hands the reader to ReadBody, which fills only the fields
 * that code carries and refuses codes it does not know. DecodeAffect works on its own and accepts
 * only a relay with exactly one entry.
 */
#include "client/PartyMoveCodec.h"

namespace peers {

namespace {

WireWriter Start(int16_t code)
{
    WireWriter w;
    w.U16(static_cast<uint16_t>(code));
    return w;
}

ClearTime ReadTime(WireReader& r)
{
    ClearTime t;
    t.hours = static_cast<int8_t>(r.U8());
    t.minutes = static_cast<int8_t>(r.U8());
    t.seconds = static_cast<int8_t>(r.U8());
    return t;
}

void ReadAffectEntry(WireReader& r, AffectWireEntry& e)
{
    e.sourceId = r.U8();
    e.sourceType = r.U8();
    e.targetId = r.U8();
    e.targetType = r.U8();
    e.kind = r.U16();
    for (uint16_t& v : e.values)
        v = r.U16();
}

bool ReadBody(WireReader& r, PartyMoveMessage& m)
{
    switch (m.code) {
    case kPmFloorBlock:
        for (int16_t& v : m.block)
            v = static_cast<int16_t>(r.U16());
        return true;
    case kPmFloorRowsAnswer: {
        const auto count = static_cast<int16_t>(r.U16());
        for (int16_t i = 0; i < count && r.ok(); ++i) {
            // Each row is 16 i16 words, or 32 bytes, so a count of 2 reads 64 bytes after the
            // count.
            std::vector<int16_t> row(16);
            for (int16_t& v : row)
                v = static_cast<int16_t>(r.U16());
            m.rows.push_back(row);
        }
        // A negative count reads no rows and refuses the message.
        return count >= 0;
    }
    case kPmExitGo:
        m.x = r.F32();
        m.z = r.F32();
        m.groupKind = r.U8();
        m.groupReply = r.U8();
        return true;
    case kPmLeaveAnswer:
        m.requester = r.U8();
        m.accepted = r.U8();
        return true;
    case kPmBestTimeAnswer:
        m.clientId = r.U8();
        m.best = ReadTime(r);
        m.rank = r.U8();
        return true;
    case kPmRankingAnswer: {
        const uint8_t count = r.U8();
        for (uint8_t i = 0; i < count && r.ok(); ++i) {
            RankingWireEntry e;
            // The name is all of its length-prefixed bytes, with no NUL trimming.
            Bytes name = r.Raw(r.U8());
            e.name.assign(name.begin(), name.end());
            e.time = ReadTime(r);
            m.ranking.push_back(e);
        }
        return true;
    }
    case kPmEnd:
    case kPmAllReady:
    case kPmVotePassed:
    case kPmVoteFailed:
    case kPmWithdrawn:
        return true;
    default:
        return false;
    }
}

} // namespace

Bytes EncodePartyMoveCode(int16_t code)
{
    return Start(code).Take();
}

Bytes EncodeVote(int8_t choice)
{
    return Start(kPmVote).U8(static_cast<uint8_t>(choice)).Take();
}

Bytes EncodeExitRequest(float x, float z)
{
    return Start(kPmExit).F32(x).F32(z).Take();
}

Bytes EncodeReady(std::optional<uint8_t> mode)
{
    WireWriter w = Start(kPmReady);
    // With no mode the body is the 2-byte code alone; with a mode it is 3 bytes.
    if (mode)
        w.U8(*mode);
    return w.Take();
}

Bytes EncodeFloorRows(int16_t first, int16_t last)
{
    return Start(kPmFloorRows).U16(static_cast<uint16_t>(first)).U16(static_cast<uint16_t>(last)).Take();
}

Bytes EncodeAffect(const std::vector<AffectWireEntry>& entries)
{
    WireWriter w = Start(kAfReport);
    // The count is the low byte of the size, so 256 entries would be announced as 0.
    w.U8(static_cast<uint8_t>(entries.size()));
    for (const AffectWireEntry& e : entries) {
        w.U8(e.sourceId).U8(e.sourceType).U8(e.targetId).U8(e.targetType).U16(e.kind);
        for (uint16_t v : e.values)
            w.U16(v);
    }
    return w.Take();
}

std::optional<PartyMoveMessage> DecodePartyMove(const Bytes& body)
{
    WireReader r(body);
    PartyMoveMessage m;
    m.code = static_cast<int16_t>(r.U16());
    // ok() is checked again after ReadBody because the field readers return true even on a short
    // body; if any field ran past the end, the caller gets nothing.
    if (!r.ok() || !ReadBody(r, m) || !r.ok())
        return std::nullopt;
    return m;
}

std::optional<PartyMoveMessage> DecodeAffect(const Bytes& body)
{
    WireReader r(body);
    PartyMoveMessage m;
    m.code = static_cast<int16_t>(r.U16());
    // The count byte must be exactly 1, so a relay carrying several entries is refused.
    if (!r.ok() || m.code != kAfRelay || r.U8() != 1)
        return std::nullopt;
    ReadAffectEntry(r, m.affect);
    if (!r.ok())
        return std::nullopt;
    return m;
}

} // namespace peers
