#pragma once
// Everything in an open area that can be hit, healed or counted is a unit: the players, the
// enemies, the boss and the placed objects. The unit holds its static record and live stats, takes
// events, recomputes its effective stats each frame, counts its status timers down and chooses the
// status icon the clients show. Units are found through the registry (UnitRegistry.h); a pointer
// to another unit is only used after IsLiveUnit says it still exists.
#include <array>
#include <cstdint>
#include <memory>

#include "game/records/GameConstants.h"
#include "game/records/GameRecords.h"
#include "game/units/UnitKind.h"

namespace plat {
class ByteWriter;
}

struct CharacterRecord;
class CModelFile;
class CSceneNode;
class CModelInstance;
class CUnit;

inline constexpr int kUnitStatCount = kRecordStatCount;
inline constexpr float kDefaultSpeedFactor = gameconst::kDefaultSpeed;

// The twelve modifiers whose timers run; 3, 7, 14 and 15 are never counted down.
inline constexpr std::array<int, 12> kTimedModifiers = { 0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13 };

enum SpecialChance : int { kChanceHpLeech = 0, kChanceSpLeech, kChanceCritical, kChanceHeavyBlow, kChanceGuard };

// The live status of every unit. Timers count frames.
struct StatusBlock {
    int16_t mark = 0; // set by event 5, read and cleared by the unit's own update
    int16_t chances[kSpecialChanceCount] = {};
    int16_t spRegenTimer = 0;
    int16_t spDecayTimer = 0;
    int16_t ailmentA = 0;
    int16_t ailmentB = 0;
    int16_t ailmentC = 0;
    int16_t hpRegenTimer = 0;
    int16_t poisonTimer = 0;
    int16_t ailmentD = 0;
    int16_t speedTimer = 0;
    float speedFactor = kDefaultSpeedFactor;
};

// The live stats of an enemy, the boss or a placed object, owned by the unit's subclass.
struct StatBlock {
    int16_t stats[kUnitStatCount] = {};
    int16_t modifiers[kUnitStatCount] = {};
    int16_t modifierTimers[kUnitStatCount] = {};
    int16_t staggerGauge = 0;
    int16_t staggerCooldown = 0;
    int16_t bossStage = 0; // bosses only, 0..2
};

// Event kinds the rules themselves send or test.
enum UnitEventKind : int16_t {
    kEventDamage = 1,
    kEventSkillDamage = 3,
    kEventSpLoss = 4,
    kEventMark = 5,
    kEventIgnored = 6,
    kEventHeal = 7,
    kEventItemHeal = 8,
    kEventRegenHp = 9,
    kEventRegenSp = 10,
    kEventTouch = 11,
    kEventTakeItem = 13,
};

struct UnitEvent {
    CUnit* source = nullptr;
    int16_t kind = 0;
    int16_t values[3] = {};
    int16_t extra = 0;
};

// The number that rises from a unit when it loses or gains points.
struct UnitPopUp {
    int16_t step = 0;
    int16_t height = 0;
    uint32_t colour = 0; // 0: none
    int16_t framesLeft = 0;
    int16_t counter = 0;
    uint32_t counter2 = 0;
};

inline constexpr size_t kActionRecordBytes = 180;
// The skill or boss action being performed; the skill and boss code fill it.
struct UnitActionRecord {
    uint8_t bytes[kActionRecordBytes] = {};
};

// An object a subclass hangs on its unit; the unit deletes it.
class CUnitAuxiliary {
public:
    virtual ~CUnitAuxiliary() = default;
};

// Takes the event the unit has just recorded; the result reaches the sender, which ignores it.
using UnitEventHandler = bool (*)(CUnit& unit);

// Client flag word bits.
enum : uint32_t {
    kFlagSpRegen = 1u << 16,
    kFlagSpDecay = 1u << 17,
    kFlagAilmentA = 1u << 18,
    kFlagAilmentB = 1u << 19,
    kFlagAilmentC = 1u << 20,
    kFlagHpRegen = 1u << 21,
    kFlagPoison = 1u << 22,
    kFlagAilmentD = 1u << 23,
    kFlagSpeed = 1u << 24,
    kFlagStatusMask = 0x01FF0000u,
    kFlagModifierMask = 0x000000FFu,
};

