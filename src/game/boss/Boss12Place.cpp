// Where the e6b1 boss puts its mode state and how it steers around walls.
#include <cmath>

#include "app/Angle.h"
#include "game/boss/Boss12.h"
#include "game/flow/ClientManager.h"
#include "model/BossModeState.h"
#include "model/Collision.h"

namespace {

constexpr uint32_t kGroundMask = 0x20000002u;
constexpr int kWallProbes = 6;
constexpr uint32_t kWallTurnRate = 128;
constexpr int32_t kModeStatePlaced = 5;

} // namespace

void CBoss12::PlaceModeState(const float* /*point*/, const float* /*angles*/, const float* /*offset*/)
{
    // The host's mode state keeps no position (only the clients draw it): the mode is what counts.
    if (modeState) {
        modeState->SetMode(kModeStatePlaced);
    }
}

float CBoss12::AvoidWalls(float desired, float current)
{
    float h = current;
    float deviation = current;
    AddWrappedAngle(&deviation, -desired);
    AddWrappedAngle(&h, -deviation / 8.0f);
    CUnit* nearest = GetClientManager().FindNearestPlayerUnit(position);
    if (nearest == nullptr) {
        return h;
    }
    for (int i = 0; i < kWallProbes; ++i) {
        float probe[4] = { position[0] + std::sin(h) * speed, position[1] - std::cos(h) * speed, position[2], 1.0f };
        float wrapped[4];
        if (!nearest->GetNearestImage(wrapped, probe)) {
            for (int k = 0; k < 4; ++k) {
                wrapped[k] = probe[k];
            }
        }
        plat::Vec4 at { wrapped[0], wrapped[1], wrapped[2], 1.0f };
        at.z = GetGroundHeight(at, kGroundMask);
        collider.position = at;
        if (collider.Resolve() == 0) {
            break;
        }
        const float pushed[2] = { at.x + collider.pushOut.x, at.y + collider.pushOut.y };
        TurnToward(&h, HeadingTo(position, pushed), kWallTurnRate);
        collider.hitBits = 0;
    }
    return h;
}
