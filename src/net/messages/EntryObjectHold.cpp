// The entry-object family's requests that change the area: touching a placed object, converting an
// item, and taking, releasing or using up the holdable object.
#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "area/VisitorLog.h"
#include "game/actors/ActorManager.h"
#include "game/actors/LootRoll.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/objects/Actor.h"
#include "game/players/Player.h"
#include "game/units/UnitRegistry.h"
#include "net/link/Packet.h"
#include "net/messages/EntryObjectFamily.h"
#include "net/messages/FieldTownSteps.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyMoveFamily.h"

namespace {

// Every placed-object kind a client may touch.
constexpr uint32_t kTouchableKinds = 0x1FFC000u;
// Idols and the time-attack goal: their touch counts as a visit and is the toucher's own.
constexpr uint32_t kVisitKinds = 0x200000u | 0x400000u;

CActor* HoldableObject()
{
    return g_pAreaCtrl ? static_cast<CActor*>(g_pAreaCtrl->heldObject) : nullptr;
}

int32_t HolderKey()
{
    return g_pAreaCtrl ? g_pAreaCtrl->heldObjectClient : -1;
}

// The registered placed object (or magic circle) of that id whose kind a client may touch.
CActor* FindTouchable(int32_t id)
{
    const CActorManager& actors = g_pActorManager ? *g_pActorManager : TheActorManager();
    for (const ActorList* list : { &actors.PlacedObjects(), &actors.Portals() })
        for (CActor* a = list->head; a; a = a->listNext)
            if (a->idByte == id && IsLiveUnit(a) && (a->Kind() & kTouchableKinds) != 0)
                return a;
    return nullptr;
}

void RecordGoalVisit(const CPlayer& player)
{
    if (g_pAreaCtrl)
        g_pAreaCtrl->flags |= 0x02;
    CAreaStore* store = GetAreaStore();
    if (CAreaData* area = store->GetArea()) {
        VisitorInfo visitor;
        visitor.SetName(player.playerName);
        visitor.typeByte = player.characterBlock[0];
        area->VisitorLog2().RecordVisitNow(visitor);
        store->kifDirty = 1;
    }
}

} // namespace

void CEntryObjectHandler::OnObjectTouch(uint8_t key, int16_t objectId, uint16_t clientId)
{
    // The preview of the edited area has chests of its own; nobody touches the running area then.
    if (partysteps::InPreview())
        return;
    CPlayer* player = GetClientManager().FindActivePlayer(clientId);
    if (!player || key != clientId) {
        LogRefusedRequest(MSG_AD_ENTRY_OBJECT, kEoObjectTouch, clientId);
        return;
    }
    CActor* object = FindTouchable(static_cast<uint8_t>(objectId));
    if (!object) {
        SendObjectGone(objectId, clientId);
        return;
    }
    CLootRoll roll;
    roll.player = player;
    roll.slot = static_cast<uint8_t>(player->slotIndex);
    roll.OnObjectTouched(key, object);
    if ((object->Kind() & kVisitKinds) != 0) {
        RecordGoalVisit(*player);
        if (roll.itemCount > 0)
            SendIdValues(key, objectId, roll.items, roll.itemCount, { clientId });
    } else if (g_pMessageHub) {
        SendIdValues(key, objectId, roll.items, roll.itemCount, g_pMessageHub->PartyIds());
    }
    UnregisterUnit(object);
}

// The player's item is given up only for at least one result and only when it held the item, so a
// conversion never makes items from nothing nor takes one for nothing.
void CEntryObjectHandler::OnConvertItem(uint8_t kind, uint32_t item, CPlayer& sender, uint16_t clientId)
{
    CLootRoll roll;
    roll.ConvertItem(kind, item);
    SendConvertResult(roll.items, roll.itemCount, clientId);
    if (!GetClientManager().FindActivePlayer(clientId) || roll.itemCount == 0 || !sender.TakeItem(item))
        return;
    for (int32_t i = 0; i < roll.itemCount; ++i)
        sender.GiveItem(roll.items[i]);
}

