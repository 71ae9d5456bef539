#pragma once
// The boss battle's timed effects: a boss adds an effect, keeps the pointer and polls the table
// until the effect has run its phases. The table also carries the fade pair the boss screen
// tints through. One table exists at a time, owned by the boss-effect task and reached through a
// global pointer; everything here runs on the game thread.
#include "platform/Math3d.h"

#include <array>
#include <cstdint>
#include <memory>

class CBossEffectBase {
public:
    virtual ~CBossEffectBase() = default;
    virtual void Step() = 0;
};

class CBossEffect : public CBossEffectBase {
public:
    // `pointB` may be null: the point is then left at 0.
    CBossEffect(const plat::Vec4& positionA, const plat::Vec4* pointB, float value);

    // Phase 1 ends at once, phases 2, 3 and 4 last 36, 61 and 21 steps, and the 41st step of
    // phase 5 ends the effect's life.
    void Step() override;

    uint8_t alive = 1;
    int32_t word1 = 0;
    int32_t word2 = 0;
    plat::Vec4 positionA{};
    plat::Vec4 pointB{};
    float value = 0.0f;
    int32_t phase = 1;
    int32_t count = 0;
};

class CBossEffectTable;

// Called on every update while the fade is held, with the table, its value 2 and its two colours,
// so that the holder can drive the fade itself.
using BossFadeCallback = void (*)(CBossEffectTable* table, float* value2, uint32_t* colours);

// Two values that settle in 30 steps: value 1 towards 1.0 and value 2 towards 0.
struct BossFadePair {
    float value1 = 1.01f;
    float start1 = 1.01f;
    float value2 = 0.0f;
    float start2 = 0.0f;
    uint32_t colours[2] = {0x40808080u, 0x40808080u};
    int32_t hold = 0;
    uint8_t done = 0;
    BossFadeCallback callback = nullptr;
};

class CBossEffectTable {
public:
    static constexpr int32_t kSlotCount = 1024;

    CBossEffectTable();
    ~CBossEffectTable();
    CBossEffectTable(const CBossEffectTable&) = delete;
    CBossEffectTable& operator=(const CBossEffectTable&) = delete;

    // Deletes every effect when the table is active; the table is inactive afterwards.
    void Clear();
    // Clear, then active with every slot free.
    void Reset();
    // One step of the owning task: steps the living effects, deletes the dead ones, then steps
    // the fade pair.
    void Update();

    // True only for an effect that sits in one of this table's slots and is alive: a boss may
    // hold a pointer to an effect that has already been deleted, so the pointer is only compared.
    bool IsAlive(const CBossEffect* effect) const;

    // Stores `effect` in the first free slot; the slot index, or -1 when every slot is taken (the
    // effect is then deleted).
    int32_t Add(std::unique_ptr<CBossEffect> effect);
    // The effect in `slot`, or null when it is free or out of range.
    CBossEffect* Get(int32_t slot) const;

    BossFadePair fade;
    uint8_t active = 0;

private:
    void StepFade();

    std::array<std::unique_ptr<CBossEffect>, kSlotCount> m_slots;
};

// The current table (null when no boss-effect task runs). The owning task sets and clears it.
CBossEffectTable* GetBossEffectTable();
void SetBossEffectTable(CBossEffectTable* table);

// Makes an effect (alive, phase 1) in the current table. `pointB` may be null. The slot index, or
// -1 when there is no table or no free slot; nothing is leaked either way.
int32_t AddBossEffect(const plat::Vec4& positionA, const plat::Vec4* pointB, double value);
// The effect in `slot` of the current table; null when free, out of range or without a table.
CBossEffect* GetBossEffect(int32_t slot);
