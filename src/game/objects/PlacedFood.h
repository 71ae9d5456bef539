/*
 * Holds the food's running animations between updates: each pulse or tilt field set belongs to one
 * effect, which is started while its flag is false and advanced while it is true.
 */
#pragma once
// Food: turns toward the nearest player, pulses and tilts while it waits, and is eaten by a use event.
#include "game/objects/PlacedObject.h"

class CPlacedFood : public CPlacedObject {
public:
    static constexpr float kNearDistance = 1000.0f;

    explicit CPlacedFood(const ActorSpawnRecord& record);
    bool Update() override;

    int32_t FoodIndex() const { return m_foodIndex; }
    bool PulseRunning() const { return m_pulseRunning; }
    bool TiltRunning() const { return m_tiltRunning; }
    bool Far() const { return m_far; }

private:
    void TurnHeading(bool near);
    void StepPulse(bool near);
    void StartPulse(float amplitude, int32_t frames, int32_t level);
    void StepTilt(bool near);
    void StartTilt(uint32_t control1, uint32_t control2);
    void StopMotion();
    bool StepState();

    int32_t m_foodIndex = 0;
    float m_initialHeading = 0.0f;
    // Starts false, so a food first updated while far also stops its motion once.
    bool m_far = false;
    bool m_pulseRunning = false;
    float m_pulseLevel = 0.0f;
    float m_pulseStep = 0.0f;
    float m_pulseAmplitude = 0.0f;
    bool m_tiltRunning = false;
    // Index 0 sets the return swing and index 1 the outward decay.
    uint32_t m_tiltControl[2] = {};
    float m_tiltStep[2] = {};
    float m_squash = 0.0f;
    uint16_t m_draw = 0;
};
