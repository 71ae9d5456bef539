// Arbitrary bytes from one client through the network hub: before the handshake, as a raw stream
// after it, or as envelopes holding arbitrary messages. The hub must neither crash nor disturb
// the other client, which must still send and receive after every input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "client/ScriptedClient.h"
#include "net/link/NetConfig.h"
#include "net/link/NetEventSink.h"
#include "net/link/NetHub.h"
#include "platform/Time.h"

namespace {

class FuzzSink : public CNetEventSink {
public:
    void OnClientPacket(CClientPacket& packet) override
    {
        if (packet.m_clientId == goodId) {
            lastGoodFamily = packet.m_family;
            ++goodPackets;
            return;
        }
        // Read the fuzzed body the way a message handler would; running out of bytes throws.
        if (packet.m_family & 1) {
            int64_t value = 0;
            packet.ReadI64(value);
        }
        if (packet.m_family & 2) {
            std::string text;
            packet.BeginRead().ReadString(text);
            packet.EndRead();
        }
    }
    void OnLobbyPacket(CPacket&) override { }

    uint16_t goodId = 0xFFFF;
    uint16_t lastGoodFamily = 0;
    uint32_t goodPackets = 0;
};

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "hub fuzz: %s\n", what);
        std::abort();
    }
}

class Harness {
public:
    Harness()
        : m_scoped(&m_clock)
    {
        NetConfig config = DefaultNetConfig();
        config.eventSink = &m_sink;
        config.joinDeadline = 0;
        Check(CheckNetConfig(config), "configuration");
        m_hub = CreateNetHub();
        Check(m_hub && m_hub->Listen(0, "127.0.0.1"), "hub");
        m_good = std::make_unique<peers::ScriptedClient>(Pump());
        Check(m_good->Connect(m_hub->ListenPort()) && m_good->Handshake(), "good client handshake");
        Check(peers::PumpUntil([&] { return m_hub->GetClientState(0) == CNetHub::ClientEnciphered; },
                  peers::kExpectMs, Pump()),
            "good client accepted");
        m_sink.goodId = 0;
    }

    peers::Pump Pump()
    {
        return [this] { m_hub->Poll(); };
    }

    void Run(const uint8_t* data, size_t size)
    {
        uint8_t mode = size ? data[0] % 3 : 0;
        peers::Bytes rest(data + (size ? 1 : 0), data + size);
        {
            peers::ScriptedClient fuzz(Pump());
            Check(fuzz.Connect(m_hub->ListenPort()), "fuzz client connect");
            if (mode != 0) {
                Check(fuzz.Handshake(), "fuzz client handshake");
            }
            if (mode == 2) {
                // Chunks of [length][message bytes], each sealed in a valid envelope.
                size_t at = 0;
                while (at < rest.size()) {
                    size_t length = rest[at++];
                    if (length > rest.size() - at)
                        length = rest.size() - at;
                    peers::Bytes message(rest.begin() + static_cast<std::ptrdiff_t>(at),
                        rest.begin() + static_cast<std::ptrdiff_t>(at + length));
                    at += length;
                    if (!fuzz.SendFrame(peers::WireWriter().U16(48).Raw(fuzz.Session().Seal(message)).Take()))
                        break;
                }
            } else if (!rest.empty()) {
                fuzz.SendRaw(rest);
            }
            for (int i = 0; i < 8; ++i)
                m_hub->Poll();
        }
        // The fuzz client has gone; its slot is cleaned up within a few polls.
        Check(peers::PumpUntil(
                  [&] {
                      for (uint16_t id = 1; id < m_hub->Capacity(); ++id)
                          if (m_hub->GetClientState(id) != CNetHub::ClientIdle)
                              return false;
                      return true;
                  },
                  peers::kExpectMs, Pump()),
            "fuzz client cleaned up");
        // Drain what the good client was told (client-left notices are acknowledged on the way).
        peers::ClientMessage m;
        while (m_good->Receive(m, 1) == peers::LinkResult::kGot) { }
        Check(m_hub->GetClientState(0) == CNetHub::ClientEnciphered, "good client still established");

        uint32_t before = m_sink.goodPackets;
        ++m_round;
        Check(m_good->Send(0x7001, { static_cast<uint8_t>(m_round) }), "good client send");
        Check(peers::PumpUntil([&] { return m_sink.goodPackets == before + 1; }, peers::kExpectMs, Pump()),
            "good client message arrives");
        auto* packet = static_cast<CClientPacket*>(m_hub->ClientPacketPool().Get());
        Check(packet != nullptr, "a packet is free");
        packet->m_family = 0x1000;
        uint16_t id = 0;
        m_hub->SendToClients(&id, 1, *packet);
        m_hub->ClientPacketPool().Release(packet);
        Check(m_good->ReceiveFamily(0x1000, m) == peers::LinkResult::kGot, "good client receives");
    }

private:
    plat::TestClock m_clock;
    plat::ScopedClock m_scoped;
    FuzzSink m_sink;
    CNetHub* m_hub = nullptr;
    std::unique_ptr<peers::ScriptedClient> m_good;
    uint32_t m_round = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    harness.Run(data, size);
    return 0;
}
