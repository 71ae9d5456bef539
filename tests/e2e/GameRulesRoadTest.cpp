// The operator program in process with three scripted players over loopback, on the game's rules:
// the demo world's field has every object its start asks for, and its dungeon room its breakables,
// and they can be touched; the area clear (0x20) waits for the last enemy of the field and comes
// once; the boss's HP reaches the party in the status list (527).
#include "FieldRoad.h"
#include "PartyMoveSteps.h"

#include "area/AreaCtrl.h"
#include "client/EnemyControlCodec.h"
#include "client/EntryObjectCodec.h"
#include "client/FieldTownCodec.h"
#include "client/PartyMoveCodec.h"
#include "game/boss/Boss.h"
#include "game/boss/BossTask.h"
#include "game/enemies/EnemyFamilies.h"
#include "game/events/EventManager.h"
#include "game/records/GameRecords.h"
#include "game/units/UnitKind.h"
#include "game/units/UnitRegistry.h"
#include "platform/Log.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace operator_e2e {
namespace {

constexpr int32_t kSymbolType = 18, kFountainType = 20, kEntranceType = 21;
constexpr int32_t kFirstBreakable = 7, kLastBreakable = 14;

// Counts the area clears (event code 0x20) the event groups are given.
class ClearCounter : public CEventGrp {
public:
    ClearCounter() { codeMask = kEventCtrlFlagPlayer; }
    bool Update(uint32_t code) override
    {
        clears += code == kEventCtrlFlagPlayer;
        return false;
    }
    std::atomic<int> clears { 0 };
};

// A placed object of the party's place as the test reads it on the game thread.
struct PlacedSeen {
    int32_t type = -1;
    uint8_t id = 0;
    uint32_t kind = 0;
    bool active = false;
    float position[3] = {};
};

class GameRulesRoad : public FieldRoad {
protected:
    void TearDown() override
    {
        plat::SetLogSink({});
        FieldRoad::TearDown();
        // The actor manager outlives the program; the next enemy id a test set goes back.
        if (keptNextEnemyId)
            TheActorManager().SetNextEnemyId(*keptNextEnemyId);
    }

    // Every log line from the area's opening on is kept.
    void OpenWatchedDemoArea()
    {
        OpenControlWindow();
        if (HasFatalFailure())
            return;
        plat::SetLogSink([this](std::string_view line) {
            std::lock_guard<std::mutex> guard(logLock);
            logLines.emplace_back(line);
        });
        OpenAreaFromControlWindow();
    }
    std::vector<std::string> LogLinesWith(const std::string& part)
    {
        std::lock_guard<std::mutex> guard(logLock);
        std::vector<std::string> found;
        for (const std::string& line : logLines)
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }

    void MarkAll()
    {
        marks.clear();
        for (auto& m : members)
            marks.push_back(m->game->Mark());
    }
    bool AllHear(uint16_t family, int16_t code)
    {
        return Until([&] {
            for (size_t i = 0; i < members.size(); ++i)
                if (!members[i]->game->Received(family, code, marks[i]))
                    return false;
            return true;
        });
    }

    // The demo area opened with its log watched, three players joined and gone to the first world's
    // field as the party does: a chosen world and the step to it.
    void GoToTheWorldsField()
    {
        OpenWatchedDemoArea();
        if (HasFatalFailure())
            return;
        Member& ann = Join("Ann");
        Join("Bob");
        Join("Cid");
        ASSERT_EQ(area.LoadAreaData(0), 1);
        ASSERT_FALSE(area.Worlds().empty());
        peers::WorldWords words;
        ASSERT_TRUE(party_move::WordsOfWorld(area, *area.Worlds().front(), *ann.game, words));
        ASSERT_TRUE(ann.game->ChooseWorld(words));
        MarkAll();
        ASSERT_TRUE(ann.game->GoToWorld());
        ASSERT_TRUE(AllHear(peers::kFieldFamily, peers::kFdStepEnd));
    }

    // The placed objects of the party's place.
    std::vector<PlacedSeen> PlacedHere()
    {
        std::vector<PlacedSeen> seen;
        EXPECT_TRUE(OnGame([&] {
            const int32_t* here = TheActorManager().Location();
            for (CActor* a = TheActorManager().PlacedObjects().head; a != nullptr; a = a->listNext) {
                bool same = true;
                for (int i = 0; i < 4; ++i)
                    same = same && static_cast<int16_t>(a->spawn.location[i]) == static_cast<int16_t>(here[i]);
                if (same)
                    seen.push_back({ a->spawn.type, a->idByte, a->Kind(), a->IsActive(),
                                     { a->position[0], a->position[1], a->position[2] } });
            }
        }));
        return seen;
    }

