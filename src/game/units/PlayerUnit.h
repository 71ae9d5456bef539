#pragma once
// The unit half of a player: the CUnit the player task embeds, with the action state the player
// task keeps and the test of whether an action may start now.
#include <cstdint>

#include "game/units/Unit.h"

class CPlayerUnit : public CUnit {
public:
    // Flag byte bits.
    static constexpr uint8_t kFlagSlowSpRegen = 0x08; // set by the player task: no faster SP regeneration
    static constexpr uint8_t kFlagOutOfPlay = 0x80;
    static constexpr uint8_t kInitialFlags = 0x12;

    CPlayerUnit();
    ~CPlayerUnit() override;

    // Action types 0..7; any other is never allowed.
    virtual bool CanAct(int32_t action) const;
    // No skill under way and nothing has stopped the faster regeneration.
    bool CanRegenerate() const;
    void SetActionState(int16_t value) { actionState = value; }
    void SetActionPhase(int16_t value) { actionPhase = value; }
    bool TakesHeavyBlows() const override { return randomSeed != 0; }
    bool IsOutOfPlay() const { return (flagByte & kFlagOutOfPlay) != 0; }

    uint8_t flagByte = kInitialFlags;
    uint8_t bitFields = 0;
    uint32_t zeroWord = 0;
    int16_t actionState = 0;
    int16_t actionPhase = 0;
    int16_t counters[9] = {};
    float pairs[2][2] = { { 0.0f, 1.0f }, { 0.0f, 1.0f } };
    uint32_t zeroWord2 = 0;
    int32_t minusOne = -1;
    int32_t randomSeed = 0; // the runtime's rand() >> 3 at construction
    int32_t period = 30; // frames
    int32_t zeroInt = 0;
};
