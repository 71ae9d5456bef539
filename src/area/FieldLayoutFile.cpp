// The field block of a world block, and the digest feeds of a field.
#include "area/FieldLayout.h"

#include "area/CheckedBlock.h"
#include "area/WorldData.h"

// Writes a u32 record count, one record per anchored object (type, variant, anchor x, z; a spawn
// point adds a u8 choice count and an i32 per choice), then a u16 message length and its bytes; it
// always returns 1.
int32_t CFieldLayout::Write(ByteWriter& out) const
{
    out.PutU32(static_cast<uint32_t>(CountObjects()));
    // z is the outer loop, so records come out ordered by z, then x. FeedContentDigest walks the
    // grid the same way.
    for (int32_t z = 0; z < kLayoutCells; ++z)
        for (int32_t x = 0; x < kLayoutCells; ++x) {
            const CFieldObject* o = m_anchor[x * kLayoutCells + z];
            if (!o)
                continue;
            out.PutU8(o->type);
            out.PutU8(o->variant);
            // A feature is stored by the corner of its 3 x 3 block.
            uint8_t back = o->type == 7 ? 1 : 0;
            out.PutU8(static_cast<uint8_t>(o->x - back));
            out.PutU8(static_cast<uint8_t>(o->z - back));
            if (o->type == 8) {
                const auto& choices = static_cast<const CFieldSpawnPoint*>(o)->choices;
                // AddEnemyChoice stops at four and ReadRecord rejects more, so the count fits a
                // byte.
                out.PutU8(static_cast<uint8_t>(choices.size()));
                for (int32_t c : choices)
                    out.PutI32(c);
            }
        }
    // Length and byte count are both cut to 16 bits and stay in step: a 70000-byte message is
    // written as length 4464 followed by its first 4464 bytes.
    out.PutU16(static_cast<uint16_t>(m_message.size()));
    out.PutBytes(m_message.data(), m_message.size() & 0xFFFF);
    return 1;
}

// Re-creates one stored object as generation would, without the placement tests. A record whose
// cell, extent or variant does not fit the grid and the definition lists, or whose anchor cell is
// taken, fails the read.
bool CFieldLayout::ReadRecord(ByteReader& in)
{
    const uint8_t type = in.GetU8();
    const uint8_t variant = in.GetU8();
    const uint8_t x = in.GetU8();
    const uint8_t z = in.GetU8();
    if (!in.Ok())
        return false;
    const int32_t fieldType = GetFieldType();
    // Extents do not wrap: anchor 38 with extent 3 ends at 41 and fails.
    auto fits = [](int32_t x0, int32_t z0, int32_t w, int32_t h) {
        return x0 >= 0 && z0 >= 0 && x0 + w <= kLayoutCells && z0 + h <= kLayoutCells;
    };
    auto free = [this](int32_t ax, int32_t az) { return m_anchor[ax * kLayoutCells + az] == nullptr; };
    switch (type) {
    case 0: {
        int32_t count = 0;
        const FieldObjectDef* def = GetFieldObjectDefs(0, fieldType, &count);
        // variant >= count is tested first, so a field type with no list (count 0, null) fails
        // before def is read.
        if (variant >= count || !fits(x, z, def->sizeX, def->sizeZ) || !free(x, z))
            return false;
        CreateMainStructure(variant, x, z);
        return true;
    }
    case 1: case 2: case 3: case 4: {
        // On a ruins field a type-4 record is a wall: variant picks one of the nine templates, and
        // the template's width runs along x over a single z row.
        if (type == 4 && fieldType == kFieldRuins) {
            const TreeTemplate* tpl = GetTreeTemplate(variant);
            if (!tpl || !fits(x, z, tpl->partCount, 1) || !free(x, z))
                return false;
            CreateWall(variant, x, z, true);
            return true;
        }
        int32_t count = 0;
        const FieldObjectDef* defs = GetFieldObjectDefs(type, fieldType, &count);
        if (variant >= count || !fits(x, z, defs[variant].sizeX, defs[variant].sizeZ) || !free(x, z))
            return false;
        CreatePlaced(type, variant, x, z, defs[variant]);
        return true;
    }
    case 7: {
        int32_t count = 0;
        const FieldObjectDef* defs = GetFieldObjectDefs(7, fieldType, &count);
        // Both the stored 3 x 3 corner block and the definition's extent from the anchor at (x +
        // 1, z + 1) must lie inside the grid.
        if (variant >= count || !fits(x, z, 3, 3) || !fits(x + 1, z + 1, defs[variant].sizeX, defs[variant].sizeZ) ||
            !free(x + 1, z + 1))
            return false;
        CreateFeature(variant, static_cast<uint8_t>(x + 1), static_cast<uint8_t>(z + 1));
        return true;
    }
    case 8: {
        const uint8_t n = in.GetU8();
        // A spawn record carries a fifth byte, its choice count, and a count above four fails the
        // read.
        if (!in.Ok() || n > kSpawnChoiceLimit || !fits(x, z, 1, 1) || !free(x, z))
            return false;
        auto* point = new CFieldSpawnPoint(variant, x, z);
        for (uint8_t i = 0; i < n; ++i) {
            int32_t choice = in.GetI32();
            // A choice names one of the world's three enemies.
            if (!in.Ok() || choice < 0 || choice > 2) {
                // The point is not placed yet, so this function still owns it and must free it.
                delete point;
                return false;
            }
            point->AddEnemyChoice(choice);
        }
        MarkGrid(m_footprint, x, z, 1, 1);
        PlaceObject(point);
        return true;
    }
    default:
        return true;  // types a field does not know are skipped
    }
}

