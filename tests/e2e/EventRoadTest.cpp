// The operator program in process with scripted players over loopback, the lobby's clock set to a
// seasonal date in a pinned time zone: the first player to join on 3/15 in the first minutes of a
// slot starts the flower-viewing event (its 298 names kind 5 with reply code 9, the event's words
// join the offered ones), a later joiner starts nothing more, at 03:20 nothing starts; on Christmas
// Eve the event's words take the party to the event world's field and words of no world keep it in
// the town; and the first field's two-line author's comment reaches every player as notice lines.
#include "FieldRoad.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "area/FieldLayout.h"
#include "area/WorldData.h"
#include "game/actors/AreaPools.h"
#include "game/events/EventManager.h"

namespace operator_e2e {
namespace {

constexpr uint8_t kFlowerViewingKind = 5;
constexpr uint8_t kFlowerViewingReply = 9;
constexpr int32_t kFlowerViewingWords[3] = { 909, 910, 911 };
constexpr uint8_t kChristmasKind = 10;
constexpr int32_t kChristmasWords[3] = { 924, 925, 926 };
// Entries 1-3 of the Christmas list: outside a dungeon the depth is the level base, 1.
constexpr int32_t kChristmasFieldEnemies[3] = { 70, 174, 92 };

uint32_t LobbySeconds(int month, int day, int hour, int minute)
{
    std::tm at {};
    at.tm_year = 2026 - 1900;
    at.tm_mon = month - 1;
    at.tm_mday = day;
    at.tm_hour = hour;
    at.tm_min = minute;
    return static_cast<uint32_t>(timegm(&at));
}

class EventRoad : public FieldRoad {
protected:
    EventRoad()
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }

    // The demo area opened while the lobby tells the program its clock.
    void OpenAreaAt(uint32_t lobbySeconds)
    {
        OpenControlWindow();
        if (HasFatalFailure())
            return;
        CServerControlWindow* control = g_pServerControlWindow;
        ClickMenuControl(control, control->menuTitle);
        ClickMenuControl(control, control->openAreaItem);
        ASSERT_TRUE(Until([] { return Running(g_pAreaSlotListWindow) && !g_pAreaSlotListWindow->IsWorkerRunning(); }));
        CAreaSlotListWindow* list = g_pAreaSlotListWindow;
        list->slotList->SetFirstVisible(0);
        Click(::ui::Trunc(list->clientX + list->slotList->x) + 60, ::ui::Trunc(list->clientY + list->slotList->y) + 24);
        ASSERT_EQ(list->slotList->selectedRow, 0);
        peers::LoginScript script;
        script.clockSeconds = lobbySeconds;
        lobbyThread = std::thread([this, script] { served = lobby.ServeLogin(script, 60000); });
        ClickControl(list, list->openButton);
        ASSERT_TRUE(Until([] { return g_pServerWaitBox != nullptr; }));
        ASSERT_TRUE(Until([] { return Closing(g_pServerWaitBox); }));
        lobbyThread.join();
        ASSERT_TRUE(served);
    }

    size_t GroupCount()
    {
        size_t n = 0;
        EXPECT_TRUE(OnGame([&] { n = g_pEventGrpManager->Groups().size(); }));
        return n;
    }

    // Runs the script with the member's player on a thread of its own while the program runs its
    // frames, which bring the answers the player waits for; the script's result.
    bool WithPlayer(Member& m, const std::function<bool(peers::ScriptedGamePlayer&)>& script)
    {
        std::unique_ptr<peers::ScriptedGamePlayer> game = std::move(m.game);
        std::atomic<bool> done { false };
        bool result = false;
        std::thread player([&] {
            result = script(*game);
            done = true;
        });
        Until([&] { return done.load(); });
        player.join();
        m.game = std::move(game);
        return result;
    }

    // The player's three word lists, loaded while the program runs its frames.
    bool LoadWords(Member& m)
    {
        return WithPlayer(m, [](peers::ScriptedGamePlayer& player) { return player.LoadWordLists(); });
    }

