// The lobby client: the bodies of its messages against the test lobby, the reply dispatcher and
// the lobby's clock.
#include "LobbyFixture.h"

#include "area/VisitorLog.h"

#include <cstdlib>
#include <ctime>
#include <functional>

using peers::Bytes;
using peers::LobbyMessage;
using peers::WireWriter;

namespace {

// The lobby id the client holds in the body test; every body that starts with a U16 lobby id
// carries this value.
constexpr uint16_t kLobbyId = 0x0BCD;

// Builds the expected body of one 0x7887 message: the lobby id, the sent server name, the category
// number and name, the two words the fixture gives every hall-of-fame entry, the category's
// measure and a trailing zero.
Bytes Bestable(uint16_t category, const char* name, uint32_t measure)
{
    return WireWriter()
        .U16(kLobbyId)
        .Text(FixtureArea::SentServerName())
        .U16(category)
        .Text(name)
        .U32(0x01020304)
        .U32(0x05060708)
        .U32(measure)
        .U32(0)
        .Take();
}

} // namespace

TEST_F(LobbyFixture, EveryOutgoingBodyMatchesItsGolden)
{
    ASSERT_TRUE(ConnectLink());
    // Setting kJoined by hand lets the listing messages (status pair, best records) go out; the
    // next test shows they are refused without it.
    client.lobbyId = kLobbyId;
    client.replyFlags |= CLobbyClient::kJoined;
    area.info.selectionBusy = true;
    // The fixture fills the whole 64-byte field with no NUL and writes "PASTEND" after it, so a
    // body that read past the field would differ from this string.
    const std::string server = FixtureArea::SentServerName();
    struct Case {
        const char* what;
        std::function<bool()> send;
        std::vector<std::pair<uint16_t, Bytes>> expected;
    };
    // A case with several expected messages must see them in this order. In "best records",
    // category 1 offered with 12000 goes out as 9999, and category 3 ("Busy", 12000) likewise,
    // while "Deep" sends 44 and "Fine" 91.
    const std::vector<Case> cases = {
        { "version", [&] { return client.SendVersion(); }, { { 0x78AB, WireWriter().U16(0x7431).Take() } } },
        { "hello", [&] { return client.SendHello(); }, { { 0x7000, WireWriter().U16(0x7431).Take() } } },
        { "register", [&] { return client.Register(); },
            { { 0x785B, WireWriter().Text(server).Text("ruzu").U16(103).Take() } } },
        { "address", [&] { return client.SendAddress(); },
            { { 0x7013, WireWriter().U8(1).U8(0).U8(0).U8(0x7F).U16(task->Hub()->ListenPort()).Take() } } },
        { "lobby id", [&] { return client.SendLobbyId(); }, { { 0x78AE, WireWriter().U16(kLobbyId).Take() } } },
        { "announce", [&] { return client.AnnounceArea(); },
            { { 0x7011,
                WireWriter().Text(server).Text("a ??? name").U16(12).U16(3).U8(3).U16(kLobbyId)
                    .U32(0xAABBCCDD).U32(0x11223344).Take() } } },
        { "join", [&] { return client.SendJoin(); }, { { 0x7016, WireWriter().U16(0x7431).Take() } } },
        { "server name", [&] { return client.SendServerName(); }, { { 0x7873, WireWriter().Text(server).Take() } } },
        { "ping", [&] { return client.Ping(); }, { { 0x78A7, WireWriter().Text(server).Take() } } },
        { "status pair", [&] { return client.SendStatusPair(); },
            { { 0x741D, WireWriter().U16(kLobbyId).U16(2).Take() },
                { 0x780C,
                    WireWriter().U16(kLobbyId).Text(server).Text("a ??? name").U16(12).U16(3).U8(3)
                        .U32(0xAABBCCDD).U32(0x11223344).Take() } } },
        { "best records", [&] { return client.SendBestRecords(); },
            { { 0x7881,
                  WireWriter().U16(kLobbyId).Text(server).U32(0x01020304).U32(0x05060708).Text("Best")
                      .U16(30).U16(9999).U16(77).Take() },
                { 0x7887, Bestable(1, "Deep", 44) }, { 0x7887, Bestable(2, "Busy", 9999) },
                { 0x7887, Bestable(3, "Fine", 91) } } },
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.send()) << c.what;
        // Next skips the keep-alive families 0x0002 and 49, so the loop compares only messages the
        // send produced.
        for (const auto& [family, body] : c.expected) {
            LobbyMessage m;
            ASSERT_TRUE(Next(m)) << c.what;
            EXPECT_EQ(m.family, family) << c.what;
            EXPECT_EQ(m.body, body) << c.what << " " << std::hex << family;
        }
    }

    // A clean name goes out as it is, and without password or busy selection the flags are 0.
    area.info = { "clean name", 7, false, false, { 1, 2 } };
    // The clean name passes the NG list unchanged, and with both flags false the flags byte is 0.
    ASSERT_TRUE(client.SendAreaStatus());
    LobbyMessage m;
    ASSERT_TRUE(Next(m));
    EXPECT_EQ(m.body, WireWriter().U16(kLobbyId).Text(server).Text("clean name").U16(7).U16(3).U8(0).U32(1).U32(2).Take());
}

