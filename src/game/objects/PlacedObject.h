#pragma once
// The base of every placed object: the actor with its object type, kind state and state counter.
// Chests, food and the symbol stand in the actor's collider, so that moving units stop at them. The
// actor manager calls Update once per frame; true asks it to delete the object.
#include <cstdint>

#include "game/objects/Actor.h"
#include "game/objects/ObjectTypes.h"

class CPlacedObject : public CActor {
public:
    // Event kinds the objects react to.
    enum : uint16_t { kEventReset = 0, kEventUse = 11, kEventDisarm = 12 };

    // Copies the record, takes its position, orientation and type, and looks up the type record.
    explicit CPlacedObject(const ActorSpawnRecord& record);

    bool Update() override { return false; }

    int32_t ObjectType() const { return m_objectType; }
    int32_t State() const { return m_state; }
    int32_t Counter() const { return m_counter; }

protected:
    void EnterState(int32_t state)
    {
        m_state = state;
        m_counter = 0;
    }
    // The counter before it rises by one for this update.
    int32_t Tick() { return m_counter++; }
    // True when an event of that kind is pending (the flag is cleared by the test either way).
    bool TookEvent(uint16_t kind) { return TakeEvent() && EventKind() == kind; }
    // The collider at the object's position with its type's radius, half its height and its kind
    // bits as the groups other colliders see, registered.
    void SetUpCollider();
    // The collider back at the object's position.
    void FollowCollider();
    // Marks the spawn used in the world's spawn mask.
    void MarkSpawnUsed();
    bool InField() const { return spawn.location[0] == 1; }

    int32_t m_objectType = 0;
    int32_t m_state = 0;
    int32_t m_counter = 0;
    int32_t m_word = 0;
};

// The factories of the kinds: null when the object cannot be allocated.
CActor* CreatePlacedChest(const PlacedObjectRequest& request);
CActor* CreatePlacedPortal(const PlacedObjectRequest& request);
CActor* CreatePlacedGate(const PlacedObjectRequest& request);
CActor* CreatePlacedSymbol(const PlacedObjectRequest& request);
CActor* CreatePlacedMarker(const PlacedObjectRequest& request);
CActor* CreatePlacedFood(const PlacedObjectRequest& request);
CActor* CreatePlacedIdol(const PlacedObjectRequest& request);

// Allocates without throwing: null when the memory is not available.
template <typename T, typename... Args> T* NewPlacedObject(Args&&... args)
{
    try {
        return new T(static_cast<Args&&>(args)...);
    } catch (...) {
        return nullptr;
    }
}
