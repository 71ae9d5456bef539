// Loot shares: the split of the shares, their announcement, the item events' share roll with the
// runtime rand and the share report that follows a failed roll.
#include "GameFixture.h"
#include "StubNet.h"

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "area/AreaData.h"
#include "data/TextTable.h"
#include "game/ChatSender.h"
#include "game/MessageSender.h"
#include "game/flow/ItemEventShares.h"
#include "game/flow/ShareReportTask.h"
#include "game/flow/TaskIds.h"
#include "game/players/Player.h"
#include "platform/CRand.h"
#include "platform/Time.h"

namespace game_test {
namespace {

// One recorded chat line; client holds 0xFFFF for party lines.
struct SentChat {
    uint8_t speaker;
    std::string text;
    ChatTarget target;
    uint16_t client;
};

class RecordingChat : public IChatSender {
public:
    void SendChat(uint8_t speaker, const char* text, ChatTarget target, uint16_t client) override
    {
        // Party lines are stored with client 0xFFFF, so a check never depends on the client value
        // passed along with a party line.
        lines.push_back({ speaker, text, target, target == ChatTarget::kParty ? uint16_t { 0xFFFF } : client });
    }
    std::vector<SentChat> lines;
};

// Records the codes sent to one client.
class RecordingCodes : public IGameMessageSender {
public:
    // Any send other than SendCodeTo fails the test at once.
    void BroadcastCode(uint16_t, int16_t) override { ADD_FAILURE(); }
    void BroadcastCodeByte(uint16_t, int16_t, int8_t) override { ADD_FAILURE(); }
    void BroadcastCodeShort(uint16_t, int16_t, int16_t) override { ADD_FAILURE(); }
    void BroadcastIdValues(uint16_t, int16_t, const std::vector<IdValue>&) override { ADD_FAILURE(); }
    void SendCodeToOthers(uint16_t, int16_t, uint16_t) override { ADD_FAILURE(); }
    void SendCodeByteToOthers(uint16_t, int16_t, int8_t, uint16_t) override { ADD_FAILURE(); }
    void SendFamilyTo(uint16_t, uint16_t) override { ADD_FAILURE(); }
    void SendCodeTo(uint16_t family, int16_t code, uint16_t client) override
    {
        // Every code sent to a client must use family 0x7015; the records keep the code and the
        // client in send order.
        EXPECT_EQ(family, 0x7015);
        sent.push_back({ code, client });
    }
    void SendCodeByteTo(uint16_t, int16_t, int8_t, uint16_t) override { ADD_FAILURE(); }
    void SendCodeShortTo(uint16_t, int16_t, int16_t, uint16_t) override { ADD_FAILURE(); }
    std::vector<std::pair<int16_t, uint16_t>> sent;
};

// Three members with the keys 1, 2 and 3, named A, B and C, and a text table of the texts used.
class SharesTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The table covers indices 0 to 579. Only 24, 577, 578 and 579 get text, and "%s" in 579
        // takes the member's name.
        std::vector<std::string> texts(580);
        texts[24] = "SHARE_REPORT";
        texts[577] = "Shares:";
        texts[578] = "You failed.";
        texts[579] = "%s failed.";
        // ctest runs the tests of this file side by side: each writes its own table.
        const std::string path = ::testing::TempDir() + "shares_text_" + std::to_string(getpid()) + "_"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin";
        ASSERT_EQ(WriteTextTable(path, texts), 1);
        ASSERT_EQ(table.Load(path), 1);
        // The file is deleted once loaded; every later lookup uses the table in memory.
        std::remove(path.c_str());
        for (int i = 0; i < 3; ++i)
            AddMember(i);
        // The senders are installed after the members exist, and TearDown clears them before the
        // base TearDown runs.
        g_pChatSender = &chat;
        g_pGameMessageSender = &codes;
        g_pNetServices = &net;
    }
    void TearDown() override
    {
        g_pChatSender = nullptr;
        g_pGameMessageSender = nullptr;
        g_pNetServices = nullptr;
        GameTest::TearDown();
    }
    void AddMember(int i)
    {
        // AddPlayer must return slot i, so members fill slots 0 to 2 with client ids 1 to 3, the
        // keys that Roll and the removals use.
        ASSERT_EQ(clients->AddPlayer(-1, static_cast<uint16_t>(i + 1)), i);
        members[i] = clients->GetConnectedPlayerBySlot(i);
        // One-letter names 'A'+i, so chat lines read A, B and C.
        const char name[2] = { static_cast<char>('A' + i), '\0' };
        members[i]->SetName(name, 1);
        // Activated so the members count for shares, rolls and announcements.
        clients->ActivatePlayer(members[i]);
    }
    void SetCounts(std::array<int32_t, 3> counts, int grade)
    {
        // The grade is stored in the area's editorByte, where ComputeShares reads it; a grade of
        // 200 acts as 4.
        GetAreaStore()->GetArea()->editorByte = static_cast<uint8_t>(grade);
        for (int i = 0; i < 3; ++i)
            members[i]->shareCount = counts[i];
    }
    std::array<float, 3> Shares() const
    {
        return { members[0]->sharePercent, members[1]->sharePercent, members[2]->sharePercent };
    }
    // Seeds the runtime rand so that its next draw modulo 10000 is `wanted`.
    static void SeedForDraw(int wanted)
    {
        // Counts the draws after seed 7 until one modulo 10000 equals wanted, then reseeds and
        // discards that many, so the next rand() call returns that draw.
        plat::srand(7);
        int skip = 0;
        while (plat::rand() % 10000 != wanted)
            ++skip;
        plat::srand(7);
        for (int i = 0; i < skip; ++i)
            plat::rand();
    }
    std::vector<int16_t> Roll(ItemEventKind kind, uint16_t key, std::vector<int16_t> ids = { 5 })
    {
        // Id 0 counts as unusable; the default source list is the single id 5.
        return RollItemEventShare(kind, key, ids, [](int16_t id) { return id != 0; });
    }

