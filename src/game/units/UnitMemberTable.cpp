#include "game/units/UnitMemberTable.h"

#include <utility>

size_t CUnitMemberTable::Home(const CUnit* unit) const
{
    // Units lie at least 16 bytes apart; the multiplier spreads the rest over the high bits.
    const uint64_t h = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(unit)) >> 4) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & (m_slots.size() - 1);
}

size_t CUnitMemberTable::Probe(const CUnit* unit) const
{
    const size_t mask = m_slots.size() - 1;
    size_t i = Home(unit);
    while (m_slots[i].unit != nullptr && m_slots[i].unit != unit)
        i = (i + 1) & mask;
    return i;
}

UnitMember CUnitMemberTable::Find(const CUnit* unit) const
{
    if (unit == nullptr || m_count == 0)
        return {};
    const Slot& s = m_slots[Probe(unit)];
    return s.unit == unit ? s.member : UnitMember {};
}

void CUnitMemberTable::Set(const CUnit* unit, UnitMember member)
{
    if (unit == nullptr)
        return;
    // At most half full, so that every probe meets an empty slot soon.
    if ((m_count + 1) * 2 > m_slots.size())
        Grow();
    Slot& s = m_slots[Probe(unit)];
    if (s.unit == nullptr) {
        s.unit = unit;
        ++m_count;
    }
    s.member = member;
}

bool CUnitMemberTable::Erase(const CUnit* unit)
{
    if (unit == nullptr || m_count == 0)
        return false;
    const size_t mask = m_slots.size() - 1;
    size_t hole = Probe(unit);
    if (m_slots[hole].unit == nullptr)
        return false;
    // Later entries of the run move back into the hole when their home allows, so that no probe
    // stops early at it.
    for (size_t j = (hole + 1) & mask; m_slots[j].unit != nullptr; j = (j + 1) & mask) {
        const size_t home = Home(m_slots[j].unit);
        const bool homeAfterHole = ((home - hole - 1) & mask) < ((j - hole) & mask);
        if (!homeAfterHole) {
            m_slots[hole] = m_slots[j];
            hole = j;
        }
    }
    m_slots[hole] = Slot {};
    --m_count;
    return true;
}

void CUnitMemberTable::Grow()
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot {});
    m_count = 0;
    for (const Slot& s : old) {
        if (s.unit != nullptr)
            Set(s.unit, s.member);
    }
}
