// The status timers, counted down once a frame, and the one status icon the clients show.
#include <algorithm>

#include "game/flow/AreaModeCtrl.h"
#include "game/flow/MotherTask.h"
#include "game/units/PlayerUnit.h"
#include "game/units/Unit.h"
#include "game/units/UnitNotices.h"

namespace {

constexpr int kRegenPeriod = 60;
constexpr int kPoisonPeriod = 90;
constexpr int kNoticeSoon = 60;
constexpr int kNoticeLast = 1;

int16_t AtLeastOne(int value)
{
    return static_cast<int16_t>(std::max(value, 1));
}

// Counts a timer down; a negative timer is simply ended. True when it has just ended.
bool CountDown(int16_t& timer)
{
    if (timer > 0)
        return --timer == 0;
    if (timer < 0) {
        timer = 0;
        return true;
    }
    return false;
}

// A periodic timer that is not 0 counts down and ticks on each multiple of its period, 0 included.
bool CountDownTicks(int16_t& timer, int period)
{
    if (timer == 0)
        return false;
    --timer;
    return timer % period == 0;
}

const CPlayerUnit* AsPlayerUnit(const CUnit& unit)
{
    return dynamic_cast<const CPlayerUnit*>(&unit);
}

bool OutOfPlay(const CUnit& unit)
{
    const CPlayerUnit* player = AsPlayerUnit(unit);
    return player != nullptr && player->IsOutOfPlay();
}

bool CanRegenerate(const CUnit& unit)
{
    const CPlayerUnit* player = AsPlayerUnit(unit);
    return player != nullptr && player->CanRegenerate();
}

// The SP a player regains each period: more when it may regenerate, less in battle.
int PlayerSpDivisor(bool canRegenerate, bool inBattle)
{
    if (canRegenerate)
        return inBattle ? 50 : 20;
    return inBattle ? 100 : 33;
}

} // namespace

void CUnit::UpdateStatusTimers()
{
    int16_t* modifiers = GetStatModifiers();
    int16_t* timers = GetStatModifierTimers();
    if (modifiers == nullptr || timers == nullptr || (m_kind & (kUnitKindPlayers | kUnitKindEnemiesAndBoss)) == 0)
        return;
    CountDownModifiers(modifiers, timers);
    CountDownAilments();
    RunRegeneration();
    SendTimerNotices(timers);
}

void CUnit::CountDownModifiers(int16_t* modifiers, int16_t* timers)
{
    for (int k : kTimedModifiers) {
        if (CountDown(timers[k]))
            modifiers[k] = 0;
    }
}

void CUnit::CountDownAilments()
{
    CountDown(status.ailmentA);
    CountDown(status.ailmentB);
    CountDown(status.ailmentC);
    CountDown(status.ailmentD);
    if (CountDown(status.speedTimer))
        status.speedFactor = kDefaultSpeedFactor;
}

void CUnit::RunRegeneration()
{
    if (CountDownTicks(status.hpRegenTimer, kRegenPeriod))
        ApplyEvent(this, kEventRegenHp, AtLeastOne(maxHp / 50));
    // A player taken out of play takes no poison damage.
    if (CountDownTicks(status.poisonTimer, kPoisonPeriod) && !(IsPlayer() && OutOfPlay(*this)))
        ApplyEvent(this, kEventSkillDamage, AtLeastOne(maxHp / 100));
    if (status.spDecayTimer == 0)
        RunNaturalSpRegeneration();
    if (CountDownTicks(status.spRegenTimer, kRegenPeriod))
        ApplyEvent(this, kEventRegenSp, AtLeastOne(maxSp / 50));
    if (CountDownTicks(status.spDecayTimer, kPoisonPeriod))
        ApplyEvent(this, kEventSpLoss, AtLeastOne(maxSp / 100));
}