    CTextTable table;
    RecordingChat chat;
    RecordingCodes codes;
    StubNet net;
    std::array<CPlayer*, 3> members {};
};

TEST_F(SharesTest, ComputeSharesSplitsWhatTheTopCountsLeave)
{
    struct Case {
        std::array<int32_t, 3> counts;
        int grade;
        std::array<float, 3> shares;
    };
    const Case cases[] = {
        { { 3, 0, 0 }, 0, { 100, 0, 0 } }, // the top takes 150: nothing left
        { { 1, 0, 0 }, 4, { 100, 45, 45 } }, // the top takes 10, the others split 90
        { { 0, 0, 0 }, 2, { 100, 100, 100 } }, // nobody has taken anything
        { { 2, 2, 1 }, 4, { 100, 100, 60 } }, // two tops take 40, the last keeps the rest
        { { 1, 0, 3 }, 1, { 50.0f / 3, 25.0f / 3, 100 } }, // the top takes 75: 2/3 and 1/3 of 25
        { { 1, 0, 0 }, 200, { 100, 45, 45 } }, // a grade beyond 4 counts as 4
    };
    // Each case sets its own counts and grade before ComputeShares, so no result carries over; the
    // top count's holder always reads 100.
    for (const Case& c : cases) {
        SetCounts(c.counts, c.grade);
        clients->ComputeShares();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(Shares()[i], c.shares[i], 1e-4) << "counts " << c.counts[0] << c.counts[1] << c.counts[2]
                                                       << " grade " << c.grade << " player " << i;
    }
}

TEST_F(SharesTest, AddShareCountStartsTheTakerAgain)
{
    // Key 1 is member A: its count restarts at 0 while every other member gains 3 (1 to 4 and 0 to
    // 3).
    SetCounts({ 4, 1, 0 }, 0);
    clients->AddShareCount(1, 3);
    EXPECT_EQ(members[0]->shareCount, 0);
    EXPECT_EQ(members[1]->shareCount, 4);
    EXPECT_EQ(members[2]->shareCount, 3);
}

TEST_F(SharesTest, AnnounceSharesColoursEachMemberInOneSystemLine)
{
    members[0]->sharePercent = 80.0f;
    members[1]->sharePercent = 79.9f;
    members[2]->sharePercent = 29.9f;
    clients->AnnounceShares();
    ASSERT_EQ(chat.lines.size(), 1u);
    EXPECT_EQ(chat.lines[0].speaker, 255);
    EXPECT_EQ(chat.lines[0].target, ChatTarget::kParty);
    EXPECT_EQ(chat.lines[0].text, "Shares: #BA #YB #RC");

    chat.lines.clear();
    for (CPlayer* member : members)
        clients->RemovePlayer(static_cast<uint16_t>(member->member.clientId));
    clients->AnnounceShares();
    EXPECT_TRUE(chat.lines.empty()) << "nobody to hear it";
}

TEST_F(SharesTest, ShareRollComparesTheShareWithOneDraw)
{
    struct Case {
        float share;
        int draw;
        bool enemies, boss;
    };
    // The cases show the rule: an enemy roll passes when draw < share*100, a boss roll when draw
    // <= share*100. With share 45, 4499 passes both, 4500 only the boss and 4501 neither; with
    // share 0 only the boss passes, on draw 0.
    const Case cases[] = {
        { 0, 0, false, true }, { 0, 1, false, false }, { 100, 9999, true, true },
        { 45, 4500, false, true }, { 45, 4499, true, true }, { 45, 4501, false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShareRollPasses(ItemEventKind::kEnemies, c.share, c.draw), c.enemies) << c.share << " " << c.draw;
        EXPECT_EQ(ShareRollPasses(ItemEventKind::kBoss, c.share, c.draw), c.boss) << c.share << " " << c.draw;
    }
}

