// The network configuration checks and the hub's creation rules.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "net/link/NetConfig.h"
#include "net/link/NetHub.h"
#include "platform/CRand.h"

namespace {

// Ignores both packet callbacks; the hub only needs some sink to be set before it will build. The
// other callbacks keep the `CNetEventSink` behaviour.
class NullSink : public CNetEventSink {
public:
    void OnClientPacket(CClientPacket&) override { }
    void OnLobbyPacket(CPacket&) override { }
};

// Calls `DestroyNetHub` when the test's scope ends, so a test leaves no hub behind even when an
// ASSERT returns early.
struct Released {
    ~Released() { DestroyNetHub(); }
};

// The defaults with a sink attached. `HubWithoutSinkIsNotBuilt` shows that `CreateNetHub` refuses
// a configuration that has no sink.
NetConfig Defaults(CNetEventSink* sink)
{
    NetConfig config = DefaultNetConfig();
    config.eventSink = sink;
    return config;
}

} // namespace

TEST(NetConfigTest, DefaultFrameSizes)
{
    NetConfig config = DefaultNetConfig();
    // With the cipher on, a client frame is 12 bytes over 1024 and a lobby frame is 10 bytes over
    // 256.
    EXPECT_EQ(ClientMaxFrame(config), 1036u);
    EXPECT_EQ(LobbyMaxFrame(config), 266u);
    config.clientCipherOn = 0;
    config.lobbyCipherOn = 0;
    EXPECT_EQ(ClientMaxFrame(config), 1024u);
    EXPECT_EQ(LobbyMaxFrame(config), 256u);
    // A large peer key makes the handshake answer the larger frame.
    config = DefaultNetConfig();
    config.clientMaxMessage = 8;
    // An 8-byte message alone would give 8 + 12 = 20. The handshake answer needs RoundUp8(42) + 2
    // = 48 + 2 = 50, so the larger value wins.
    EXPECT_EQ(ClientMaxFrame(config), RoundUp8(16 + 16 + 10) + 2);
}

TEST(NetConfigTest, ReceiveSizeMustHoldTheLargestFrame)
{
    Released guard;
    NullSink sink;
    NetConfig config = Defaults(&sink);
    // The largest client frame is 1036, yet 1037 is refused and 1038 is accepted. The receive ring
    // must exceed the frame by at least two bytes.
    config.clientRecvSize = 1037;
    EXPECT_FALSE(CheckNetConfig(config));
    config.clientRecvSize = 1038;
    EXPECT_TRUE(CheckNetConfig(config));
    // An accepted configuration stays in use and refuses a second check, so it must be released
    // before the lobby size is tried.
    ReleaseNetConfig();
    // The lobby gets the same margin over its 266-byte frame: 267 is refused and 268 is accepted.
    config.lobbyRecvSize = 267;
    EXPECT_FALSE(CheckNetConfig(config));
    config.lobbyRecvSize = 268;
    EXPECT_TRUE(CheckNetConfig(config));
}

