/*
 * Runs one connected client's player task. Construction resets the connection values, registers
 * the key with the event groups and takes over a client slot. The destructor gives back the key,
 * the slot's items in the character store and the client slot. Each frame, Step advances the
 * combat unit's pulse, stats, knock-down and revive states, then copies the unit's values into the
 * client slot under the slot table's lock. Item calls unpack a code and forward it to the
 * character store for the player's slot index.
 */
#include "game/players/Player.h"

#include <cstring>
#include <string>

#include "app/TaskList.h"
#include "app/services/NetServices.h"
#include "area/AreaCtrl.h"
#include "area/AreaStore.h"
#include "game/events/EventManager.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/TaskIds.h"
#include "game/players/CharacterStore.h"
#include "game/text/ColourCodes.h"
#include "platform/Time.h"

namespace {

// The task list's state function; only player tasks are given it, so the cast holds.
void PlayerStep(CTask* task)
{
    static_cast<CPlayer*>(task)->Step();
}

} // namespace

CPlayer::CPlayer(uint16_t slot, uint32_t addressValue, uint16_t key, CClientSlot* slotTaken)
{
    Init(slot, addressValue, key, slotTaken);
    g_pEventGrpManager->AddPlayerKey(key);
    // Lets the destructor know it must remove the key again.
    m_holdsEventKey = true;
}

// The viewer's key words are all ones: no unit id, so it owns no character slot's items either.
CPlayer::CPlayer(uint16_t slot, uint32_t addressValue, ViewerPart)
{
    Init(slot, addressValue, 0xFFFF, nullptr);
}

void CPlayer::Init(uint16_t slot, uint32_t addressValue, uint16_t key, CClientSlot* slotTaken)
{
    // Reset runs first so the values set below replace the idle ones.
    Reset(slot);
    playerKey = static_cast<int16_t>(key);
    // The unit id is the key's low byte; the viewer's 0xFFFF gives 255, which the destructor reads
    // as no slot items to clear.
    unitId = static_cast<uint8_t>(key);
    combatUnit.idByte = unitId;
    member.clientId = key;
    member.partyIndex = static_cast<uint8_t>(slot);
    connectTime = plat::timeGetTime();
    address = addressValue;
    clientSlot = slotTaken;
    combatUnit.SetOwner(this);
}