    static bool Offers(const peers::ScriptedGamePlayer& player, int list, int32_t id)
    {
        for (const peers::PeerWord& word : player.Words(list))
            if (word.id == id)
                return true;
        return false;
    }
};

TEST_F(EventRoad, TheFirstJoinerOnTheDateStartsTheEventAndALaterOneNothingMore)
{
    OpenAreaAt(LobbySeconds(3, 15, 3, 5));
    if (HasFatalFailure())
        return;
    Member& first = Join("Ann");
    EXPECT_EQ(first.game->Join().eventKind, kFlowerViewingKind);
    EXPECT_EQ(first.game->Join().eventReply, kFlowerViewingReply);
    EXPECT_EQ(GroupCount(), 1u);
    ASSERT_TRUE(LoadWords(first));
    for (int list = 0; list < 3; ++list)
        EXPECT_TRUE(Offers(*first.game, list, kFlowerViewingWords[list])) << list;

    Join("Bob");
    EXPECT_EQ(GroupCount(), 1u);
}

TEST_F(EventRoad, AtTwentyPastNothingStarts)
{
    OpenAreaAt(LobbySeconds(3, 15, 3, 20));
    if (HasFatalFailure())
        return;
    Member& first = Join("Ann");
    EXPECT_EQ(first.game->Join().eventKind, 255);
    EXPECT_EQ(GroupCount(), 0u);
    ASSERT_TRUE(LoadWords(first));
    EXPECT_FALSE(Offers(*first.game, 0, kFlowerViewingWords[0]));
}

// On Christmas Eve the party chooses words: two of the event's with a third that names no world
// keeps it in the town (even when a player goes all the same), the event's three take it to the
// event world's field, populated with the event's enemies.
TEST_F(EventRoad, OnChristmasEveOnlyTheEventsWordsTakeThePartyToItsWorld)
{
    OpenAreaAt(LobbySeconds(12, 24, 3, 5));
    if (HasFatalFailure())
        return;
    Member& ann = Join("Ann");
    ASSERT_EQ(ann.game->Join().eventKind, kChristmasKind);
    Member& bob = Join("Bob");
    const CWorldData* eventWorld = nullptr;
    ASSERT_TRUE(OnGame([&] {
        eventWorld = GetAreaStore()->GetOnlineEventArea()->FindWorld(kChristmasWords[0], kChristmasWords[1],
                                                                     kChristmasWords[2]);
    }));
    ASSERT_NE(eventWorld, nullptr);

    struct Choice {
        const char* name;
        peers::WorldWords words;
        bool found;
    };
    const Choice choices[] = {
        { "a third word of no world", { { kChristmasWords[0], kChristmasWords[1], 1 } }, false },
        { "the event's words", { { kChristmasWords[0], kChristmasWords[1], kChristmasWords[2] } }, true },
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.name);
        size_t mark = ann.game->Mark();
        const bool chosen =
            WithPlayer(ann, [&](peers::ScriptedGamePlayer& p) { return p.ChooseWorld(choice.words); });
        ASSERT_TRUE(ann.game->Received(peers::kWorldFamily, peers::kWdChosen, mark)) << "no 421";
        ASSERT_EQ(chosen, choice.found);
        if (!choice.found) {
            // The scripted player would not go after a 421 {0}: the go is sent by hand.
            const size_t bobMark = bob.game->Mark();
            mark = ann.game->Mark();
            ASSERT_TRUE(ann.client.Send(peers::kWorldFamily, peers::EncodeWorldGo()));
            ASSERT_TRUE(Until([&] {
                return ann.game->Received(peers::kWorldFamily, peers::kWdClose, mark)
                    && bob.game->Received(peers::kWorldFamily, peers::kWdClose, bobMark);
            })) << "the selection did not close";
            bool inTown = false;
            ASSERT_TRUE(OnGame([&] {
                inTown = GetAreaModeCtrl().kind == 0 && g_pAreaCtrl->GetLocation().kind == 0
                    && g_pAreaCtrl->GetFieldArea() == nullptr && g_pAreaCtrl->GetDungeon(0) == nullptr
                    && GetClientManager().partyFamily == -1;
            }));
            EXPECT_TRUE(inTown);
            continue;
        }
        const uint8_t(&settings)[8] = ann.game->WorldSettings();
        const WorldSettings& s = eventWorld->Settings();
        EXPECT_EQ(settings[0], s.fieldType);
        EXPECT_EQ(settings[1], s.size);
        EXPECT_EQ(settings[5], s.level);
        const peers::WorldDescription& described = ann.game->LastDescription();
        EXPECT_EQ(described.value0, 19u) << "a world record, played as area 19";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(described.words.id[i], kChristmasWords[i]);

        ASSERT_TRUE(ann.game->GoToWorld());
        bool inField = false;
        ASSERT_TRUE(Until([&] {
            OnGame([&] {
                inField = GetAreaModeCtrl().kind == 1 && g_pTaskMother != nullptr && g_pTaskMother->step == 0
                    && g_pAreaCtrl->GetFieldArea() != nullptr;
            });
            return inField;
        }, 30000)) << "the party did not reach the event world's field";
        std::array<int32_t, 3> pool {};
        const CWorldData* played = nullptr;
        ASSERT_TRUE(OnGame([&] {
            std::copy_n(TheAreaPools().spawnPool.begin(), 3, pool.begin());
            played = g_pAreaCtrl->GetCurrentWorld();
        }));
        EXPECT_EQ(played, eventWorld);
        EXPECT_EQ(pool, (std::array<int32_t, 3> { kChristmasFieldEnemies[0], kChristmasFieldEnemies[1],
                                                  kChristmasFieldEnemies[2] }));
    }
}

// The party enters the world whose field carries the comment.
TEST_F(EventRoad, TheFieldsAuthorsCommentReachesEveryPlayerAsNoticeLines)
{
    OpenDemoArea();
    if (HasFatalFailure())
        return;
    std::vector<uint8_t> keys;
    for (const char* name : { "Ann", "Bob" })
        keys.push_back(static_cast<uint8_t>(Join(name).game->Join().clientId));
    bool selected = false;
    ASSERT_TRUE(OnGame([&] {
        for (CWorldData* world : GetAreaStore()->GetArea()->Worlds())
            if (world->Field() && !world->Field()->Message().empty()) {
                g_pAreaCtrl->SelectWorld(world->Id1(), world->Id2(), world->Id3(), true);
                selected = true;
                break;
            }
    }));
    ASSERT_TRUE(selected);
    ASSERT_TRUE(BringPartyToField(keys));
    // The scripted players do not speak the field's own step: it ends as its last step does, and
    // the game-control task runs again.
    ASSERT_TRUE(OnGame([] { ResumePartyAfterStep(); }));
    const std::vector<std::string> lines = { "Welcome to the demo area's first field!",
                                             "The hills hide chests: keep together." };
    for (auto& m : members) {
        EXPECT_TRUE(Until([&] { return !m->game->Notices().empty(); })) << m->name;
        if (!m->game->Notices().empty()) {
            EXPECT_EQ(m->game->Notices().front(), lines) << m->name;
        }
    }
}

} // namespace
} // namespace operator_e2e