// Before kJoined is set, the three listing sends return false and write nothing to the link.
TEST_F(LobbyFixture, ListingMessagesWaitForTheJoinAndHelloGoesOnce)
{
    ASSERT_TRUE(ConnectLink());
    EXPECT_FALSE(client.SendStatusPair());
    EXPECT_FALSE(client.SendAreaStatus());
    EXPECT_FALSE(client.SendBestRecords());

    // The hello is the first message the lobby hears: none of the refused ones went before it.
    ASSERT_TRUE(client.SendHello());
    LobbyMessage m;
    ASSERT_TRUE(Next(m));
    // The hello is the first message read, so none of the three refused sends reached the lobby.
    EXPECT_EQ(m.family, 0x7000) << "a listing message went before the join";
    ASSERT_TRUE(lobby.Send(0x7001, {}));
    // Only after the 0x7001 reply sets kHelloAccepted does SendHello refuse a second hello.
    ASSERT_TRUE(PumpUntil([&] { return (client.replyFlags & CLobbyClient::kHelloAccepted) != 0; }));
    EXPECT_FALSE(client.SendHello());
    // The answer to a ping sent after it comes next: the second hello never went.
    ASSERT_TRUE(lobby.Send(0x40, WireWriter().U16(7).Take()));
    ASSERT_TRUE(Next(m));
    EXPECT_EQ(m.family, 0x41) << "the hello went twice";
}

TEST_F(LobbyFixture, PingIsAnsweredWithItsValue)
{
    ASSERT_TRUE(ConnectLink());
    // The answer repeats the ping's U16; a ping with an empty body is answered with 0.
    const std::vector<std::pair<Bytes, Bytes>> cases = {
        { WireWriter().U16(1234).Take(), WireWriter().U16(1234).Take() },
        { {}, WireWriter().U16(0).Take() },
    };
    for (const auto& [ping, answer] : cases) {
        ASSERT_TRUE(lobby.Send(0x40, ping));
        LobbyMessage m;
        ASSERT_TRUE(Next(m));
        EXPECT_EQ(m.family, 0x41);
        EXPECT_EQ(m.body, answer);
    }
}

TEST_F(LobbyFixture, ClosedLinkClearsTheReplyFlagsAndDisconnectSaysGoodbye)
{
    ASSERT_TRUE(ConnectLink());
    client.replyFlags |= CLobbyClient::kJoined;
    // Disconnect clears every reply flag, sends 0x7019 with an empty body and closes the link.
    client.Disconnect();
    EXPECT_EQ(client.replyFlags, 0u);
    LobbyMessage m;
    ASSERT_TRUE(Next(m));
    EXPECT_EQ(m.family, 0x7019);
    EXPECT_TRUE(m.body.empty());
    EXPECT_TRUE(lobby.WaitClosed());

    // A second link that the lobby drops.
    peers::TestLobby second(Frame());
    ASSERT_TRUE(second.Listen(0));
    ASSERT_TRUE(client.Connect("127.0.0.1", second.Port()));
    ASSERT_TRUE(second.Accept());
    ASSERT_TRUE(second.AnswerHandshake());
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected(); }));
    client.replyFlags |= CLobbyClient::kJoined;
    // A link dropped by the lobby, not the client, also clears the flags, seen on a later frame.
    second.Drop();
    EXPECT_TRUE(PumpUntil([&] { return client.replyFlags == 0; }));
}

