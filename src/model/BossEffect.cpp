/*
 * Keeps a fixed table of owned boss effects, reached through a global pointer that
 * SetBossEffectTable installs and this code never deletes. Update steps each live effect through
 * its phase counter, frees the effects whose alive flag has dropped, then moves one shared fade
 * along. Add and AddBossEffect place an effect in the first empty slot and return its index, which
 * Get and GetBossEffect turn back into a pointer.
 */
#include "model/BossEffect.h"

#include <cmath>

namespace {

CBossEffectTable* g_pBossEffectTable = nullptr;

// How many steps a fade takes to settle.
constexpr float kFadeSteps = 30.0f;

// Moves `value` by `step` towards `target`, landing on it when it would pass it; true once there.
bool MoveTowards(float& value, float target, float step)
{
    if (value < target) {
        value += step;
        if (value >= target)
            value = target;
    } else if (value > target) {
        value -= step;
        if (value <= target)
            value = target;
    }
    return value == target;
}

} // namespace

CBossEffect::CBossEffect(const plat::Vec4& a, const plat::Vec4* b, float v) : positionA(a), value(v)
{
    if (b != nullptr)
        pointB = *b;
}

// Phase 1 lasts one step. Phases 2, 3 and 4 last 36, 61 and 21 steps. In phase 5 alive drops on
// the step where count has reached 40, which is the 41st step. Any other phase does nothing.
void CBossEffect::Step()
{
    // Phase lengths minus one: the count is compared before it is raised.
    static constexpr int32_t kPhaseEnd[] = {35, 60, 20};
    switch (phase) {
    case 1:
        phase = 2;
        break;
    case 2:
    case 3:
    case 4: {
        const bool ended = count == kPhaseEnd[phase - 2];
        ++count;
        if (ended) {
            count = 0;
            ++phase;
        }
        break;
    }
    case 5:
        if (count >= 40)
            alive = 0;
        ++count;
        break;
    default:
        break;
    }
}

CBossEffectTable::CBossEffectTable() { Reset(); }

CBossEffectTable::~CBossEffectTable() = default;

void CBossEffectTable::Clear()
{
    // An inactive table is already empty, so a second Clear does nothing.
    if (!active)
        return;
    for (auto& slot : m_slots)
        slot.reset();
    active = 0;
}

void CBossEffectTable::Reset()
{
    Clear();
    active = 1;
    for (auto& slot : m_slots)
        slot.reset();
}

void CBossEffectTable::Update()
{
    for (auto& slot : m_slots) {
        if (!slot)
            continue;
        // An effect that has died is freed on the next Update, not on the step where it dies.
        if (slot->alive)
            slot->Step();
        else
            slot.reset();
    }
    StepFade();
}

void CBossEffectTable::StepFade()
{
    if (fade.done)
        return;
    // While held, the fade does not move; the callback runs on each Update instead.
    if (fade.hold) {
        if (fade.callback != nullptr)
            fade.callback(this, &fade.value2, fade.colours);
        return;
    }
    // Each value moves by one thirtieth of its starting distance per Update; for example, start1
    // 0.4 gives steps of 0.02 and reaches 1 after 30 updates.
    const bool first = MoveTowards(fade.value1, 1.0f, std::fabs(fade.start1 - 1.0f) / kFadeSteps);
    const bool second = MoveTowards(fade.value2, 0.0f, std::fabs(fade.start2) / kFadeSteps);
    if (first && second)
        fade.done = 1;
}

bool CBossEffectTable::IsAlive(const CBossEffect* effect) const
{
    if (effect == nullptr)
        return false;
    for (const auto& slot : m_slots)
        if (slot.get() == effect)
            return effect->alive != 0;
    return false;
}

int32_t CBossEffectTable::Add(std::unique_ptr<CBossEffect> effect)
{
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if (!m_slots[static_cast<size_t>(i)]) {
            m_slots[static_cast<size_t>(i)] = std::move(effect);
            return i;
        }
    }
    // The table is full: the effect passed in is destroyed when the caller's pointer goes out of
    // scope.
    return -1;
}

CBossEffect* CBossEffectTable::Get(int32_t slot) const
{
    if (slot < 0 || slot >= kSlotCount)
        return nullptr;
    return m_slots[static_cast<size_t>(slot)].get();
}

CBossEffectTable* GetBossEffectTable() { return g_pBossEffectTable; }

void SetBossEffectTable(CBossEffectTable* table) { g_pBossEffectTable = table; }

int32_t AddBossEffect(const plat::Vec4& positionA, const plat::Vec4* pointB, double value)
{
    auto effect = std::make_unique<CBossEffect>(positionA, pointB, static_cast<float>(value));
    // The effect is already built, so with no table installed it is freed here and -1 is returned.
    if (g_pBossEffectTable == nullptr)
        return -1;
    return g_pBossEffectTable->Add(std::move(effect));
}

CBossEffect* GetBossEffect(int32_t slot)
{
    return g_pBossEffectTable != nullptr ? g_pBossEffectTable->Get(slot) : nullptr;
}
