// Effective stats: a player's from its base stats, equipment and modifiers; an enemy's or the
// boss's from its record and modifiers, with the stagger gauge refilled after its cooldown.
#include <algorithm>
#include <bit>

#include "game/flow/AreaModeCtrl.h"
#include "game/players/CharacterRecord.h"
#include "game/units/EquipmentPenalty.h"
#include "game/units/Unit.h"
#include "game/units/UnitNotices.h"
#include "platform/ByteReader.h"

namespace {

// Players' stats and equipment sums are clamped to plus or minus 999. An enemy's or the boss's
// stats are clamped to 0..32767.
constexpr int kStatLimit = 999;
constexpr int kEnemyStatLimit = 32767;

// Equipment categories of the armour pieces, in the order their sums are taken.
constexpr int kHeadCategory = 6;
constexpr int kBodyCategory = 7;
constexpr int kArmCategory = 8;
constexpr int kLegCategory = 9;

// Clamps in int before narrowing, so a sum past the int16_t range cannot wrap. For example, 950 +
// 80 gives 999.
int16_t Clamp(int value, int low, int high)
{
    return static_cast<int16_t>(std::clamp(value, low, high));
}

// The pieces a player wears: head, body, leg, arm, then the weapon. A piece the tables do not hold
// (a client may report any index) is null and adds nothing.
struct WornPieces {
    const EquipmentRecord* pieces[5];
};

WornPieces PiecesOf(const CharacterRecord& record)
{
    return { {
        GetEquipmentRecord(kHeadCategory, record.equipment[kEquipHead]),
        GetEquipmentRecord(kBodyCategory, record.equipment[kEquipBody]),
        GetEquipmentRecord(kLegCategory, record.equipment[kEquipLeg]),
        GetEquipmentRecord(kArmCategory, record.equipment[kEquipArm]),
        GetWeaponRecord(record.weaponClass, record.equipment[kEquipWeapon]),
    } };
}

// Clears the sums, then adds each worn piece in turn, clamping after every piece, so the order of
// the pieces matters. For example, sums of 900, +200, -100 give 999 after the second piece and 899
// at the end, not 999.
void SumEquipment(CharacterRecord& record)
{
    std::fill(record.equipmentSums, record.equipmentSums + kUnitStatCount, int16_t { 0 });
    for (const EquipmentRecord* piece : PiecesOf(record).pieces) {
        if (piece == nullptr)
            continue;
        int16_t stats[kUnitStatCount];
        // The level penalty edits a local copy, leaving the equipment record's own stats
        // untouched.
        std::copy(piece->stats, piece->stats + kUnitStatCount, stats);
        ApplyEquipmentLevelPenalty(record.level, piece->levelText, stats);
        for (int i = 0; i < kUnitStatCount; ++i)
            record.equipmentSums[i] = Clamp(record.equipmentSums[i] + stats[i], -kStatLimit, kStatLimit);
    }
}

void AddModifiers(int16_t* stats, const int16_t* modifiers, int low, int high)
{
    for (int i = 0; i < kUnitStatCount; ++i)
        stats[i] = Clamp(stats[i] + modifiers[i], low, high);
}

// Each chance becomes the largest of the given sources' (never below 0).
void RaiseChances(int16_t* chances, const int16_t* source)
{
    for (int i = 0; i < kSpecialChanceCount; ++i)
        chances[i] = std::max(chances[i], source[i]);
}

bool InTown()
{
    return GetAreaModeCtrl().kind == 0;
}

} // namespace

// The first branch whose record and kind match does the work. The status icon is chosen only when
// mode is 0 or below and outside town. The client flags are rebuilt in every mode, after the
// timers have moved.
void CUnit::RecomputeStats(int32_t mode)
{
    if (m_playerRecord != nullptr && IsPlayer())
        RecomputePlayer(mode);
    else if (m_enemyRecord != nullptr && m_statBlock != nullptr && IsEnemy())
        RecomputeEnemy(mode);
    else if (m_bossRecord != nullptr && m_statBlock != nullptr && IsBoss())
        RecomputeBoss(mode);
    if (mode <= 0 && !InTown())
        ChooseStatusIcon();
    clientFlags = ComputeClientFlags();
}

void CUnit::RecomputePlayer(int32_t mode)
{
    CharacterRecord& r = *m_playerRecord;
    // The order matters: base, then equipment, then timers, then chances, then modifiers. A
    // modifier whose timer ran out this frame is zeroed before it is added.
    std::copy(r.baseStats, r.baseStats + kUnitStatCount, r.effectiveStats);
    SumEquipment(r);
    for (int i = 0; i < kUnitStatCount; ++i)
        r.effectiveStats[i] = Clamp(r.effectiveStats[i] + r.equipmentSums[i], -kStatLimit, kStatLimit);
    maxHp = r.maxHp;
    maxSp = r.maxSp;
    // Only mode 0 advances time. Other modes rebuild the stats without counting down any timer.
    if (mode == 0)
        UpdateStatusTimers();
    RecomputeSpecialChances();
    AddModifiers(r.effectiveStats, r.statModifiers, -kStatLimit, kStatLimit);
}