bool CEntryObjectHandler::OnHoldRequest(uint16_t clientId)
{
    CActor* object = HoldableObject();
    if (!object) {
        BroadcastHolder(kNobody);
        return false;
    }
    const int32_t holder = HolderKey();
    if (holder >= 0 && holder != kNobody && GetClientManager().FindActivePlayer(static_cast<uint16_t>(holder))) {
        BroadcastHolder(static_cast<uint8_t>(holder));
        return false;
    }
    g_pAreaCtrl->heldObjectClient = clientId;
    SetHeldByte(clientId, object->idByte);
    BroadcastHolder(static_cast<uint8_t>(clientId));
    return true;
}

void CEntryObjectHandler::OnHoldRelease(CPlayer& sender, uint16_t clientId)
{
    if (HoldableObject()) {
        if (HolderKey() != clientId) {
            LogRefusedRequest(MSG_AD_ENTRY_OBJECT, kEoHoldRelease, clientId);
            return;
        }
        g_pAreaCtrl->heldObjectClient = kNobody;
        SetHeldByte(clientId, kNobody);
        sender.member.syncCode = -1;
        BroadcastReleased();
        return;
    }
    // Used up meanwhile: only its last holder learns it, and the others hear which one went.
    if (m_lastUser != clientId) {
        LogRefusedRequest(MSG_AD_ENTRY_OBJECT, kEoHoldRelease, clientId);
        return;
    }
    SendHoldGone(clientId);
    if (HeldByte(clientId) != 1) {
        SetHeldByte(clientId, kNobody);
        sender.member.syncCode = -1;
    }
}

void CEntryObjectHandler::OnHoldGone(CClientPacket& packet, CPlayer& sender, uint16_t clientId)
{
    CActor* object = HoldableObject();
    if (!object || HolderKey() != clientId) {
        LogRefusedRequest(MSG_AD_ENTRY_OBJECT, kEoHoldGone, clientId);
        return;
    }
    RemoveHoldable(*object);
    SetHeldByte(clientId, kNobody);
    sender.member.syncCode = -1;
    if (g_pMessageHub)
        g_pMessageHub->SendToOthers(clientId, packet);
}

void CEntryObjectHandler::OnHoldUsed(CPlayer& sender, uint16_t clientId)
{
    CActor* object = HoldableObject();
    if (!object)
        return;
    if (HolderKey() != clientId) {
        LogRefusedRequest(MSG_AD_ENTRY_OBJECT, kEoHoldUsed, clientId);
        return;
    }
    if (!GetClientManager().FindActivePlayer(clientId))
        return;
    SetHeldByte(clientId, kNobody);
    sender.member.syncCode = -1;
    m_lastRemovedId = object->idByte;
    m_lastUser = clientId;
    RemoveHoldable(*object);
}

void CEntryObjectHandler::ReleaseHoldOfLeaver(uint16_t clientId)
{
    CActor* object = HoldableObject();
    if (!object || HolderKey() != clientId)
        return;
    m_lastRemovedId = object->idByte;
    SendHoldGone(clientId);
    RemoveHoldable(*object);
}

void CEntryObjectHandler::ForgetClient(uint16_t clientId)
{
    if (m_lastUser == clientId)
        m_lastUser = -1;
}

void CEntryObjectHandler::RemoveHoldable(CActor& object)
{
    if (g_pTaskEntry)
        g_pTaskEntry->RemoveSpawnedActor(ActorReference { object.spawn.kind, object.spawn.type, object.idByte });
    (g_pActorManager ? *g_pActorManager : TheActorManager()).RemovePlacedObject(&object);
    g_pAreaCtrl->heldObject = nullptr;
    g_pAreaCtrl->heldObjectClient = -1;
}
