/*
 * Keeps per-slot timers in three parallel arrays read against a clock value taken by Sample, and a
 * fixed-capacity id list that appends through a cursor.
 */
#include "net/link/IntervalTable.h"

#include <new>

#include "platform/Time.h"

bool CIntervalTable::Init(uint16_t count)
{
    if (count == 0xFFFF)
        return false;
    // A count of 0 still allocates one element so the arrays are never null.
    m_due.reset(new (std::nothrow) uint32_t[count ? count : 1]);
    m_period.reset(new (std::nothrow) uint32_t[count ? count : 1]);
    m_fixedRate.reset(new (std::nothrow) uint8_t[count ? count : 1]);
    if (!m_due || !m_period || !m_fixedRate) {
        m_count = 0;
        return false;
    }
    m_count = count;
    for (uint16_t i = 0; i < count; ++i)
        Disarm(i);
    Sample();
    return true;
}

void CIntervalTable::Sample()
{
    m_now = plat::GetTickCount();
}

bool CIntervalTable::Arm(uint16_t slot, uint32_t periodMs, uint8_t fixedRate)
{
    if (periodMs == 0 || slot >= m_count || m_period[slot] != 0)
        return false;
    m_period[slot] = periodMs;
    m_fixedRate[slot] = fixedRate;
    m_due[slot] = m_now + periodMs;
    return true;
}

bool CIntervalTable::IsDue(uint16_t slot)
{
    if (slot >= m_count || m_period[slot] == 0)
        return false;
    // Example: due 0xFFFFFFF0 and now 5 differ by 21 in unsigned arithmetic, non-negative as
    // int32_t, so the slot fires across the wrap.
    if (static_cast<int32_t>(m_now - m_due[slot]) < 0)
        return false;
    // Fixed rate steps from the old due time, so periods missed between polls fire on successive
    // polls; otherwise the next period counts from now.
    m_due[slot] = m_fixedRate[slot] ? m_due[slot] + m_period[slot] : m_now + m_period[slot];
    return true;
}

void CIntervalTable::Restart(uint16_t slot)
{
    if (slot < m_count && m_period[slot] != 0)
        m_due[slot] = m_now + m_period[slot];
}

void CIntervalTable::Disarm(uint16_t slot)
{
    if (slot >= m_count)
        return;
    m_period[slot] = 0;
    m_due[slot] = 0;
    // A disarmed slot defaults to fixed rate, which Arm overwrites.
    m_fixedRate[slot] = 1;
}

void CClientIdList::Clear()
{
    m_ids = m_cursor = nullptr;
    m_capacity = m_count = 0;
}

void CClientIdList::Init(uint16_t* ids, uint16_t capacity)
{
    // A null array or zero capacity keeps the previous array and capacity.
    if (ids && capacity) {
        m_ids = ids;
        m_capacity = capacity;
    }
    Restart();
}

void CClientIdList::Restart()
{
    m_count = 0;
    m_cursor = m_ids;
}

bool CClientIdList::Append(uint16_t id)
{
    if (!m_ids || m_count >= m_capacity)
        return false;
    *m_cursor++ = id;
    ++m_count;
    return true;
}
