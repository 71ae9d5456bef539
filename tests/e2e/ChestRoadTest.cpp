// The operator program in process with three scripted players over loopback in a field of the demo
// area. A magic circle that releases a chest makes one holding an item of the area's level: every
// player hears its state block (313) with that item, the first touch is heard by the party once and
// a second is answered as gone. A trap chest opened by a player springs on that player: its damage
// trap takes the HP the trap's hit computes, its status traps give poison or SP loss. A disarmed trap
// chest's replacement reaches every player in the object states (400).
#include "FieldRoad.h"

#include "client/EntryObjectCodec.h"
#include "game/objects/PlacedChest.h"
#include "game/players/CharacterRecord.h"
#include "game/records/GameRecords.h"
#include "game/skills/SkillRules.h"
#include "game/units/PlayerUnit.h"

#include <algorithm>

namespace operator_e2e {
namespace {

constexpr int32_t kChestType = 0;
constexpr int32_t kTrapChestType = 1;
constexpr int32_t kCircleType = 15;
constexpr int32_t kCircleReleasesObjects = 1;
constexpr uint32_t kDisarmItem = 0xC0000;
constexpr int32_t kPhysicalDefence = 1;
constexpr int32_t kResistanceA = 14;
constexpr int32_t kResistanceB = 15;

// A placed-object record in the field's location, `ahead` along x of the point.
ActorSpawnRecord ObjectRecordAhead(int32_t type, const float at[3], float ahead)
{
    ActorSpawnRecord r;
    InitSpawnRecord(r);
    r.kind = kSpawnKindPlacedObject;
    r.type = type;
    r.source = 0;
    r.groundSnap = -1;
    for (int i = 0; i < 4; ++i)
        r.location[i] = static_cast<uint16_t>(TheActorManager().Location()[i]);
    r.position[0] = at[0] + ahead;
    r.position[1] = at[1];
    r.position[2] = at[2];
    return r;
}

// Whether the object id is among the kind-6 items of the 313 records, with the state words; the
// last such item counts.
bool FindRecordedObject(const peers::ScriptedGamePlayer& game, int16_t id, peers::ObjectStateWords& words)
{
    bool found = false;
    for (const peers::ObjectRecord& record : game.ObjectRecords())
        for (const peers::ObjectRecordItem& item : record.items)
            if (item.id == id && peers::ReadObjectStateWords(item.state, words))
                found = true;
    return found;
}

size_t TouchesOf(const peers::ScriptedGamePlayer& game, uint8_t key, int16_t id)
{
    const auto& touches = game.Touches();
    return static_cast<size_t>(std::count_if(touches.begin(), touches.end(),
                                             [&](const peers::TouchResult& t) { return t.key == key && t.id == id; }));
}

class ChestRoad : public FieldRoad {
protected:
    bool EveryPlayer(const std::function<bool(const peers::ScriptedGamePlayer&)>& seen, int realMs = 60000)
    {
        return Until([&] {
            return std::all_of(members.begin(), members.end(), [&](const auto& m) { return seen(*m->game); });
        }, realMs);
    }

    static CPlayerUnit* UnitOf(uint8_t key)
    {
        CPlayer* player = GetClientManager().FindActivePlayer(key);
        return player != nullptr ? player->unit : nullptr;
    }

    // The trap chest of that trap kind placed 300 ahead of the player, with nothing else left in the
    // field that could hurt the player; its id, -1 when not made.
    int PlaceTrapChest(uint8_t key, int32_t trapKind, int32_t groupWord = -1)
    {
        int id = -1;
        EXPECT_TRUE(OnGame([&] {
            TheActorManager().ClearAll();
            CPlayerUnit* unit = UnitOf(key);
            if (unit == nullptr)
                return;
            ActorSpawnRecord r = ObjectRecordAhead(kTrapChestType, unit->position, 300.0f);
            r.extra[1] = trapKind;
            r.extra[2] = groupWord;
            if (CActor* chest = TheActorManager().SpawnPlacedObject(r))
                id = chest->idByte;
        }));
        return id;
    }

