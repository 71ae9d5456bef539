/*
 * Serialises a spawn record into the viewer's object record by appending fields to a byte vector:
 * three u32 header words, then floats, u16 and byte fields, and u32 words. Every helper writes the
 * low byte first whatever the host order, and floats go out as their raw bit pattern.
 */
#include "area/ActorSpawnRecord.h"
#include "game/enemies/EnemyWorld.h"

#include <cstring>

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// Only the low 16 bits of v are written; any higher bits are dropped.
void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutFloat(std::vector<uint8_t>& out, float f)
{
    uint32_t v = 0;
    std::memcpy(&v, &f, sizeof v);
    PutU32(out, v);
}

} // namespace

std::vector<uint8_t> BuildViewerObjectRecord(uint32_t kindBits, uint8_t id, const ActorSpawnRecord& spawn)
{
    std::vector<uint8_t> out;
    // The reserve only avoids regrowth; the record's final length comes from the sizes of
    // position, orientation and extra.
    out.reserve(kViewerObjectRecordBytes);
    PutU32(out, kindBits);
    PutU32(out, id);
    PutU32(out, 0);
    for (float f : spawn.position) {
        PutFloat(out, f);
    }
    for (float f : spawn.orientation) {
        PutFloat(out, f);
    }
    PutU16(out, static_cast<uint32_t>(spawn.kind));
    PutU16(out, static_cast<uint32_t>(spawn.type));
    PutU16(out, spawn.location[0]);
    PutU16(out, spawn.location[1]);
    out.push_back(static_cast<uint8_t>(spawn.location[2]));
    out.push_back(static_cast<uint8_t>(spawn.location[3]));
    PutU16(out, static_cast<uint32_t>(spawn.cellX));
    PutU16(out, static_cast<uint32_t>(spawn.cellZ));
    out.push_back(static_cast<uint8_t>(spawn.source));
    out.push_back(static_cast<uint8_t>(spawn.groundSnap));
    PutU32(out, static_cast<uint32_t>(spawn.maskBit));
    for (int32_t v : spawn.extra) {
        PutU32(out, static_cast<uint32_t>(v));
    }
    return out;
}
