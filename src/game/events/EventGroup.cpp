/*
 * Gives the event group base its defaults and shared behaviour. A new group's parameter block is
 * seeded from the hosted area, a dying group drops its triggers from the manager, and keyed groups
 * keep a duplicate-free list of player keys.
 */
#include "game/events/EventGroup.h"

#include <algorithm>

#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "game/events/EventManager.h"

uint8_t AreaOptionByte()
{
    CAreaStore* store = GetAreaStore();
    const CAreaData* area = store ? store->GetArea() : nullptr;
    return area ? static_cast<uint8_t>(area->homeTown) : 0;
}

// FindParamsByCodeHere compares word 0, which starts at 19, against its code; the town word copies
// the area's option byte.
CEventGrp::CEventGrp()
{
    params.word[0] = 19;
    params.word[kDefTown] = AreaOptionByte();
    params.word[kDefSpawnClass] = 255;
    params.word[kDefOffset1] = 255;
    params.word[kDefOffset2] = 255;
    params.word[kDefVariant] = 2;
    params.word[kDefFieldType] = 255;
    params.word[kDefSubKind] = 255;
}

CEventGrp::~CEventGrp()
{
    // Triggers are matched by kind and world key, not by this pointer.
    if (g_pEventGrpManager)
        g_pEventGrpManager->RemoveTriggersOf(this);
}

const char* CEventGrp::Name() const { return "CEventGrp\x8A\xEE\x92\xEA\x83\x4E\x83\x89\x83\x58"; }
bool CEventGrp::Update(uint32_t) { return false; }
void CEventGrp::StateHook() {}
int32_t CEventGrp::ReplyCode() const { return -1; }
bool CEventGrp::Accepts(uint32_t) { return false; }

bool CKeyedEventGrp::HasPlayerKey(uint16_t playerKey) const
{
    return std::find(playerKeys.begin(), playerKeys.end(), playerKey) != playerKeys.end();
}

void CKeyedEventGrp::AddPlayerKey(uint16_t playerKey)
{
    // A key already held is not added twice.
    if (!HasPlayerKey(playerKey))
        playerKeys.push_back(playerKey);
}

void CKeyedEventGrp::RemovePlayerKey(uint16_t playerKey)
{
    // Drops every copy of the key; an absent key changes nothing.
    playerKeys.erase(std::remove(playerKeys.begin(), playerKeys.end(), playerKey), playerKeys.end());
}