// Each reply family is checked against the flag, the refusal and the two fields it changes. For
// example, 0x7014 with a two-byte body moves lobbyId to 0x78B4, but with one byte leaves it at
// 0x777; 0x78B0 sets resultCode to 0x78B0 with no body; 0x7003, 0x7006, 0x700B and 0x7016 change
// nothing.
TEST(LobbyReplies, EachFamilySetsItsFlagAndCode)
{
    FixtureArea area;
    CLobbyClient client(area);
    enum Field { kNone, kHello, kRegister, kAddress, kJoin, kVersion, kLobbyIdField };
    struct Case {
        uint16_t family;
        Bytes body;
        uint32_t flag;
        Field refusal;
        uint16_t code; // the result code after the reply (starting from 0x5555)
        uint16_t lobbyId; // the lobby id after the reply (starting from 0x0777)
    };
    const Bytes code = WireWriter().U16(0x78B4).Take();
    const Bytes one = { 0x12 };
    const std::vector<Case> cases = {
        { 0x7001, {}, CLobbyClient::kHelloAccepted, kNone, 0x5555, 0x777 },
        { 0x7002, {}, 0, kHello, 0x5555, 0x777 },
        { 0x7014, code, CLobbyClient::kAddressAccepted, kNone, 0x5555, 0x78B4 },
        { 0x7014, one, CLobbyClient::kAddressAccepted, kNone, 0x5555, 0x777 },
        { 0x7015, code, 0, kAddress, 0x78B4, 0x777 },
        { 0x7017, {}, CLobbyClient::kJoined, kNone, 0x5555, 0x777 },
        { 0x7018, code, 0, kJoin, 0x78B4, 0x777 },
        { 0x785C, {}, CLobbyClient::kRegistered, kNone, 0x5555, 0x777 },
        { 0x785D, code, 0, kRegister, 0x78B4, 0x777 },
        { 0x785D, one, 0, kRegister, 0x5555, 0x777 },
        { 0x78AC, {}, CLobbyClient::kVersionAccepted, kNone, 0x5555, 0x777 },
        { 0x78AD, code, 0, kVersion, 0x78B4, 0x777 },
        { 0x78AD, one, 0, kNone, 0x5555, 0x777 },
        { 0x78AF, {}, CLobbyClient::kLobbyIdAccepted, kNone, 0x5555, 0x777 },
        { 0x78B0, {}, 0, kLobbyIdField, 0x78B0, 0x777 },
        { 0x7003, code, 0, kNone, 0x5555, 0x777 },
        { 0x7006, code, 0, kNone, 0x5555, 0x777 },
        { 0x700B, code, 0, kNone, 0x5555, 0x777 },
        { 0x7016, code, 0, kNone, 0x5555, 0x777 },
    };
    for (const Case& c : cases) {
        // ResetState before each case so a flag or refusal from the previous case cannot carry
        // into this one.
        client.ResetState();
        // Start values that no reply sends, so any write to resultCode or lobbyId shows in the
        // checks.
        client.resultCode = 0x5555;
        client.lobbyId = 0x777;
        client.HandleReply(c.family, c.body.data(), static_cast<uint32_t>(c.body.size()));
        SCOPED_TRACE(testing::Message() << std::hex << c.family << " body " << c.body.size());
        EXPECT_EQ(client.replyFlags, c.flag);
        EXPECT_EQ(client.helloRefused, c.refusal == kHello);
        EXPECT_EQ(client.registerRefused, c.refusal == kRegister);
        EXPECT_EQ(client.addressRefused, c.refusal == kAddress);
        EXPECT_EQ(client.joinRefused, c.refusal == kJoin);
        EXPECT_EQ(client.versionRefused, c.refusal == kVersion);
        EXPECT_EQ(client.lobbyIdRefused, c.refusal == kLobbyIdField);
        EXPECT_EQ(client.connectFailed, 0);
        EXPECT_EQ(client.resultCode, c.code);
        EXPECT_EQ(client.lobbyId, c.lobbyId);
    }
}

