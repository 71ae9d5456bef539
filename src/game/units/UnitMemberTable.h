#pragma once
// The registry's members by address: which list holds each registered unit and the kind it was
// counted under. Open addressing with linear probing, so that a look-up costs a few reads however
// many units are in play. Game thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

class CUnit;

struct UnitMember {
    int32_t list = -1; // -1: not a member
    uint32_t kind = 0;
};

class CUnitMemberTable {
public:
    // The entry of the unit; list -1 when it is not a member.
    UnitMember Find(const CUnit* unit) const;
    // Adds or replaces the unit's entry.
    void Set(const CUnit* unit, UnitMember member);
    // False when the unit was not a member.
    bool Erase(const CUnit* unit);

private:
    struct Slot {
        const CUnit* unit = nullptr; // null: empty
        UnitMember member;
    };
    size_t Home(const CUnit* unit) const;
    // The slot holding the unit, or the empty slot that ends its probe.
    size_t Probe(const CUnit* unit) const;
    void Grow();

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};
