#include "game/units/UnitRegistry.h"

#include <algorithm>
#include <vector>

#include "game/units/Unit.h"
#include "game/units/UnitMemberTable.h"

namespace {

struct UnitList {
    CUnit* head = nullptr;
    CUnit* tail = nullptr;
    uint32_t mask = 0;
    // The same units in the same order with their kinds, side by side: walks that visit many
    // read no links and no kind words.
    std::vector<RegisteredUnit> order;
    // Per kind bit, how many of the units have it now.
    int32_t kindBits[32] = {};
};

enum ListIndex { kPlayerList = 0, kEnemyList = 1, kObjectList = 2, kListCount = 3 };

UnitList g_lists[kListCount] = {
    { nullptr, nullptr, kUnitKindPlayers, {}, {} },
    { nullptr, nullptr, kUnitKindEnemiesAndBoss, {}, {} },
    { nullptr, nullptr, kUnitKindObjects, {}, {} },
};

// Every unit in one of the lists: liveness is asked of stored pointers and of actors that retire
// each frame, and a walk of the lists for each answer grows with every unit in play.
CUnitMemberTable& Members()
{
    // Never freed: units of static objects may unregister during exit.
    static auto* members = new CUnitMemberTable;
    return *members;
}

void CountKind(UnitList& list, uint32_t kind, int32_t delta)
{
    for (int32_t b = 0; b < 32; ++b) {
        if ((kind >> b & 1u) != 0)
            list.kindBits[b] += delta;
    }
}

// The list a unit's kind selects: players first, then enemies and the boss, else objects.
UnitList& ListOf(const CUnit& unit)
{
    uint32_t kind = unit.Kind();
    if (kind & kUnitKindPlayers)
        return g_lists[kPlayerList];
    if (kind & kUnitKindEnemiesAndBoss)
        return g_lists[kEnemyList];
    return g_lists[kObjectList];
}

bool StateFits(const CUnit& unit, int32_t mode)
{
    switch (mode) {
    case kSearchStateNormal:
        return unit.state == 0;
    case kSearchStateTwo:
        return unit.state == 2;
    case kSearchAnyState:
        return true;
    default:
        return false;
    }
}

float DistanceTo(const CUnit& self, const CUnit& other)
{
    return self.GetWrappedDistance(other.position);
}

// Calls visit(unit) for every unit other than self whose kind meets the mask and whose state fits,
// in list order; stops when visit returns false. With `engagedFit`, an engaged enemy fits whatever
// its state.
template <typename Visit>
void ForEachCandidate(const CUnit* self, uint32_t mask, int32_t mode, Visit visit, bool engagedFit = false)
{
    for (UnitList& list : g_lists) {
        if ((list.mask & mask) == 0)
            continue;
        const bool enemies = &list == &g_lists[kEnemyList];
        for (CUnit* u = list.head; u != nullptr; u = u->registryNext) {
            if (u == self || (u->Kind() & mask) == 0)
                continue;
            if (!StateFits(*u, mode) && !(engagedFit && enemies && IsEnemyEngaged(*u)))
                continue;
            if (!visit(u))
                return;
        }
    }
}

bool UnderAilmentBOrC(const CUnit& unit)
{
    return unit.status.ailmentB != 0 || unit.status.ailmentC != 0;
}

} // namespace

void RegisterUnit(CUnit* unit)
{
    if (unit == nullptr || IsLiveUnit(unit))
        return;
    UnitList& list = ListOf(*unit);
    unit->registryNext = nullptr;
    if (list.tail != nullptr)
        list.tail->registryNext = unit;
    else
        list.head = unit;
    list.tail = unit;
    list.order.push_back({ unit, unit->Kind() });
    CountKind(list, unit->Kind(), 1);
    Members().Set(unit, { static_cast<int32_t>(&list - g_lists), unit->Kind() });
}

