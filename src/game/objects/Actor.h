#pragma once
// Enemies and placed objects are actors: units with a model, a collider, a copy of the spawn record
// they were made from and an entry in the area store's snapshot lists. The actor manager makes them,
// links them into its lists, refreshes their nearest player and runs Update once a frame; true from
// Update asks it to delete the actor.
#include <cstdint>

#include "area/ActorSpawnRecord.h"
#include "game/units/Unit.h"
#include "model/Collision.h"

class CActorSnapshot;
struct ObjectTypeRecord;
class CActor;

// Called with the actor when it is deleted.
using ActorOwnerCallback = void (*)(CActor* actor);

class CActor : public CUnit {
public:
    // Actor flag bits.
    enum : uint8_t {
        kFlagActive = 0x01, // in the current location
        kFlagShown = 0x02,
        kFlagReset = 0x02, // placed objects read the shown bit as a reset request
        kFlagDistant = 0x04, // no player within 10000
        kFlagEventPending = 0x08, // an event arrived and no update has taken it yet
        kFlagNear = 0x10, // a player within 7000
        kFlagFinished = 0x20, // portals
        kFlagPortalOpen = 0x20,
        kFlagRetiredDelete = 0x40,
        kFlagSecondModel = 0x80, // owns the second scene node and model instance
    };
    static constexpr float kNoPlayerDistance = 999999.0f;
    static constexpr float kNearDistance = 7000.0f;
    static constexpr float kDistantDistance = 10000.0f;

    CActor();
    ~CActor() override;

    // The manager deletes the actor when this answers true; the base never asks.
    virtual bool Update() { return false; }
    // The area's own placements of source 0 stand up to heavy blows; every other actor does not.
    bool TakesHeavyBlows() const override { return spawn.source != 0; }

    // Delivers an event (0 reset, 11 use, 12 disarm) from `source` as the unit's last event; the
    // hook sees it at once. Registered actors get the same through CUnit::ApplyEvent.
    void DeliverEvent(int16_t kind, CUnit* source = nullptr);
    // True once for each delivered event; the pending flag is cleared by the test.
    bool TakeEvent();
    int16_t EventKind() const { return lastEvent.kind; }
    CUnit* EventSource() const { return lastEvent.source; }

    // Once only while the delete bit is clear: leaves the unit registry and stores `deleteIt` in the
    // delete bit.
    void Retire(int32_t deleteIt);
    bool IsRetired() const { return m_retired; }
    // Back into the unit registry after a retirement without deletion.
    void Rejoin();
    int32_t RetiredFlag() const { return (flags & kFlagRetiredDelete) != 0 ? 1 : 0; }
    bool IsDistant() const { return (flags & kFlagDistant) != 0; }
    void SetDistant(bool on) { SetFlag(kFlagDistant, on); }
    bool IsActive() const { return (flags & kFlagActive) != 0; }
    void SetFlag(uint8_t bit, bool on) { flags = on ? static_cast<uint8_t>(flags | bit) : static_cast<uint8_t>(flags & ~bit); }

    // Makes this actor's snapshot in list 0, 1 or 2 of the area store under its lock; a second call
    // replaces the first.
    void PublishAreaEntry(int32_t list);
    // Drops the snapshot under the area store's lock (nothing when there is none).
    void RemoveAreaEntry();
    bool HasAreaEntry() const { return m_snapshot != nullptr; }
    CActorSnapshot* AreaEntry() const { return m_snapshot; }

    using CUnit::SetTypeRecord;
    void SetTypeRecord(const ObjectTypeRecord* record) { m_typeRecord = record; }
    const ObjectTypeRecord* TypeRecord() const { return m_typeRecord; }
    void SetDisplayMotion(int16_t a, int16_t b)
    {
        motion[0] = a;
        motion[1] = b;
    }

    uint8_t flags = kFlagNear;
    int32_t word = 0x80;
    int16_t subValues[2] = {}; // the subclasses' own
    int16_t targetAngle = 0; // 16-bit angle units
    int16_t turnStep = 0; // 0: not turning
    ActorSpawnRecord spawn {};
    CCollider collider;
    int32_t baseWord = 0; // left alone by the base
    int32_t subWords[2] = {};
    CSceneNode* sceneNode2 = nullptr;
    CModelInstance* modelInstance2 = nullptr;
    // Links of the manager list the actor stands in.
    CActor* listPrev = nullptr;
    CActor* listNext = nullptr;
    ActorOwnerCallback ownerCallback = nullptr;

    // The unit's orientation (heading in the third value) and offset to its reference player.
    float (&orientation)[4] = moveVectors[1];
    float (&playerOffset)[4] = moveVectors[0];
    // What the placed objects show: two display values, a height scale and a motion pair.
    float displayValues[2] = {};
    float heightScale = 1.0f;
    int16_t motion[2] = {};

protected:
    // Called for each delivered event; the base marks it pending.
    virtual void OnEvent(int16_t kind);

private:
    static bool HandleUnitEvent(CUnit& unit);

    const ObjectTypeRecord* m_typeRecord = nullptr;
    CActorSnapshot* m_snapshot = nullptr;
    bool m_retired = false;
};
