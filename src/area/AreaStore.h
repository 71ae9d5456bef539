#pragma once
// The one process-wide object through which every thread reaches the hosted area: the current area
// record and the online-event record, the save slot and whether it must be saved, the entry
// password, the status block of the operator screens, the client slots and the actor snapshots.
#include "area/ActorSnapshot.h"
#include "area/ClientSlot.h"

#include <atomic>
#include <cstdint>

class CAreaData;
class COnlineEventArea;

// Written through the interface call queue by the game and read by the operator screens, both on
// the interface thread.
class CAreaStatus {
public:
    CAreaStatus() = default;
    virtual ~CAreaStatus() = default;

    void SetSessionIds(int32_t kind, int32_t dungeon, int32_t floorIndex, int32_t roomIndex, int32_t stage);
    // Masks NG words and keeps the text within the field, cut on a character boundary.
    void SetAreaName(const char* text);

    char areaName[256] = {};
    int32_t averageLevel = 0;
    int32_t areaKind = -1;
    int32_t dungeonIndex = -1;
    int32_t floor = -1;
    int32_t room = -1;
    int32_t stageFlag = 0;
    int32_t worldEvent = 0;
    int32_t passwordSet = 0;
};

class CAreaStore {
public:
    static constexpr size_t kPasswordSize = 12;

    CAreaStore();
    virtual ~CAreaStore();
    CAreaStore(const CAreaStore&) = delete;
    CAreaStore& operator=(const CAreaStore&) = delete;

    // Mode 2, new empty records, client slots cleared, flags 0, no slot. Records held before are not
    // freed: the caller releases them first.
    void Reset();
    // Clears and deletes both records, empties the snapshot lists, forgets the slot.
    void ReleaseAreas();

    int32_t LoadSlot(int32_t slot);
    // Saves the AreaData (and Areakif) files of the slot when the area is dirty; 1 with nothing to
    // do. On failure 0, and both dirty flags stay set so the next save tries again.
    int32_t SaveAreaData();
    // Saves the Areakif file when the visitor data is dirty; 0 on failure, the flag staying set.
    int32_t SaveAreakif();
    int32_t LoadOnlineEvent();
    bool HasWorld(int32_t id1, int32_t id2, int32_t id3) const;

    // Null empties the password; a longer text is cut to 11 bytes on a character boundary.
    void SetPassword(const char* text);
    bool HasPassword() const { return password[0] != '\0'; }

    CAreaData* GetArea() const { return m_area; }
    COnlineEventArea* GetOnlineEventArea() const { return m_onlineEvent; }
    int32_t GetSlot() const { return m_slot.load(); }

    std::atomic<uint8_t> mode { 2 };
    std::atomic<uint32_t> areaDirty { 0 };
    char password[kPasswordSize] = {};
    std::atomic<uint32_t> announceFlag { 0 };
    CAreaStatus status;
    CClientSlotTable clientSlots;
    CActorSnapshotLists snapshots;
    std::atomic<uint32_t> kifDirty { 0 };

private:
    CAreaData* m_area = nullptr;
    COnlineEventArea* m_onlineEvent = nullptr;
    std::atomic<int32_t> m_slot { -1 };
};

CAreaStore* GetAreaStore();

// The save folder exists as a folder; CreateSaveDir makes it.
bool SaveDirExists();
bool CreateSaveDir();