int32_t CFieldLayout::Read(ByteReader& in)
{
    // Old objects go first, because ReadRecord refuses an anchor cell that is already taken.
    ClearObjects();
    GenerateHeights();
    BuildMesh();
    const uint32_t count = in.GetU32();
    if (!in.Ok())
        return 0;
    // The first bad record ends the read with 0, and objects created from earlier records stay on
    // the field.
    for (uint32_t i = 0; i < count; ++i)
        if (!ReadRecord(in))
            return 0;
    const uint16_t length = in.GetU16();
    if (!in.Ok())
        return 0;
    if (length != 0 && !in.GetString(m_message, length))
        return 0;
    return 1;
}

// Feeds seven bytes per anchored object in Write's order, plus a spawn point's choices. Unlike
// Write, it uses a feature's own anchor, and it leaves the message out.
void CFieldLayout::FeedContentDigest(IDigestSink& sink) const
{
    for (int32_t z = 0; z < kLayoutCells; ++z)
        for (int32_t x = 0; x < kLayoutCells; ++x) {
            const CFieldObject* o = m_anchor[x * kLayoutCells + z];
            if (!o)
                continue;
            const uint8_t bytes[7] = {o->type, o->variant, o->x, o->z, o->extentX, o->extentZ, o->flags};
            sink.Update(bytes, sizeof bytes);
            if (o->type == 8)
                for (int32_t c : static_cast<const CFieldSpawnPoint*>(o)->choices)
                    sink.UpdateU32(static_cast<uint32_t>(c));
        }
}

void CFieldLayout::FeedFullDigest(IDigestSink& sink) const
{
    // The message goes after the content, so fields that differ only in their message share a
    // content digest but not a full one.
    FeedContentDigest(sink);
    sink.Update(m_message.data(), m_message.size());
}

int32_t CFieldLayout::Write(CCheckedFile& file) const
{
    // The block is built in memory first and handed whole to WriteCheckedBlock, whose result gives
    // 1 or 0.
    ByteWriter out;
    Write(out);
    return WriteCheckedBlock(file, out) ? 1 : 0;
}

int32_t CFieldLayout::Read(CCheckedFile& file)
{
    return ReadCheckedBlock(file, [this](ByteReader& in) { return Read(in); });
}
