// The program's cipher manager and cipher table against the test peers' independent library.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "link/Session.h"
#include "link/Wire.h"
#include "net/link/ClientKeySender.h"
#include "net/link/Packet.h"
#include "net/link/PacketPool.h"
#include "net/link/CipherTable.h"
#include "net/socket/LinkKey.h"
#include "support/BuildPaths.h"

using peers::Bytes;

namespace {

// The managers' largest message, which is also the size of the receive buffers. The full-length
// message in the first interop test fits exactly.
constexpr uint16_t kMaxMessage = 1024;

// Takes the string's bytes with no terminator.
Bytes Key(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A program-side link end built from the manager alone (the lobby link's arrangement).
struct ProgramEnd {
    // The manager keeps the addresses of these three ciphers, so a ProgramEnd must stay where it
    // was built. A copy would point at the original's ciphers.
    CBlockCipher64 fixed, send, peer;
    mtCipherManager manager;
    Bytes sendKey;

    explicit ProgramEnd(Bytes key) : sendKey(std::move(key))
    {
        // A missing profile file gives the built-in key, as the link-key test shows, so both sides
        // start from the same fixed key.
        Bytes fixedKey = Key(GetLinkKey("no-such-profile.ini"));
        EXPECT_TRUE(fixed.Init(static_cast<uint16_t>(fixedKey.size())));
        EXPECT_TRUE(fixed.SetKey(fixedKey.data(), static_cast<uint16_t>(fixedKey.size())));
        EXPECT_TRUE(send.Init(16));
        EXPECT_TRUE(send.SetKey(sendKey.data(), static_cast<uint16_t>(sendKey.size())));
        EXPECT_TRUE(peer.Init(16));
        EXPECT_TRUE(manager.Init(&fixed, &send, &peer, 16, 16, kMaxMessage));
    }
};

Bytes Seal(mtCipherManager& manager, const Bytes& message)
{
    // The 16 bytes beyond the largest message leave room for what the envelope adds and for
    // padding.
    Bytes out(kMaxMessage + 16);
    uint32_t n = static_cast<uint32_t>(out.size());
    EXPECT_TRUE(manager.Encipher(message.data(), static_cast<uint32_t>(message.size()), out.data(), n));
    out.resize(n);
    return out;
}

bool Open(mtCipherManager& manager, const Bytes& envelope, Bytes& message)
{
    message.assign(kMaxMessage, 0);
    uint32_t n = kMaxMessage;
    bool ok = manager.Decipher(envelope.data(), static_cast<uint32_t>(envelope.size()), message.data(), n);
    message.resize(ok ? n : 0);
    return ok;
}

} // namespace

TEST(NetLinkInterop, ProgramAnswersAPeerClient)
{
    ProgramEnd server(Bytes(16, 0x3C));
    // The answer carries this sequence, and the client then records 40, one less, as its last
    // received.
    server.manager.m_sendSequence = 41; // the shared sequence the answer tells the client
    // The client's own key is 12 bytes, shorter than the 16-byte peer capacity the server set up.
    peers::LinkSession client(peers::DefaultFixedKey(), Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    Bytes request = client.MakeRequest();
    Bytes answer(64);
    uint32_t n = 64;
    ASSERT_TRUE(server.manager.AnswerRequest(request.data(), static_cast<uint32_t>(request.size()), answer.data(), n));
    answer.resize(n);
    Bytes confirmation;
    ASSERT_TRUE(client.TakeAnswer(answer, confirmation));
    EXPECT_EQ(client.PeerKey(), server.sendKey);
    EXPECT_EQ(client.lastReceived, 40u);
    ASSERT_TRUE(server.manager.CheckConfirmation(confirmation.data(), static_cast<uint32_t>(confirmation.size())));

    Bytes message;
    ASSERT_TRUE(Open(server.manager, client.Seal({0x70, 0x05, 'h', 'i'}), message));
    EXPECT_EQ(message, (Bytes{0x70, 0x05, 'h', 'i'}));
    ASSERT_TRUE(client.Open(Seal(server.manager, {0xFF, 0xFF, 0x70, 0x06}), message));
    EXPECT_EQ(message, (Bytes{0xFF, 0xFF, 0x70, 0x06}));
    // A message of exactly the maximum length goes through in one envelope.
    Bytes full(kMaxMessage, 0x5A);
    ASSERT_TRUE(client.Open(Seal(server.manager, full), message));
    EXPECT_EQ(message, full);

    // The client refreshes its key with family 49 under the old one.
    Bytes fresh(16, 0xE7);
    // The body is the family 49 as two bytes followed by the raw new key, sealed under the
    // client's old key. Adding 2 below skips the family and leaves only the key.
    ASSERT_TRUE(Open(server.manager, client.Seal(peers::WireWriter().U16(49).Raw(fresh).Take()), message));
    ASSERT_TRUE(server.manager.InstallPeerKey(message.data() + 2, static_cast<uint32_t>(message.size() - 2)));
    client.SwitchOwnKey(fresh);
    ASSERT_TRUE(Open(server.manager, client.Seal({0x70, 0x07}), message));
}

TEST(NetLinkInterop, ProgramRequestsFromAPeerLobby)
{
    ProgramEnd program(Bytes(16, 0x77));
    peers::LinkSession lobby(peers::DefaultFixedKey(), Bytes(16, 0x11));
    // The program should record 499 as its last received value, one below the lobby's next
    // sequence.
    lobby.sendSequence = 500;
    Bytes request(64);
    uint32_t n = 64;
    ASSERT_TRUE(program.manager.MakeRequest(request.data(), n));
    request.resize(n);
    // Making the request leaves the program's send sequence at 1.
    EXPECT_EQ(program.manager.m_sendSequence, 1u);
    Bytes answer;
    ASSERT_TRUE(lobby.TakeRequest(request, answer));
    Bytes confirmation(64);
    n = 64;
    ASSERT_TRUE(program.manager.ConfirmAnswer(answer.data(), static_cast<uint32_t>(answer.size()), confirmation.data(), n));
    confirmation.resize(n);
    EXPECT_EQ(program.manager.m_lastReceived, 499u);
    ASSERT_TRUE(lobby.TakeConfirmation(confirmation));

    Bytes message;
    ASSERT_TRUE(lobby.Open(Seal(program.manager, {0x00, 0x02}), message));
    ASSERT_TRUE(Open(program.manager, lobby.Seal({0x01, 0x10, 0x00}), message));
    EXPECT_EQ(message, (Bytes{0x01, 0x10, 0x00}));
    Bytes replay = lobby.Seal({0x01});
    ASSERT_TRUE(Open(program.manager, replay, message));
    // The second time, the same envelope's sequence is no longer above the last one received.
    EXPECT_FALSE(Open(program.manager, replay, message));

    // A lobby that echoes another key is refused.
    ProgramEnd other(Bytes(16, 0x78));
    n = 64;
    Bytes unused(64);
    EXPECT_FALSE(other.manager.ConfirmAnswer(answer.data(), static_cast<uint32_t>(answer.size()), unused.data(), n));
}

namespace {

// Stands in for the network hub: two enciphered clients, each a peer session.
class FakeHub : public IClientKeySender {
public:
    CPacketPool pool;
    std::vector<uint16_t> enciphered;
    std::vector<std::pair<std::vector<uint16_t>, Bytes>> sent; // recipients and serialised message
    CClientCipherTable* table = nullptr;

    CPacketPool& ClientPacketPool() override { return pool; }
    // The count is in and out: it holds the room in ids before the call and the number written
    // after it.
    void GetEncipheredClients(uint16_t* ids, uint16_t& count) override
    {
        uint16_t n = 0;
        for (uint16_t id : enciphered)
            if (n < count)
                ids[n++] = id;
        count = n;
    }
    // The packet is serialised once and sealed once with manager 0, using the table's shared
    // sequence. The advanced sequence is written back to the table, and one envelope is recorded
    // for every recipient. Both clients opening it below shows that one envelope serves them all.
    void SendToClients(const uint16_t* ids, uint16_t count, CClientPacket& packet) override
    {
        Bytes buffer(kMaxMessage);
        CNetOutStream out;
        out.Open(buffer.data(), kMaxMessage);
        packet.Serialise(out);
        buffer.resize(out.Position());
        mtCipherManager* m = table->GetManager(0);
        m->m_sendSequence = table->m_sharedSendSequence;
        Bytes envelope = Seal(*m, buffer);
        table->m_sharedSendSequence = m->m_sendSequence;
        sent.emplace_back(std::vector<uint16_t>(ids, ids + count), envelope);
    }
};

} // namespace

TEST(NetClientCipherTable, InitRefusalsAndPlainFamilies)
{
    Bytes fixed = Key(BuiltInLinkKey());
    CClientCipherTable table;
    // Refused: a null fixed key, then a send key length of 0, then a count of 0.
    EXPECT_FALSE(table.Init(5, nullptr, 10, 16, 16, kMaxMessage, nullptr, 0));
    CClientCipherTable t2;
    EXPECT_FALSE(t2.Init(5, fixed.data(), 10, 0, 16, kMaxMessage, nullptr, 0));
    CClientCipherTable t3;
    EXPECT_FALSE(t3.Init(0, fixed.data(), 10, 16, 16, kMaxMessage, nullptr, 0));

    // The plain list is given out of order. Lookups only test membership, so 0x7002, which lies
    // between listed values, is not plain.
    const uint16_t plain[] = {0x7030, 0x7001, 0x7003};
    ASSERT_TRUE(table.Init(5, fixed.data(), 10, 16, 16, kMaxMessage, plain, 3));
    EXPECT_TRUE(table.IsPlainFamily(0x7001));
    EXPECT_FALSE(table.IsPlainFamily(0x7002));
    EXPECT_TRUE(table.IsPlainFamily(0x7030));
    EXPECT_FALSE(table.IsPlainFamily(0x7031));
    EXPECT_FALSE(table.IsPlainFamily(2));
    // A count of 5 gives managers for ids 0 to 4.
    ASSERT_NE(table.GetManager(4), nullptr);
    EXPECT_EQ(table.GetManager(5), nullptr); // slot for id == count exists, empty
    EXPECT_EQ(table.GetManager(6), nullptr);
    testing::internal::CaptureStdout();
    // An id past the table is refused, and the refusal prints one line.
    EXPECT_FALSE(table.register_cipher_manager(6, table.GetManager(0)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[mpsMultiCipherManager_Table] register_cipher_manager: bad id\n\n");
    CClientCipherTable t4;
    ASSERT_TRUE(t4.Init(5, fixed.data(), 10, 16, 16, kMaxMessage, nullptr, 0));
    EXPECT_FALSE(t4.IsPlainFamily(0x7001));

    // Two tables draw different send keys from the system's random source.
    Bytes a(16), b(16);
    uint16_t la = 16, lb = 16;
    ASSERT_TRUE(table.SendCipher().GetKey(a.data(), la));
    ASSERT_TRUE(t4.SendCipher().GetKey(b.data(), lb));
    EXPECT_NE(a, b);
}

TEST(NetClientCipherTable, RefreshReachesPeerClientsUnderTheOldKey)
{
    Bytes fixed = Key(GetLinkKey("no-such-profile.ini"));
    CClientCipherTable table;
    ASSERT_TRUE(table.Init(2, fixed.data(), static_cast<uint16_t>(fixed.size()), 16, 16, kMaxMessage, nullptr, 0));
    FakeHub hub;
    hub.table = &table;
    ASSERT_TRUE(hub.pool.Init(2));
    ASSERT_TRUE(hub.pool.Fill(2, kMaxMessage, true));

    std::vector<peers::LinkSession> clients;
    for (uint16_t id = 0; id < 2; ++id) {
        clients.emplace_back(peers::DefaultFixedKey(), Bytes(16, static_cast<uint8_t>(0xA0 + id)));
        mtCipherManager* m = table.GetManager(id);
        // Each manager starts from the shared sequence before answering, so every client learns
        // the same next sequence.
        m->m_sendSequence = table.m_sharedSendSequence;
        Bytes request = clients[id].MakeRequest(), answer(64), confirmation;
        uint32_t n = 64;
        ASSERT_TRUE(m->AnswerRequest(request.data(), static_cast<uint32_t>(request.size()), answer.data(), n));
        answer.resize(n);
        ASSERT_TRUE(clients[id].TakeAnswer(answer, confirmation));
        ASSERT_TRUE(m->CheckConfirmation(confirmation.data(), static_cast<uint32_t>(confirmation.size())));
        hub.enciphered.push_back(id);
    }
    // The shared sequence is put at its top bit, and both the table's and manager 1's refresh
    // flags are raised, so the test can check that all of them are cleared.
    table.m_sharedSendSequence = 0x80000000u;
    table.m_refreshRequested = 1;
    table.GetManager(1)->m_refreshNeeded = 1;

    Bytes oldKey(16);
    uint16_t length = 16;
    ASSERT_TRUE(table.SendCipher().GetKey(oldKey.data(), length));
    // One message under the old key reaches both clients. Then the key changes, the shared
    // sequence restarts at 1 and the flags clear.
    table.RefreshSendKey(hub);
    ASSERT_EQ(hub.sent.size(), 1u);
    EXPECT_EQ(hub.sent[0].first, (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(table.m_sharedSendSequence, 1u);
    EXPECT_EQ(table.m_refreshRequested, 0);
    EXPECT_EQ(table.GetManager(1)->m_refreshNeeded, 0);
    EXPECT_EQ(hub.pool.Top(), 1); // the packet went back to the pool

    Bytes newKey(16);
    length = 16;
    ASSERT_TRUE(table.SendCipher().GetKey(newKey.data(), length));
    EXPECT_NE(newKey, oldKey);
    for (auto& client : clients) {
        Bytes message;
        ASSERT_TRUE(client.Open(hub.sent[0].second, message));
        peers::WireReader r(message);
        // The opened message is 0xFFFF, then the family 49, then the new 16-byte key.
        EXPECT_EQ(r.U16(), 0xFFFF);
        EXPECT_EQ(r.U16(), 49);
        EXPECT_EQ(r.Raw(16), newKey);
        ASSERT_TRUE(client.TakeNewPeerKey(newKey));
    }
    // Sequence 1 under the new key reaches both clients.
    uint16_t ids[] = {0, 1};
    // A packet of family 0x7040 is sent through the hub at shared sequence 1, under the new key.
    CClientPacket* packet = static_cast<CClientPacket*>(hub.pool.Get());
    packet->m_family = 0x7040;
    hub.SendToClients(ids, 2, *packet);
    hub.pool.Release(packet);
    for (auto& client : clients) {
        Bytes message;
        ASSERT_TRUE(client.Open(hub.sent[1].second, message));
        EXPECT_EQ(message, (Bytes{0xFF, 0xFF, 0x70, 0x40}));
    }
}

TEST(NetClientCipherTable, RefreshWithoutAPacketKeepsTheOldKey)
{
    Bytes fixed = Key(BuiltInLinkKey());
    CClientCipherTable table;
    ASSERT_TRUE(table.Init(1, fixed.data(), 10, 16, 16, kMaxMessage, nullptr, 0));
    FakeHub hub;
    hub.table = &table;
    // The pool is set up but never filled, so the refresh finds no packet. The key, the sequence
    // and the sent list all stay as they were.
    ASSERT_TRUE(hub.pool.Init(1));
    hub.enciphered = {0};
    table.m_sharedSendSequence = 77;
    Bytes before(16), after(16);
    uint16_t length = 16;
    ASSERT_TRUE(table.SendCipher().GetKey(before.data(), length));
    table.RefreshSendKey(hub);
    ASSERT_TRUE(table.SendCipher().GetKey(after.data(), length));
    EXPECT_EQ(before, after);
    EXPECT_EQ(table.m_sharedSendSequence, 77u);
    EXPECT_TRUE(hub.sent.empty());

    // With no enciphered client the key changes without a message.
    hub.enciphered.clear();
    // The refresh sends nothing, yet still installs a new key and restarts the sequence at 1.
    table.RefreshSendKey(hub);
    ASSERT_TRUE(table.SendCipher().GetKey(after.data(), length));
    EXPECT_NE(before, after);
    EXPECT_EQ(table.m_sharedSendSequence, 1u);
}

TEST(NetLinkKey, ProfileSettingWithTheBuiltInDefault)
{
    EXPECT_EQ(GetLinkKey("no-such-profile.ini"), "mirovPaleq");
    std::string path = std::string(BinaryDir()) + "/net_linkkey_profile.ini";
    {
        std::ofstream f(path);
        f << "[veldran]\nlink_key = OtherSecret\n";
    }
    EXPECT_EQ(GetLinkKey(path), "OtherSecret");
    {
        std::ofstream f(path);
        // A setting with an empty value falls back to the built-in default.
        f << "[VELDRAN]\nLINK_KEY=\n";
    }
    EXPECT_EQ(GetLinkKey(path), "mirovPaleq");
    // Removes the profile file written in the binary's directory.
    std::remove(path.c_str());
}