CPlayer::~CPlayer()
{
    if (m_holdsEventKey)
        g_pEventGrpManager->RemovePlayerKey(static_cast<uint16_t>(playerKey));
    if (unitId != 255 && g_pCharacterStore)
        g_pCharacterStore->ClearSlotItems(slotIndex);
    if (clientSlot) {
        CClientSlotTable& table = GetAreaStore()->clientSlots;
        // Released under the table's lock, as every slot access in this file is.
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
    combatUnit.idByte = 255;
    playerKey = -1;
    playerName[0] = '\0';
    title[0] = '\0';
    // Clears bits 0 and 1, so the down notice counts as unsent again.
    noticeFlags &= static_cast<uint16_t>(~3u);
    flagWord &= static_cast<uint16_t>(~1u);
    // The unit's own flags word: bit 0 set, bits 1-2 clear. With all three clear the unit's hits
    // on enemies count for nothing.
    combatUnit.flagWord = static_cast<uint16_t>((combatUnit.flagWord | 1u) & ~6u);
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
    // Cuts the text to kNameSize - 1 = 19 bytes to leave room for the terminator; a 25-byte name
    // keeps 19 bytes, with the terminator at index 19.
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

void CPlayer::Step()
{
    // The pulse runs 01 -> 11 -> 00.
    uint16_t pulseBits = combatUnit.pulse & 3u;
    // Bits 0-1 of 1 become 3 and 3 become 0; at 0 they stay 0 until something else sets 1.
    if (pulseBits == 1)
        combatUnit.pulse |= 3u;
    else if (pulseBits == 3)
        combatUnit.pulse &= static_cast<uint16_t>(~3u);
    combatUnit.RecomputeStats(combatUnit.state);
    if (combatUnit.PlayerRecord())
        combatUnit.ApplyLevelUps();
    if (combatUnit.state == 2)
        StepKnockDown();
    else if (combatUnit.state == 5)
        StepRevive();
    UpdateReadyBit();
    combatUnit.status.mark = 0;
    ++combatUnit.randomSeed;
    SyncClientSlot();
}

void CPlayer::StepKnockDown()
{
    // The state changes only once the counter was already negative before this decrement and the
    // enemy-control notice is set; until then it keeps counting down. It then moves to state 3
    // with motion 10.
    int32_t before = combatUnit.stateCounter--;
    if (before >= 0 || (combatUnit.noticeBits & kNoticeEnemyControl) == 0)
        return;
    combatUnit.noticeBits &= static_cast<uint8_t>(~kNoticeEnemyControl);
    combatUnit.stateCounter = 0;
    combatUnit.deathMarker = 1;
    combatUnit.actionState = combatUnit.nextMotion = 10;
    combatUnit.state = 3;
}

void CPlayer::StepRevive()
{
    constexpr int32_t kHidden = 18;
    constexpr int32_t kRamp = 78;
    // For 18 frames the unit is invisible. It then fades in as counter / 78, so counter 39 gives
    // 0.5. At 78 it stands (state 0) fully visible, with the hit and down flags cleared.
    if (combatUnit.stateCounter < kHidden) {
        combatUnit.fadeFactor = 0.0f;
        ++combatUnit.stateCounter;
    } else if (combatUnit.stateCounter < kRamp) {
        combatUnit.fadeFactor = static_cast<float>(combatUnit.stateCounter) * (1.0f / kRamp);
        ++combatUnit.stateCounter;
    } else {
        combatUnit.state = 0;
        combatUnit.fadeFactor = 1.0f;
        combatUnit.flagByte &= static_cast<uint8_t>(~(CPlayerUnit::kFlagHit | CPlayerUnit::kFlagDown));
        combatUnit.stateCounter = 0;
    }
}

void CPlayer::UpdateReadyBit()
{
    // Any mark or ailment A or D drops the slow-SP-regen flag.
    if (combatUnit.status.mark != 0 || combatUnit.status.ailmentA != 0 || combatUnit.status.ailmentD != 0)
        combatUnit.flagByte &= static_cast<uint8_t>(~CPlayerUnit::kFlagSlowSpRegen);
}

void CPlayer::SyncClientSlot()
{
    if (!clientSlot)
        return;
    std::string shown = StripColourCodes(playerName);
    const CharacterRecord* record = combatUnit.PlayerRecord();
    uint32_t headingBits = 0;
    // The heading's raw float bits are stored in the slot's word.
    std::memcpy(&headingBits, &combatUnit.heading, sizeof headingBits);
    CClientSlotTable& table = GetAreaStore()->clientSlots;
    table.Lock();
    // The slot's character type carries the record's level, or 0 without a record.
    clientSlot->characterType = record ? static_cast<int16_t>(record->level) : 0;
    clientSlot->playerKey = playerKey;
    clientSlot->position[0] = combatUnit.position[0];
    // The unit holds ground x, ground z, height; the slot takes x, height, z.
    clientSlot->position[1] = combatUnit.position[2];
    clientSlot->position[2] = combatUnit.position[1];
    clientSlot->stateWord = headingBits;
    clientSlot->inUse = 1;
    clientSlot->dataWord = 1;
    clientSlot->SetName(shown.c_str());
    clientSlot->status[0] = combatUnit.maxHp;
    clientSlot->status[1] = hpReported;
    clientSlot->status[2] = combatUnit.maxSp;
    clientSlot->status[3] = spReported;
    clientSlot->statByte = record ? static_cast<uint8_t>(record->weaponClass) : 0;
    table.Unlock();
}

bool CPlayer::AddItem(uint32_t code)
{
    // Count from bits 24-31, category from 16-23, index from 0-15; 0x03050012 adds 3 of category
    // 5, index 18.
    return g_pCharacterStore
        && g_pCharacterStore->AddItem(slotIndex, static_cast<int>((code >> 16) & 0xFF), static_cast<int>(code & 0xFFFF), static_cast<int>(code >> 24));
}

bool CPlayer::RemoveItem(uint32_t code)
{
    return g_pCharacterStore
        && g_pCharacterStore->RemoveItem(slotIndex, static_cast<int>((code >> 16) & 0xFF), static_cast<int>(code & 0xFFFF), static_cast<int>(code >> 24));
}

int32_t CPlayer::ConsumeItem(uint32_t id)
{
    ItemSlot* page = g_pCharacterStore ? g_pCharacterStore->GetItemPage(slotIndex) : nullptr;
    if (!page)
        return -1;
    int32_t category = static_cast<int32_t>(id >> 16);
    int32_t index = static_cast<int32_t>(id & 0xFFFF);
    for (int i = 0; i < kItemPageSlots; ++i) {
        ItemSlot& slot = page[i];
        // The slot's index is compared as unsigned 16 bits against the id's low half.
        if (slot.IsEmpty() || slot.category != category || static_cast<uint16_t>(slot.index) != index)
            continue;
        int32_t left = slot.count - 1;
        // Using the last one empties the slot and answers 0.
        if (left <= 0) {
            slot = ItemSlot {};
            return 0;
        }
        slot.count = static_cast<uint8_t>(left);
        return left;
    }
    return -1;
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
    // Added frozen, with id and order both set to the player task id.
    player->id = kTaskIdPlayer;
    player->order = kTaskIdPlayer;
    player->stateFunction = PlayerStep;
    player->state = TASK_FROZEN;
    g_pGameTaskList->AddTask(player);
    return player;
}
