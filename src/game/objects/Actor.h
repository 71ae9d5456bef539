#pragma once
// The small actor base that placed objects are built on: what the game simulation keeps for every
// actor (distance and direction to its nearest player, the distant flag), its spawn record, position,
// orientation and type record, the display motion it reports, event delivery with a pending flag, and
// withdrawal from the unit registry. The game's actor manager fills these in; tests set them directly.
#include <cstdint>

#include "area/ActorSpawnRecord.h"

class CActorSnapshot;
struct ObjectTypeRecord;

class CActor {
public:
    // Actor flag bits.
    enum : uint32_t {
        kFlagHidden = 0x1, // kept off the clients until a portal shows it
        kFlagReset = 0x2, // a reset was asked for
        kFlagEventPending = 0x8, // an event arrived and no update has taken it yet
        kFlagPortalOpen = 0x20, // a portal has finished opening
    };
    static constexpr float kNoPlayerDistance = 999999.0f;

    CActor();
    virtual ~CActor();
    CActor(const CActor&) = delete;
    CActor& operator=(const CActor&) = delete;

    // Delivers an event (0 reset, 11 use, 12 disarm) from `source`; the hook sees it at once.
    void DeliverEvent(uint16_t kind, CActor* source = nullptr);
    // True once for each delivered event; the pending flag is cleared by the test.
    bool TakeEvent();
    uint16_t EventKind() const { return m_eventKind; }
    CActor* EventSource() const { return m_eventSource; }

    // Once only: leaves the unit registry; 1 keeps it out for good.
    void Retire(int32_t flag);
    bool IsRetired() const { return m_retired; }
    int32_t RetiredFlag() const { return m_retiredFlag; }

    // Makes this actor's snapshot in list 0, 1 or 2 of the area store under its lock; a second call
    // replaces the first.
    void PublishAreaEntry(int32_t list);
    // Drops the snapshot under the area store's lock (nothing when there is none).
    void RemoveAreaEntry();
    bool HasAreaEntry() const { return m_snapshot != nullptr; }

    void SetTypeRecord(const ObjectTypeRecord* record) { m_typeRecord = record; }
    const ObjectTypeRecord* TypeRecord() const { return m_typeRecord; }
    void SetDisplayMotion(int16_t a, int16_t b)
    {
        motion[0] = a;
        motion[1] = b;
    }

    // What the simulation refreshes before each placed-object pass.
    float nearestDistance = kNoPlayerDistance;
    float nearestDirection = 0.0f;
    bool distant = false;

    ActorSpawnRecord spawn {};
    float position[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    float orientation[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    float playerOffset[4] = {};
    float displayValues[2] = {};
    float heightScale = 1.0f;
    int16_t motion[2] = {};
    uint32_t flags = 0;
    int32_t id = 0;

protected:
    // Called for each delivered event; the base marks it pending.
    virtual void OnEvent(uint16_t kind);

private:
    const ObjectTypeRecord* m_typeRecord = nullptr;
    CActorSnapshot* m_snapshot = nullptr;
    CActor* m_eventSource = nullptr;
    uint16_t m_eventKind = 0;
    bool m_retired = false;
    int32_t m_retiredFlag = 0;
};
