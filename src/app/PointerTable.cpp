/*
 * One heap array is searched front to back. FindOrAdd appends at the end and doubles the array
 * when it is full, so an index it returns keeps naming the same item until Reset.
 */
#include "app/PointerTable.h"

#include <algorithm>

CPointerTable::CPointerTable() { Reset(kDefaultCapacity); }

CPointerTable::~CPointerTable() = default;

void CPointerTable::Reset(uint32_t capacity)
{
    // Only the low 16 bits count: 70000 gives 4464 items, and 65536 gives 0 and so 64.
    uint16_t size = static_cast<uint16_t>(capacity & 0xFFFFu);
    if (size == 0)
        size = kDefaultCapacity;
    m_items.reset();
    m_items = std::make_unique<Item[]>(size);
    m_capacity = size;
    m_count = 0;
}

uint16_t CPointerTable::FindOrAdd(void* pointer, uint16_t value)
{
    // A pointer already entered keeps its first value; the value passed now is ignored.
    for (uint16_t i = 0; i < m_count; ++i) {
        if (m_items[i].pointer == pointer)
            return i;
    }
    if (m_count == m_capacity) {
        const uint32_t grown = static_cast<uint32_t>(m_capacity) * 2u;
        // Doubling past 16 bits would wrap the capacity to nothing and overrun the items.
        if (grown > 0xFFFFu)
            return kFull;
        auto items = std::make_unique<Item[]>(grown);
        std::copy(m_items.get(), m_items.get() + m_count, items.get());
        m_items = std::move(items);
        m_capacity = static_cast<uint16_t>(grown);
    }
    m_items[m_count] = Item{pointer, value};
    return m_count++;
}