void UnregisterUnit(CUnit* unit)
{
    // The list it joined, whatever its kind is now.
    const UnitMember member = Members().Find(unit);
    if (member.list < 0)
        return;
    Members().Erase(unit);
    UnitList& list = g_lists[member.list];
    CountKind(list, member.kind, -1);
    CUnit* previous = nullptr;
    for (CUnit* u = list.head; u != nullptr; previous = u, u = u->registryNext) {
        if (u != unit)
            continue;
        if (previous != nullptr)
            previous->registryNext = u->registryNext;
        else
            list.head = u->registryNext;
        if (list.tail == u)
            list.tail = previous;
        u->registryNext = nullptr;
        list.order.erase(std::find_if(list.order.begin(), list.order.end(),
                                      [&](const RegisteredUnit& r) { return r.unit == u; }));
        return;
    }
}

bool IsLiveUnit(const CUnit* unit)
{
    return Members().Find(unit).list >= 0;
}

bool AnyUnitOfKind(uint32_t mask)
{
    for (const UnitList& list : g_lists) {
        if ((list.mask & mask) == 0)
            continue;
        for (int32_t b = 0; b < 32; ++b) {
            if ((mask >> b & 1u) != 0 && list.kindBits[b] > 0)
                return true;
        }
    }
    return false;
}

void NoteUnitKind(const CUnit* unit, uint32_t kind)
{
    UnitMember member = Members().Find(unit);
    if (member.list < 0)
        return;
    UnitList& list = g_lists[member.list];
    CountKind(list, member.kind, -1);
    CountKind(list, kind, 1);
    member.kind = kind;
    Members().Set(unit, member);
    for (RegisteredUnit& r : list.order) {
        if (r.unit == unit)
            r.kind = kind;
    }
}

CUnit* FindRegisteredUnit(uint32_t mask, int32_t id)
{
    CUnit* found = nullptr;
    ForEachCandidate(nullptr, mask, kSearchAnyState, [&](CUnit* u) {
        if (u->idByte != id)
            return true;
        found = u;
        return false;
    });
    return found;
}

CUnit* FindNearestUnit(CUnit* self, uint32_t mask, int32_t mode, float radius)
{
    if (self == nullptr)
        return nullptr;
    CUnit* best = nullptr;
    float bestDistance = 0.0f;
    ForEachCandidate(self, mask, mode, [&](CUnit* u) {
        float d = DistanceTo(*self, *u);
        // Less than or equal: among equal distances the later unit wins.
        if (d < radius && (best == nullptr || d <= bestDistance)) {
            best = u;
            bestDistance = d;
        }
        return true;
    });
    if (best == nullptr && UnderAilmentBOrC(*self))
        return self;
    return best;
}

bool AnyUnitNear(CUnit* self, uint32_t mask, int32_t mode, float radius)
{
    if (self == nullptr)
        return false;
    bool found = false;
    ForEachCandidate(
        self, mask, mode,
        [&](CUnit* u) {
            found = radius < 0.0f || DistanceTo(*self, *u) < radius;
            return !found;
        },
        true);
    return found;
}

bool IsEnemyEngaged(const CUnit& enemy)
{
    if (g_pEnemyEngagementByte == nullptr)
        return false;
    return (g_pEnemyEngagementByte(enemy) & enemy.Kind() & 0x60u) != 0;
}

int32_t CountUnitsNear(CUnit* self, uint32_t mask, float radius, int32_t mode)
{
    if (self == nullptr)
        return 0;
    int32_t count = 0;
    ForEachCandidate(self, mask, mode, [&](CUnit* u) {
        if (DistanceTo(*self, *u) < radius)
            ++count;
        return true;
    });
    return count;
}

CUnit* FirstRegisteredUnit(uint32_t mask)
{
    for (const UnitList& list : g_lists) {
        if ((list.mask & mask) != 0)
            return list.head;
    }
    return nullptr;
}

const std::vector<RegisteredUnit>& RegisteredUnits(uint32_t mask)
{
    static const std::vector<RegisteredUnit> none;
    for (const UnitList& list : g_lists) {
        if ((list.mask & mask) != 0)
            return list.order;
    }
    return none;
}