    // Ann walks up to the object (objects far from every player are out of play) and touches it;
    // every player hears the touch (395) of that id. The game thread paces its own frames, so a
    // count of the test's frames does not say that an actor pass has seen her beside it: the touch
    // waits until the object is back in play.
    void ExpectTouchHeardByAll(const PlacedSeen& object)
    {
        const uint8_t key = static_cast<uint8_t>(members[0]->game->Join().clientId);
        bool walked = false;
        ASSERT_TRUE(OnGame([&] {
            CPlayer* ann = GetClientManager().FindActivePlayer(key);
            if (ann == nullptr || ann->unit == nullptr)
                return;
            ann->unit->position[0] = object.position[0] + 100.0f;
            ann->unit->position[1] = object.position[1];
            ann->unit->position[2] = object.position[2];
            walked = true;
        }));
        ASSERT_TRUE(walked) << "Ann has no unit";
        ASSERT_TRUE(Until([&] {
            bool inPlay = false;
            return OnGame([&] {
                const CActor* a = TheActorManager().FindPlacedObjectById(object.id);
                inPlay = a != nullptr && IsLiveUnit(a) && !a->IsDistant();
            }) && inPlay;
        })) << "type " << object.type << " (id " << int { object.id } << ") did not come into play beside Ann";
        ASSERT_TRUE(members[0]->game->SendEntryObject(peers::EncodeTouch(key, object.id)));
        EXPECT_TRUE(Until([&] {
            return std::all_of(members.begin(), members.end(), [&](const auto& m) {
                const auto& touches = m->game->Touches();
                return std::any_of(touches.begin(), touches.end(),
                                   [&](const peers::TouchResult& t) { return t.id == object.id; });
            });
        })) << "type " << object.type << " (id " << int { object.id } << ") was not heard touched";
    }

