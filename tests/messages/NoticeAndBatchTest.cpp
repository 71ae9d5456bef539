// The notice text (code 503) as the party receives it, and the entry task's hit and status flag
// batches (codes 507 and 508) byte for byte, split when one message cannot hold them.
#include <string>
#include <vector>

#include "data/NGWordList.h"
#include "game/text/ColourCodes.h"
#include "messages/HubFixture.h"
#include "net/messages/EntryBatchSend.h"
#include "net/messages/EventFamily.h"
#include "net/messages/PartyBody.h"
#include "platform/ByteOrder.h"

namespace {

class NoticeAndBatchTest : public MessageHubFixture {
protected:
    NoticeAndBatchTest()
    {
        game.Connect(0, 1);
        game.Connect(1, 2);
        game.Connect(2, 3, false); // joined, not yet in the party
        game.PlaceViewer(4, 3);
    }
    ~NoticeAndBatchTest() override { GetNGWordList().LoadText("0", 1); }

    // The lines of the one 503 sent to the party, or "none" when nothing was sent.
    std::vector<std::string> NoticeLines(const std::string& text)
    {
        net.sent.clear();
        g_pEventHandler->SendNoticeText(text.c_str());
        if (net.sent.empty())
            return { "none" };
        EXPECT_EQ(net.sent.size(), 1u);
        const SentPacket& p = net.sent[0];
        EXPECT_EQ(p.family, MSG_AD_EVENT);
        EXPECT_EQ(p.ids, (std::vector<uint16_t> { 1, 2, 4 }));
        const std::vector<uint8_t>& b = p.body;
        EXPECT_EQ(plat::LoadBe16(b.data()), 503);
        std::vector<std::string> lines;
        size_t at = 3;
        for (int i = 0; i < b[2]; ++i) {
            std::string line(reinterpret_cast<const char*>(b.data() + at));
            at += line.size() + 1;
            lines.push_back(line);
        }
        EXPECT_EQ(at, b.size());
        return lines;
    }
};

TEST_F(NoticeAndBatchTest, NoticeTextsAreCutIntoAtMostThreeLinesOfFortyBytes)
{
    const std::string a40(40, 'a');
    const std::string kana = Sjis("あ");
    const std::string ng = "bad";
    GetNGWordList().LoadText("1\r\nbad", 7);
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        { std::string(45, 'a'), { a40, "aaaaa" } },
        { std::string(39, 'a') + kana + "b", { std::string(39, 'a'), kana + "b" } },
        { "ab\ncd", { "ab", "cd" } },
        { "ab\n", { "ab" } },
        { "#0x#1y#R", { "xy#R" } },
        { "a\nb\nc\nd\ne", { "a", "b", "c" } },
        { std::string(200, 'z'), { std::string(40, 'z'), std::string(40, 'z'), std::string(40, 'z') } },
        { "a bad word", { "a ??? word" } },
        { "#0#1", { "none" } },
        { "", { "none" } },
        // A lead byte with nothing after it is not a character: nothing past it is read.
        { "ab\x82", { "ab" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NoticeLines(c.text), c.lines);
    }
}

// A lead byte right before the terminator is not read as a pair with it: neither the code stripper
// nor the splitter goes past the end of the text.
TEST_F(NoticeAndBatchTest, ALeadByteBeforeTheTerminatorEndsTheText)
{
    const std::string_view text("ab\x82\0#1cd", 8);
    EXPECT_EQ(StripMessageCodes(text, false), "ab\x82");
    EXPECT_EQ(SplitNoticeLines(text), (std::vector<std::string> { "ab" }));
    EXPECT_EQ(SplitNoticeLines(std::string_view("a\x82", 2)), (std::vector<std::string> { "a" }));
}

TEST_F(NoticeAndBatchTest, EveryLineOfAJapaneseNoticeIsWholeCharacters)
{
    std::string text = "a"; // one byte first, so that a lead byte falls on the fortieth column
    for (int i = 0; i < 3; ++i)
        text += Sjis("ようこそ！このエリアは楽しい冒険がいっぱいです。");
    const std::vector<std::string> lines = NoticeLines(text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 39u);
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 40u);
        EXPECT_EQ(Sjis(plat::ToUtf8(line).c_str()), line);
    }
}

TEST_F(NoticeAndBatchTest, FlagBatchesGoToThePartyByteForByte)
{
    CProgramEntryBatchSender sender;
    EXPECT_EQ(g_pEntryBatchSender, &sender);
    sender.SendActionFlagBatch({ { 1, 7 }, { 0x21, 0x20 } });
    sender.SendStatusFlagBatch({ { 0x80, -2 } });
    ASSERT_EQ(net.sent.size(), 2u);
    EXPECT_EQ(net.sent[0].family, MSG_AD_PLAYER_CONTROL);
    EXPECT_EQ(net.sent[0].ids, (std::vector<uint16_t> { 1, 2, 4 }));
    EXPECT_EQ(net.sent[0].body,
        (std::vector<uint8_t> { 0x01, 0xFB, 2, 0x01, 0, 0, 0, 7, 0x21, 0, 0, 0, 0x20 }));
    EXPECT_EQ(net.sent[1].body, (std::vector<uint8_t> { 0x01, 0xFC, 1, 0x80, 0xFF, 0xFF, 0xFF, 0xFE }));
}

TEST_F(NoticeAndBatchTest, ABatchTooLongForOneMessageLeavesInSeveralEachWithItsCount)
{
    CProgramEntryBatchSender sender;
    std::vector<EntryUnit> units;
    for (int i = 0; i < 300; ++i)
        units.push_back({ static_cast<uint8_t>(i), i });
    sender.SendActionFlagBatch(units);
    ASSERT_GE(net.sent.size(), 2u);
    size_t next = 0;
    for (const SentPacket& p : net.sent) {
        ASSERT_LE(p.body.size(), MaxClientBody());
        const size_t n = p.body[2];
        ASSERT_EQ(p.body.size(), 3 + 5 * n);
        for (size_t i = 0; i < n; ++i, ++next)
            EXPECT_EQ(plat::LoadBe32(p.body.data() + 4 + 5 * i), next);
    }
    EXPECT_EQ(next, units.size());
}

} // namespace