TEST(NetConfigTest, RefusedConfigurations)
{
    NullSink sink;
    // Each case changes one field of the defaults, and each must fail the check.
    const std::pair<const char*, std::function<void(NetConfig&)>> cases[] = {
        { "no client capacity", [](NetConfig& c) { c.clientCapacity = 0; } },
        { "capacity reaching the server id", [](NetConfig& c) { c.clientCapacity = 0xFFFF; } },
        { "no client message", [](NetConfig& c) { c.clientMaxMessage = 0; } },
        { "client frame too large", [](NetConfig& c) { c.clientMaxMessage = 0xFFF0; } },
        { "no lobby message", [](NetConfig& c) { c.lobbyMaxMessage = 0; } },
        { "lobby frame too large", [](NetConfig& c) { c.lobbyMaxMessage = 0xFFF0; } },
        { "client send ring too small", [](NetConfig& c) { c.clientSendSize = 1037; } },
        { "lobby send ring too small", [](NetConfig& c) { c.lobbySendSize = 267; } },
        { "client fixed key missing", [](NetConfig& c) { c.clientFixedKey = nullptr; } },
        { "client fixed key empty", [](NetConfig& c) { c.clientFixedKeyLength = 0; } },
        { "client send key empty", [](NetConfig& c) { c.clientSendKeyLength = 0; } },
        { "client peer key capacity 0", [](NetConfig& c) { c.clientPeerKeyCapacity = 0; } },
        { "lobby fixed key missing", [](NetConfig& c) { c.lobbyFixedKey = nullptr; } },
        { "lobby send key empty", [](NetConfig& c) { c.lobbySendKeyLength = 0; } },
        { "lobby peer key capacity 0", [](NetConfig& c) { c.lobbyPeerKeyCapacity = 0; } },
    };
    for (const auto& [name, change] : cases) {
        NetConfig config = Defaults(&sink);
        change(config);
        EXPECT_FALSE(CheckNetConfig(config)) << name;
        // A refused check must not leave an accepted configuration behind.
        EXPECT_EQ(AcceptedNetConfig(), nullptr) << name;
    }
    // Without the cipher the key fields are not needed.
    NetConfig plain = Defaults(&sink);
    plain.clientCipherOn = plain.lobbyCipherOn = 0;
    plain.clientFixedKey = plain.lobbyFixedKey = nullptr;
    EXPECT_TRUE(CheckNetConfig(plain));
    // This test has no `Released` guard, so the accepted plain configuration is freed here for the
    // tests that follow.
    ReleaseNetConfig();
}

TEST(NetConfigTest, OneHubAtATimeAndAgainAfterDestruction)
{
    Released guard;
    NullSink sink;
    NetConfig config = Defaults(&sink);
    // A hub is built only from a configuration that passed `CheckNetConfig`.
    EXPECT_EQ(CreateNetHub(), nullptr) << "no accepted configuration";
    ASSERT_TRUE(CheckNetConfig(config));
    EXPECT_FALSE(CheckNetConfig(config)) << "the accepted configuration is in use";
    CNetHub* hub = CreateNetHub();
    ASSERT_NE(hub, nullptr);
    // Creation publishes the hub through the global `g_netHub`, and a second creation fails while
    // it exists.
    EXPECT_EQ(g_netHub, hub);
    EXPECT_EQ(CreateNetHub(), nullptr);
    DestroyNetHub();
    EXPECT_EQ(g_netHub, nullptr);
    // After destruction the same configuration passes the check again and a new hub can be built.
    ASSERT_TRUE(CheckNetConfig(config));
    EXPECT_NE(CreateNetHub(), nullptr);
}

TEST(NetConfigTest, HubWithoutSinkIsNotBuilt)
{
    Released guard;
    NetConfig config = DefaultNetConfig();
    ASSERT_TRUE(CheckNetConfig(config));
    // The check accepts a configuration without a sink, and only the build refuses it.
    EXPECT_EQ(CreateNetHub(), nullptr);
    // The failed build released the configuration again.
    EXPECT_EQ(AcceptedNetConfig(), nullptr);
}

TEST(NetConfigTest, EachHubSeedsTheSharedRandAndALaterSeedStillHolds)
{
    Released guard;
    NullSink sink;
    NetConfig config = Defaults(&sink);
    // Eight values from the process-wide `plat::rand`, which the hub shares with the test.
    auto draw = [] {
        std::vector<int> values;
        for (int i = 0; i < 8; ++i)
            values.push_back(plat::rand());
        return values;
    };
    // Both start from the same known state, so only the hubs' seeding can tell them apart.
    std::vector<std::vector<int>> drawn;
    for (int round = 0; round < 2; ++round) {
        // Each round reseeds to 1 before the build. If the hub did not reseed, both draws would be
        // equal.
        plat::srand(1);
        ASSERT_TRUE(CheckNetConfig(config));
        ASSERT_NE(CreateNetHub(), nullptr);
        drawn.push_back(draw());
        DestroyNetHub();
    }
    EXPECT_NE(drawn[0], drawn[1]);

    ASSERT_TRUE(CheckNetConfig(config));
    ASSERT_NE(CreateNetHub(), nullptr);
    // A seed set after the hub exists is not overridden: the draw matches the plain sequence from
    // seed 1.
    plat::srand(1);
    // The runtime formula from seed 1.
    EXPECT_EQ(draw(), (std::vector<int>{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358}));
}
