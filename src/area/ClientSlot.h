#pragma once
// The connected clients as the operator screens and the network side see them: three player slots
// and one viewer slot, each written by its player object under the table's lock and read by others
// under the same lock.
#include "platform/Thread.h"

#include <cstdint>

class CClientSlot {
public:
    CClientSlot() { Clear(); }
    virtual ~CClientSlot() = default;

    // Zeroes the reserved word, valid, in use, the name, the second and fourth status values and the
    // 16 bytes from the state word on.
    void Clear();
    // Copies a name into the field, cut on a character boundary so that the terminator fits.
    void SetName(const char* text);

    // The words the operator screens read: the running word (`valid`: 1 while the player's task
    // runs, 0 while the players are frozen), the client id (`playerKey`), the level
    // (`characterType`), the class byte 0..5 (`statByte`), the four numbers N1..N4 (`status`),
    // the heading's bits (`stateWord`) and the being-disconnected word (`flagWord`, cleared when
    // the slot is taken or released so a new occupant is never taken for the old one).
    uint32_t reservedWord = 0;
    uint32_t valid = 0;
    uint32_t inUse = 0;
    int16_t playerKey = -1;
    char name[256] = {};
    int16_t characterType = 0;
    uint8_t statByte = 0;
    int32_t status[4] = {};
    float position[3] = {};
    uint32_t stateWord = 0;
    uint8_t reserved[12] = {};
    uint32_t connectTime = 0;
    uint32_t ownerValue = 0;
    uint32_t flagWord = 0;
    // Set by the player's every-frame copy once it has published its state; until then the
    // operator screens leave the row empty.
    uint32_t dataWord = 0;
};

class CClientSlotTable {
public:
    static constexpr int kPlayerSlots = 3;

    CClientSlotTable() = default;
    virtual ~CClientSlotTable() = default;
    CClientSlotTable(const CClientSlotTable&) = delete;
    CClientSlotTable& operator=(const CClientSlotTable&) = delete;

    void Lock() { m_lock.Lock(); }
    void Unlock() { m_lock.Unlock(); }

    // The first player slot not in use, or null. The caller holds the lock.
    CClientSlot* FindFreeSlot();
    // Frees the player slot at that address; any other address changes nothing.
    void ReleaseSlot(CClientSlot* slot);
    // Player slots in use; the viewer slot does not count.
    uint8_t CountUsed() const;
    // Clears all four slots (store reset).
    void ClearAll();

    // What a player object does when it is made: under the lock, the first free player slot is
    // cleared, marked in use and stamped with time() and the owner value. Null when all are taken.
    CClientSlot* TakePlayerSlot(uint32_t ownerValue);
    // The same for the viewer connection on the viewer slot.
    CClientSlot* TakeViewerSlot(uint32_t ownerValue);

    CClientSlot& Player(int i) { return m_slots[i]; }
    CClientSlot& Viewer() { return m_slots[kPlayerSlots]; }

    // The viewer's walk through the area being edited: under the lock the play flag is set, the
    // start stamped with time() and the counter zeroed; its end clears the flag and the counter and
    // leaves -1 as the start.
    void BeginViewerPlay();
    void EndViewerPlay();

    // Read by the monitor screens under the lock.
    uint32_t viewerPlay = 0;
    int32_t viewerStartTime = -1;
    int32_t viewerCounter = 0;
    // Where the operator last right-pressed on the field map (x, 0, z), written under the lock.
    float viewerTarget[3] = {};

private:
    static void Take(CClientSlot& slot, uint32_t ownerValue);

    CClientSlot m_slots[kPlayerSlots + 1];
    mutable plat::RecursiveLock m_lock;
};
