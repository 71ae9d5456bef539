/*
 * A gtest fixture runs one network hub on loopback, built from a per-test `NetConfig`, while a
 * sink records every callback in order. Scripted clients poll the hub while they wait, so hub and
 * clients make progress on one thread. Tests edit `config` before `Start`, which checks it, builds
 * the hub and listens on a system-chosen port; clients are then added with `NewClient` or
 * `Establish`. Time comes from a `TestClock`, installed through `ScopedClock` for the fixture's
 * life and moved with `AdvanceSeconds`.
 */
#pragma once
// A network hub on 127.0.0.1 with a recording sink and a stepped clock, and scripted clients that
// poll the hub while they wait.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "client/ScriptedClient.h"
#include "net/link/NetConfig.h"
#include "net/link/NetEventSink.h"
#include "net/link/NetHub.h"
#include "platform/Time.h"

// One recorded sink callback. `clientId` stays 0xFFFF for ticks and lobby events, and `family` and
// `body` are set only for packets.
struct HubEvent {
    enum Kind {
        kAccept,
        kClosed,
        kPacket,
        kTick,
        kLobbyPacket,
        kLobbyConnected,
        kLobbyConnectFailed,
        kLobbyClosed
    };
    HubEvent(Kind k, uint16_t id = 0xFFFF, uint16_t f = 0, peers::Bytes b = {})
        : kind(k)
        , clientId(id)
        , family(f)
        , body(std::move(b))
    {
    }
    Kind kind;
    uint16_t clientId;
    uint16_t family;
    peers::Bytes body;
};

// Appends an event for every callback in arrival order, then runs an optional hook so a test can
// act inside the callback. Send-blocked calls are only counted, and they fall back to the base
// class decision when no hook is set.
class RecordingSink : public CNetEventSink {
public:
    void OnClientPacket(CClientPacket& packet) override
    {
        // The body is copied out, so the record does not depend on the packet after the callback
        // returns.
        events.push_back({ HubEvent::kPacket, packet.m_clientId, packet.m_family,
            peers::Bytes(packet.Body(), packet.Body() + packet.BodyLength()) });
        if (onPacket)
            onPacket(packet);
    }
    void OnTick() override { events.push_back({ HubEvent::kTick }); }
    void OnLobbyPacket(CPacket& packet) override
    {
        events.push_back({ HubEvent::kLobbyPacket, 0xFFFF, packet.m_family,
            peers::Bytes(packet.Body(), packet.Body() + packet.BodyLength()) });
        if (onLobbyPacket)
            onLobbyPacket(packet);
    }
    bool OnClientAccept(uint16_t id) override
    {
        events.push_back({ HubEvent::kAccept, id });
        // With no hook set, every client is accepted.
        return onAccept ? onAccept(id) : true;
    }
    void OnClientClosed(uint16_t id) override
    {
        events.push_back({ HubEvent::kClosed, id });
        if (onClosed)
            onClosed(id);
    }
    bool OnClientSendBlocked(uint16_t id, mtFrameView* view, uint32_t attempt) override
    {
        ++sendBlocked;
        return onSendBlocked ? onSendBlocked(id, attempt)
                             : CNetEventSink::OnClientSendBlocked(id, view, attempt);
    }
    bool OnLobbySendBlocked(uint32_t user, mtFrameView* view, uint32_t attempt) override
    {
        ++lobbySendBlocked;
        return onLobbySendBlocked ? onLobbySendBlocked(attempt)
                                  : CNetEventSink::OnLobbySendBlocked(user, view, attempt);
    }
    void OnLobbyConnected() override { events.push_back({ HubEvent::kLobbyConnected }); }
    void OnLobbyConnectFailed() override { events.push_back({ HubEvent::kLobbyConnectFailed }); }
    void OnLobbyClosed() override { events.push_back({ HubEvent::kLobbyClosed }); }

    // 0xFFFE is the wildcard because 0xFFFF is the id of events not tied to a client. Passing
    // 0xFFFF counts exactly those events.
    size_t Count(HubEvent::Kind kind, uint16_t id = 0xFFFE) const
    {
        size_t n = 0;
        for (const HubEvent& e : events)
            if (e.kind == kind && (id == 0xFFFE || e.clientId == id))
                ++n;
        return n;
    }
    std::vector<HubEvent> Of(HubEvent::Kind kind) const
    {
        std::vector<HubEvent> out;
        for (const HubEvent& e : events)
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }
    std::vector<uint16_t> AcceptedIds() const
    {
        std::vector<uint16_t> ids;
        // Ids in the order the hub reported the accepts, so `back()` is the newest.
        for (const HubEvent& e : Of(HubEvent::kAccept))
            ids.push_back(e.clientId);
        return ids;
    }

