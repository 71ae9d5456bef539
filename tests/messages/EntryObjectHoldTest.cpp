// The entry-object family's requests that change the area: the holdable object, touches, item
// conversion, and the requests it refuses.
#include "messages/EntryObjectFixture.h"

#include "area/AreaData.h"
#include "game/objects/PlacedObject.h"
#include "net/link/ByteStream.h"

class EntryObjectHoldTest : public EntryObjectTest {
protected:
    CActor& MakeHoldable()
    {
        CActor& object = Place(0x8000);
        area.heldObject = &object;
        area.heldObjectClient = CEntryObjectHandler::kNobody;
        entry.spawnedActors = { RefOf(object) };
        return object;
    }
    std::vector<uint16_t> Others(uint16_t excluded) const
    {
        std::vector<uint16_t> ids;
        for (uint16_t id : kParty)
            if (id != excluded)
                ids.push_back(id);
        return ids;
    }
};

TEST_F(EntryObjectHoldTest, TheFirstOfTwoHoldRequestsTakesTheObject)
{
    CActor& object = MakeHoldable();
    Receive(1, kEoHoldRequest);
    Receive(2, kEoHoldRequest);
    const auto holder = Sent(kEoHolder);
    ASSERT_EQ(holder.size(), 2u);
    EXPECT_EQ(Body(holder[0]), std::vector<uint8_t> { 1 });
    EXPECT_EQ(Body(holder[1]), std::vector<uint8_t> { 1 }) << "the second hears who holds it";
    EXPECT_EQ(holder[1].ids, kParty);
    EXPECT_EQ(area.heldObjectClient, 1);
    EXPECT_EQ(Handler().HeldByte(1), object.idByte);
    EXPECT_EQ(Sync(1), kEoHoldRequest);
    EXPECT_EQ(Sync(2), -1);

    // Nothing to hold: everybody hears "nobody".
    area.heldObject = nullptr;
    net.sent.clear();
    Receive(3, kEoHoldRequest);
    EXPECT_EQ(Body(Sent(kEoHolder).at(0)), std::vector<uint8_t> { CEntryObjectHandler::kNobody });
    EXPECT_EQ(Sync(3), -1);
}

// Orders of holding messages: what the area and the party see after each.
TEST_F(EntryObjectHoldTest, ReleaseUseAndRemovalFollowTheHolder)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, int16_t>> orders;
        int16_t lastCode; // the message the last order gives, 0 none
        std::vector<uint16_t> lastIds;
        bool objectStays;
        int32_t holder;
    };
    const Case cases[] = {
        { "release", { { 1, kEoHoldRequest }, { 1, kEoHoldRelease } }, kEoHoldRelease, kParty, true, 255 },
        { "use, then release", { { 1, kEoHoldRequest }, { 1, kEoHoldUsed }, { 1, kEoHoldRelease } }, kEoHoldGone,
          Others(1), false, -1 },
        { "use", { { 1, kEoHoldRequest }, { 1, kEoHoldUsed } }, 0, {}, false, -1 },
        { "removal", { { 1, kEoHoldRequest }, { 1, kEoHoldGone } }, kEoHoldGone, Others(1), false, -1 },
    };
    for (const Case& c : cases) {
        CActor& object = MakeHoldable();
        const uint8_t id = object.idByte;
        const int32_t before = manager->PlacedObjects().count;
        for (const auto& [from, code] : c.orders) {
            net.sent.clear();
            Receive(from, code);
        }
        if (c.lastCode) {
            const auto sent = Sent(c.lastCode);
            ASSERT_EQ(sent.size(), 1u) << c.name;
            EXPECT_EQ(sent[0].ids, c.lastIds) << c.name;
            if (c.lastCode == kEoHoldGone && c.orders.back().second == kEoHoldRelease) {
                EXPECT_EQ(Body(sent[0]), (std::vector<uint8_t> { 0, id })) << c.name;
            }
        } else {
            EXPECT_TRUE(net.sent.empty()) << c.name;
        }
        EXPECT_EQ(area.heldObject != nullptr, c.objectStays) << c.name;
        EXPECT_EQ(manager->PlacedObjects().count, before - (c.objectStays ? 0 : 1)) << c.name;
        EXPECT_EQ(area.heldObjectClient, c.holder) << c.name;
        EXPECT_EQ(Sync(1), -1) << c.name;
        EXPECT_EQ(Handler().HeldByte(1), CEntryObjectHandler::kNobody) << c.name;
        if (!c.objectStays) {
            EXPECT_TRUE(entry.spawnedActors.empty()) << c.name;
        }
        area.heldObject = nullptr;
    }
}