void CUnit::RecomputeEnemy(int32_t mode)
{
    const EnemyRecord& r = *m_enemyRecord;
    StatBlock& b = *m_statBlock;
    std::copy(r.stats, r.stats + kUnitStatCount, b.stats);
    maxHp = r.maxHp;
    maxSp = r.maxSp;
    if (mode == 0)
        UpdateStatusTimers();
    RecomputeSpecialChances();
    AddModifiers(b.stats, b.modifiers, 0, kEnemyStatLimit);
    // The cooldown counts down only in mode 0 while it is positive. When it reaches 0 the gauge
    // refills to half. For example, a staggerMax of 300 with cooldown 1 gives cooldown 0 and gauge
    // 150.
    if (mode != 0 || b.staggerCooldown <= 0)
        return;
    if (--b.staggerCooldown < 1) {
        b.staggerCooldown = 0;
        b.staggerGauge = static_cast<int16_t>(r.staggerMax / 2);
        if (g_pUnitEntryNotices != nullptr)
            g_pUnitEntryNotices->QueueStaggerRecovery(*this);
    }
}

void CUnit::RecomputeBoss(int32_t mode)
{
    const BossRecord& r = *m_bossRecord;
    StatBlock& b = *m_statBlock;
    std::copy(r.stats, r.stats + kUnitStatCount, b.stats);
    if (mode == 0)
        UpdateStatusTimers();
    RecomputeSpecialChances();
    AddModifiers(b.stats, b.modifiers, 0, kEnemyStatLimit);
    // A negative gauge holds the cooldown.
    if (mode != 0 || b.staggerCooldown <= 0 || b.staggerGauge < 0)
        return;
    if (--b.staggerCooldown >= 1)
        return;
    b.staggerCooldown = 0;
    int maximum = r.staggerMax;
    // Each recovery makes the boss harder to stagger, up to its last stage.
    if (b.bossStage + 1 < 2) {
        ++b.bossStage;
        b.staggerGauge = static_cast<int16_t>(maximum / 2);
    } else {
        b.bossStage = 2;
        b.staggerGauge = static_cast<int16_t>(maximum * 3 / 4);
    }
    if (g_pUnitEntryNotices != nullptr)
        g_pUnitEntryNotices->QueueStaggerRecovery(*this);
}

void CUnit::RecomputeSpecialChances()
{
    int16_t* chances = status.chances;
    // Chances are rebuilt from zero each time, so a removed piece's chance does not linger.
    std::fill(chances, chances + kSpecialChanceCount, int16_t { 0 });
    if (m_playerRecord != nullptr && IsPlayer()) {
        for (const EquipmentRecord* piece : PiecesOf(*m_playerRecord).pieces) {
            if (piece != nullptr)
                RaiseChances(chances, piece->chances);
        }
    } else if (m_enemyRecord != nullptr && IsEnemy()) {
        RaiseChances(chances, m_enemyRecord->chances);
    } else if (m_bossRecord != nullptr && IsBoss()) {
        RaiseChances(chances, m_bossRecord->chances);
    }
}

// The client word is packed as follows. Bits 0..3 count positive modifiers and bits 4..7 negative
// ones; each count keeps only its low four bits. Bits 16..24 mark running timers in the order
// listed. Bits 25..27 hold the low three bits of state. For example, 2 positive, 1 negative,
// poison running and state 1 give 0x2400012.
uint32_t CUnit::ComputeClientFlags() const
{
    uint32_t positive = 0;
    uint32_t negative = 0;
    if (const int16_t* modifiers = GetStatModifiers()) {
        for (int i = 0; i < kUnitStatCount; ++i) {
            positive += modifiers[i] > 0 ? 1 : 0;
            negative += modifiers[i] < 0 ? 1 : 0;
        }
    }
    const StatusBlock& s = status;
    const int16_t timers[9] = { s.spRegenTimer, s.spDecayTimer, s.ailmentA, s.ailmentB, s.ailmentC,
        s.hpRegenTimer, s.poisonTimer, s.ailmentD, s.speedTimer };
    uint32_t word = (positive & 0xF) | ((negative & 0xF) << 4);
    for (int i = 0; i < 9; ++i) {
        if (timers[i] != 0)
            word |= 1u << (16 + i);
    }
    word |= (static_cast<uint32_t>(state) & 7u) << 25;
    return word;
}

// The snapshot layout is fixed: when the modifier arrays are null it writes zeros, so the length
// never varies. Readers must take the fields in exactly this order.
void CUnit::CopyStatusSnapshot(plat::ByteWriter& out) const
{
    out.PutI16(state);
    const StatusBlock& s = status;
    out.PutI16(s.mark);
    for (int16_t chance : s.chances)
        out.PutI16(chance);
    for (int16_t timer : { s.spRegenTimer, s.spDecayTimer, s.ailmentA, s.ailmentB, s.ailmentC, s.hpRegenTimer,
             s.poisonTimer, s.ailmentD, s.speedTimer })
        out.PutI16(timer);
    // The raw float bits are written, so the reader receives the exact value.
    out.PutU32(std::bit_cast<uint32_t>(s.speedFactor));
    const int16_t* modifiers = GetStatModifiers();
    const int16_t* timers = GetStatModifierTimers();
    for (int i = 0; i < kUnitStatCount; ++i)
        out.PutI16(modifiers != nullptr ? modifiers[i] : 0);
    for (int i = 0; i < kUnitStatCount; ++i)
        out.PutI16(timers != nullptr ? timers[i] : 0);
    out.PutI16(hp);
    out.PutI16(sp);
    out.PutI16(maxHp);
    out.PutI16(maxSp);
    out.PutI32(statusIcon);
}
