/*
 * Writes the enemy-id reports and the target query, and reads the enemy-control lists. Each list
 * body is a code, a one-byte count and that many entries, some of whose lengths depend on their
 * contents. ReadHead checks the code and takes the count, each loop stops at the first failed
 * read, and Whole then demands an ok reader with no bytes left. The caller's vector is replaced
 * only on success, so a short or padded body leaves it unchanged.
 */
#include "client/EnemyControlCodec.h"

namespace peers {

namespace {

// Only an action of this kind carries fields after its id and kind; an action of any other kind is
// two bytes long.
constexpr uint8_t kAttackKind = 6;

// The code and the count; the entries follow.
bool ReadHead(WireReader& r, int16_t code, uint8_t& count)
{
    if (static_cast<int16_t>(r.U16()) != code)
        return false;
    count = r.U8();
    return r.ok();
}

bool Whole(const WireReader& r) { return r.ok() && r.Left() == 0; }

} // namespace

Bytes EncodeEnemyIdReport(int16_t code, const std::vector<uint8_t>& ids)
{
    WireWriter w;
    // The count is a single byte holding the list size, so the list must stay at 255 ids or fewer
    // for the count to match the ids written after it.
    w.U16(static_cast<uint16_t>(code)).U8(static_cast<uint8_t>(ids.size()));
    for (uint8_t id : ids)
        w.U8(id);
    return w.Take();
}

Bytes EncodeTargetQuery(uint8_t id)
{
    WireWriter w;
    w.U16(static_cast<uint16_t>(kEcCodeTargetQuery)).U8(id);
    return w.Take();
}

bool DecodeEnemyIdList(const Bytes& body, int16_t code, std::vector<uint8_t>& ids)
{
    WireReader r(body);
    uint8_t n = 0;
    if (!ReadHead(r, code, n))
        return false;
    std::vector<uint8_t> read;
    // A count larger than the bytes present ends the loop at the first short read, and Whole then
    // rejects the body.
    for (uint8_t i = 0; i < n && r.ok(); ++i)
        read.push_back(r.U8());
    if (!Whole(r))
        return false;
    ids = std::move(read);
    return true;
}

bool DecodeEnemyPositions(const Bytes& body, std::vector<EnemyPosition>& out)
{
    WireReader r(body);
    uint8_t n = 0;
    if (!ReadHead(r, kEcCodePositions, n))
        return false;
    std::vector<EnemyPosition> read;
    for (uint8_t i = 0; i < n && r.ok(); ++i) {
        EnemyPosition p;
        p.id = r.U8();
        p.x = r.F32();
        p.y = r.F32();
        p.z = r.F32();
        p.heading = r.F32();
        // Each position entry is 1+16+2 = 19 bytes, so a body with n entries is 3 + 19n bytes.
        p.elapsed = r.U16();
        read.push_back(p);
    }
    if (!Whole(r))
        return false;
    out = std::move(read);
    return true;
}

bool DecodeEnemyActions(const Bytes& body, std::vector<EnemyAction>& out)
{
    WireReader r(body);
    uint8_t n = 0;
    if (!ReadHead(r, kEcCodeActions, n))
        return false;
    std::vector<EnemyAction> read;
    for (uint8_t i = 0; i < n && r.ok(); ++i) {
        EnemyAction a;
        a.id = r.U8();
        a.kind = r.U8();
        if (a.kind == kAttackKind) {
            a.parameter = r.U8();
            a.targetType = r.U8();
            // The target count byte is read first and sets how many raw id bytes follow; a count
            // of 3 takes the next three bytes.
            a.targets = r.Raw(r.U8());
            a.seed = r.U32();
        }
        read.push_back(std::move(a));
    }
    if (!Whole(r))
        return false;
    out = std::move(read);
    return true;
}

bool DecodeEnemyTargets(const Bytes& body, std::vector<EnemyTarget>& out)
{
    WireReader r(body);
    uint8_t n = 0;
    if (!ReadHead(r, kEcCodeTargets, n))
        return false;
    std::vector<EnemyTarget> read;
    for (uint8_t i = 0; i < n && r.ok(); ++i) {
        EnemyTarget t;
        t.id = r.U8();
        t.targetType = r.U8();
        t.targetId = r.U8();
        read.push_back(t);
    }
    if (!Whole(r))
        return false;
    out = std::move(read);
    return true;
}

bool DecodeStatusList(const Bytes& body, std::vector<UnitStatusEntry>& out, int16_t code)
{
    WireReader r(body);
    uint8_t n = 0;
    if (!ReadHead(r, code, n))
        return false;
    std::vector<UnitStatusEntry> read;
    for (uint8_t i = 0; i < n && r.ok(); ++i) {
        UnitStatusEntry e;
        e.id = r.U8();
        e.hp = r.U16();
        e.sp = r.U16();
        // The flags are kept as eight raw bytes, making each entry 13 bytes. A two-entry 527 or
        // 551 body is therefore 2+1+26 = 29 bytes.
        e.flags = r.Raw(8);
        read.push_back(std::move(e));
    }
    if (!Whole(r))
        return false;
    out = std::move(read);
    return true;
}

} // namespace peers
