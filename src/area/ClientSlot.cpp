/*
 * Keeps the four client slots and the viewer-play state behind one recursive lock. Slots are taken
 * through TakePlayerSlot or TakeViewerSlot and freed with ReleaseSlot.
 */
#include "area/ClientSlot.h"

#include "platform/Cp932.h"

#include <cstring>
#include <ctime>
#include <string_view>

// Leaves the client id, level, class byte, position, connect time, owner value and disconnect word
// as they were.
void CClientSlot::Clear()
{
    reservedWord = 0;
    valid = 0;
    inUse = 0;
    dataWord = 0;
    name[0] = '\0';
    status[1] = 0;
    status[3] = 0;
    stateWord = 0;
    std::memset(reserved, 0, sizeof reserved);
}

void CClientSlot::SetName(const char* text)
{
    std::memset(name, 0, sizeof name);
    if (!text)
        return;
    size_t n = plat::FitOnCharBoundary(std::string_view(text), sizeof name - 1);
    std::memcpy(name, text, n);
}

// Locks again itself; the lock is recursive, so TakePlayerSlot can call this while holding it.
CClientSlot* CClientSlotTable::FindFreeSlot()
{
    plat::LockGuard guard(m_lock);
    for (int i = 0; i < kPlayerSlots; ++i)
        if (m_slots[i].inUse == 0)
            return &m_slots[i];
    return nullptr;
}

// The name and other words stay until the next Take clears them.
void CClientSlotTable::ReleaseSlot(CClientSlot* slot)
{
    plat::LockGuard guard(m_lock);
    for (int i = 0; i < kPlayerSlots; ++i) {
        if (&m_slots[i] == slot) {
            slot->inUse = 0;
            slot->playerKey = -1;
            slot->flagWord = 0;
            return;
        }
    }
}

uint8_t CClientSlotTable::CountUsed() const
{
    plat::LockGuard guard(m_lock);
    uint8_t used = 0;
    for (int i = 0; i < kPlayerSlots; ++i)
        if (m_slots[i].inUse != 0)
            ++used;
    return used;
}

void CClientSlotTable::ClearAll()
{
    plat::LockGuard guard(m_lock);
    for (CClientSlot& slot : m_slots)
        slot.Clear();
}

// Clear leaves the disconnect word alone, so it is zeroed here.
void CClientSlotTable::Take(CClientSlot& slot, uint32_t ownerValue)
{
    slot.Clear();
    slot.inUse = 1;
    slot.connectTime = static_cast<uint32_t>(std::time(nullptr));
    slot.flagWord = 0;
    slot.ownerValue = ownerValue;
}

// Finding and taking happen under one lock hold, so two players cannot receive the same slot.
CClientSlot* CClientSlotTable::TakePlayerSlot(uint32_t ownerValue)
{
    plat::LockGuard guard(m_lock);
    CClientSlot* slot = FindFreeSlot();
    if (slot)
        Take(*slot, ownerValue);
    return slot;
}

// Always succeeds and overwrites any current viewer.
CClientSlot* CClientSlotTable::TakeViewerSlot(uint32_t ownerValue)
{
    plat::LockGuard guard(m_lock);
    Take(Viewer(), ownerValue);
    return &Viewer();
}

void CClientSlotTable::BeginViewerPlay()
{
    plat::LockGuard guard(m_lock);
    viewerPlay = 1;
    viewerStartTime = static_cast<int32_t>(std::time(nullptr));
    viewerCounter = 0;
}

void CClientSlotTable::EndViewerPlay()
{
    plat::LockGuard guard(m_lock);
    viewerPlay = 0;
    viewerStartTime = -1;
    viewerCounter = 0;
}
