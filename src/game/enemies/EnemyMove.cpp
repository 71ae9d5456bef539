/*
 * Moves the enemy one frame along its move heading while steering it around colliders. MoveStep
 * gathers nearby colliders once, then tries up to kMoveProbes candidate points placed on the
 * ground relative to the nearest player. Each overlap turns the probe away from the push-out,
 * shortens the step and shrinks the collider. A wall segment test decides whether the enemy moves
 * at all, and overlaps slow the enemy and turn its move heading. Collider size is restored and the
 * collider told it moved at the end.
 */
#include <algorithm>
#include <cmath>

#include "app/Angle.h"
#include "app/Random.h"
#include "game/enemies/Enemy.h"
#include "model/Collision.h"

namespace {

constexpr uint32_t kGroundMask = 0x20000002u;
constexpr uint32_t kWallMask = 0x40000002u;
// Above speed 30 the probe collider widens. For example, speed 60 and radius 50 give (2 + 0.6) ×
// 50 = 130, capped at 600, and the turn divisor drops from 128 to 32.
constexpr float kFastSpeed = 30.0f;
constexpr float kLargestProbeRadius = 600.0f;
constexpr float kShrunkProbeRadius = 200.0f;
constexpr float kTallCollider = 300.0f;
// Beyond the largest probe, the room the probes' steps and the ground's rise may take: a probe
// that leaves it visits every collider instead.
constexpr float kProbeRoom = 150.0f;

plat::Vec4 ToVec(const float* p)
{
    return { p[0], p[1], p[2], 1.0f };
}

} // namespace

// Only one turn is added or taken away. For example, 4 becomes 4 − 2π ≈ −2.28, but inputs beyond
// ±3π stay out of range.
float AngleWrap(float x)
{
    if (x > kAnglePi) {
        x -= kAngleTwoPi;
    }
    if (x < -kAnglePi) {
        x += kAngleTwoPi;
    }
    return x;
}