void CUnit::RunNaturalSpRegeneration()
{
    // Without the game-flow task there is no frame count to regenerate on.
    bool onPeriod = g_pTaskMother != nullptr && g_pTaskMother->frameCounter % kRegenPeriod == 0;
    if (!IsPlayer()) {
        if (onPeriod)
            sp = static_cast<int16_t>(std::min(sp + AtLeastOne(maxSp / 50), static_cast<int>(maxSp)));
        return;
    }
    if (onPeriod) {
        bool inBattle = GetAreaModeCtrl().battleState != 0;
        int divisor = PlayerSpDivisor(CanRegenerate(*this), inBattle);
        sp = static_cast<int16_t>(sp + AtLeastOne(maxSp / divisor));
    }
    sp = std::min(sp, maxSp);
}

void CUnit::SendTimerNotices(const int16_t* timers)
{
    bool modifierSoon = false;
    bool modifierLast = false;
    for (int k : kTimedModifiers) {
        modifierSoon = modifierSoon || timers[k] == kNoticeSoon;
        modifierLast = modifierLast || timers[k] == kNoticeLast;
    }
    const StatusBlock& s = status;
    bool statusSoon = false;
    bool statusLast = false;
    for (int16_t t : { s.spRegenTimer, s.spDecayTimer, s.ailmentA, s.ailmentB, s.ailmentC, s.hpRegenTimer,
             s.poisonTimer, s.ailmentD, s.speedTimer }) {
        statusSoon = statusSoon || t == kNoticeSoon;
        statusLast = statusLast || t == kNoticeLast;
    }
    if ((m_kind & kUnitKindEnemiesAndBoss) != 0 && g_pUnitEntryNotices != nullptr) {
        if (modifierLast || modifierSoon)
            g_pUnitEntryNotices->AddModifierNotice(*this);
        if (statusSoon || statusLast)
            g_pUnitEntryNotices->AddStatusNotice(*this);
    } else if (IsPlayer() && g_pUnitInfoNotices != nullptr) {
        // A player hears only of the last frame, once until the info family clears the bit.
        if (modifierLast && (noticeBits & kNoticeProfileSent) == 0)
            g_pUnitInfoNotices->SendProfileNotice(*this);
        if (statusLast && (noticeBits & kNoticeStatusSent) == 0)
            g_pUnitInfoNotices->SendStatusNotice(*this);
    }
}

void CUnit::ChooseStatusIcon()
{
    if (state != 0 && state != 1) {
        statusIcon = -1;
        return;
    }
    const StatusBlock& s = status;
    int remembered = -1;
    // Walks the active conditions by priority; one already shown stays, so icons do not flicker
    // between conditions of different priority.
    auto offer = [&](bool active, int icon) {
        if (!active)
            return false;
        if (icon == statusIcon)
            return true;
        if (remembered < 0)
            remembered = icon;
        return false;
    };
    if (offer(s.ailmentD != 0, 1) || offer(s.ailmentA != 0, 5) || offer(s.ailmentB != 0, 4)
        || offer(s.ailmentC != 0, 3) || offer(s.speedTimer != 0 && s.speedFactor > kDefaultSpeedFactor, 22)
        || offer(s.speedTimer != 0 && s.speedFactor < kDefaultSpeedFactor, 2))
        return;
    const int16_t* modifiers = GetStatModifiers();
    const int16_t* timers = GetStatModifierTimers();
    if (modifiers != nullptr && timers != nullptr) {
        for (size_t j = 0; j < kTimedModifiers.size(); ++j) {
            int k = kTimedModifiers[j];
            bool running = timers[k] != 0;
            int offset = static_cast<int>(j);
            if (offer(running && modifiers[k] > 0, 23 + offset) || offer(running && modifiers[k] < 0, 7 + offset))
                return;
        }
    }
    if (offer(s.hpRegenTimer != 0, 20) || offer(s.spRegenTimer != 0, 21) || offer(s.poisonTimer != 0, 0)
        || offer(s.spDecayTimer != 0, 6))
        return;
    statusIcon = remembered;
}