TEST(LobbyClock, ServerSecondsAdvanceWithTheLocalTickAlsoAcrossTheWrap)
{
    // UTC makes a local-time conversion inside the client agree with gmtime_r below.
    setenv("TZ", "UTC", 1);
    tzset();
    FixtureArea area;
    CLobbyClient client(area);
    const uint32_t seconds = 1700000000u;
    // From 0xFFFFF000, adding 5500 ms wraps the 32-bit tick to 1404; the server time must still
    // move forward by 5 seconds.
    for (uint32_t start : { 1000u, 0xFFFFF000u }) {
        plat::TestClock clock(start);
        plat::ScopedClock scoped(&clock);
        const Bytes body = WireWriter().U32(seconds).Take();
        client.HandleReply(0x78A8, body.data(), static_cast<uint32_t>(body.size()));
        clock.Advance(5500);
        std::tm got = client.GetServerTime();
        // 5500 ms counts as five whole seconds; the half second is not rounded up.
        std::time_t expected = seconds + 5;
        std::tm want {};
        gmtime_r(&expected, &want);
        EXPECT_EQ(timegm(&got), timegm(&want)) << std::hex << start;
    }
}

// The time zone for as long as the object lives; the one before comes back after it.
class ScopedTimeZone {
public:
    // Keeps the earlier TZ value, if any, for the destructor to restore.
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* before = std::getenv("TZ"))
            m_before = before;
        setenv("TZ", zone, 1);
        // tzset makes the C library read the changed TZ at once.
        tzset();
    }
    ~ScopedTimeZone()
    {
        // With no TZ saved, the destructor removes the variable instead of setting it.
        if (m_before.empty())
            unsetenv("TZ");
        else
            setenv("TZ", m_before.c_str(), 1);
        tzset();
    }

private:
    std::string m_before;
};

// A visit takes its day and time from the lobby once the lobby told its time; before that, and once
// the lobby client is gone, from the machine (the lobby's clock would say 1970, the machine's later
// than 2000).
TEST(LobbyClock, VisitsAreStampedWithTheLobbysClockOnceItToldItsTime)
{
    ScopedTimeZone utc("UTC");
    plat::TestClock clock(1000);
    plat::ScopedClock scoped(&clock);
    FixtureArea area;
    CVisitorLog log;
    {
        CLobbyClient client(area);
        // Before any 0x78A8 reply the server clock falls back to the machine's, so the year is
        // past 2000.
        EXPECT_GT(GetServerClockNow().year, 2000) << "the lobby has not told its time";
        const Bytes body = WireWriter().U32(946782245u).Take(); // 2000-01-02 03:04:05
        client.HandleReply(0x78A8, body.data(), static_cast<uint32_t>(body.size()));
        // One minute on the test clock turns 03:04:05 into 03:05:05, so the entry is stamped
        // minute 5.
        clock.Advance(60000);
        log.RecordVisitNow(VisitorInfo {});
        ASSERT_EQ(log.Days().size(), 1u);
        const CVisitorDay& day = *log.Days()[0];
        EXPECT_EQ(day.year, 2000);
        EXPECT_EQ(day.month, 1);
        EXPECT_EQ(day.day, 2);
        ASSERT_EQ(day.entries.size(), 1u);
        EXPECT_EQ(day.entries[0].hour, 3);
        EXPECT_EQ(day.entries[0].minute, 5) << "a minute after the lobby's time came";
    }
    // With the client destroyed, the server clock falls back to the machine's again.
    EXPECT_GT(GetServerClockNow().year, 2000) << "the lobby client is gone";
}