    // True once the object of that id has left the placed-object list.
    bool ObjectGone(int id)
    {
        return Until([&] {
            bool gone = false;
            return OnGame([&] { gone = TheActorManager().FindPlacedObjectById(id) == nullptr; }) && gone;
        });
    }
};

TEST_F(ChestRoad, ACircleReleasesAChestWhoseItemReachesThePartyOnce)
{
    const std::vector<uint8_t> keys = EnterField({ "Ann", "Bob", "Cid" });
    ASSERT_EQ(keys.size(), 3u);

    // A circle 1500 from a player of the kinds circles look for, releasing one chest (object type 0),
    // with the field's own actors out of the way. Clearing them empties the id pool the released
    // (pooled) chest takes its id from, so it is refilled as an area entry does.
    bool made = false;
    ASSERT_TRUE(OnGame([&] {
        CActorManager& manager = TheActorManager();
        manager.ClearAll();
        manager.RefillFreeIds();
        for (uint8_t key : keys) {
            CPlayer* p = GetClientManager().FindActivePlayer(key);
            if (made || p == nullptr || p->unit == nullptr || (p->unit->Kind() & 0x03u) == 0)
                continue;
            ActorSpawnRecord r = ObjectRecordAhead(kCircleType, p->unit->position, 1500.0f);
            r.extra[0] = kCircleReleasesObjects;
            r.extra[1] = kChestType;
            r.extra[2] = 1;
            made = manager.CreatePortal(r) != nullptr;
        }
    }));
    ASSERT_TRUE(made) << "no player of the first two kinds, or the circle was not made";

    int chestId = -1;
    int32_t content = -1;
    EXPECT_TRUE(Until([&] {
        OnGame([&] {
            for (CActor* a = TheActorManager().PlacedObjects().head; a != nullptr; a = a->listNext)
                if (auto* chest = dynamic_cast<CPlacedChest*>(a); chest != nullptr && chest->ObjectType() == kChestType) {
                    chestId = chest->idByte;
                    content = chest->Content();
                }
        });
        return chestId >= 0;
    })) << "the circle released no chest";
    ASSERT_GE(chestId, 0);
    // The chest holds an item of an item category (0-14), drawn by the area's level.
    EXPECT_NE(content, -1);
    EXPECT_LE(content >> 16, 14);
    const int16_t id = static_cast<int16_t>(chestId);

    // Every player learns the chest and its item from the circle's record.
    EXPECT_TRUE(EveryPlayer([&](const peers::ScriptedGamePlayer& game) {
        peers::ObjectStateWords words;
        return FindRecordedObject(game, id, words);
    })) << "not every player heard of the chest";
    for (const auto& m : members) {
        peers::ObjectStateWords words;
        ASSERT_TRUE(FindRecordedObject(*m->game, id, words)) << m->name;
        EXPECT_EQ(words.type, kChestType) << m->name;
        EXPECT_EQ(words.extra[0], content) << m->name << " was told another item than the chest holds";
    }

    // Ann opens it: the party hears it once; a second touch finds it gone.
    peers::ScriptedGamePlayer& ann = *members[0]->game;
    ASSERT_TRUE(ann.SendEntryObject(peers::EncodeTouch(keys[0], id)));
    EXPECT_TRUE(EveryPlayer([&](const peers::ScriptedGamePlayer& game) { return TouchesOf(game, keys[0], id) > 0; }))
        << "not every player heard the chest opened";
    Frames(10);
    ASSERT_TRUE(ann.SendEntryObject(peers::EncodeTouch(keys[0], id)));
    EXPECT_TRUE(Until([&] {
        const auto& gone = ann.GoneObjects();
        return std::find(gone.begin(), gone.end(), id) != gone.end();
    })) << "the second touch was not answered as gone";
    EXPECT_TRUE(ObjectGone(chestId)) << "the opened chest stayed";
    for (const auto& m : members) {
        EXPECT_EQ(TouchesOf(*m->game, keys[0], id), 1u) << m->name << " heard the chest opened more than once";
        EXPECT_EQ(m->game->BadBodies(), 0) << m->name;
    }
}

TEST_F(ChestRoad, ATrapSpringsOnThePlayerWhoOpensIt)
{
    const std::vector<uint8_t> keys = EnterField({ "Ann", "Bob", "Cid" });
    ASSERT_EQ(keys.size(), 3u);
    const uint8_t ann = keys[0];
    const SkillRecord* hit = GetSkillRecord(1);
    ASSERT_NE(hit, nullptr);

    // Trap kind 0 hits with effect 1, kinds 1 and 2 give poison (156) and SP loss (162). The
    // player's resistances are lowered so that no roll resists the status.
    for (int32_t trapKind : { 0, 1, 2 }) {
        SCOPED_TRACE(testing::Message() << "trap kind " << trapKind);
        const int id = PlaceTrapChest(ann, trapKind);
        ASSERT_GE(id, 0);
        int32_t hpBefore = 0, expectedDamage = 0;
        ASSERT_TRUE(OnGame([&] {
            CPlayerUnit* unit = UnitOf(ann);
            if (unit == nullptr || unit->PlayerRecord() == nullptr)
                return;
            CharacterRecord& record = *unit->PlayerRecord();
            for (int32_t stat : { kResistanceA, kResistanceB })
                record.baseStats[stat] = record.effectiveStats[stat] = 0;
            unit->status.chances[kChanceGuard] = 0;
            unit->status.poisonTimer = unit->status.spDecayTimer = 0;
            unit->hp = unit->maxHp;
            hpBefore = unit->hp;
            // The hit of a placed object: power alone at the sure roll against the defence.
            const int32_t power = std::max<int32_t>(1, hit->power);
            const int32_t defence = std::max<int32_t>(1, record.effectiveStats[kPhysicalDefence]);
            expectedDamage = std::max(1, power * power / (2 * defence)) * hit->percent / 100;
        }));
        ASSERT_GT(hpBefore, expectedDamage);

        ASSERT_TRUE(members[0]->game->SendEntryObject(peers::EncodeTouch(ann, static_cast<int16_t>(id))));
        ASSERT_TRUE(ObjectGone(id)) << "the opened trap chest stayed";

        ASSERT_TRUE(OnGame([&] {
            const CPlayerUnit* found = UnitOf(ann);
            ASSERT_NE(found, nullptr);
            const CPlayerUnit& unit = *found;
            switch (trapKind) {
            case 0:
                EXPECT_EQ(hpBefore - unit.hp, expectedDamage);
                EXPECT_EQ(unit.status.poisonTimer, 0);
                break;
            case 1:
                EXPECT_GT(unit.status.poisonTimer, 0) << "no poison";
                EXPECT_EQ(unit.hp, hpBefore) << "a status trap does not hit";
                break;
            default:
                EXPECT_GT(unit.status.spDecayTimer, 0) << "no SP loss";
                EXPECT_EQ(unit.hp, hpBefore) << "a status trap does not hit";
                break;
            }
        }));
    }
    for (const auto& m : members)
        EXPECT_EQ(m->game->BadBodies(), 0) << m->name;
}

TEST_F(ChestRoad, ADisarmedTrapChestsReplacementReachesThePartyInTheObjectStates)
{
    const std::vector<uint8_t> keys = EnterField({ "Ann", "Bob", "Cid" });
    ASSERT_EQ(keys.size(), 3u);
    // The trap chest's group word is what its replacement holds.
    const int32_t item = 0x00010005;
    const int id = PlaceTrapChest(keys[0], 0, item);
    ASSERT_GE(id, 0);
    std::vector<size_t> marks;
    for (const auto& m : members)
        marks.push_back(m->game->ObjectStates().size());

    // The disarming item's effect, as the item family applies it.
    int replacement = -1;
    ASSERT_TRUE(OnGame([&] {
        CPlayer* player = GetClientManager().FindActivePlayer(keys[0]);
        CActor* chest = TheActorManager().FindPlacedObjectById(id);
        if (player != nullptr && chest != nullptr)
            ApplyItemEffect(player->unit, chest, static_cast<int32_t>(kDisarmItem));
    }));
    EXPECT_TRUE(Until([&] {
        OnGame([&] {
            for (CActor* a = TheActorManager().PlacedObjects().head; a != nullptr; a = a->listNext)
                if (a->spawn.type == kChestType && a->spawn.extra[1] == 3)
                    replacement = a->idByte;
        });
        return replacement >= 0;
    })) << "no replacement chest";
    ASSERT_GE(replacement, 0);
    EXPECT_TRUE(ObjectGone(id)) << "the disarmed trap chest stayed";

    auto told = [&](size_t member, peers::ObjectStateWords& words) {
        const auto& states = members[member]->game->ObjectStates();
        for (size_t i = marks[member]; i < states.size(); ++i)
            if (states[i].id == replacement && peers::ReadObjectStateWords(states[i].state, words))
                return true;
        return false;
    };
    EXPECT_TRUE(Until([&] {
        for (size_t i = 0; i < members.size(); ++i) {
            peers::ObjectStateWords words;
            if (!told(i, words))
                return false;
        }
        return true;
    })) << "not every player was told the replacement's state (400)";
    for (size_t i = 0; i < members.size(); ++i) {
        peers::ObjectStateWords words;
        ASSERT_TRUE(told(i, words)) << members[i]->name;
        EXPECT_EQ(words.type, kChestType) << members[i]->name;
        EXPECT_EQ(words.extra[0], item) << members[i]->name;
        EXPECT_EQ(words.extra[1], 3) << members[i]->name << ": the replacement is no trap";
        EXPECT_EQ(members[i]->game->BadBodies(), 0) << members[i]->name;
    }
}

} // namespace
} // namespace operator_e2e
