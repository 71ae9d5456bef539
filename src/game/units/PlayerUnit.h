#pragma once
// The unit half of a player: the CUnit the player task embeds, with the action state the player
// task keeps, its collider and the test of whether an action may start now.
#include <cstdint>

#include "game/units/Unit.h"
#include "model/Collision.h"

class CPlayer;

class CPlayerUnit : public CUnit {
public:
    // Flag byte bits.
    static constexpr uint8_t kFlagHit = 0x04; // set with kFlagStruck when hit or knocked down
    static constexpr uint8_t kFlagSlowSpRegen = 0x08; // set by the player task: no faster SP regeneration
    static constexpr uint8_t kFlagStruck = 0x10;
    static constexpr uint8_t kFlagDown = 0x40; // from entering state 4 until a revive ends
    static constexpr uint8_t kFlagOutOfPlay = 0x80;
    static constexpr uint8_t kInitialFlags = 0x12;
    // Second flag byte: cleared on every hit and knock-down.
    static constexpr uint8_t kFlag2Steady = 0x02;

    // The collider's shape and groups while the player stands.
    static constexpr float kColliderHeight = 95.0f;
    static constexpr uint32_t kColliderGroups = 7;
    static constexpr uint32_t kColliderMask = 0x40000001u;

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
    // The player whose unit this is; null for a unit standing alone (tests).
    CPlayer* Owner() const { return m_owner; }
    void SetOwner(CPlayer* owner) { m_owner = owner; }

    uint8_t flagByte = kInitialFlags;
    uint8_t bitFields = 0; // the second flag byte
    uint16_t pulse = 0; // bits 0-1: a two-frame pulse
    uint16_t flagWord = 0; // bit 0 set by a reset, bits 1-2 cleared
    uint32_t zeroWord = 0;
    int16_t actionState = 0; // the current motion
    int16_t actionPhase = 0;
    int16_t nextMotion = 0;
    int16_t deathMarker = 0;
    int16_t arrivalCountdown = 0; // counted down by the message hub for the viewer
    int16_t counters[9] = {};
    float pairs[2][2] = { { 0.0f, 1.0f }, { 0.0f, 1.0f } };
    float heading = 0.0f; // radians
    float fadeFactor = 1.0f; // 0.5 while down, 0 to 1 while reviving
    // Frames left of the knock-down countdown (state 2), or elapsed in the revive ramp (state 5).
    int32_t stateCounter = 0;
    uint32_t zeroWord2 = 0;
    int32_t minusOne = -1;
    int32_t randomSeed = 0; // the frame counter: the runtime's rand() >> 3 at construction, one up every step
    int32_t period = 30; // frames
    int32_t zeroInt = 0;
    CCollider collider;

private:
    CPlayer* m_owner = nullptr;
};
