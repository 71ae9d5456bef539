// The enemy-control family's messages to the party, one kind per entry-task batch. Each count is
// one byte and a message has a largest size, so a long batch leaves in several messages, each
// counting its own entries.
#include <algorithm>
#include <cstring>
#include <functional>

#include "game/enemies/Enemy.h"
#include "game/skills/ActionRecord.h"
#include "game/units/UnitLookup.h"
#include "game/units/UnitRegistry.h"
#include "net/link/ByteStream.h"
#include "net/messages/EnemyControlFamily.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyBody.h"

namespace {

// This is the i16 code plus the u8 count that start every message.
constexpr size_t kCodeAndCountBytes = 3;
// A position entry is i8 id, four f32 values and an i16 value: 1 + 16 + 2 = 19 bytes.
constexpr size_t kPositionBytes = 19;
// Id, kind, parameter, first byte, count, the ids and the value.
constexpr size_t kLargestActionBytes = 5 + kActionTargetMax + 4;
// The size is 1 + 2 + 2 bytes for id, HP and SP, which leaves 8 bytes for the two client flag
// words together.
constexpr size_t kStatusEntryBytes = 13;

using EntryWriter = std::function<void(CNetOutStream&, size_t index)>;

// `count` entries of at most `entryBytes` each under `code`; with `sendEmpty` a message with n = 0
// goes out when there is nothing to write.
void SendCounted(int16_t code, size_t count, size_t entryBytes, const EntryWriter& write, bool sendEmpty = false)
{
    CMessageHub* hub = g_pMessageHub;
    const uint32_t body = MaxClientBody();
    if (!hub || body <= kCodeAndCountBytes)
        return;
    // With a body of 200 and 19-byte entries, (200 - 3) / 19 = 10 entries fit per message. The cap
    // of 255 keeps the u8 count from wrapping.
    const size_t perMessage = std::min<size_t>((body - kCodeAndCountBytes) / entryBytes, 255);
    if (perMessage == 0)
        return;
    // An empty batch sends a single n = 0 message only with sendEmpty; otherwise it sends nothing.
    if (count == 0 && sendEmpty)
        SendBodyToParty(*hub, MSG_AD_ENEMY_CONTROL, [&](CNetOutStream& out) { out.WriteI16(code).WriteU8(0); });
    for (size_t first = 0; first < count; first += perMessage) {
        // Here 25 entries at 10 per message go out as 10, 10 and 5.
        const size_t n = std::min(perMessage, count - first);
        SendBodyToParty(*hub, MSG_AD_ENEMY_CONTROL, [&](CNetOutStream& out) {
            out.WriteI16(code).WriteU8(static_cast<uint8_t>(n));
            for (size_t i = first; i < first + n; ++i)
                write(out, i);
        });
    }
}

void SendIds(int16_t code, const std::vector<uint8_t>& ids)
{
    // Ids take one byte each, so a 200-byte body carries 197 per message.
    SendCounted(code, ids.size(), 1, [&](CNetOutStream& out, size_t i) { out.WriteU8(ids[i]); });
}

void WriteBlock(CNetOutStream& out, const void* data, size_t size)
{
    // The block is copied byte by byte in the object's memory order.
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        out.WriteU8(bytes[i]);
}

// The unit a status entry names: enemies through the actor manager, the others by kind.
CUnit* FindStatusUnit(const EntryUnit& entry)
{
    // Units with an enemy kind bit are looked up through the actor manager; every other unit is
    // found by its kind bits.
    if ((static_cast<uint32_t>(entry.kindBits) & kUnitKindEnemies) != 0) {
        CEnemy* enemy = FindControlledEnemy(entry.id);
        return enemy;
    }
    return FindUnitByKind(static_cast<uint32_t>(entry.kindBits), entry.id);
}

} // namespace

void CEnemyControlHandler::SendEnemyPositions(const std::vector<EntryUnitValue>& batch)
{
    // Gone enemies are filtered first, so the writer expects each kept enemy to be found again
    // while the message is built.
    std::vector<const EntryUnitValue*> kept;
    for (const EntryUnitValue& entry : batch)
        if (!IsEnemyGone(entry.unit))
            kept.push_back(&entry);
    SendCounted(kEcPositions, kept.size(), kPositionBytes, [&](CNetOutStream& out, size_t i) {
        CEnemy& enemy = *FindControlledEnemy(kept[i]->unit);
        float at[4] = {};
        WrapWorldPosition(at, enemy.position);
        out.WriteI8(static_cast<int8_t>(enemy.idByte));
        // The first three wrapped coordinates go out, and the facing takes the fourth float.
        out.WriteF32(at[0]).WriteF32(at[1]).WriteF32(at[2]).WriteF32(enemy.Facing());
        out.WriteI16(static_cast<int16_t>(kept[i]->value));
    });
}

