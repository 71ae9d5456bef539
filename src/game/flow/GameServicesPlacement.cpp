// What the spawn layout and the play dungeon ask of the game: the battle radius a numbered area's
// boss sets, the leader's position for leader-relative slots, the character store's room records
// and its alternative-town byte.
#include "game/flow/GameServices.h"

#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/players/CharacterStore.h"

void CGameServices::SetBossStartValue(float value)
{
    GetAreaModeCtrl().battleRadius = value;
}

void CGameServices::GetLeaderPosition(float position[4])
{
    GetClientManager().GetLeaderPosition(position);
}

bool CGameServices::HasRoomRecord(int32_t areaNumber, int32_t dungeon, int32_t floor, int32_t room)
{
    return g_pCharacterStore != nullptr && g_pCharacterStore->HasRoomRecord(areaNumber, dungeon, floor, room);
}

uint8_t CGameServices::GetAlternativeTownByte()
{
    return g_pCharacterStore != nullptr ? g_pCharacterStore->AlternativeTownByte() : 0;
}
