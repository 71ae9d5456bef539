// Who earns what from a defeat, the resistance to status effects, and the two gauges the rules
// feed: the party's shared skill value and each member's character gauge.
#include <algorithm>
#include <vector>

#include "area/AreaCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/MotherTask.h"
#include "game/players/CharacterRecord.h"
#include "game/players/CharacterStore.h"
#include "game/players/Player.h"
#include "game/units/CombatRules.h"
#include "game/units/DamageParts.h"
#include "game/units/GameRandom.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitRegistry.h"

namespace {

constexpr uint32_t kRollRange = 0x7FFFFFFF;
// These are the stat indices ResistsEffect tests, A for one range of effect ids and B for the
// other.
constexpr int32_t kResistanceA = 14;
constexpr int32_t kResistanceB = 15;
// A boss, or the enemy type below, multiplies each member's award by this factor.
constexpr int32_t kBossExpFactor = 10;
// One enemy is worth as much as the boss.
constexpr int16_t kBossLikeEnemy = 116;
// A player whose limitedGrowth is 1 stops earning EXP at this level.
constexpr int32_t kLimitedGrowthLevel = 20;

bool TestsResistanceB(int32_t effect)
{
    return (effect >= 156 && effect <= 158) || (effect >= 163 && effect <= 165) || (effect >= 169 && effect <= 174);
}

bool TestsResistanceA(int32_t effect)
{
    return (effect >= 159 && effect <= 162) || (effect >= 166 && effect <= 168);
}

int32_t ResistanceDraw()
{
    // The draw falls in 100 to 1099.
    return static_cast<int32_t>(GameRandom(kRollRange) % 1000) + 100;
}

int32_t ExpBase(int32_t level)
{
    // Example: level 10 gives 100 * 10 / 100 + 2 = 12, and level 70 gives 30 * 5 / 3 = 50, then 5
    // + 2 = 7; at level 40 both branches give 12.
    return (level < 40 ? 100 : (100 - level) * 5 / 3) * 10 / 100 + 2;
}

int32_t ExpDivisor(int32_t level)
{
    // Example: level 10 gives 420, levels 20 to 60 give 600, and level 70 gives 1100.
    if (level < 20)
        return 18 * level + 240;
    if (level <= 60)
        return 600;
    return (5 * level - 240) * 10;
}

// The area's own growth counts more in its first levels.
int32_t AreaExpWeight(int32_t level)
{
    if (level >= 1 && level <= 4)
        return 5;
    if (level >= 5 && level <= 8)
        return 4;
    if (level == 9 || level == 10)
        return 3;
    if (level == 11 || level == 12)
        return 2;
    return 1;
}

// Awards one member its share; the member's last award is -1 when it gets none.
void AwardMember(CPlayer& player, CUnit& loser, int32_t loserLevel, int32_t type, int32_t factor, int32_t gaugeCost)
{
    // The value is reset first, so every member without a share reads -1.
    player.lastExpAward = -1;
    CPlayerUnit* unit = player.unit;
    // Only units in the loser's attacker list share the award.
    if (unit == nullptr || !loser.IsAttacker(unit))
        return;
    // The last attacker pays the gauge cost even when it then earns no EXP, for example at the
    // maximum level or outside state 0.
    if (loser.lastAttacker == unit)
        LowerCharacterGauge(player.slotIndex, gaugeCost);
    CharacterRecord* record = unit->PlayerRecord();
    if (record == nullptr || unit->state != 0 || record->level >= kMaxLevel)
        return;
    if (player.limitedGrowth == 1 && record->level >= kLimitedGrowthLevel)
        return;
    int32_t gain = ComputeExpAward(record->level, loserLevel, type) * factor;
    // EXP is held in 16 bits, and the sum is narrowed to fit.
    record->exp = static_cast<int16_t>(record->exp + gain);
    player.lastExpAward = gain;
}

void SendPartyValues(const CUnit& loser, int32_t value)
{
    if (g_pPlayerControlSender == nullptr)
        return;
    std::vector<PartyValue> values;
    const CClientManager& clients = GetClientManager();
    for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
        CPlayer* player = clients.GetActivePlayerBySlot(i);
        // Members at party position 255, without a unit or not in state 0 are left out.
        if (player == nullptr || player->partyPosition == 255 || player->unit == nullptr || player->unit->state != 0)
            continue;
        bool hitLast = player->unit == loser.lastAttacker;
        // Only the member who hit last gets the value; every other member gets 0.
        values.push_back({ player->unit->idByte, player->partyPosition, static_cast<uint16_t>(hitLast ? value : 0) });
    }
    if (!values.empty())
        g_pPlayerControlSender->SendPartyValues(values);
}

} // namespace

