/*
 * Builds the 397 loot request and reads the 398 result, the bare 492 failure and the 552 wake
 * notice. Each reader checks the code with ReadCode first and fills the caller's value only after
 * the remaining reads succeed.
 */
#include "client/EnemyItemCodec.h"

namespace peers {

namespace {

bool ReadCode(WireReader& r, int16_t code)
{
    return static_cast<int16_t>(r.U16()) == code && r.ok();
}

} // namespace

Bytes EncodeEnemyItemEvent(uint8_t key, uint16_t lootKind, uint16_t lootLevel, const std::vector<int16_t>& ids)
{
    WireWriter w;
    // Two ids make a 12-byte body: 2 for the code, 1 for the key, 2 each for kind and level, 1 for
    // the count and 4 for the ids.
    w.U16(static_cast<uint16_t>(kPcCodeEnemyItemEvent)).U8(key).U16(lootKind).U16(lootLevel);
    w.U8(static_cast<uint8_t>(ids.size()));
    for (int16_t id : ids)
        w.U16(static_cast<uint16_t>(id));
    return w.Take();
}

bool DecodeEnemyItemResult(const Bytes& body, EnemyItemResult& result)
{
    WireReader r(body);
    if (!ReadCode(r, kPcCodeEnemyItemResult))
        return false;
    EnemyItemResult read;
    read.key = r.U8();
    read.lootKind = r.U16();
    read.sideEffect = r.U8();
    read.sideEffectValue = r.U32();
    uint8_t count = r.U8();
    // A count beyond the bytes present ends the loop early, and the final checks then reject the
    // body.
    for (uint8_t i = 0; i < count && r.ok(); ++i) {
        EnemyItemEntry e;
        e.sourceId = r.U16();
        e.childId = r.U16();
        e.category = r.U8();
        e.index = r.U16();
        read.entries.push_back(e);
    }
    // This byte follows the entries, so the entry count must be exact for this read and the
    // zero-left test to line up.
    read.sideEffectOutcome = r.U8();
    if (!r.ok() || r.Left() != 0)
        return false;
    result = std::move(read);
    return true;
}

bool IsEnemyItemFailed(const Bytes& body)
{
    WireReader r(body);
    return ReadCode(r, kPcCodeEnemyItemFailed) && r.Left() == 0;
}

bool DecodeEnemyWoke(const Bytes& body, uint8_t& id)
{
    WireReader r(body);
    if (!ReadCode(r, kEcCodeEnemyWoke))
        return false;
    uint8_t read = r.U8();
    if (!r.ok())
        return false;
    id = read;
    return true;
}

} // namespace peers
