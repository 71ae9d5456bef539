// The game-control task's texts: each only at its place, the authors' comments at once through the
// notice text, the timed ones after their countdown through the operator's text post.
#include <string>
#include <vector>

#include "GameFixture.h"
#include "areactl/AreaCtrlDoubles.h"
#include "app/CallQueue.h"
#include "app/FakeServices.h"
#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "data/TextTable.h"
#include "game/flow/GameCtrlTask.h"
#include "game/flow/NoticeTextSender.h"
#include "support/TempDir.h"

namespace game_test {
namespace {

// Stands in for the notice sender and keeps every text in arrival order, so tests can compare the
// whole sequence, duplicates included.
class RecordingNotices : public INoticeTextSender {
public:
    void SendNoticeText(const char* text) override { sent.push_back(text); }
    std::vector<std::string> sent;
};

class GameCtrlTaskTest : public GameTest {
protected:
    // The fake network and the recording sender are installed before the task is created, and the
    // location is set to kHere, so announcements keyed with kHere are at their place from the
    // first frame.
    void SetUp() override
    {
        GameTest::SetUp();
        g_pNetServices = &net;
        g_pNoticeTextSender = &notices;
        area.SetLocation(kHere);
        task = CreateGameCtrlTask();
        ASSERT_NE(task, nullptr);
    }
    // The two globals are cleared before the base teardown deletes the tasks, so they do not keep
    // pointing at this fixture's members once it is gone.
    void TearDown() override
    {
        g_pNoticeTextSender = nullptr;
        g_pNetServices = nullptr;
        GameTest::TearDown();
    }
    // Packs the location's kind, number, floor and room as 16-bit values in that order.
    static AnnouncementKey Key(const AreaLocation& l)
    {
        return { uint16_t(l.kind), uint16_t(l.number), uint16_t(l.floor), uint16_t(l.room) };
    }
    // One frame of the game list, then the game queue the timed texts are posted to.
    std::vector<std::string> Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            tasks->RunFrame();
        // The timed texts are posted to the game queue, so their SendChat calls reach the journal
        // only once it is drained after the frames.
        gameQueue.Drain();
        return journal.Take();
    }
    // The frame numbers (from 1) on which a chat text left.
    std::vector<int> ChatFrames(int n)
    {
        // Runs one frame at a time so each chat call is tied to its frame; a frame that sends two
        // texts is listed twice, as 31 is in the test below.
        std::vector<int> at;
        for (int i = 1; i <= n; ++i)
            for (const std::string& call : Frames(1))
                if (call.rfind("SendChat", 0) == 0)
                    at.push_back(i);
        return at;
    }