    std::vector<HubEvent> events;
    uint32_t sendBlocked = 0;
    uint32_t lobbySendBlocked = 0;
    std::function<void(CClientPacket&)> onPacket;
    std::function<void(CPacket&)> onLobbyPacket;
    std::function<bool(uint16_t)> onAccept;
    std::function<void(uint16_t)> onClosed;
    std::function<bool(uint16_t, uint32_t)> onSendBlocked;
    std::function<bool(uint32_t)> onLobbySendBlocked;
};

class HubTest : public ::testing::Test {
protected:
    // Tests change the configuration in their constructor or before Start.
    HubTest()
        : clock()
        , scoped(&clock)
    {
        config = DefaultNetConfig();
        config.eventSink = &sink;
        // Most tests keep established clients without a join request; the deadline tests switch it on.
        config.joinDeadline = 0;
    }
    // Clients are dropped first, while the hub that their pump polls still exists.
    ~HubTest() override
    {
        clients.clear();
        DestroyNetHub();
    }

    // Returns false if the configuration is refused or the hub is not built. `Start(false)` builds
    // the hub without a listening socket.
    bool Start(bool listen = true)
    {
        if (!CheckNetConfig(config))
            return false;
        hub = CreateNetHub();
        if (!hub)
            return false;
        // Port 0 lets the system choose the port, which `NewClient` later reads back through
        // `ListenPort`.
        return !listen || hub->Listen(0, "127.0.0.1");
    }

    peers::Pump Pump()
    {
        // The lambda reads `hub` each time it runs, so it must not be called before `Start` has
        // set it.
        return [this] { hub->Poll(); };
    }

    // A client connected to the hub (and, with the cipher on, through the handshake).
    peers::ScriptedClient& NewClient(bool handshake = true)
    {
        clients.push_back(std::make_unique<peers::ScriptedClient>(Pump()));
        peers::ScriptedClient& client = *clients.back();
        EXPECT_TRUE(client.Connect(hub->ListenPort()));
        // Passing `handshake = false` leaves the handshake steps to the test, as the deferral
        // tests need.
        if (handshake && config.clientCipherOn) {
            EXPECT_TRUE(client.Handshake());
        }
        return client;
    }

    // A client accepted by the hub; its id from the sink's accept report.
    peers::ScriptedClient& Establish(uint16_t* id = nullptr)
    {
        // Counting from the accepts seen so far means an earlier client's accept cannot end the
        // wait.
        size_t before = sink.Count(HubEvent::kAccept);
        peers::ScriptedClient& client = NewClient();
        EXPECT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kAccept) > before; }));
        // If the wait timed out, `*id` is left unchanged.
        if (id && sink.Count(HubEvent::kAccept) > before)
            *id = sink.AcceptedIds().back();
        return client;
    }

    bool PollUntil(const std::function<bool()>& done, int timeoutMs = peers::kExpectMs)
    {
        return peers::PumpUntil(done, timeoutMs, Pump());
    }

    // Polls until the hub has taken `count` more frames from the client (they were sent already).
    bool WaitFramesTaken(uint16_t id, uint32_t before, uint32_t count = 1)
    {
        // `FramesTaken` counts cumulatively, so the caller samples `before` ahead of sending.
        return PollUntil([&] { return hub->FramesTaken(id) >= before + count; });
    }

    // A server message to the listed clients.
    void SendToClients(
        std::vector<uint16_t> ids, uint16_t family, const peers::Bytes& body, uint16_t from = 0xFFFF)
    {
        // The packet is borrowed from the hub's pool and returned after the send. `from` defaults
        // to 0xFFFF for a message from the server itself.
        auto* packet = static_cast<CClientPacket*>(hub->ClientPacketPool().Get());
        ASSERT_NE(packet, nullptr);
        packet->m_family = family;
        packet->m_clientId = from;
        packet->BeginWrite().WriteBlock(
            body.data(), static_cast<int32_t>(body.size()), 0, CByteStream::kFromCurrent);
        packet->EndWrite();
        hub->SendToClients(ids.data(), static_cast<uint16_t>(ids.size()), *packet);
        hub->ClientPacketPool().Release(packet);
    }

    // The clock counts milliseconds.
    void AdvanceSeconds(uint32_t seconds) { clock.Advance(seconds * 1000u); }

    // Members are built in declaration order, so `clock` exists before `scoped` takes its address.
    plat::TestClock clock;
    plat::ScopedClock scoped;
    NetConfig config;
    RecordingSink sink;
    // Stays null until `Start` builds the hub.
    CNetHub* hub = nullptr;
    std::vector<std::unique_ptr<peers::ScriptedClient>> clients;
};