bool ResistsEffect(CUnit* unit, int32_t effectId)
{
    // A unit that is not live, or is neither player, enemy nor boss, never resists.
    if (!IsLiveUnit(unit) || !(unit->IsPlayer() || unit->IsEnemy() || unit->IsBoss()))
        return false;
    const int16_t* stats = damage::CombatStats(*unit);
    if (stats == nullptr)
        return false;
    if (TestsResistanceB(effectId)) {
        int32_t b = stats[kResistanceB];
        // A stat above 999 never resists; otherwise the effect is resisted when the draw is at
        // least the stat, so stat 600 resists on draws 600 to 1099.
        return !(b > 999 || ResistanceDraw() < b);
    }
    if (TestsResistanceA(effectId)) {
        int32_t a = stats[kResistanceA];
        // This branch has the same shape as the one above, with 1000 or more never resisting.
        return !(a >= 1000 || a > ResistanceDraw());
    }
    // An effect id outside both ranges always returns true.
    return true;
}

int32_t ComputeExpAward(int32_t winnerLevel, int32_t loserLevel, int32_t type)
{
    int32_t base = ExpBase(winnerLevel);
    int32_t d = loserLevel - winnerLevel;
    int32_t award;
    if (d >= 0) {
        // Example: at winner level 10, k = 9901 / 420 = 23. A loser at level 15 gives m = 5, so
        // the award is 12 + 23 * 25 / 100 = 17.
        int32_t k = (10001 - winnerLevel * winnerLevel) / ExpDivisor(winnerLevel);
        int32_t m = std::min(d, 10);
        award = base + k * m * m / 100;
    } else if (d >= -6) {
        // Example: base 12 with d = -3 gives 12 - 19 * 24 / 100 = 8; the result is never below 1.
        award = std::max(1, base - (d * d + 10) * base * 2 / 100);
    } else if (d >= -20) {
        award = 1;
    } else {
        award = 0;
    }
    if (type == kExpTypeHalf)
        return award - award / 2;
    if (type == kExpTypeBonus)
        return award * 13 / 10;
    return award;
}

void CUnit::AwardExp(int32_t loserLevel, int32_t type)
{
    int32_t frames = g_pTaskMother != nullptr ? g_pTaskMother->frameCounter : 0;
    // The frame counter picks a cost of 2, 3 or 4.
    int32_t gaugeCost = frames % 3 + 2;
    // The boss, or an enemy of the boss-like type, counts as bossLike.
    bool bossLike = IsBoss() || (EnemyType() != nullptr && EnemyType()->id == kBossLikeEnemy);
    int32_t factor = bossLike ? kBossExpFactor : 1;
    const CClientManager& clients = GetClientManager();
    for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
        CPlayer* player = clients.GetActivePlayerBySlot(i);
        if (player != nullptr)
            AwardMember(*player, *this, loserLevel, type, factor, gaugeCost);
    }
    if (g_pAreaCtrl != nullptr) {
        int32_t areaLevel = g_pAreaCtrl->typeLevel;
        // The area earns with its own type level as the winner, weighted by AreaExpWeight.
        int32_t gain = ComputeExpAward(areaLevel, loserLevel, type) * AreaExpWeight(areaLevel);
        g_pAreaCtrl->pendingExperience += static_cast<float>(gain);
        // Only a gain has anything for the town return to book.
        if (gain > 0)
            g_pAreaCtrl->flags |= kAreaFlagExperienceToBook;
    }
    // Members receive the same gauge cost the last attacker paid, as their party value.
    SendPartyValues(*this, gaugeCost);
}

void AddPartySkillGauge(int32_t amount)
{
    CClientManager& clients = GetClientManager();
    int64_t value = int64_t { clients.partyGauge } + amount;
    // The gauge is summed wide and held between 0 and kPartySkillGaugeMax.
    clients.partyGauge = static_cast<int32_t>(std::clamp<int64_t>(value, 0, kPartySkillGaugeMax));
}

void LowerCharacterGauge(int32_t slot, int32_t amount)
{
    if (g_pCharacterStore == nullptr || slot < 0 || slot >= CClientManager::kSlots)
        return;
    int16_t& gauge = g_pCharacterStore->CharacterGauges()[slot];
    // The gauge never drops below 0.
    gauge = static_cast<int16_t>(std::max(0, gauge - amount));
}
