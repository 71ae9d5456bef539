#pragma once
// The one owner of the area's event groups: it creates them on request through its creator table,
// routes the update codes to those whose mask has them, keeps the records of finished groups and the
// triggers the groups register. Game thread only.
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "game/events/EventGroup.h"

// A creator answers a new group for the code, or null.
using EventGrpCreator = CEventGrp* (*)(uint32_t code);
constexpr int32_t kEventGrpCreatorCount = 17;
constexpr int32_t kFirstDateCreator = 2;
// Tower, high field, then the fifteen date rows.
extern const EventGrpCreator kEventGrpCreators[kEventGrpCreatorCount];

// What is left of a finished group: its kind (the world key stays -1).
struct FinishedEventRecord {
    uint8_t kind = kEventKindNone;
    EventWorldKey key;
};

class CEventGrpManager {
public:
    CEventGrpManager() = default;
    virtual ~CEventGrpManager();
    CEventGrpManager(const CEventGrpManager&) = delete;
    CEventGrpManager& operator=(const CEventGrpManager&) = delete;

    // Calls every creator with the code; each group made goes to AddGroup.
    void CreateGroups(uint32_t code);
    // Takes the group; a duplicate of an active group's kind and world key is deleted.
    void AddGroup(CEventGrp* group);
    // The group of the world (or, in a town, the running dated group for no world); sets the
    // current kind.
    CEventGrp* SelectGroupAt(int32_t x, int32_t y, int32_t z);
    // Sends the code to every group listening to it; true when any acted.
    bool Update(uint32_t code);
    void Clear();

    const AreaDefinition* FindParamsAt(int32_t x, int32_t y, int32_t z) const;
    const AreaDefinition* FindParamsByCodeHere(int32_t code) const;
    CEventGrp* FindActive(int32_t kind, int32_t x, int32_t y, int32_t z) const;
    CEventGrp* FindActiveByKind(int32_t kind) const;
    CEventGrp* FindCurrentGroup(int32_t x, int32_t y, int32_t z) const;
    CEventGrp* FindCurrentDateGroup(int32_t x, int32_t y, int32_t z) const;
    bool IsKindFinished(int32_t kind) const;
    bool HasFinished(int32_t kind, int32_t x, int32_t y, int32_t z) const;
    // The first group listening to code 0x40 (a dated group).
    CEventGrp* FirstKeyedGroup() const;
    void RemoveGroup(int32_t kind, const EventWorldKey& key);

    void AddTrigger(const CEventGrp* group, int32_t areaA, int32_t areaB, int32_t value);
    EventTrigger* FindTrigger(const CEventGrp* group, int32_t areaA, int32_t areaB);
    void RemoveTrigger(const CEventGrp* group, int32_t areaA, int32_t areaB);
    void RemoveTriggersOf(const CEventGrp* group);

    void AddPlayerKey(uint16_t playerKey);
    void RemovePlayerKey(uint16_t playerKey);

    const std::vector<std::unique_ptr<CEventGrp>>& Groups() const { return m_groups; }
    const std::vector<FinishedEventRecord>& Finished() const { return m_finished; }
    const std::list<EventTrigger>& Triggers() const { return m_triggers; }

    // The kind of the group selected for the current world; 255 none.
    uint8_t currentKind = kEventKindNone;
    // Dated groups alive.
    int32_t dateGroupCount = 0;
    // Bit 0: a dated group prepared the next area (placed field objects take their event branch).
    uint8_t flags = 0;

private:
    std::vector<std::unique_ptr<CEventGrp>> m_groups;
    std::vector<FinishedEventRecord> m_finished;
    std::list<EventTrigger> m_triggers;
};

// SelectGroupAt with the area controller's current world key; null without a controller.
CEventGrp* SelectEventGroupHere();

// The one manager.
extern CEventGrpManager* g_pEventGrpManager;
// Set by a dated group's constructor, cleared by its destructor.
extern uint8_t g_dateGroupRunning;
