// The room block of the area file and the room's digest feeds.
#include <bit>
#include <cmath>

#include "area/ByteStream.h"
#include "area/DungeonGrid.h"
#include "area/DungeonRoom.h"

namespace {

// Object positions lie within the room model's 12000-unit square; sizes within it too.
bool InRoomSquare(float v) { return std::isfinite(v) && std::fabs(v) <= 6000.0f; }

// Reads one object record in the same field order Write uses and returns a new heap object the
// caller owns. It deletes the object and returns null when the stream runs short, x or z lies
// outside ±6000, the size is not a finite value in 0..12000, the first three facing values are not
// finite, or a portal's enemy list is bad.
CRoomObject* ReadObject(ByteReader& in)
{
    auto* o = new CRoomObject;
    o->type = in.GetU8();
    o->parameter = in.GetI32();
    o->variant = in.GetI32();
    o->x = std::bit_cast<float>(in.GetU32());
    o->z = std::bit_cast<float>(in.GetU32());
    o->size = std::bit_cast<float>(in.GetU32());
    for (float& f : o->facing)
        f = std::bit_cast<float>(in.GetU32());
    o->placementFlags = in.GetU8();
    o->stateFlags = in.GetU8();
    bool ok = in.Ok() && InRoomSquare(o->x) && InRoomSquare(o->z) && std::isfinite(o->size) && o->size >= 0.0f &&
              o->size <= 12000.0f && std::isfinite(o->facing[0]) && std::isfinite(o->facing[1]) &&
              std::isfinite(o->facing[2]);
    if (ok) {
        o->SnapFacing();
        // Only type-15 records carry the trailing enemy-choice list, as Write emits it: a count
        // byte, then one I32 choice each.
        if (o->type == 15) {
            const uint8_t q = in.GetU8();
            // A portal holds at most four choices, each one of the world's three enemies.
            ok = in.Ok() && q <= kMaxEnemyChoices;
            for (uint8_t k = 0; ok && k < q; ++k) {
                const int32_t c = in.GetI32();
                ok = in.Ok() && c >= 0 && c <= 2;
                if (ok)
                    o->AddEnemyChoice(c);
            }
        }
    }
    if (!ok) {
        delete o;
        return nullptr;
    }
    return o;
}

} // namespace

// Block layout: the eleven header bytes, a U16 object count, and for each object its type, two
// I32s, the floats as raw bits and two flag bytes. Portals add their choice list. Last come a U16
// name length and the name bytes.
void CDungeonRoom::Write(ByteWriter& out) const
{
    for (uint8_t b : {number, x, y, exits, sizeClass, variant, mark, start, goal, gimmickLimit, gimmickCount})
        out.PutU8(b);
    out.PutU16(static_cast<uint16_t>(objects.size()));
    for (const CRoomObject* o : objects) {
        out.PutU8(o->type);
        out.PutI32(o->parameter);
        out.PutI32(o->variant);
        out.PutU32(std::bit_cast<uint32_t>(o->x));
        out.PutU32(std::bit_cast<uint32_t>(o->z));
        out.PutU32(std::bit_cast<uint32_t>(o->size));
        for (float f : o->facing)
            out.PutU32(std::bit_cast<uint32_t>(f));
        out.PutU8(o->placementFlags);
        out.PutU8(o->stateFlags);
        if (o->type == 15) {
            out.PutU8(static_cast<uint8_t>(o->enemyChoices.size()));
            for (int32_t c : o->enemyChoices)
                out.PutI32(c);
        }
    }
    out.PutU16(static_cast<uint16_t>(name.size()));
    out.PutBytes(name.data(), name.size() & 0xFFFF);
}

// Reads the fields in Write's order and returns 1 on success. On a 0 return, objects read before
// the failing one stay in objects.
int32_t CDungeonRoom::Read(ByteReader& in)
{
    uint8_t* fields[] = {&number, &x, &y, &exits, &sizeClass, &variant, &mark, &start, &goal, &gimmickLimit, &gimmickCount};
    for (uint8_t* f : fields)
        *f = in.GetU8();
    if (!in.Ok())
        return 0;
    // The footprint must lie on the grid and the model choice within the tables.
    const int32_t span = GetRoomSpan(sizeClass);
    // exits above 15 would set bits beyond the four exit bits, and x + span must not pass the
    // grid's edge.
    if (sizeClass > 2 || x + span > kDungeonGridSize || y + span > kDungeonGridSize || exits > 15 ||
        variant > kMaxRoomVariant || mark > 6)
        return 0;
    const uint16_t count = in.GetU16();
    if (!in.Ok())
        return 0;
    for (uint16_t i = 0; i < count; ++i) {
        CRoomObject* o = ReadObject(in);
        if (!o)
            return 0;
        AddObject(o);
    }
    const uint16_t length = in.GetU16();
    if (!in.GetString(name, length))
        return 0;
    // The block stores only x, y and exits, so the cell placement and exit count are rebuilt from
    // them here.
    SetCell(x, y);
    CountExits();
    return 1;
}

void CDungeonRoom::FeedHeader(IDigestSink& sink) const
{
    // The header overlaps its fields in windows, so x, y, exits, sizeClass and variant appear more
    // than once. Any change to this order or content changes every digest.
    const uint8_t bytes[] = {number, x, y, exits, x, y, exits, sizeClass, y, exits, sizeClass, variant,
                             exits, sizeClass, variant, mark, start, goal, gimmickLimit, gimmickCount};
    sink.Update(bytes, sizeof bytes);
}

// Leaves the room name out, so rooms that differ only by name give the same digest.
void CDungeonRoom::FeedDigest(IDigestSink& sink) const
{
    FeedHeader(sink);
    for (const CRoomObject* o : objects)
        o->FeedDigest(sink);
}

// Adds the name bytes between the header and the objects when the name is not empty.
void CDungeonRoom::FeedFullDigest(IDigestSink& sink) const
{
    FeedHeader(sink);
    if (!name.empty())
        sink.Update(name.data(), name.size());
    for (const CRoomObject* o : objects)
        o->FeedDigest(sink);
}
