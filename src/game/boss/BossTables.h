#pragma once
// The boss's static tables: the model files of each boss index, the factories (only index 16 has
// a boss) and the boss attack records, which have the layout of a skill record (the boss reads
// their radius: > 0 a radius, < 0 every unit of the target group, 0 the single target; and their
// flags: 0x2000 centred on the user, 0x8000 half damage for all but the first target).
#include <cstdint>

struct SkillRecord;
class CBoss;

struct BossModelEntry {
    int32_t loadKind; // 0: nothing to load
    const char* fileName;
};
inline constexpr int32_t kBossModelEntries = 21;
inline constexpr int32_t kBossModelEffectSet = 18; // the shared "xeffect" set
inline constexpr int32_t kBossModelExtraSet = 19; // the extra set of index 16
// Null outside 0-20.
const BossModelEntry* GetBossModelEntry(int32_t index);

using BossFactory = CBoss* (*)();
inline constexpr int32_t kBossFactoryEntries = 17;
inline constexpr int32_t kBoss12Index = 16;
inline constexpr int32_t kBossRemnantEnemy = 197;
// The factory of a boss index; null outside 0-16 and for every index without a boss.
BossFactory GetBossFactory(int32_t index);
// Replaces a factory entry and answers the old one (tests stand a boss of their own in).
BossFactory ReplaceBossFactory(int32_t index, BossFactory factory);
// The factory of index 16 (Boss12.cpp).
CBoss* CreateBoss12();

// The boss attack record of an id; null for an id the table does not hold.
const SkillRecord* GetBossAttackRecord(int32_t attackId);

// The 16-bit word at byte 80 of the boss record of that type id: its stagger maximum.
int16_t GetBossRecordStaggerMax(int32_t typeId);