void CEnemy::MoveStep()
{
    const float baseRadius = Record().collisionRadius;
    const float baseHeight = Record().collisionHeight * 0.5f;
    int32_t divisor = 128;
    if (speed / kFastSpeed > 1.0f) {
        collider.radius = std::min((speed / kFastSpeed + 0.6f) * baseRadius, kLargestProbeRadius);
        divisor = 32;
    }
    float step = speed;
    float probeHeading = MoveHeading();
    float candidate[4] = { position[0], position[1], position[2], 1.0f };
    uint32_t result = 0;
    int32_t overlapped = 0;
    // Nothing but this collider moves while it probes: its neighbours are gathered once.
    static thread_local CColliderNeighbours near;
    // The gather radius covers the collider, twice the step and kProbeRoom, so later probes with a
    // doubled step still find their neighbours.
    near.Gather(collider, ToVec(position), collider.radius + 2.0f * std::fabs(step) + kProbeRoom);
    for (int32_t i = 0; i < kMoveProbes; ++i) {
        // Heading 0 moves along −y. For example, heading π/2 with step 10 gives d ≈ (10, 0).
        const float d[4] = { std::sin(probeHeading) * step, -std::cos(probeHeading) * step, 0.0f, 0.0f };
        const float offset[4] = { playerOffset[0] + d[0], playerOffset[1] + d[1], playerOffset[2], 1.0f };
        GetPointFromNearestPlayer(candidate, offset);
        float copy[4] = {};
        WrapWorldPosition(copy, candidate);
        const float height = GetGroundHeight(ToVec(copy), kGroundMask) + hoverHeight;
        candidate[2] = height;
        collider.position = { copy[0], copy[1], height, 1.0f };
        result = collider.Resolve(near);
        // The first probe without overlap wins. If every probe overlaps, candidate keeps the last
        // probe's point.
        if (result == 0) {
            break;
        }
        ++overlapped;
        const float pushed[2] = { position[0] + d[0] + collider.pushOut.x, position[1] + d[1] + collider.pushOut.y };
        const float away = m_probeHeadings[i].Heading(pushed[0] - position[0], pushed[1] - position[1]);
        TurnToward(&probeHeading, away, AngleStepControl(0, static_cast<uint32_t>(divisor)));
        // Each overlap shortens the step by radius × 0.0005, so a radius of 100 loses 5% per
        // probe.
        step *= 1.0f - baseRadius * 0.0005f;
        // At the fifth probe a wide collider drops to 200 and the probe turns back toward the move
        // heading. The step doubles and the divisor is quartered.
        if (i == 4 && collider.radius > kShrunkProbeRadius) {
            collider.radius = kShrunkProbeRadius;
            TurnToward(&probeHeading, MoveHeading(), AngleStepControl(0, static_cast<uint32_t>(divisor / 2)));
            step *= 2.0f;
            divisor /= 4;
        } else {
            collider.radius *= 0.9f;
        }
        if (Record().collisionHeight >= kTallCollider) {
            collider.height *= 0.9f;
        }
    }

    float here[4] = {};
    GetPointFromNearestPlayer(here, playerOffset);
    plat::Vec4 from = { here[0], here[1], here[2] + baseHeight, 1.0f };
    plat::Vec4 to = { candidate[0], candidate[1], candidate[2] + baseHeight, 1.0f };
    float move[3] = {};
    // The enemy moves only if no wall lies between its current and chosen points at half its
    // height. Otherwise move stays zero and it stays in place.
    if (SegmentQueryAny(from, to, kWallMask) < 0.0f) {
        for (int k = 0; k < 3; ++k) {
            move[k] = candidate[k] - here[k];
        }
    }

    // On a free move the blocked count resets, kCircleModeB is redrawn at random and speedFactor
    // approaches 1.
    if (overlapped == 0) {
        blockedFrames = 0;
        enemyFlags = (MtRandom() & 1) != 0 ? static_cast<uint16_t>(enemyFlags | kCircleModeB)
                                           : static_cast<uint16_t>(enemyFlags & ~kCircleModeB);
        ApproachValue(&speedFactor, 1.0f, 0.06f);
    } else {
        // When result bit 2 is set, speed is braked toward 0 and the move halved.
        if ((result & 2) != 0) {
            ApproachValue(&speed, 0.0f, 0.1f);
            for (float& m : move) {
                m *= 0.5f;
            }
        }
        const float pushHeading = m_pushHeading.Heading(collider.pushOut.x, collider.pushOut.y);
        const uint32_t control = AngleStepControl(0, static_cast<uint32_t>(std::max(divisor, 1)));
        // The turn grows with overlaps and blocked time. For example, 3 overlaps, ratio 1 and 10
        // blocked frames give π/8 × 1.5. It turns toward the push side.
        float turn = static_cast<float>(overlapped) * kAnglePi / 24.0f;
        if (TurnStep(probeHeading, pushHeading, control) < 0.0f) {
            turn = -turn;
        }
        const float ratio = walkSpeed > 0.0f ? std::min(1.0f, speed / walkSpeed) : 1.0f;
        turn *= ratio * (1.0f + static_cast<float>(blockedFrames) * 0.05f);
        int32_t first = divisor * 4;
        int32_t second = divisor * 16;
        // Group sizes 3 and 4 use smaller divisors than the others.
        if (Record().groupSize == 3) {
            first = divisor / 2;
            second = divisor * 2;
        } else if (Record().groupSize == 4) {
            first = divisor / 4;
            second = divisor;
        }
        if (speed != 0.0f) {
            TurnToward(&MoveHeading(), probeHeading, AngleStepControl(0, static_cast<uint32_t>(first)));
            TurnToward(&MoveHeading(), AngleWrap(MoveHeading() + turn), AngleStepControl(0, static_cast<uint32_t>(second)));
        }
        ++blockedFrames;
        for (int32_t k = 0; k < overlapped; ++k) {
            ApproachValue(&speedFactor, 0.8f, 0.06f);
        }
    }

    // The probe's shrinking is undone, and position and playerOffset advance by the same move.
    collider.radius = baseRadius;
    collider.height = baseHeight;
    for (int k = 0; k < 3; ++k) {
        position[k] = here[k] + move[k];
        playerOffset[k] += move[k];
    }
    collider.position = ToVec(position);
    collider.Moved();
}
