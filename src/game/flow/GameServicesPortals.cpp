// The magic circles' questions: whether the party pause holds them shut, their authored enemy
// choices and their number, the nearest player, and the entry task's record of what a circle
// releases.
#include <algorithm>

#include "game/MessageSender.h"
#include "game/actors/ActorManager.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/flow/GameServices.h"
#include "game/objects/Actor.h"
#include "game/objects/PlacedPortal.h"
#include "game/units/UnitRegistry.h"

namespace {

// Passed as the search radius, so players far from the circle still count and the kind mask and
// liveness test decide.
constexpr float kNearestPlayerRadius = 999999.0f;
// The circles look for the first two player kinds only.
constexpr uint32_t kCirclePlayerKinds = 0x03;

} // namespace

// Chests and circles read the same pause flag, so one pause holds both shut.
bool CGameServices::IsChestHoldFlagSet()
{
    return GetClientManager().pauseFlag != 0;
}

bool CGameServices::IsPortalHoldFlagSet()
{
    return GetClientManager().pauseFlag != 0;
}

void CGameServices::SetPortalEnemyChoices(CActor* portal, const uint8_t* choices, int32_t count)
{
    // dynamic_cast yields null for a null actor and for one that is not a placed portal, so both
    // are ignored.
    if (auto* circle = dynamic_cast<CPlacedPortal*>(portal))
        circle->SetEnemyChoices(choices, count);
}

int32_t CGameServices::GetMagicCircleCount()
{
    return TheActorManager().Portals().count;
}

bool CGameServices::FindNearestLivePlayer(const CActor& actor, float& distance)
{
    // The search only reads the actor; its signature serves searches that start from a mutable unit.
    CUnit* self = const_cast<CActor*>(&actor);
    CUnit* player = FindNearestUnit(self, kCirclePlayerKinds, kSearchAnyState, kNearestPlayerRadius);
    // The search starts from the actor itself, so it may find it; that, no unit, or a player that
    // is not live and idle answers false and leaves distance untouched.
    if (player == nullptr || player == self || !IsLiveAndIdle(player)) {
        return false;
    }
    distance = player->GetWrappedDistance(actor.position);
    return true;
}

void CGameServices::BeginEntryRecord(uint8_t id)
{
    if (g_pTaskEntry != nullptr) {
        g_pTaskEntry->BeginRecord(id);
    }
}

uint8_t CGameServices::GetEntryRecordMode()
{
    return g_pTaskEntry != nullptr ? g_pTaskEntry->RecordMode() : 0;
}

int32_t CGameServices::GetEntryRecordItems(ActorReference* out, int32_t capacity)
{
    if (g_pTaskEntry == nullptr || out == nullptr || capacity <= 0) {
        return 0;
    }
    const auto& items = g_pTaskEntry->recordItems;
    // At most capacity items go out: with 5 recorded and capacity 3, the first three are copied
    // and 3 is returned.
    const int32_t n = std::min(capacity, static_cast<int32_t>(items.size()));
    std::copy_n(items.begin(), n, out);
    return n;
}

void CGameServices::EndEntryRecord()
{
    if (g_pTaskEntry != nullptr) {
        g_pTaskEntry->EndRecord();
    }
}

void CGameServices::SetReleasedActorFlag(const ActorReference& reference, bool set)
{
    CActor* actor = TheActorManager().FindActor(reference.actorId, reference.kind, reference.id);
    if (actor == nullptr) {
        return;
    }
    // Setting only raises the active flag; clearing it also registers the actor as a unit again.
    if (set) {
        actor->flags |= CActor::kFlagActive;
    } else {
        actor->flags &= static_cast<uint8_t>(~CActor::kFlagActive);
        RegisterUnit(actor);
    }
}

void CGameServices::RaiseClearCounter(int32_t counter)
{
    if (counter < 0 || counter >= kClearCounters) {
        return;
    }
    // Each raise adds one but stops at kClearCounterCap; out-of-range counters are ignored here
    // and read as 0 in ClearCounter.
    m_clearCounters[counter] = std::min(m_clearCounters[counter] + 1, kClearCounterCap);
}

int32_t CGameServices::ClearCounter(int32_t counter) const
{
    return counter >= 0 && counter < kClearCounters ? m_clearCounters[counter] : 0;
}

int32_t CGameServices::CountPlacedObjects()
{
    // Answers the same portal count as GetMagicCircleCount.
    return TheActorManager().Portals().count;
}

void CGameServices::BroadcastCode(int32_t family, int32_t code)
{
    if (g_pGameMessageSender != nullptr) {
        // Both values are narrowed to 16 bits, so a code above 32767 goes out negative.
        g_pGameMessageSender->BroadcastCode(static_cast<uint16_t>(family), static_cast<int16_t>(code));
    }
}