void CEnemyControlHandler::SendEnemyActions(const std::vector<EntryEnemyAction>& batch)
{
    std::vector<const EntryEnemyAction*> kept;
    for (const EntryEnemyAction& entry : batch)
        if (!IsEnemyGone(entry.enemyId))
            kept.push_back(&entry);
    SendCounted(
        kEcActions, kept.size(), kLargestActionBytes,
        [&](CNetOutStream& out, size_t i) {
            const CEnemy& enemy = *FindControlledEnemy(kept[i]->enemyId);
            out.WriteI8(static_cast<int8_t>(enemy.idByte)).WriteI8(static_cast<int8_t>(enemy.aiState));
            // A non-attack entry ends after its two bytes; only attacks carry the slot, the
            // targets and the seed.
            if (enemy.aiState != kAttackAction)
                return;
            const ActionRecord record = ReadActionRecord(kept[i]->record);
            // The target count is clamped to kActionTargetMax, so no entry exceeds
            // kLargestActionBytes.
            const uint8_t m = std::min<uint8_t>(record.targetCount, kActionTargetMax);
            out.WriteI8(static_cast<int8_t>(enemy.attackSlot)).WriteU8(record.targetType).WriteU8(m);
            for (uint8_t t = 0; t < m; ++t)
                out.WriteU8(record.targetIds[t]);
            out.WriteU32(record.seed);
        },
        true);
}

void CEnemyControlHandler::SendStateChanges(const std::vector<EntryEnemyState>& batch)
{
    std::vector<EntryEnemyState> changed;
    for (const EntryEnemyState& entry : batch) {
        CEnemy* enemy = FindControlledEnemy(entry.id);
        // If the enemy last reported (1, 2), an entry of (1, 2) is skipped; (1, 3) is sent and
        // becomes the stored pair.
        if (!enemy || (enemy->reportedTargetKind == entry.first && enemy->reportedTargetId == entry.second))
            continue;
        // Reporting a target sets the target bit and clears the lost bit, so a later loss is
        // reported again.
        enemy->enemyFlags = static_cast<uint16_t>((enemy->enemyFlags | CEnemy::kTargetReported) & ~CEnemy::kTargetLostReported);
        enemy->reportedTargetKind = entry.first;
        enemy->reportedTargetId = entry.second;
        changed.push_back(entry);
    }
    SendCounted(kEcTargets, changed.size(), 3, [&](CNetOutStream& out, size_t i) {
        out.WriteU8(changed[i].id).WriteU8(changed[i].first).WriteU8(changed[i].second);
    });
}

void CEnemyControlHandler::SendBatch345(const std::vector<uint8_t>& batch)
{
    std::vector<uint8_t> lost;
    for (uint8_t id : batch) {
        CEnemy* enemy = FindControlledEnemy(id);
        // Enemies that still have a target are skipped.
        if (!enemy || enemy->HasTarget())
            continue;
        const uint16_t report = enemy->enemyFlags & (CEnemy::kTargetReported | CEnemy::kTargetLostReported);
        // A loss already reported is not repeated. It is reported again only after a target report
        // or a target query clears the lost bit.
        if (report == CEnemy::kTargetLostReported)
            continue; // the loss is known already
        enemy->enemyFlags = static_cast<uint16_t>((enemy->enemyFlags | CEnemy::kTargetLostReported) & ~CEnemy::kTargetReported);
        lost.push_back(id);
    }
    SendIds(kEcNoTargets, lost);
}

void CEnemyControlHandler::SendBatch346(const std::vector<uint8_t>& batch)
{
    if (!batch.empty())
        SendIds(kEcDefeatReport, batch);
}

void CEnemyControlHandler::SendBatch347(const std::vector<uint8_t>& batch)
{
    if (!batch.empty())
        SendIds(kEcVanishReport, batch);
}

void CEnemyControlHandler::SendTargetList(const std::vector<EntryUnit>& batch)
{
    std::vector<CUnit*> units;
    for (const EntryUnit& entry : batch)
        if (CUnit* unit = FindStatusUnit(entry); unit && std::find(units.begin(), units.end(), unit) == units.end())
            units.push_back(unit);
    SendCounted(kEcStatusList, units.size(), kStatusEntryBytes, [&](CNetOutStream& out, size_t i) {
        const CUnit& unit = *units[i];
        out.WriteU8(unit.idByte).WriteU16(static_cast<uint16_t>(unit.hp)).WriteU16(static_cast<uint16_t>(unit.sp));
        WriteBlock(out, &unit.clientFlags, sizeof unit.clientFlags);
        WriteBlock(out, &unit.clientFlags2, sizeof unit.clientFlags2);
    });
}

void CEnemyControlHandler::SendActorNotices(const std::vector<EntryUnit>& batch, bool all)
{
    std::vector<uint8_t> ids;
    for (const EntryUnit& entry : batch) {
        const CUnit* unit = FindRegisteredUnit(static_cast<uint32_t>(entry.kindBits), entry.id);
        // Without all, only units whose state is not 0 are listed.
        if (unit && (all || unit->state != 0))
            ids.push_back(entry.id);
    }
    SendIds(all ? kEcActorNoticesAll : kEcActorNotices, ids);
}