// Notice bits.
enum : uint8_t {
    kNoticeEnemyControl = 0x01,
    kNoticeStatusSent = 0x02,
    kNoticeProfileSent = 0x04,
};

inline constexpr size_t kStatusSnapshotBytes = 112;

class CUnit {
public:
    CUnit();
    // Leaves the registry before the memory goes, so no holder can find it afterwards.
    virtual ~CUnit();
    CUnit(const CUnit&) = delete;
    CUnit& operator=(const CUnit&) = delete;

    // Binding to a record; each ends with ResetStatus and state 0.
    void SetPlayerRecord(CharacterRecord& record);
    void SetEnemyRecord(const EnemyRecord& record, StatBlock& block);
    void SetBossRecord(const BossRecord& record, StatBlock& block);
    void SetTypeRecord(const ObjectTypeRow& record);
    void ResetStatus();
    void ClearPlayerStatus(CharacterRecord& record);
    void ClearEnemyStatus(StatBlock& block);

    // The record's UnitKind word; 0 before a record is bound.
    uint32_t Kind() const { return m_kind; }
    bool IsPlayer() const { return (m_kind & kUnitKindPlayers) != 0; }
    bool IsEnemy() const { return (m_kind & kUnitKindEnemies) != 0; }
    bool IsBoss() const { return (m_kind & kUnitKindBoss) != 0; }
    // The bound record of each family, null for the others.
    CharacterRecord* PlayerRecord() const { return m_playerRecord; }
    const EnemyRecord* EnemyType() const { return m_enemyRecord; }
    const BossRecord* BossType() const { return m_bossRecord; }
    const ObjectTypeRow* ObjectType() const { return m_objectRecord; }
    StatBlock* Stats() const { return m_statBlock; }

    // Records the event and hands it to the handler (see UnitEvents.cpp).
    bool ApplyEvent(CUnit* source, int16_t kind, int16_t value1 = 0, int16_t value2 = 0, int16_t value3 = 0);

    // Mode 0 also runs the status timers and the stagger cooldown; a mode above 0 skips the icon.
    void RecomputeStats(int32_t mode);
    void RecomputeSpecialChances();
    void UpdateStatusTimers();
    void ChooseStatusIcon();
    // The 16 modifiers and their timers: the character record's or the stat block's; null for
    // placed objects.
    int16_t* GetStatModifiers() const;
    int16_t* GetStatModifierTimers() const;
    uint32_t ComputeClientFlags() const;
    // Bits 16-24 / 0-7 of the flag word equal those of `word`.
    bool EqualFlagsHigh(uint32_t word) const { return ((clientFlags ^ word) & kFlagStatusMask) == 0; }
    bool EqualFlagsLow(uint32_t word) const { return ((clientFlags ^ word) & kFlagModifierMask) == 0; }
    // The 112-byte status reply: state, status block, modifiers, timers, points and icon.
    void CopyStatusSnapshot(plat::ByteWriter& out) const;

    // Combat and growth rules (Damage*.cpp, Experience.cpp, Levels.cpp); see CombatRules.h.
    // One hit of `skill` on `defender`: -1 a miss or a unit that cannot take part, 0 immune. A roll
    // argument below 0 draws the roll, 0 is a sure hit with no stagger, specials or absorb, and a
    // positive value is the roll itself.
    int32_t ComputeDamage(CUnit* defender, const SkillRecord& skill, float multiplier, int32_t roll);
    // The same with the skill record of the id; -1 for an id no record holds.
    int32_t ComputeSkillDamage(CUnit* defender, int32_t skillId, float multiplier, int32_t roll);
    // The first free of the three attacker slots takes the unit unless it is already there.
    void AddAttacker(CUnit* unit);
    bool IsAttacker(const CUnit* unit) const;
    // Called on a defeated unit: EXP for the active players that attacked it and for the area.
    void AwardExp(int32_t loserLevel, int32_t type);
    // Player units: the levels the record's EXP pays for; the number gained.
    int32_t ApplyLevelUps();
    void LevelDown();
    // 1 when a level was lost.
    int32_t LoseExp(int32_t amount);

