#pragma once
// Timers the network hub polls: per slot a due time and a period on the wrapping millisecond
// clock. Due times are compared by signed difference, so a slot never fires early across the wrap.
#include <cstdint>
#include <memory>

class CIntervalTable {
public:
    CIntervalTable() = default;
    CIntervalTable(const CIntervalTable&) = delete;
    CIntervalTable& operator=(const CIntervalTable&) = delete;

    // Every slot disarmed; the current time sampled. A count of 0xFFFF is refused.
    bool Init(uint16_t count);
    // Takes the current time (GetTickCount); the hub does this at the start of every poll.
    void Sample();
    // False for period 0, a slot beyond the count or one already armed; due = now + period.
    bool Arm(uint16_t slot, uint32_t periodMs, uint8_t fixedRate);
    // True once the due time has come; the slot is then armed again for its next period.
    bool IsDue(uint16_t slot);
    // An armed slot's due time moves to now + period.
    void Restart(uint16_t slot);
    void Disarm(uint16_t slot);

    uint16_t Count() const { return m_count; }
    uint32_t Now() const { return m_now; }
    bool IsArmed(uint16_t slot) const { return slot < m_count && m_period[slot] != 0; }
    uint32_t DueTime(uint16_t slot) const { return slot < m_count ? m_due[slot] : 0; }

private:
    uint16_t m_count = 0;
    uint32_t m_now = 0;
    std::unique_ptr<uint32_t[]> m_due;
    std::unique_ptr<uint32_t[]> m_period;
    std::unique_ptr<uint8_t[]> m_fixedRate;
};

// A caller's array of client ids filled by appending (the message hub's recipient lists).
class CClientIdList {
public:
    void Clear();
    void Init(uint16_t* ids, uint16_t capacity);
    void Restart();
    // Appends while there is room; false when the list is full.
    bool Append(uint16_t id);

    const uint16_t* Ids() const { return m_ids; }
    uint16_t Count() const { return m_count; }
    uint16_t Capacity() const { return m_capacity; }

private:
    uint16_t* m_ids = nullptr;
    uint16_t m_capacity = 0;
    uint16_t m_count = 0;
    uint16_t* m_cursor = nullptr;
};
