// The peers' link library on its own: its cipher against nettle, the checksum, framing, and two
// peer sessions talking to each other through the handshake, envelopes and a key refresh.
#include <gtest/gtest.h>
#include <nettle/blowfish.h>

#include <random>
#include <thread>

#include "link/Blowfish.h"
#include "link/Framing.h"
#include "link/PeerSocket.h"
#include "link/Session.h"
#include "link/Wire.h"

using peers::Bytes;

namespace {

// nettle loads each half big-endian; the link loads it little-endian, so each half is reversed.
Bytes NettleEncrypt(const Bytes& key, Bytes data)
{
    blowfish_ctx ctx;
    blowfish_set_key(&ctx, key.size(), key.data());
    // Handles only whole eight-byte blocks, so the data length must be a multiple of eight; the
    // test below passes 64 bytes.
    for (size_t at = 0; at < data.size(); at += 8) {
        uint8_t block[8];
        // Index (i / 4) * 4 + 3 - i % 4 maps i = 0..3 to bytes 3..0 and i = 4..7 to bytes 7..4.
        // Each four-byte half is reversed while the two halves keep their places, and the
        // write-back below uses the same map, so the result returns in the link's byte order.
        for (int i = 0; i < 8; ++i)
            block[i] = data[at + (i / 4) * 4 + 3 - i % 4];
        blowfish_encrypt(&ctx, 8, block, block);
        for (int i = 0; i < 8; ++i)
            data[at + (i / 4) * 4 + 3 - i % 4] = block[i];
    }
    return data;
}

// Keeps the low byte of each 32-bit draw; with the fixed seed below, every run sees the same keys
// and data.
Bytes RandomBytes(std::mt19937& rng, size_t n)
{
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<uint8_t>(rng());
    return b;
}

} // namespace

TEST(PeersBlowfish, MatchesNettleWithHalvesSwapped)
{
    std::mt19937 rng(7);
    // Key lengths run from eight bytes, through odd sizes, up to 56, the longest Blowfish key.
    for (size_t keyLength : {8u, 10u, 16u, 33u, 56u}) {
        Bytes key = RandomBytes(rng, keyLength);
        Bytes data = RandomBytes(rng, 64);
        peers::Blowfish cipher(key);
        Bytes mine = data;
        cipher.Encrypt(mine);
        EXPECT_EQ(mine, NettleEncrypt(key, data)) << "key length " << keyLength;
        // Decrypt reports success, and the round trip must give back the original 64 bytes.
        ASSERT_TRUE(cipher.Decrypt(mine));
        EXPECT_EQ(mine, data);
    }
}

TEST(PeersBlowfish, PadsAndRefusesRaggedCiphertext)
{
    peers::Blowfish cipher(Bytes{1, 2, 3});
    Bytes nine(9, 0x55);
    // Nine bytes are padded up to the next multiple of eight, 16, before they are enciphered.
    cipher.Encrypt(nine);
    EXPECT_EQ(nine.size(), 16u);
    Bytes ragged(12, 0);
    // Twelve bytes are not whole blocks, so decryption refuses them; Rekey refuses an empty key.
    EXPECT_FALSE(cipher.Decrypt(ragged));
    EXPECT_FALSE(cipher.Rekey({}));
}

TEST(PeersWire, ChecksumOfFiveBytes)
{
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(peers::LinkChecksum(bytes, 5), 0x0607);
    // An empty range gives a checksum of zero.
    EXPECT_EQ(peers::LinkChecksum(bytes, 0), 0);
}

TEST(PeersWire, ReaderStopsAtTheEnd)
{
    Bytes b = peers::WireWriter().U16(0x1234).Text("ab").Take();
    peers::WireReader r(b);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_EQ(r.Text(), "ab");
    EXPECT_TRUE(r.ok());
    // Reading past the end does not throw here; the overrun shows only as ok() turning false.
    r.U8();
    EXPECT_FALSE(r.ok());
}

TEST(PeersFraming, SplitFeedAndBrokenLengths)
{
    Bytes stream = peers::MakeFrame({1, 2, 3});
    Bytes second = peers::MakeFrame({9});
    stream.insert(stream.end(), second.begin(), second.end());
    peers::FrameReader reader(16);
    Bytes payload;
    // Feeding one byte at a time makes the reader keep partial frames across calls. Both frames
    // then come out in order, and a third call finds nothing whole.
    for (uint8_t byte : stream)
        reader.Feed(&byte, 1);
    ASSERT_EQ(reader.Next(payload), peers::FrameReader::kFrame);
    EXPECT_EQ(payload, (Bytes{1, 2, 3}));
    ASSERT_EQ(reader.Next(payload), peers::FrameReader::kFrame);
    EXPECT_EQ(payload, (Bytes{9}));
    EXPECT_EQ(reader.Next(payload), peers::FrameReader::kNeedMore);

    // A header with length zero and one with 17, one past the limit of 16 given to the reader, are
    // both broken instead of waiting for more bytes.
    for (Bytes bad : {Bytes{0, 0}, Bytes{0, 17}}) {
        peers::FrameReader r(16);
        r.Feed(bad.data(), bad.size());
        EXPECT_EQ(r.Next(payload), peers::FrameReader::kBroken);
    }
}