// A chest's touch opens it and reaches the party once; the object then answers as gone. An idol
// rolls three items for its toucher alone and counts as a visit: its toucher goes into the goal log
// (log 2), the chest's does not.
TEST_F(EntryObjectHoldTest, TouchingAChestOnceAndAnIdolAsAVisit)
{
    CActor& chest = Place(0x8000);
    Receive(2, kEoObjectTouch, Touch(2, chest.idByte));
    const auto touched = Sent(kEoObjectTouch);
    ASSERT_EQ(touched.size(), 1u);
    EXPECT_EQ(touched[0].ids, kParty);
    EXPECT_EQ(Body(touched[0]), (std::vector<uint8_t> { 2, 0, chest.idByte, 0 }));
    // The chest took the use event from the toucher and opens on its next update.
    EXPECT_EQ(chest.EventKind(), CPlacedObject::kEventUse);
    EXPECT_EQ(chest.EventSource(), clients.FindActivePlayer(2)->unit);
    auto& placed = static_cast<CPlacedObject&>(chest);
    EXPECT_FALSE(placed.Update());
    EXPECT_EQ(placed.State(), 2);

    net.sent.clear();
    Receive(2, kEoObjectTouch, Touch(2, chest.idByte));
    EXPECT_TRUE(Sent(kEoObjectTouch).empty());
    const auto gone = Sent(kEoObjectGone);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].ids, Ids { 2 });
    EXPECT_EQ(Body(gone[0]), (std::vector<uint8_t> { 0, chest.idByte }));

    const CAreaData& record = *GetAreaStore()->GetArea();
    EXPECT_TRUE(record.VisitorLog2().Days().empty()) << "a chest is no goal";

    CActor& idol = Place(0x200000);
    net.sent.clear();
    area.flags = 0;
    Receive(3, kEoObjectTouch, Touch(3, idol.idByte));
    EXPECT_EQ(area.flags & 0x02, 0x02);
    ASSERT_EQ(record.VisitorLog2().Days().size(), 1u);
    ASSERT_EQ(record.VisitorLog2().Days()[0]->entries.size(), 1u);
    EXPECT_STREQ(record.VisitorLog2().Days()[0]->entries[0].name, "P3");
    EXPECT_EQ(record.VisitorLog1().GetRunningNumber(), 0u) << "a goal is no join";
    EXPECT_EQ(idol.EventKind(), CPlacedObject::kEventUse);
    const auto rolled = Sent(kEoObjectTouch);
    ASSERT_EQ(rolled.size(), 1u);
    EXPECT_EQ(rolled[0].ids, Ids { 3 });
    const std::vector<uint8_t> body = Body(rolled[0]);
    ASSERT_EQ(body.size(), 4u + 3 * 4);
    EXPECT_EQ(body[0], 3);
    EXPECT_EQ(I16At(body, 1), idol.idByte);
    EXPECT_EQ(body[3], 3) << "three items";
    for (const SentPacket& p : net.sent)
        EXPECT_EQ(p.ids, Ids { 3 });
}

TEST_F(EntryObjectHoldTest, ConversionAnswersOneOrThreeResults)
{
    struct Case {
        uint8_t kind;
        uint32_t item;
        std::vector<uint8_t> answer;
    };
    const Case cases[] = {
        { 1, 0x00050001, { 1, 1, 0, 3, 0, 0x3C } },
        { 2, 0, { 1, 1, 0, 3, 0, 0x3D } },
        // A category outside 0-9 has no list: the item comes back with both fixed items.
        { 0, 0x000C0007, { 3, 3, 0, 0x0C, 0, 7, 0, 3, 0, 0x3C, 0, 3, 0, 0x3D } },
        { 9, 0x00010001, { 1, 0 } },
    };
    for (const Case& c : cases) {
        net.sent.clear();
        Receive(1, kEoConvertItem, Convert(c.kind, c.item));
        const auto sent = Sent(kEoConvertItem);
        ASSERT_EQ(sent.size(), 1u) << int { c.kind };
        EXPECT_EQ(sent[0].ids, Ids { 1 });
        EXPECT_EQ(Body(sent[0]), c.answer) << int { c.kind };
    }
}