    static constexpr AreaLocation kHere { 2, 1, 3, 4 };
    static constexpr AreaLocation kElsewhere { 2, 1, 5, 4 };
    CallJournal journal;
    FakeNet net { &journal };
    CGameCallQueue gameQueue;
    RecordingNotices notices;
    CAreaCtrl area;
    CTaskGameCtrl* task = nullptr;
};

// Both kHere comments go out in the first frame, in the order added and without merging the
// duplicate; the kElsewhere one waits until the place changes and the task runs again.
TEST_F(GameCtrlTaskTest, CommentsWaitForThePartyAtTheirPlaceAndAreShownOnceEach)
{
    task->AddAnnouncement(Key(kHere), "room");
    task->AddAnnouncement(Key(kElsewhere), "floor 5");
    task->AddAnnouncement(Key(kHere), "room");
    Frames(1);
    EXPECT_EQ(notices.sent, (std::vector<std::string> { "room", "room" }));
    Frames(1);
    EXPECT_EQ(notices.sent.size(), 2u);

    // A frozen task takes no step, so the move to kElsewhere sends nothing for three frames.
    task->state = TASK_FROZEN;
    area.SetLocation(kElsewhere);
    Frames(3);
    EXPECT_EQ(notices.sent.size(), 2u);
    task->state = TASK_RUN;
    Frames(1);
    EXPECT_EQ(notices.sent.back(), "floor 5");
    EXPECT_TRUE(task->immediate.empty());
}

TEST_F(GameCtrlTaskTest, TimedTextsForOnePlaceAndTargetLeaveThirtyFramesApart)
{
    for (int i = 0; i < 3; ++i)
        task->AddTimedAnnouncement(Key(kHere), "hello", 30, 2);
    task->AddTimedAnnouncement(Key(kHere), "other target", 30, 3);
    // Three texts for target 2 at one place get countdowns 30, 90 and 210, while the text for
    // target 3 starts its own at 30.
    ASSERT_EQ(task->timed.size(), 4u);
    EXPECT_EQ(task->timed[0].countdown, 30);
    EXPECT_EQ(task->timed[1].countdown, 90);
    EXPECT_EQ(task->timed[2].countdown, 210);
    EXPECT_EQ(task->timed[3].countdown, 30);
    // A text with countdown c leaves on frame c + 1: frame 31 twice (targets 2 and 3), then 91 and
    // 211.
    EXPECT_EQ(ChatFrames(211), (std::vector<int> { 31, 31, 91, 211 }));
}

TEST_F(GameCtrlTaskTest, TextsLeaveWithTheProgramsOwnClientManager)
{
    // The program installs no replacement manager: its own one always exists.
    g_pClientManager = nullptr;
    // With no client manager installed, the comment still reaches the notice sender and the timed
    // text with countdown 1 leaves on the second frame.
    task->AddAnnouncement(Key(kHere), "room");
    task->AddTimedAnnouncement(Key(kHere), "welcome", 1, 4);
    EXPECT_EQ(Frames(2), std::vector<std::string> { "SendChat(4,'welcome')" });
    EXPECT_EQ(notices.sent, std::vector<std::string> { "room" });
}

TEST_F(GameCtrlTaskTest, TimedTextsCountOnlyAtTheirPlaceAndNotWhileFrozen)
{
    task->AddTimedAnnouncement(Key(kElsewhere), "later", 2, 255);
    // The text is keyed for kElsewhere while the party is at kHere, so ten frames leave its
    // countdown at 2.
    Frames(10);
    EXPECT_EQ(task->timed[0].countdown, 2);
    area.SetLocation(kElsewhere);
    task->state = TASK_FROZEN;
    Frames(10);
    EXPECT_EQ(task->timed[0].countdown, 2);
    task->state = TASK_RUN;
    // Back at run, countdown 2 spends two silent frames and the text leaves on the third.
    Frames(2);
    EXPECT_EQ(Frames(1), std::vector<std::string> { "SendChat(255,'later')" });
}

TEST_F(GameCtrlTaskTest, AnAreaWithoutCommentsDropsThemButStillSendsTimedTexts)
{
    // The area's definition as an event group of the place gives it.
    areactl_test::FakeGame areaGame;
    // A definition with number 40 and variant 3; the services that return it are removed again
    // before the task runs.
    AreaDefinition silent;
    silent.word[kDefNumber] = 40;
    silent.word[kDefVariant] = 3;
    areaGame.paramsHere = &silent;
    g_pAreaGameServices = &areaGame;
    ASSERT_NE(area.GetAreaDefinition(40), nullptr);
    g_pAreaGameServices = nullptr;
    task->AddAnnouncement(Key(kHere), "comment");
    // Countdown 0 sends on the first frame, while the comment is discarded rather than kept
    // waiting, so the immediate list ends empty.
    task->AddTimedAnnouncement(Key(kHere), "timed", 0, 255);
    EXPECT_EQ(Frames(1), std::vector<std::string> { "SendChat(255,'timed')" });
    EXPECT_TRUE(notices.sent.empty());
    EXPECT_TRUE(task->immediate.empty());
}

TEST_F(GameCtrlTaskTest, ManyWaitingTextsSaturateTheCountdownInsteadOfWrapping)
{
    for (int i = 0; i < 300; ++i)
        task->AddTimedAnnouncement(Key(kHere), "flood", 30, 1);
    // Starting at 0 also fails on a countdown that wrapped to a negative value; the last of 300
    // texts stops at 32767, the int16_t maximum.
    int16_t previous = 0;
    for (const CTaskGameCtrl::Entry& entry : task->timed) {
        EXPECT_GE(entry.countdown, previous);
        previous = entry.countdown;
    }
    EXPECT_EQ(previous, 32767);
    EXPECT_EQ(ChatFrames(31), std::vector<int> { 31 });
}

TEST_F(GameCtrlTaskTest, AJoinerIsGreetedAtThePartysPlace)
{
    TempDir dir;
    std::vector<std::string> texts(700);
    texts[616] = "From %s";
    WriteTextTable(dir.File("text.bin"), texts);
    CTextTable table;
    ASSERT_EQ(table.Load(dir.File("text.bin")), 1);
    struct Case {
        const char* greeting;
        const char* expected;
    } cases[] = { { "Welcome, traveller", "SendChat(2,'Welcome, traveller')" }, { "", "SendChat(2,'From Veldran')" } };
    for (const Case& c : cases) {
        GetAreaStore()->GetArea()->SetGreeting(c.greeting);
        QueueWelcomeText(2);
        EXPECT_TRUE(Frames(30).empty());
        EXPECT_EQ(Frames(1), std::vector<std::string> { c.expected });
    }
}

} // namespace
} // namespace game_test