    // Whether a heavy blow may cut this unit down to a quarter: a player unit with a random seed
    // word, an actor whose spawn record's source is not 0. Others never.
    virtual bool TakesHeavyBlows() const { return false; }

    // Wrapped-world geometry (see UnitGeometry.cpp); results are four floats.
    bool GetWrappedOffset(float* out, const float* point) const;
    bool AddWrappedOffset(float* out, const float* offset) const;
    float GetWrappedDistance(const float* point) const;
    bool GetOffsetFromNearestPlayer(float* out, const float* point);
    bool GetPointFromNearestPlayer(float* out, const float* offset);
    bool GetNearestImage(float* out, const float* point);

    int16_t state = 0; // 0 normal; the subclasses define the others
    StatusBlock status;
    std::unique_ptr<CUnitAuxiliary> auxiliary;
    int32_t statusIcon = -1;
    int16_t statusNumber = -1; // the last status a skill gave, -1 none
    float position[4] = { 0.0f, 0.0f, 0.0f, 1.0f }; // ground x, ground y, height, 1
    // Actors keep their offset to the reference player in the first and their orientation (heading
    // in the third component) in the second.
    float moveVectors[2][4] = {};
    int16_t hp = 0;
    int16_t sp = 0;
    int16_t maxHp = 0;
    int16_t maxSp = 0;
    int32_t word0 = 0;
    int16_t actionId = 0; // the skill being performed, 0 none
    int16_t subAction = -1;
    int32_t word1 = 0;
    float factors[2] = { 1.0f, 1.0f };
    int32_t stepCount = 1;
    UnitEventHandler eventHandler = nullptr; // null: the unit takes no events
    UnitEvent lastEvent;
    UnitPopUp popUp;
    uint32_t immunityMask = 0; // bit (1 << kind): recorded but not handled
    // Kept by the registry.
    CUnit* registryNext = nullptr;
    uint32_t registryWord = 0;
    int16_t home[4] = { -1, -1, -1, -1 }; // area kind, area id, floor, room
    CUnit* referencePlayer = nullptr; // refreshed when no longer live
    float referenceDistance = 0.0f;
    float referenceBearing = 0.0f; // kept for placed objects only: no enemy reads it
    std::unique_ptr<UnitActionRecord> actionRecord;
    uint8_t idByte = 0xFF; // the unit's id within its kind
    uint8_t linkId = 0xFF;
    uint8_t noticeBits = 0;
    uint32_t clientFlags = 0;
    uint32_t clientFlags2 = 0;
    CUnit* lastAttacker = nullptr;
    CUnit* attackers[3] = {};
    CModelFile* modelFile = nullptr;
    CSceneNode* sceneNode = nullptr;
    CModelInstance* modelInstance = nullptr;

private:
    void BindRecord(uint32_t kind);
    void BindCombatRecord(const CombatRecord& record, StatBlock& block);
    void RecomputePlayer(int32_t mode);
    void RecomputeEnemy(int32_t mode);
    void RecomputeBoss(int32_t mode);
    void CountDownModifiers(int16_t* modifiers, int16_t* timers);
    void CountDownAilments();
    void RunRegeneration();
    void RunNaturalSpRegeneration();
    void SendTimerNotices(const int16_t* timers);
    void RefreshReferencePlayer(bool onlyWhenNull);

    uint32_t m_kind = 0;
    CharacterRecord* m_playerRecord = nullptr;
    const EnemyRecord* m_enemyRecord = nullptr;
    const BossRecord* m_bossRecord = nullptr;
    const ObjectTypeRow* m_objectRecord = nullptr;
    StatBlock* m_statBlock = nullptr;
};

// Wraps a ground-plane point into the current world rectangle; true when a coordinate moved.
bool WrapWorldPosition(float* out, const float* in);