    CAreaData area;
    std::vector<size_t> marks;
    std::mutex logLock;
    std::vector<std::string> logLines;
    std::optional<uint8_t> keptNextEnemyId;
};

TEST_F(GameRulesRoad, TheWorldsFieldHasEveryObjectItsStartAskedForAndTheyCanBeTouched)
{
    GoToTheWorldsField();
    if (HasFatalFailure())
        return;
    int32_t field = -1, food = -1;
    ASSERT_TRUE(OnGame([&] {
        field = GetAreaModeCtrl().field;
        food = g_pAreaCtrl != nullptr ? g_pAreaCtrl->GetAreaFoodType() : -1;
    }));
    EXPECT_GE(field, CActorManager::kAreaCounters) << "the world's field is numbered past the id counters";
    EXPECT_TRUE(LogLinesWith("not made").empty()) << LogLinesWith("not made").front();

    std::map<int32_t, std::vector<PlacedSeen>> byType;
    for (const PlacedSeen& p : PlacedHere()) {
        EXPECT_TRUE(p.active) << "type " << p.type << " id " << int { p.id };
        byType[p.type].push_back(p);
    }
    EXPECT_EQ(byType[kFountainType].size(), 1u);
    EXPECT_EQ(byType[kEntranceType].size(), 2u);
    EXPECT_FALSE(byType[kSymbolType].empty());
    EXPECT_FALSE(byType[food].empty()) << "food type " << food;
    // Every id of the place is its own.
    std::set<uint8_t> ids;
    size_t count = 0;
    for (const auto& [type, objects] : byType)
        for (const PlacedSeen& p : objects) {
            ids.insert(p.id);
            ++count;
        }
    EXPECT_EQ(ids.size(), count);

    for (int32_t type : { kFountainType, kSymbolType, food })
        if (!byType[type].empty())
            ExpectTouchHeardByAll(byType[type].front());
    for (const auto& m : members)
        EXPECT_EQ(m->game->BadBodies(), 0) << m->name;
}

TEST_F(GameRulesRoad, TheDungeonRoomHasItsBreakablesAndTheyCanBeTouched)
{
    GoToTheWorldsField();
    if (HasFatalFailure())
        return;
    MarkAll();
    for (auto& m : members)
        ASSERT_TRUE(m->game->SendVote(1));
    ASSERT_TRUE(AllHear(peers::kPartyMoveFamily, peers::kPmVotePassed));
    MarkAll();
    ASSERT_TRUE(members[1]->game->SendExitRequest(0.0f, 0.0f));
    ASSERT_TRUE(AllHear(peers::kPartyMoveFamily, peers::kPmEnd));
    int32_t kind = -1;
    ASSERT_TRUE(OnGame([&] { kind = GetAreaModeCtrl().kind; }));
    ASSERT_EQ(kind, 2) << "the party is not in the dungeon";
    EXPECT_TRUE(LogLinesWith("not made").empty()) << LogLinesWith("not made").front();

    std::vector<PlacedSeen> breakables;
    for (const PlacedSeen& p : PlacedHere())
        if (p.type >= kFirstBreakable && p.type <= kLastBreakable) {
            EXPECT_TRUE(p.active);
            EXPECT_LT(p.id, CActorManager::kPooledIds) << "breakables take pooled ids";
            breakables.push_back(p);
        }
    ASSERT_FALSE(breakables.empty()) << "the room's breakables were not made";
    ExpectTouchHeardByAll(breakables.front());
}

// In a field whose only actors are two enemies near the party, the area clear waits until both have
// fallen to the defeat reports of all three players, and then comes once.
TEST_F(GameRulesRoad, TheAreaClearComesOnceAfterTheLastEnemyFalls)
{
    const std::vector<uint8_t> keys = EnterField({ "Ann", "Bob", "Cid" });
    ASSERT_EQ(keys.size(), 3u);
    float at[3] = {};
    ASSERT_TRUE(PlayerPosition(keys[0], at));
    const int32_t type = LoneEnemyType();
    ASSERT_GE(type, 0);

    // One call on the game thread: no frame sees the field without actors before the two stand.
    ClearCounter* counter = nullptr;
    std::vector<uint8_t> enemies;
    ASSERT_TRUE(OnGame([&] {
        TheActorManager().ClearAll();
        for (float side : { 600.0f, -600.0f }) {
            const float where[3] = { at[0] + side, at[1], at[2] };
            if (CActor* enemy = SpawnFieldEnemy(type, where))
                enemies.push_back(enemy->idByte);
        }
        counter = new ClearCounter;
        g_pEventGrpManager->AddGroup(counter);
    }));
    ASSERT_EQ(enemies.size(), 2u);
    ASSERT_TRUE(GameFrames(30));
    EXPECT_EQ(counter->clears.load(), 0) << "cleared with two enemies standing";

    for (const auto& m : members)
        ASSERT_TRUE(m->game->SendEnemyControl(peers::EncodeEnemyIdReport(peers::kEcCodeDefeated, { enemies[0] })));
    ASSERT_TRUE(Until([&] {
        bool gone = false;
        return OnGame([&] { gone = TheActorManager().FindEnemyById(enemies[0]) == nullptr; }) && gone;
    })) << "the first enemy did not fall";
    ASSERT_TRUE(GameFrames(30));
    EXPECT_EQ(counter->clears.load(), 0) << "cleared with one enemy standing";

    for (const auto& m : members)
        ASSERT_TRUE(m->game->SendEnemyControl(peers::EncodeEnemyIdReport(peers::kEcCodeDefeated, { enemies[1] })));
    EXPECT_TRUE(Until([&] { return counter->clears.load() > 0; })) << "no clear after the last enemy fell";
    ASSERT_TRUE(GameFrames(60));
    EXPECT_EQ(counter->clears.load(), 1);
    OnGame([] { g_pEventGrpManager->Clear(); });
}

// The party on the boss's field: a player's effect on the boss (affect message) takes HP, and the
// boss's entry in the status list (527) that reaches the party carries its HP. The boss's id is past
// 127, as enemy ids stand once enough enemies have come and gone in one run of the host.
TEST_F(GameRulesRoad, TheBossesHpReachesThePartyInTheStatusList)
{
    constexpr uint8_t kHighEnemyId = 200;
    OpenDemoArea();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(OnGame([&] {
        keptNextEnemyId = TheActorManager().NextEnemyId();
        TheActorManager().SetNextEnemyId(kHighEnemyId);
    }));
    std::vector<uint8_t> keys;
    for (const char* name : { "Ann", "Bob", "Cid" })
        keys.push_back(static_cast<uint8_t>(Join(name).game->Join().clientId));
    ASSERT_TRUE(OnGame([] { GetAreaModeCtrl().ChangeAreaByKind(1, 13); }));
    auto boss = [] { return g_pTaskBoss != nullptr ? g_pTaskBoss->boss.get() : nullptr; };
    ASSERT_TRUE(Until([&] {
        bool waiting = false;
        OnGame([&] { waiting = boss() != nullptr && GetClientManager().partyCode == 486; });
        return waiting;
    })) << "the boss battle was not opened";
    for (auto& m : members)
        ASSERT_TRUE(m->game->EnterBossStage());
    ASSERT_TRUE(Until([&] {
        return std::all_of(members.begin(), members.end(), [](auto& m) { return !m->game->BossEnds().empty(); });
    }));

    uint8_t bossId = 0;
    int32_t hpBefore = 0;
    ASSERT_TRUE(OnGame([&] {
        bossId = boss()->idByte;
        hpBefore = boss()->hp;
    }));
    ASSERT_EQ(bossId, kHighEnemyId);
    peers::AffectWireEntry hit;
    hit.sourceId = keys[0];
    hit.sourceType = kTargetTypePlayer;
    hit.targetId = bossId;
    hit.targetType = kTargetTypeEnemy;
    hit.kind = kEventDamage;
    hit.values[0] = 500;
    ASSERT_TRUE(members[0]->client.Send(peers::kAffectFamily, peers::EncodeAffect({ hit })));

    int32_t hpAfter = -1;
    ASSERT_TRUE(Until([&] {
        OnGame([&] { hpAfter = boss() != nullptr ? boss()->hp : -1; });
        return hpAfter >= 0 && hpAfter < hpBefore;
    })) << "the effect took no HP";
    for (const auto& m : members)
        EXPECT_TRUE(Until([&] {
            const auto& entries = m->game->StatusEntries();
            return std::any_of(entries.begin(), entries.end(), [&](const peers::UnitStatusEntry& e) {
                return e.id == bossId && e.hp == static_cast<uint16_t>(hpAfter);
            });
        })) << m->name << " heard no status of the boss with HP " << hpAfter;
}

} // namespace
} // namespace operator_e2e
