#include "game/players/Player.h"

#include <cstring>
#include <string>

#include "app/TaskList.h"
#include "app/services/NetServices.h"
#include "area/AreaCtrl.h"
#include "area/AreaStore.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/TaskIds.h"
#include "game/players/CharacterStore.h"
#include "game/text/ColourCodes.h"
#include "platform/Time.h"

namespace {

void PlayerStep(CTask* task)
{
    static_cast<CPlayer*>(task)->SyncClientSlot();
}

struct TownStart {
    float x, z, height, heading;
};

constexpr float kPi = 3.14159265f;
constexpr TownStart kTownStarts[] = {
    { 0.0f, 5600.0f, 600.0f, 0.0f },
    { 0.0f, 3500.0f, 0.0f, 0.0f },
    { 0.0f, 600.0f, 0.0f, 0.0f },
    { 0.0f, 6000.0f, 0.0f, 0.0f },
    { 600.0f, -3900.0f, 0.0f, kPi },
};

} // namespace

CPlayer::CPlayer(uint16_t slot, uint32_t addressValue, uint16_t key, CClientSlot* slotTaken)
{
    Reset(slot);
    playerKey = static_cast<int16_t>(key);
    unitId = static_cast<uint8_t>(key);
    member.clientId = key;
    member.partyIndex = static_cast<uint8_t>(slot);
    connectTime = plat::timeGetTime();
    address = addressValue;
    clientSlot = slotTaken;
}

CPlayer::~CPlayer()
{
    if (unitId != 255 && g_pCharacterStore)
        g_pCharacterStore->ClearSlotItems(slotIndex);
    if (clientSlot) {
        CClientSlotTable& table = GetAreaStore()->clientSlots;
        table.Lock();
        table.ReleaseSlot(clientSlot);
        table.Unlock();
        clientSlot = nullptr;
    }
}

void CPlayer::Reset(uint16_t slot)
{
    modeBits |= 3;
    clientSlot = nullptr;
    member.syncFamily = -1;
    member.syncCode = -1;
    member.replyMark = -1;
    member.choice = -1;
    connectTime = 0;
    lastRunMs = 0;
    intervalMs = 0;
    unitId = 255;
    playerKey = -1;
    playerName[0] = '\0';
    title[0] = '\0';
    noticeFlags &= static_cast<uint16_t>(~3u);
    flagWord &= static_cast<uint16_t>(~1u);
    partyPosition = 255;
    connectArg = -1;
    slotIndex = slot;
    partySkillMark = 0;
}

void CPlayer::OnCreate()
{
    CTask::name = "PLAYER";
}

void CPlayer::OnDelete()
{
    GetClientManager().RemovePlayer(static_cast<uint16_t>(playerKey));
    if (closeOnDelete && g_pNetServices && g_pNetServices->HasServerSocketTask())
        g_pNetServices->CloseClient(static_cast<uint16_t>(playerKey));
}

void CPlayer::SetName(const char* text, size_t length)
{
    length = length < kNameSize - 1 ? length : kNameSize - 1;
    std::memcpy(playerName, text, length);
    playerName[length] = '\0';
}

void CPlayer::SetTitle(const char* text, size_t length)
{
    length = length < kTitleSize - 1 ? length : kTitleSize - 1;
    std::memcpy(title, text, length);
    title[length] = '\0';
}

void CPlayer::SyncClientSlot()
{
    if (!clientSlot)
        return;
    std::string shown = StripColourCodes(playerName);
    CClientSlotTable& table = GetAreaStore()->clientSlots;
    table.Lock();
    clientSlot->playerKey = playerKey;
    clientSlot->position[0] = position[0];
    clientSlot->position[1] = position[2];
    clientSlot->position[2] = position[1];
    clientSlot->inUse = 1;
    clientSlot->SetName(shown.c_str());
    table.Unlock();
}

void CPlayer::SetSpawnPosition()
{
    const CAreaModeCtrl& mode = GetAreaModeCtrl();
    float offsetX = 0.0f, offsetZ = 0.0f;
    float side = partyPosition == 1 ? 1.0f : partyPosition == 2 ? -1.0f : 0.0f;
    if (mode.kind == 0) {
        if (mode.town >= 0 && mode.town < static_cast<int32_t>(std::size(kTownStarts))) {
            const TownStart& start = kTownStarts[mode.town];
            position[0] = start.x;
            position[1] = start.z;
            position[2] = start.height;
            heading = start.heading;
        }
        offsetX = 200.0f * side;
        offsetZ = side != 0.0f ? 100.0f : 0.0f;
    } else if (g_pAreaCtrl && mode.kind == 1) {
        AreaPos start = g_pAreaCtrl->GetFieldStartPosition();
        position[0] = start.v[0];
        position[1] = start.v[1];
        position[2] = start.v[2];
        offsetX = 200.0f * side;
        offsetZ = side != 0.0f ? 100.0f : 0.0f;
    } else if (g_pAreaCtrl && mode.kind == 2) {
        AreaPos start = g_pAreaCtrl->GetEntryPosition();
        position[0] = start.v[0];
        position[1] = start.v[1];
        position[2] = start.v[2];
        heading = start.v[3];
        offsetX = 300.0f * side;
        offsetZ = side != 0.0f ? -150.0f : 0.0f;
    }
    position[0] += offsetX;
    position[1] += offsetZ;
}

CPlayer* CreatePlayerTask(uint16_t slot, uint16_t key, CClientSlot* clientSlot)
{
    if (!g_pGameTaskList)
        return nullptr;
    uint32_t addressValue = 0;
    uint16_t portValue = 0;
    // An address the network cannot report is stored as 0.
    if (!g_pNetServices || !g_pNetServices->GetClientAddress(key, &addressValue, &portValue))
        addressValue = 0, portValue = 0;
    auto* player = new CPlayer(slot, addressValue, key, clientSlot);
    player->port = portValue;
    if (clientSlot) {
        CClientSlotTable& table = GetAreaStore()->clientSlots;
        table.Lock();
        clientSlot->ownerValue = addressValue;
        table.Unlock();
    }
    player->id = kTaskIdPlayer;
    player->order = kTaskIdPlayer;
    player->stateFunction = PlayerStep;
    player->state = TASK_FROZEN;
    g_pGameTaskList->AddTask(player);
    return player;
}