TEST_F(SharesTest, SourcesAreUsableIdsOnceEachAndAtMostSeventeen)
{
    // Id 0 is dropped and the second 4 is skipped, so 4, 9, 10 ... 24 make up the 17 sources in
    // their original order.
    std::vector<int16_t> ids = { 4, 0, 4, 9 };
    for (int16_t id = 10; id < 40; ++id)
        ids.push_back(id);
    const std::vector<int16_t> sources = SelectItemEventSources(ids, [](int16_t id) { return id != 0; });
    ASSERT_EQ(sources.size(), kMaxItemEventSources);
    EXPECT_EQ(sources[0], 4);
    EXPECT_EQ(sources[1], 9);
    EXPECT_EQ(sources[2], 10);
    EXPECT_EQ(sources.back(), 24);
}

TEST_F(SharesTest, SeededRollsFollowTheShares)
{
    // Counts 1, 0, 0 at grade 4: A holds 100, B and C 45 each.
    struct Case {
        ItemEventKind kind;
        uint16_t key;
        int draw;
        bool passes;
    };
    // Key 2 is B with share 45: draw 4500 fails an enemy roll but passes a boss roll, and 4499
    // passes. Key 1 is A with 100, which passes even on 9999.
    const Case cases[] = {
        { ItemEventKind::kEnemies, 2, 4500, false }, { ItemEventKind::kBoss, 2, 4500, true },
        { ItemEventKind::kEnemies, 2, 4499, true }, { ItemEventKind::kEnemies, 1, 9999, true },
        { ItemEventKind::kBoss, 1, 9999, true },
    };
    for (const Case& c : cases) {
        SetCounts({ 1, 0, 0 }, 4);
        codes.sent.clear();
        chat.lines.clear();
        SeedForDraw(c.draw);
        const std::vector<int16_t> sources = Roll(c.kind, c.key, { 5, 5, 6 });
        // A pass returns the usable sources once each, {5, 5, 6} giving {5, 6}; a failure returns
        // nothing and sends both a code and chat.
        const std::vector<int16_t> expected = c.passes ? std::vector<int16_t> { 5, 6 } : std::vector<int16_t> {};
        EXPECT_EQ(sources, expected) << c.draw;
        EXPECT_EQ(codes.sent.empty(), c.passes) << c.draw;
        EXPECT_EQ(chat.lines.empty(), c.passes) << c.draw;
    }
}

TEST_F(SharesTest, AShareOfNothingPassesOnlyTheBossOnADrawOfZero)
{
    for (int draw : { 0, 1 }) {
        for (ItemEventKind kind : { ItemEventKind::kEnemies, ItemEventKind::kBoss }) {
            // At grade 0, counts of 3, 0 and 0 leave B with a share of 0.
            SetCounts({ 3, 0, 0 }, 0); // B holds 0
            codes.sent.clear();
            SeedForDraw(draw);
            const bool passed = !Roll(kind, 2).empty();
            EXPECT_EQ(passed, kind == ItemEventKind::kBoss && draw == 0) << draw;
        }
    }
}

TEST_F(SharesTest, AFailedEnemyRollAnswersTheSenderTellsTheOthersAndReportsOnce)
{
    plat::TestClock clock;
    plat::ScopedClock useClock(&clock);
    SetCounts({ 3, 0, 0 }, 0);
    // With a share of 0 an enemy roll fails on every draw, so a plain seed is enough.
    plat::srand(1);
    EXPECT_TRUE(Roll(ItemEventKind::kEnemies, 2).empty());
    ASSERT_EQ(codes.sent.size(), 1u);
    // The failed enemy roll answers the sender, client 2, with code 492.
    EXPECT_EQ(codes.sent[0], (std::pair<int16_t, uint16_t> { 492, 2 }));
    // Two lines: "You failed." to the sender and "B failed." to the others, both naming client 2.
    ASSERT_EQ(chat.lines.size(), 2u);
    EXPECT_EQ(chat.lines[0].speaker, 255);
    EXPECT_EQ(chat.lines[0].text, "You failed.");
    EXPECT_EQ(chat.lines[0].target, ChatTarget::kClient);
    EXPECT_EQ(chat.lines[0].client, 2);
    EXPECT_EQ(chat.lines[1].text, "B failed.");
    EXPECT_EQ(chat.lines[1].target, ChatTarget::kOthers);
    EXPECT_EQ(chat.lines[1].client, 2);
    // The failure starts the share report task, which also appears under kTaskIdShareReport.
    ASSERT_NE(g_pTaskShareReport, nullptr);
    EXPECT_EQ(tasks->FindTask(kTaskIdShareReport), g_pTaskShareReport);

    // A second split within the wait joins the same report.
    Roll(ItemEventKind::kBoss, 3);
    chat.lines.clear();
    clock.Advance(1000);
    Frame();
    clock.Advance(1000);
    Frame();
    EXPECT_TRUE(chat.lines.empty()) << "2000 ms is not yet past the wait";
    // One millisecond past 2000 posts a single line (A at 100 as #B, B and C at 0 as #R) and ends
    // the task; 5000 ms more bring no second report.
    clock.Advance(1);
    Frame();
    ASSERT_EQ(chat.lines.size(), 1u);
    EXPECT_EQ(chat.lines[0].text, "Shares: #BA #RB #RC");
    EXPECT_EQ(g_pTaskShareReport, nullptr);
    clock.Advance(5000);
    Frame();
    EXPECT_EQ(chat.lines.size(), 1u);
}

