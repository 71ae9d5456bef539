// Where an actor stands and whom it is near: its place against the party's (active or retired,
// on the ground, told to the entry task) and, each frame, its turning and its nearest player.
#include <cmath>

#include "app/Angle.h"
#include "game/actors/ActorManager.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/EntryTask.h"
#include "game/objects/Actor.h"
#include "game/units/UnitKind.h"
#include "game/units/UnitRegistry.h"
#include "model/Collision.h"

namespace {

constexpr uint32_t kGroundMask = 0x20000002u;
constexpr int32_t kPortalType = 15;

bool IsAreaSource(int32_t source)
{
    return source == -1 || source == 0;
}

// Whether the clients of this entry learn of an actor the area's own tables placed: after a move to
// another dungeon or floor only those whose area id is the floor word, after any other move all of
// them, and none while the party stays where it was.
bool IsNewToClients(const CActor& actor, int32_t floorWord)
{
    if (!IsAreaSource(actor.spawn.source)) {
        return false;
    }
    const CAreaModeCtrl& mode = GetAreaModeCtrl();
    if (mode.kind == 2 && (!mode.IsSameDungeon() || !mode.IsSameFloor())) {
        return static_cast<int16_t>(actor.spawn.location[1]) == floorWord;
    }
    return mode.IsLocationChanged();
}

// The actor stands on the ground under it (a portal hovers above it); its record follows, and so
// does its offset to the player the enemies steer around.
void PutOnGround(CActor& actor)
{
    const bool portal = actor.spawn.kind == kSpawnKindPlacedObject && actor.spawn.type == kPortalType;
    const plat::Vec4 p { actor.position[0], actor.position[1], actor.position[2], 1.0f };
    const float height = GetGroundHeight(p, kGroundMask) + (portal ? CActorManager::kPortalLift : 0.0f);
    actor.position[2] = height;
    actor.spawn.position[2] = height;
    actor.GetOffsetFromNearestPlayer(actor.playerOffset, actor.position);
}

} // namespace

void CActorManager::ReportSpawned(CActor& actor)
{
    if (g_pTaskEntry != nullptr) {
        g_pTaskEntry->AddSpawnedActor(ActorReference { actor.spawn.kind, actor.spawn.type, actor.idByte });
    }
}

void CActorManager::AssignLocation(CActor& actor)
{
    if (IsNewToClients(actor, m_location[2])) {
        ReportSpawned(actor);
    }
    bool same = true;
    for (int i = 0; i < 4; ++i) {
        same = same && static_cast<int16_t>(actor.spawn.location[i]) == static_cast<int16_t>(m_location[i]);
    }
    if (!same) {
        actor.flags &= static_cast<uint8_t>(~(CActor::kFlagActive | CActor::kFlagShown));
        actor.collider.SetEnabled(false);
        actor.Retire(0);
        return;
    }
    actor.flags |= CActor::kFlagActive | CActor::kFlagShown;
    // An enemy's move step and a placed object's update report every change of this collider;
    // other actors never move it. Gathers read its reported place either way.
    actor.collider.Track();
    actor.collider.SetEnabled(true);
    if (actor.spawn.groundSnap == -1) {
        PutOnGround(actor);
    }
    if (actor.spawn.kind == kSpawnKindPlacedObject) {
        // A placed object's collider stands where the object stands, on the ground now.
        actor.collider.position = { actor.position[0], actor.position[1], actor.position[2], 1.0f };
        actor.collider.Moved();
    }
    // In the registry from the start: an event or a lookup before the next frame must find it.
    actor.Rejoin();
    if (actor.spawn.source >= 1 && actor.spawn.source <= 3) {
        ReportSpawned(actor);
    }
}

void CActorManager::UpdateCommon(CActor& actor, bool withBearing)
{
    if (actor.turnStep != 0) {
        const float target = Angle16ToRadians(actor.targetAngle);
        TurnToward(&actor.orientation[2], target, static_cast<uint32_t>(static_cast<uint16_t>(actor.turnStep)));
        if (std::fabs(actor.orientation[2] - target) < 0.003f) {
            actor.turnStep = 0;
        }
    }
    CUnit* player = FindNearestUnit(&actor, kUnitKindPlayers, kSearchAnyState, 1.0e30f);
    if (player == &actor) {
        player = nullptr;
    }
    actor.referencePlayer = player;
    if (player != nullptr) {
        // Across the world's edge the player is nearer than the plain difference says.
        float offset[4];
        player->GetWrappedOffset(offset, actor.position);
        actor.playerOffset[0] = offset[0];
        actor.playerOffset[1] = offset[1];
        actor.playerOffset[2] = actor.position[2] - player->position[2];
        actor.referenceDistance
            = std::sqrt(actor.playerOffset[0] * actor.playerOffset[0] + actor.playerOffset[1] * actor.playerOffset[1]);
        if (withBearing) {
            float bearing = std::atan2(actor.playerOffset[1], actor.playerOffset[0]) + 1.5707964f;
            if (bearing > 3.1415927f) {
                bearing -= 6.2831855f;
            }
            actor.referenceBearing = bearing;
        }
    } else {
        actor.referenceDistance = CActor::kNoPlayerDistance;
    }
    actor.SetFlag(CActor::kFlagNear, actor.referenceDistance <= CActor::kNearDistance);
    if (actor.referenceDistance > CActor::kDistantDistance) {
        actor.SetDistant(true);
        actor.Retire(actor.spawn.source != -1 && actor.spawn.source != 0 ? 1 : 0);
    } else {
        actor.SetDistant(false);
        // A unit with a successor in the registry is registered (unlinking clears the link), and
        // one not retired since: the list walk of rejoining would find it and do nothing.
        const bool surelyListed = actor.registryNext != nullptr && !actor.IsRetired();
        if ((actor.flags & CActor::kFlagRetiredDelete) == 0 && !surelyListed) {
            actor.Rejoin();
        }
    }
}
