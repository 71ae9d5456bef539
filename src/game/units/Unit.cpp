/*
 * Binds a unit to exactly one record family and takes its events. Each Set*Record call nulls the
 * other record pointers and seeds stats and full HP and SP. BindRecord then notes the kind with
 * the registry, resets the status and sets state 0. The modifier accessors read the character
 * record for players and the stat block otherwise. ApplyEvent stores the event and its pop-up
 * before the handler runs, so the handler reads the event from lastEvent.
 */
#include "game/units/Unit.h"

#include <algorithm>

#include "game/players/CharacterRecord.h"
#include "game/units/UnitRegistry.h"

namespace {

struct PopUpStyle {
    int16_t step;
    int16_t height;
    uint32_t colour;
};

// Kinds 1-4 (losses) take the first style and kinds 7-10 (gains) the second; every other kind gets
// colour 0, which means no pop-up.
constexpr PopUpStyle kLossPopUp = { -10, 70, 0x000000FFu };
constexpr PopUpStyle kGainPopUp = { -5, 65, 0x00D0FF60u };
constexpr int16_t kPopUpFrames = 12;

void ClearModifiers(int16_t* modifiers, int16_t* timers)
{
    std::fill(modifiers, modifiers + kUnitStatCount, int16_t { 0 });
    std::fill(timers, timers + kUnitStatCount, int16_t { 0 });
}

} // namespace

CUnit::CUnit()
    : actionRecord(std::make_unique<UnitActionRecord>())
{
}

CUnit::~CUnit()
{
    UnregisterUnit(this);
}

void CUnit::BindRecord(uint32_t kind)
{
    NoteUnitKind(this, kind);
    m_kind = kind;
    ResetStatus();
    state = 0;
}

void CUnit::SetPlayerRecord(CharacterRecord& record)
{
    // The other pointers are nulled so that GetStatModifiers and the type accessors see only the
    // player record.
    m_playerRecord = &record;
    m_enemyRecord = nullptr;
    m_bossRecord = nullptr;
    m_objectRecord = nullptr;
    m_statBlock = nullptr;
    // Effective stats restart equal to the base stats, with no equipment counted.
    std::copy(record.baseStats, record.baseStats + kUnitStatCount, record.effectiveStats);
    std::fill(record.equipmentSums, record.equipmentSums + kUnitStatCount, int16_t { 0 });
    ClearModifiers(record.statModifiers, record.modifierTimers);
    hp = maxHp = record.maxHp;
    sp = maxSp = record.maxSp;
    BindRecord(record.unitKind);
}

void CUnit::SetEnemyRecord(const EnemyRecord& record, StatBlock& block)
{
    BindCombatRecord(record, block);
    // Set after BindCombatRecord, which nulls m_enemyRecord; in the reverse order the pointer
    // would be left null.
    m_enemyRecord = &record;
}

void CUnit::SetBossRecord(const BossRecord& record, StatBlock& block)
{
    BindCombatRecord(record, block);
    m_bossRecord = &record;
    block.bossStage = 0;
}

// Enemies and the boss start alike from their record: stats copied into the unit's own block,
// no modifiers, full HP and SP, an empty stagger gauge.
void CUnit::BindCombatRecord(const CombatRecord& record, StatBlock& block)
{
    m_playerRecord = nullptr;
    m_enemyRecord = nullptr;
    m_bossRecord = nullptr;
    m_objectRecord = nullptr;
    m_statBlock = &block;
    std::copy(record.stats, record.stats + kUnitStatCount, block.stats);
    ClearModifiers(block.modifiers, block.modifierTimers);
    hp = maxHp = record.maxHp;
    sp = maxSp = record.maxSp;
    block.staggerGauge = 0;
    block.staggerCooldown = 0;
    BindRecord(record.unitKind);
}

void CUnit::SetTypeRecord(const ObjectTypeRow& record)
{
    m_playerRecord = nullptr;
    m_enemyRecord = nullptr;
    m_bossRecord = nullptr;
    m_objectRecord = &record;
    m_statBlock = nullptr;
    BindRecord(record.unitKind);
}

void CUnit::ResetStatus()
{
    // Assigning a fresh StatusBlock zeroes every timer and chance at once.
    status = StatusBlock {};
    status.speedFactor = kDefaultSpeedFactor;
}

void CUnit::ClearPlayerStatus(CharacterRecord& record)
{
    ResetStatus();
    ClearModifiers(record.statModifiers, record.modifierTimers);
}

void CUnit::ClearEnemyStatus(StatBlock& block)
{
    ResetStatus();
    ClearModifiers(block.modifiers, block.modifierTimers);
    block.staggerGauge = 0;
    block.staggerCooldown = 0;
}

int16_t* CUnit::GetStatModifiers() const
{
    // A player record is checked before a stat block; a placed object has neither, so both
    // accessors return null for it.
    if (m_playerRecord != nullptr)
        return m_playerRecord->statModifiers;
    return m_statBlock != nullptr ? m_statBlock->modifiers : nullptr;
}

int16_t* CUnit::GetStatModifierTimers() const
{
    if (m_playerRecord != nullptr)
        return m_playerRecord->modifierTimers;
    return m_statBlock != nullptr ? m_statBlock->modifierTimers : nullptr;
}

bool CUnit::ApplyEvent(CUnit* source, int16_t kind, int16_t value1, int16_t value2, int16_t value3)
{
    if (!IsLiveUnit(this))
        return false;
    // An enemy or the boss whose loot has been taken takes nothing more.
    if ((m_kind & kUnitKindEnemiesAndBoss) != 0 && lastEvent.kind == kEventTakeItem)
        return false;
    // The mark is set, but lastEvent, the pop-up and the handler are left untouched.
    if (kind == kEventMark) {
        status.mark = 1;
        return false;
    }
    if (kind == kEventIgnored || eventHandler == nullptr)
        return false;
    // Recorded before the handler is called, because the handler receives only the unit and reads
    // the event from lastEvent.
    lastEvent.source = source;
    lastEvent.kind = kind;
    lastEvent.values[0] = value1;
    lastEvent.values[1] = value2;
    lastEvent.values[2] = value3;
    popUp.colour = 0;
    const PopUpStyle* style = nullptr;
    if (kind >= 1 && kind <= 4)
        style = &kLossPopUp;
    else if (kind >= 7 && kind <= 10)
        style = &kGainPopUp;
    if (style != nullptr) {
        popUp.step = style->step;
        popUp.height = style->height;
        popUp.colour = style->colour;
        popUp.framesLeft = kPopUpFrames;
        popUp.counter = 0;
        popUp.counter2 = 0;
    }
    // An immune unit still shows the event; it only does not act on it.
    if ((immunityMask & (1u << (static_cast<uint32_t>(kind) & 31u))) != 0)
        return false;
    return eventHandler(*this);
}