TEST_F(SharesTest, AFailedBossRollTellsOnlyTheSender)
{
    SetCounts({ 3, 0, 0 }, 0);
    // Draw 1 fails a boss roll at share 0, since only draw 0 passes.
    SeedForDraw(1);
    EXPECT_TRUE(Roll(ItemEventKind::kBoss, 3).empty());
    ASSERT_EQ(codes.sent.size(), 1u);
    // A boss failure uses code 493, and both its lines go only to client 3.
    EXPECT_EQ(codes.sent[0], (std::pair<int16_t, uint16_t> { 493, 3 }));
    ASSERT_EQ(chat.lines.size(), 2u);
    EXPECT_EQ(chat.lines[1].text, "C failed.");
    for (const SentChat& line : chat.lines)
        EXPECT_EQ(std::make_pair(line.target, line.client), std::make_pair(ChatTarget::kClient, uint16_t { 3 }));
}

TEST_F(SharesTest, APassedRollWithoutSourcesIsRefusedAndNoPlayerGetsNothing)
{
    // With every count at 0 each share is 100, so these rolls pass, yet with no usable id they are
    // refused with 492 and 493, with no chat and no report task.
    SetCounts({ 0, 0, 0 }, 0);
    EXPECT_TRUE(Roll(ItemEventKind::kEnemies, 1, { 0, 0 }).empty());
    EXPECT_TRUE(Roll(ItemEventKind::kBoss, 1, {}).empty());
    ASSERT_EQ(codes.sent.size(), 2u);
    EXPECT_EQ(codes.sent[0], (std::pair<int16_t, uint16_t> { 492, 1 }));
    EXPECT_EQ(codes.sent[1], (std::pair<int16_t, uint16_t> { 493, 1 }));
    EXPECT_TRUE(chat.lines.empty());
    EXPECT_EQ(g_pTaskShareReport, nullptr);

    // Key 9 matches no active player, so nothing at all is sent.
    EXPECT_TRUE(Roll(ItemEventKind::kEnemies, 9).empty()) << "no active player of that key";
    EXPECT_EQ(codes.sent.size(), 2u);
}

TEST_F(SharesTest, TheShareReportAnnouncesOnlyToAParty)
{
    plat::TestClock clock;
    plat::ScopedClock useClock(&clock);
    // Two members stay: the report announces after the wait, but only with the socket open.
    clients->RemovePlayer(3);
    // With the socket task off, the report runs out after 2001 ms without a line. With it on, two
    // creations still yield only one line.
    net.socketTask = false;
    CreateShareReportTask();
    clock.Advance(2001);
    Frame();
    EXPECT_TRUE(chat.lines.empty());
    net.socketTask = true;
    CreateShareReportTask();
    CreateShareReportTask();
    clock.Advance(2001);
    Frame();
    EXPECT_EQ(chat.lines.size(), 1u);

    // One member: the report ends without a word.
    chat.lines.clear();
    // With one member left the report ends silently and clears its pointer.
    clients->RemovePlayer(2);
    CreateShareReportTask();
    clock.Advance(2001);
    Frame();
    EXPECT_TRUE(chat.lines.empty());
    EXPECT_EQ(g_pTaskShareReport, nullptr);

    // The last member leaves during the wait: it ends at once.
    CreateShareReportTask();
    // The last member leaves during the wait, and the next frame ends the report without waiting
    // out the time.
    clients->RemovePlayer(1);
    Frame();
    EXPECT_EQ(g_pTaskShareReport, nullptr);
    EXPECT_TRUE(chat.lines.empty());
}

} // namespace
} // namespace game_test
