// AI state 1: an enemy keeps its distance by circling its target at the keep range, backing away
// when the target comes close; the base variant of a family flees for a while and then turns to fight.
#include "app/Angle.h"
#include "app/Random.h"
#include "game/enemies/Enemy.h"

namespace {

// Below this keep range the enemy always counts as fairly close.
constexpr float kShortKeepRange = 100.0f;
constexpr float kShortKeepCloseness = 0.8f;
// How long the timid variant flees before it decides.
constexpr int16_t kTimidFrames = 61;

// How far off the straight-away line the enemy moves: far across near the keep range, straight away
// when close. Bit 1 of the random bits fixes the side for the enemy's life.
float CircleOffset(float c, int16_t randomBits)
{
    const bool bit1 = (randomBits & 2) != 0;
    if (c < 0.4f) {
        const float offset = RandomSigned(kAnglePi / 10.0f) + (1.0f - c) * kAngleTwoPi / 5.0f;
        return bit1 ? -offset : offset;
    }
    if (c < 0.8f) {
        const float offset = c * kAngleTwoPi / 5.0f;
        return bit1 ? offset : -offset;
    }
    return 0.0f;
}

void DrawFlag(uint16_t* flags, uint16_t bit)
{
    if ((MtRandom() & 1) != 0) {
        *flags = static_cast<uint16_t>(*flags | bit);
    } else {
        *flags = static_cast<uint16_t>(*flags & ~bit);
    }
}

} // namespace

void CEnemy::KeepDistance()
{
    if (variant == 0) {
        TimidKeepDistance();
        return;
    }
    float scale = 0.4f;
    if (Record().groupSize == 3) {
        scale = 0.8f;
    } else if (Record().groupSize == 4) {
        scale = 1.0f;
    }
    if (framesInState == 0) {
        DrawFlag(&enemyFlags, kCircleModeA);
        DrawFlag(&enemyFlags, kCircleModeB);
    }
    if ((enemyFlags & kCircleModeA) == 0) {
        Circle(0, scale);
    } else {
        Circle((enemyFlags & kCircleModeB) == 0 ? 1 : 2, scale);
    }
}

void CEnemy::Circle(int32_t mode, float scale)
{
    if (Ai().keepRange < kShortKeepRange) {
        closeness = kShortKeepCloseness;
    }
    if (variant == 0) {
        TimidKeepDistance();
        return;
    }
    if (status.mark != 0) {
        scale = scale * 2.0f / 3.0f;
    }
    const float c = closeness;
    const float targetSpeed = walkSpeed * (1.0f + c * c);
    const float acceleration = c * 0.1f * scale;
    const float away = AngleWrap(headingToTarget + kAnglePi);
    const float h = AngleWrap(away + CircleOffset(c, randomBits));
    switch (mode) {
    case 0:
        Steer(h, c * 0.2f * scale, h, scale * 0.1f, targetSpeed, acceleration, scale);
        break;
    case 1:
        // Moves along h while it keeps facing the target.
        Steer(h, c * 0.2f * scale, headingToTarget, scale * 0.05f, targetSpeed, acceleration, scale);
        break;
    default:
        SteerFacing(h, scale * 0.05f, targetSpeed, acceleration, scale);
        break;
    }
}

void CEnemy::TimidKeepDistance()
{
    if (framesInState < kTimidFrames) {
        const float c = closeness;
        const float u = RandomSigned(0.2f);
        const float targetSpeed = walkSpeed * (1.0f + c * c * (1.1f + u));
        const float h = AngleWrap(CircleOffset(c, randomBits) + AngleWrap(headingToTarget + kAnglePi));
        Steer(h, 0.2f, h, 0.5f, targetSpeed, c, 2.0f);
        return;
    }
    if (ChooseAttack()) {
        SetAiState(kAiAttack);
        SteerToward(headingToTarget, 0.3f, 0.0f, 0.3f, 0.0f);
    } else {
        SetAiState(kAiBrake);
    }
}
