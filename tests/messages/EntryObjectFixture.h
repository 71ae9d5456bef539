#pragma once
// The enemy and info fixture with an area controller, placed objects of a chosen kind, the entry
// task's spawned-actor list filled by hand and a viewer that can be put into its slot, for the
// entry-object family.
#include "game/objects/ObjectTypes.h"
#include "link/Wire.h"
#include "messages/EnemyInfoFixture.h"
#include "net/messages/EntryObjectFamily.h"

class EntryObjectTest : public EnemyInfoTest {
protected:
    ~EntryObjectTest() override
    {
        clients.ViewerSlot().viewer = nullptr;
        clients.ViewerSlot().state = 0;
        clients.ViewerSlot().mode = 0;
    }

    void Receive(uint16_t clientId, int16_t code, const peers::Bytes& body = {})
    {
        ReceiveIn(MSG_AD_ENTRY_OBJECT, clientId, code, body);
    }
    std::vector<SentPacket> Sent(int16_t code) const { return SentIn(MSG_AD_ENTRY_OBJECT, code); }
    CEntryObjectHandler& Handler() { return *g_pEntryObjectHandler; }
    int32_t Sync(uint16_t key) const { return clients.FindActivePlayer(key)->member.syncCode; }
    void SetSync(uint16_t key, int32_t code) { clients.FindActivePlayer(key)->member.syncCode = code; }

    // A placed object of the first type whose unit kind meets the mask, in the manager's location.
    CActor& Place(uint32_t kindMask)
    {
        int32_t type = 0;
        while (type < kObjectTypeCount
               && ((GetObjectTypeRecord(type)->unitKind & kindMask) == 0 || !GetObjectTypeRecord(type)->factory))
            ++type;
        EXPECT_LT(type, kObjectTypeCount);
        ActorSpawnRecord r;
        InitSpawnRecord(r);
        r.kind = kSpawnKindPlacedObject;
        r.type = type;
        r.source = 0;
        for (int i = 0; i < 4; ++i)
            r.location[i] = static_cast<uint16_t>(manager->Location()[i]);
        CActor* object = manager->SpawnPlacedObject(r);
        EXPECT_NE(object, nullptr);
        return *object;
    }
    static ActorReference RefOf(const CActor& actor)
    {
        return ActorReference { actor.spawn.kind, actor.spawn.type, actor.idByte };
    }
    // The viewer (client 9) in slot state `state`.
    void PlaceViewer(uint8_t state, int32_t mode = 0)
    {
        viewer.member.clientId = 9;
        clients.ViewerSlot().viewer = &viewer;
        clients.ViewerSlot().state = state;
        clients.ViewerSlot().mode = mode;
    }

    static peers::Bytes Range(int16_t first, int16_t last)
    {
        return peers::WireWriter().U16(static_cast<uint16_t>(first)).U16(static_cast<uint16_t>(last)).Take();
    }
    static peers::Bytes Touch(uint8_t key, int16_t id)
    {
        return peers::WireWriter().U8(key).U16(static_cast<uint16_t>(id)).Take();
    }
    static peers::Bytes Convert(uint8_t kind, uint32_t item) { return peers::WireWriter().U8(kind).U32(item).Take(); }
    static int16_t I16At(const std::vector<uint8_t>& body, size_t at)
    {
        return static_cast<int16_t>(body[at] << 8 | body[at + 1]);
    }

    static inline const std::vector<uint16_t> kParty = { 1, 2, 3 };
    CAreaCtrl area;
    CPlayer viewer { 3, 0, 9, nullptr };
};
