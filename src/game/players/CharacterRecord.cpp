/*
 * Serializes item slots and character blocks field by field through the platform byte writer and
 * reader; floats travel as their 32-bit patterns.
 */
#include "game/players/CharacterRecord.h"

#include <bit>

namespace {

void PutF32(plat::ByteWriter& writer, float v)
{
    // bit_cast keeps the exact bits, so reading the word back gives the same float.
    writer.PutU32(std::bit_cast<uint32_t>(v));
}

float GetF32(plat::ByteReader& reader)
{
    return std::bit_cast<float>(reader.GetU32());
}

} // namespace

void WriteItemSlot(plat::ByteWriter& writer, const ItemSlot& slot)
{
    writer.PutI16(slot.index);
    writer.PutU8(slot.category);
    writer.PutU8(slot.count);
}

ItemSlot ReadItemSlot(plat::ByteReader& reader)
{
    ItemSlot slot;
    slot.index = reader.GetI16();
    slot.category = reader.GetU8();
    slot.count = reader.GetU8();
    return slot;
}

// The field sizes add up to kCharacterBlockBytes: 12 bytes of header words and filler, 12 of
// carried value and two floats, 4 of HP and SP, 32 of stats, 12 of equipment, 6 of float and
// class, 6 of client words, 2 of last word and 2 flag bytes, 88 in all.
void WriteCharacterBlock(plat::ByteWriter& writer, const CharacterRecord& record, uint8_t limitedGrowth)
{
    writer.PutU32(record.unitKind);
    writer.PutU16(record.number);
    writer.PutU16(record.level);
    writer.PutI16(record.exp);
    // Filler after EXP; the reader skips these two bytes.
    writer.PutU16(0);
    writer.PutI32(record.carriedValue);
    PutF32(writer, record.size);
    PutF32(writer, record.collisionRadius);
    writer.PutI16(record.maxHp);
    writer.PutI16(record.maxSp);
    for (int16_t stat : record.baseStats)
        writer.PutI16(stat);
    for (int16_t word : record.equipment)
        writer.PutI16(word);
    PutF32(writer, record.equipmentFloat);
    writer.PutI16(record.weaponClass);
    for (int16_t word : record.clientWords)
        writer.PutI16(word);
    writer.PutI16(record.lastWord);
    writer.PutU8(limitedGrowth);
    writer.PutU8(0);
}

bool ReadCharacterBlock(plat::ByteReader& reader, CharacterRecord& record, uint8_t* limitedGrowth)
{
    // A reader that has already failed is refused as well, even with enough bytes left.
    if (reader.Remaining() < kCharacterBlockBytes || !reader.Ok()) {
        // Consume nothing but mark the reader failed, as any read past the end does.
        uint8_t sink[kCharacterBlockBytes];
        reader.GetBytes(sink, kCharacterBlockBytes);
        return false;
    }
    // The length check above lets every read below succeed, so the copy is written back whole at
    // the end, never half-read.
    CharacterRecord r = record;
    r.unitKind = reader.GetU32();
    r.number = reader.GetU16();
    r.level = reader.GetU16();
    r.exp = reader.GetI16();
    reader.GetU16(); // filler
    r.carriedValue = reader.GetI32();
    r.size = GetF32(reader);
    r.collisionRadius = GetF32(reader);
    r.maxHp = reader.GetI16();
    r.maxSp = reader.GetI16();
    for (int16_t& stat : r.baseStats)
        stat = reader.GetI16();
    for (int16_t& word : r.equipment)
        word = reader.GetI16();
    r.equipmentFloat = GetF32(reader);
    r.weaponClass = reader.GetI16();
    for (int16_t& word : r.clientWords)
        word = reader.GetI16();
    r.lastWord = reader.GetI16();
    uint8_t flag = reader.GetU8();
    reader.GetU8(); // filler
    record = r;
    // The flag is read even when the caller passes no place for it, so the reader always advances
    // the full 88 bytes on success.
    if (limitedGrowth)
        *limitedGrowth = flag;
    return true;
}
