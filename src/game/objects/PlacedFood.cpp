/*
 * Runs a food object each frame: Update decides near or far once and hands that flag to the
 * heading, pulse and tilt steps and then to a small state machine, which share the orientation,
 * heightScale and the running flags. A use event leads through a retired pause to a short squash,
 * whose last update returns true so the manager deletes the object.
 */
#include "game/objects/PlacedFood.h"

#include "app/Angle.h"
#include "app/Random.h"

#include <cmath>

namespace {

constexpr int32_t kFirstFoodType = 22;
constexpr uint32_t kTurnControl = 128;
constexpr float kQuarterPi = 0.78539819f;
constexpr float kSquashStep = 0x2345 * (kAngleTwoPi / 65536.0f);

// Subtracts half of a 65536-unit turn in 16-bit angle space, so the int16 wrap yields the opposite
// direction within one turn.
float HalfTurned(float heading)
{
    return Angle16ToRadians(static_cast<int16_t>(RadiansToAngle16(heading) - 0x8000));
}

void WrapAngle(float* angle)
{
    if (*angle > kAnglePi) {
        *angle -= kAngleTwoPi;
    } else if (*angle < -kAnglePi) {
        *angle += kAngleTwoPi;
    }
}

} // namespace

CPlacedFood::CPlacedFood(const ActorSpawnRecord& record)
    : CPlacedObject(record)
{
    m_foodIndex = m_objectType - kFirstFoodType;
    m_initialHeading = orientation[2];
    heightScale = 1.0f;
    SetUpCollider();
    PublishAreaEntry(2);
}

void CPlacedFood::StopMotion()
{
    m_pulseRunning = false;
    m_tiltRunning = false;
}

// When near, both turns run on each update, first toward the start heading and then away from the
// bearing. Leaving near stops pulse and tilt once, so they restart with the far settings.
void CPlacedFood::TurnHeading(bool near)
{
    if (near) {
        TurnToward(&orientation[2], m_initialHeading, kTurnControl);
        TurnToward(&orientation[2], HalfTurned(referenceBearing), kTurnControl);
        m_far = false;
        return;
    }
    if (!m_far) {
        StopMotion();
    }
    TurnToward(&orientation[2], referenceBearing, kTurnControl);
    m_far = true;
}

void CPlacedFood::StartPulse(float amplitude, int32_t frames, int32_t level)
{
    if (level == 0) {
        return;
    }
    m_pulseRunning = true;
    m_pulseLevel = static_cast<float>(level);
    // The level reaches zero in `frames` steps, and dividing the amplitude by it makes the
    // envelope start at `amplitude`. Level 0 has already returned above, so this never divides by
    // zero.
    m_pulseStep = m_pulseLevel / static_cast<float>(frames);
    m_pulseAmplitude = amplitude / m_pulseLevel;
}

void CPlacedFood::StepPulse(bool near)
{
    if (m_pulseRunning) {
        if (m_pulseLevel < 0.01f) {
            m_pulseRunning = false;
            m_pulseLevel = 0.0f;
            return;
        }
        m_pulseLevel -= m_pulseStep;
        // At an integer level the sine is zero, so the scale starts at 1. With 0.3, 30 frames and
        // level 6, one step gives 1 + 0.05 × 5.8 × sin(2π × 5.8) ≈ 0.72.
        heightScale = 1.0f + m_pulseAmplitude * m_pulseLevel * std::sin(kAngleTwoPi * m_pulseLevel);
        return;
    }
    if (near) {
        if ((MtRandom() & 3) == 0) {
            StartPulse(0.2f, 90, static_cast<int32_t>(MtRandom() & 3));
        }
        return;
    }
    StartPulse(0.3f, 30, static_cast<int32_t>(MtRandom() & 7));
}

void CPlacedFood::StartTilt(uint32_t control1, uint32_t control2)
{
    m_tiltRunning = true;
    m_tiltControl[0] = control1;
    m_tiltControl[1] = control2;
    // The first step is kept but never applied: only the second angle tilts.
    m_tiltStep[0] = RandomSigned(kQuarterPi);
    m_tiltStep[1] = TurnStep(orientation[1], RandomSigned(kQuarterPi), control2);
}

void CPlacedFood::StepTilt(bool near)
{
    if (!m_tiltRunning) {
        if (!near) {
            StartTilt(48, 76);
        } else if ((MtRandom() & 3) == 0) {
            StartTilt(128, 256);
        }
        return;
    }
    float& v = m_tiltStep[1];
    if (std::fabs(v) >= 0.01f) {
        orientation[1] += v;
        WrapAngle(&orientation[1]);
        TurnToward(&v, 0.0f, m_tiltControl[1]);
        return;
    }
    // The outward swing has died out, so a return step toward level is taken, and if that step is
    // also below 0.01 the tilt ends.
    v = TurnStep(orientation[1], 0.0f, m_tiltControl[0]);
    if (std::fabs(v) < 0.01f) {
        m_tiltRunning = false;
        orientation[0] = orientation[1] = 0.0f;
        m_tiltStep[0] = m_tiltStep[1] = 0.0f;
    }
}

bool CPlacedFood::StepState()
{
    switch (m_state) {
    case 0:
        if (Tick() == 0) {
            m_draw = NextRandom16();
        }
        if (TookEvent(kEventUse)) {
            EnterState(1);
        }
        return false;
    case 1: {
        const int32_t c = Tick();
        if (c == 0) {
            Retire(1);
        }
        if (c == 20) {
            EnterState(2);
        }
        return false;
    }
    case 2: {
        const int32_t c = Tick();
        if (c == 0) {
            SetDisplayMotion(2, 3);
            m_squash = 0.0f;
        }
        m_squash += kSquashStep;
        StopMotion();
        const float after = static_cast<float>(c + 1);
        // StepState runs after the pulse, so this scale wins in this state: the first update gives
        // 0.52 plus up to 0.01, and the fourth gives 0.58 plus up to 0.04.
        heightScale = 0.5f + 0.02f * after + 0.01f * after * std::fabs(std::sin(m_squash));
        // True on the fourth update in this state, which deletes the food.
        return c == 3;
    }
    default:
        return false;
    }
}

bool CPlacedFood::Update()
{
    if (IsDistant()) {
        return false;
    }
    const bool near = referenceDistance < kNearDistance;
    TurnHeading(near);
    StepPulse(near);
    StepTilt(near);
    const bool done = StepState();
    FollowCollider();
    return done;
}

CActor* CreatePlacedFood(const PlacedObjectRequest& request)
{
    return NewPlacedObject<CPlacedFood>(*request.record);
}