class PeersSessionTest : public ::testing::Test {
protected:
    // Both sessions share the fixed key and hold different 16-byte own keys, so after the
    // handshake each side's peer key can be told apart.
    peers::LinkSession client{peers::DefaultFixedKey(), Bytes(16, 0xC1)};
    peers::LinkSession server{peers::DefaultFixedKey(), Bytes(16, 0x5E)};

    // Request, answer and confirmation must go in this order, each built from the step before;
    // each ASSERT here returns only from this helper.
    void Handshake()
    {
        Bytes answer, confirmation;
        ASSERT_TRUE(server.TakeRequest(client.MakeRequest(), answer));
        ASSERT_TRUE(client.TakeAnswer(answer, confirmation));
        ASSERT_TRUE(server.TakeConfirmation(confirmation));
    }
};

TEST_F(PeersSessionTest, HandshakeThenEnvelopesBothWays)
{
    Handshake();
    // Each side learned the other's own key through the handshake.
    EXPECT_EQ(server.PeerKey(), client.OwnKey());
    EXPECT_EQ(client.PeerKey(), server.OwnKey());
    Bytes out;
    ASSERT_TRUE(server.Open(client.Seal({0x70, 0x01, 0xAA}), out));
    EXPECT_EQ(out, (Bytes{0x70, 0x01, 0xAA}));
    // An empty payload still seals, and it opens to an empty result.
    ASSERT_TRUE(client.Open(server.Seal({}), out));
    EXPECT_TRUE(out.empty());
}

TEST_F(PeersSessionTest, ReplayRefusedAndRefreshRestartsSequences)
{
    Handshake();
    Bytes first = client.Seal({1});
    Bytes out;
    ASSERT_TRUE(server.Open(first, out));
    // Opening the same envelope twice is refused, so a received envelope is accepted once.
    EXPECT_FALSE(server.Open(first, out));

    Bytes fresh(16, 0x77);
    // The refresh notice is an ordinary envelope sealed under the old key: a U16 family code
    // followed by the new key.
    Bytes notice = client.Seal(peers::WireWriter().U16(peers::kFamilyNewKey).Raw(fresh).Take());
    ASSERT_TRUE(server.Open(notice, out));
    // The client switches only after sealing the notice, so the server can still open the notice
    // with the old key.
    client.SwitchOwnKey(fresh);
    // The first two bytes, the family code, are cut off, and the rest is taken as the peer's new
    // key.
    ASSERT_TRUE(server.TakeNewPeerKey(Bytes(out.begin() + 2, out.end())));
    // Switching the own key restarts the send sequence, and the server must accept the next
    // envelope under the new key.
    EXPECT_EQ(client.sendSequence, 1u);
    ASSERT_TRUE(server.Open(client.Seal({2}), out));
    // An empty key and a 17-byte key are both refused.
    EXPECT_FALSE(server.TakeNewPeerKey({}));
    EXPECT_FALSE(server.TakeNewPeerKey(Bytes(17, 1)));
}

TEST_F(PeersSessionTest, TamperedHandshakeRefused)
{
    Bytes request = client.MakeRequest();
    // Flipping one bit of the request makes the server refuse it.
    request[3] ^= 0x01;
    Bytes answer;
    EXPECT_FALSE(server.TakeRequest(request, answer));

    // The own key is the same but the fixed key differs, and the request is still refused, so the
    // fixed key takes part in the check.
    peers::LinkSession other{"another key", Bytes(16, 0xC1)};
    EXPECT_FALSE(server.TakeRequest(other.MakeRequest(), answer));
}

TEST(PeersSocket, FramesOverLoopback)
{
    peers::PeerListener listener;
    // Port 0 lets the system choose a free port, which Port() reads back.
    ASSERT_TRUE(listener.Listen(0));
    peers::PeerSocket client;
    ASSERT_TRUE(client.Connect(listener.Port()));
    peers::PeerSocket server = listener.Accept();
    ASSERT_TRUE(server.IsOpen());
    ASSERT_TRUE(client.SendFrame({5, 6, 7}));
    Bytes got;
    ASSERT_EQ(server.RecvFrame(got), peers::PeerSocket::kGot);
    EXPECT_EQ(got, (Bytes{5, 6, 7}));
    // A frame that has only partly come: the receive times out keeping the part, and once the rest
    // comes that frame is the next one received, whole, and not the first one again.
    const Bytes later = peers::MakeFrame({8, 9});
    ASSERT_TRUE(client.SendRaw(later.data(), 3));
    // Only three bytes of the frame have been sent, so this bounded receive times out.
    EXPECT_EQ(server.RecvFrame(got, 20), peers::PeerSocket::kTimeout);
    ASSERT_TRUE(client.SendRaw(later.data() + 3, later.size() - 3));
    ASSERT_EQ(server.RecvFrame(got), peers::PeerSocket::kGot);
    EXPECT_EQ(got, (Bytes{8, 9}));
    client.Close();
    // Once the client closes, the server side sees the close.
    EXPECT_TRUE(server.WaitClosed());
}
