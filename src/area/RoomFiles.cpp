#include "area/RoomFiles.h"

#include "data/PackArchive.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace {

std::atomic<const IRoomFileSource*> g_source{nullptr};

uint32_t GetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

float GetF32(const uint8_t* p)
{
    const uint32_t bits = GetU32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutF32(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutU32(out, bits);
}

// Gimmick positions lie within the attribute grid's square around the room's origin.
bool IsPlausibleCoordinate(float v) { return std::isfinite(v) && std::fabs(v) <= 6000.0f; }

} // namespace

bool ParseRoomAttrFile(const uint8_t* data, size_t size, std::vector<RoomAttrCell>& cells)
{
    cells.clear();
    if (size < 4)
        return false;
    const uint32_t n = GetU32(data);
    if (n > (size - 4) / 3)
        return false;
    cells.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* r = data + 4 + 3 * static_cast<size_t>(i);
        if (r[0] >= kRoomAttrGridSize || r[1] >= kRoomAttrGridSize) {
            cells.clear();
            return false;
        }
        cells.push_back({r[0], r[1], r[2]});
    }
    return true;
}

std::vector<uint8_t> EncodeRoomAttrFile(const std::vector<RoomAttrCell>& cells)
{
    std::vector<uint8_t> out;
    PutU32(out, static_cast<uint32_t>(cells.size()));
    for (const RoomAttrCell& c : cells) {
        out.push_back(c.x);
        out.push_back(c.y);
        out.push_back(c.attribute);
    }
    return out;
}

bool ParseGimmickFile(const uint8_t* data, size_t size, GimmickSections& sections)
{
    for (auto& s : sections)
        s.clear();
    size_t pos = 0;
    for (auto& section : sections) {
        if (pos == size)
            break;
        if (size - pos < 2)
            return false;
        const size_t count = static_cast<size_t>(data[pos] | data[pos + 1] << 8);
        pos += 2;
        if (count > (size - pos) / 16)
            return false;
        for (size_t i = 0; i < count; ++i, pos += 16) {
            GimmickSpot spot{GetF32(data + pos), GetF32(data + pos + 4), GetF32(data + pos + 8), GetF32(data + pos + 12)};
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
    std::vector<uint8_t> out;
    for (const auto& section : sections) {
        const uint16_t count = static_cast<uint16_t>(section.size());
        out.push_back(static_cast<uint8_t>(count));
        out.push_back(static_cast<uint8_t>(count >> 8));
        for (const GimmickSpot& s : section) {
            PutF32(out, s.x);
            PutF32(out, s.y);
            PutF32(out, s.z);
            PutF32(out, s.angle);
        }
    }
    return out;
}

void SetRoomFileSource(const IRoomFileSource* source) { g_source.store(source); }

bool ReadRoomFile(const std::string& name, std::vector<uint8_t>& out)
{
    if (const IRoomFileSource* source = g_source.load())
        return source->ReadEntry(name, out);
    // Without a source of their own, rooms read the pack the start-up opened.
    CPackArchive* pack = GetPackArchive();
    return pack && pack->ReadEntry(name.c_str(), out) == 1;
}
