/*
 * Decodes and encodes the two room data formats, attribute cells and gimmick spots, and reads room
 * files by name. An attribute file is a 32-bit cell count followed by 3-byte x, y and attribute
 * records. A gimmick file is a sequence of sections, each a 16-bit count followed by 16-byte spots
 * of four floats. Reads go to an installed IRoomFileSource when one is set, and otherwise to the
 * pack archive opened at start-up.
 */
#include "area/RoomFiles.h"

#include "data/PackArchive.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <utility>

#include "platform/ByteReader.h"

namespace {

// Held atomically so that SetRoomFileSource and ReadRoomFile can run on different threads.
std::atomic<const IRoomFileSource*> g_source{nullptr};

// Gimmick positions lie within the attribute grid's square around the room's origin.
bool IsPlausibleCoordinate(float v) { return std::isfinite(v) && std::fabs(v) <= 6000.0f; }

} // namespace

bool ParseRoomAttrFile(const uint8_t* data, size_t size, std::vector<RoomAttrCell>& cells)
{
    cells.clear();
    plat::ByteReader in(data, size);
    const uint32_t n = in.GetU32();
    // The count is checked against the bytes left before anything is reserved. With 10 bytes after
    // the count, at most 3 cells fit, so a count of 4 is rejected.
    if (!in.Ok() || n > in.Remaining() / 3)
        return false;
    cells.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        RoomAttrCell c;
        c.x = in.GetU8();
        c.y = in.GetU8();
        c.attribute = in.GetU8();
        // One off-grid cell rejects the whole file and leaves cells empty.
        if (c.x >= kRoomAttrGridSize || c.y >= kRoomAttrGridSize) {
            cells.clear();
            return false;
        }
        cells.push_back(c);
    }
    return true;
}

std::vector<uint8_t> EncodeRoomAttrFile(const std::vector<RoomAttrCell>& cells)
{
    plat::ByteWriter out;
    out.PutU32(static_cast<uint32_t>(cells.size()));
    for (const RoomAttrCell& c : cells) {
        out.PutU8(c.x);
        out.PutU8(c.y);
        out.PutU8(c.attribute);
    }
    return std::move(out.Bytes());
}

bool ParseGimmickFile(const uint8_t* data, size_t size, GimmickSections& sections)
{
    for (auto& s : sections)
        s.clear();
    plat::ByteReader in(data, size);
    for (auto& section : sections) {
        // Data may end after any section; later sections then stay empty, and an empty input
        // parses as all sections empty.
        if (in.Remaining() == 0)
            break;
        const size_t count = in.GetU16();
        if (!in.Ok() || count > in.Remaining() / 16)
            return false;
        for (size_t i = 0; i < count; ++i) {
            GimmickSpot spot;
            for (float* v : {&spot.x, &spot.y, &spot.z, &spot.angle})
                *v = std::bit_cast<float>(in.GetU32());
            // x and z must lie within the grid's square, while y and angle only need to be finite.
            if (!IsPlausibleCoordinate(spot.x) || !IsPlausibleCoordinate(spot.z) || !std::isfinite(spot.y) ||
                !std::isfinite(spot.angle))
                return false;
            section.push_back(spot);
        }
    }
    return true;
}

std::vector<uint8_t> EncodeGimmickFile(const GimmickSections& sections)
{
    plat::ByteWriter out;
    for (const auto& section : sections) {
        // Every section is written, empty ones as a zero count, so reading the file back restores
        // the same section order.
        out.PutU16(static_cast<uint16_t>(section.size()));
        for (const GimmickSpot& s : section)
            for (float v : {s.x, s.y, s.z, s.angle})
                out.PutU32(std::bit_cast<uint32_t>(v));
    }
    return std::move(out.Bytes());
}

void SetRoomFileSource(const IRoomFileSource* source) { g_source.store(source); }

bool ReadRoomFile(const std::string& name, std::vector<uint8_t>& out)
{
    // An installed source is used even when it fails to find the entry; the pack is read only when
    // no source is set.
    if (const IRoomFileSource* source = g_source.load())
        return source->ReadEntry(name, out);
    // Without a source of their own, rooms read the pack the start-up opened.
    CPackArchive* pack = GetPackArchive();
    return pack && pack->ReadEntry(name.c_str(), out) == 1;
}