// Forged requests change nothing and leave one line; short bodies are refused before anything
// applies, with the stream exception that makes the hub close the sender.
TEST_F(EntryObjectHoldTest, RefusedRequestsChangeNothing)
{
    CActor& object = MakeHoldable();
    CActor& chest = Place(0x8000);
    Receive(1, kEoHoldRequest);
    PlaceViewer(3);
    struct Case {
        const char* name;
        uint16_t from;
        int16_t code;
        peers::Bytes body;
        bool malformed;
    };
    const Case cases[] = {
        { "touch for another key", 2, kEoObjectTouch, Touch(1, chest.idByte), false },
        { "viewer touch", 9, kEoObjectTouch, Touch(9, chest.idByte), false },
        { "viewer conversion", 9, kEoConvertItem, Convert(1, 0), false },
        { "viewer hold", 9, kEoHoldRequest, {}, false },
        { "release by another", 2, kEoHoldRelease, {}, false },
        { "removal by another", 3, kEoHoldGone, {}, false },
        { "use by another", 2, kEoHoldUsed, {}, false },
        { "short range", 1, kEoEntryObjects, { 0, 1 }, true },
        { "short re-entry range", 1, kEoReentryObjects, { 0 }, true },
        { "short touch", 2, kEoObjectTouch, { 2, 0 }, true },
        { "short conversion", 2, kEoConvertItem, { 0, 0, 0 }, true },
    };
    for (const Case& c : cases) {
        net.sent.clear();
        logs.clear();
        SetSync(2, -1);
        if (c.malformed)
            EXPECT_THROW(Receive(c.from, c.code, c.body), mtStreamInputException) << c.name;
        else
            Receive(c.from, c.code, c.body);
        EXPECT_TRUE(net.sent.empty()) << c.name;
        EXPECT_EQ(RefusedLines(), c.malformed ? 0u : 1u) << c.name;
        EXPECT_EQ(area.heldObject, &object) << c.name;
        EXPECT_EQ(area.heldObjectClient, 1) << c.name;
        EXPECT_EQ(Sync(1), kEoHoldRequest) << c.name;
        EXPECT_EQ(Sync(2), -1) << c.name;
        EXPECT_TRUE(IsLiveUnit(&chest)) << c.name;
    }
}

// A touched chest stays out of reach across the actor manager's frames: it opens and leaves for
// good, where an object that never took the touch would rejoin the registry next to its player.
TEST_F(EntryObjectHoldTest, ATouchedChestIsNotTouchedAgainAfterTheNextFrames)
{
    CActor& chest = Place(0x8000);
    const CUnit* toucher = clients.FindActivePlayer(2)->unit;
    ASSERT_NE(toucher, nullptr);
    ASSERT_TRUE(IsLiveUnit(toucher));
    for (int i = 0; i < 3; ++i)
        chest.position[i] = toucher->position[i] + (i == 0 ? 200.0f : 0.0f);
    const uint8_t id = chest.idByte;
    Receive(2, kEoObjectTouch, Touch(2, id));
    ASSERT_EQ(Sent(kEoObjectTouch).size(), 1u);

    for (int frame = 0; frame < 3; ++frame)
        manager->UpdateAll();
    net.sent.clear();
    Receive(2, kEoObjectTouch, Touch(2, id));
    EXPECT_TRUE(Sent(kEoObjectTouch).empty()) << "the chest gave its touch twice";
    EXPECT_EQ(Sent(kEoObjectGone).size(), 1u);
}

// What the family keeps for a holder goes with it: the player given the id of the holdable
// object's last user is not taken for that user, and a holder that goes leaves no held byte.
TEST_F(EntryObjectHoldTest, TheNextHolderOfALeaversIdInheritsNoHold)
{
    MakeHoldable();
    Receive(1, kEoHoldRequest);
    Receive(1, kEoHoldUsed);
    Newcomer(1);
    net.sent.clear();
    logs.clear();
    Receive(1, kEoHoldRelease);
    EXPECT_TRUE(Sent(kEoHoldGone).empty()) << "answered as the object's last user";
    EXPECT_EQ(RefusedLines(), 1u);

    CActor& object = MakeHoldable();
    Receive(2, kEoHoldRequest);
    ASSERT_EQ(Handler().HeldByte(2), object.idByte);
    Newcomer(2);
    EXPECT_EQ(area.heldObject, nullptr) << "the object went with its holder";
    EXPECT_EQ(Handler().HeldByte(2), CEntryObjectHandler::kNobody);
}
