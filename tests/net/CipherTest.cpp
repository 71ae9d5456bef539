// The block cipher against nettle, the key holder, the checksum and the cipher manager's rules.
#include <gtest/gtest.h>
#include <nettle/blowfish.h>

#include <cstring>
#include <random>
#include <vector>

#include "net/socket/BlockCipher64.h"
#include "net/socket/CipherManager.h"

using Bytes = std::vector<uint8_t>;

namespace {

// nettle loads each half big-endian, the link little-endian: each half's bytes are reversed.
Bytes NettleEncrypt(const Bytes& key, Bytes data)
{
    // Each 8-byte block is reordered, enciphered by nettle and reordered back, so the result is in
    // the order the link uses. Callers pass whole blocks (96, 16 or 8 bytes), because the loop
    // reads up to at + 7.
    blowfish_ctx ctx;
    blowfish_set_key(&ctx, key.size(), key.data());
    for (size_t at = 0; at < data.size(); at += 8) {
        uint8_t block[8];
        // The index (i / 4) * 4 + 3 - i % 4 gives 3, 2, 1, 0 for i = 0..3 and 7, 6, 5, 4 for i =
        // 4..7. For example, i = 5 gives 4 + 3 - 1 = 6. The mapping is its own inverse, so the
        // same formula puts the bytes back after the cipher.
        for (int i = 0; i < 8; ++i)
            block[i] = data[at + (i / 4) * 4 + 3 - i % 4];
        blowfish_encrypt(&ctx, 8, block, block);
        for (int i = 0; i < 8; ++i)
            data[at + (i / 4) * 4 + 3 - i % 4] = block[i];
    }
    return data;
}

// Keeps the low 8 bits of each draw. The fixed seed at the call site makes every run use the same
// keys and data.
Bytes Random(std::mt19937& rng, size_t n)
{
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<uint8_t>(rng());
    return b;
}

// A capacity of 0 sizes the key buffer to the key itself. The checks use EXPECT rather than
// ASSERT, so a failed set-up is still reported and a cipher is still returned.
std::unique_ptr<CBlockCipher64> Keyed(const Bytes& key, uint16_t capacity = 0)
{
    auto cipher = std::make_unique<CBlockCipher64>();
    EXPECT_TRUE(cipher->Init(capacity ? capacity : static_cast<uint16_t>(key.size())));
    EXPECT_TRUE(cipher->SetKey(key.data(), static_cast<uint16_t>(key.size())));
    return cipher;
}

} // namespace

TEST(NetBlockCipher, KnownAnswersAgainstNettle)
{
    std::mt19937 rng(2024);
    // The lengths run from 8 to 56 and include 10 and 31, which are not multiples of 4.
    for (size_t keyLength : {8u, 10u, 16u, 31u, 56u}) {
        Bytes key = Random(rng, keyLength);
        Bytes plain = Random(rng, 96);
        auto cipher = Keyed(key);
        Bytes out(96);
        // The capacity is in and out: it holds the output room before the call and the written
        // length after it.
        uint32_t capacity = 96;
        ASSERT_TRUE(cipher->Encipher(plain.data(), 96, out.data(), capacity));
        EXPECT_EQ(out, NettleEncrypt(key, plain)) << "key length " << keyLength;
        Bytes back(96);
        capacity = 96;
        ASSERT_TRUE(cipher->Decipher(out.data(), 96, back.data(), capacity));
        EXPECT_EQ(back, plain);
    }
    // The fixed key the links use by default, in place.
    Bytes key = {'m', 'i', 'r', 'o', 'v', 'P', 'a', 'l', 'e', 'q'};
    auto cipher = Keyed(key);
    Bytes data = {1, 2, 3, 4, 5, 6, 7, 8};
    Bytes expected = NettleEncrypt(key, data);
    uint32_t capacity = 8;
    // The input and output pointers are the same, so this checks that the block cipher can work in
    // place.
    ASSERT_TRUE(cipher->Encipher(data.data(), 8, data.data(), capacity));
    EXPECT_EQ(data, expected);
}

TEST(NetBlockCipher, CapacityRules)
{
    auto cipher = Keyed({1, 2, 3, 4});
    Bytes nine(9, 0xAB), out(16, 0xEE);
    uint32_t capacity = 15;
    // Nine bytes round up to two blocks (16 bytes), so 15 bytes of room is refused.
    EXPECT_FALSE(cipher->Encipher(nine.data(), 9, out.data(), capacity));
    capacity = 16;
    ASSERT_TRUE(cipher->Encipher(nine.data(), 9, out.data(), capacity));
    EXPECT_EQ(capacity, 16u);
    Bytes padded = nine;
    padded.resize(16, 0);
    // The zero-padded nettle result matches, which shows that the seven filler bytes after the
    // ninth are zeros.
    EXPECT_EQ(out, NettleEncrypt({1, 2, 3, 4}, padded));
    capacity = 8;
    ASSERT_TRUE(cipher->Encipher(nine.data(), 8, out.data(), capacity));
    EXPECT_EQ(capacity, 8u);

    capacity = 16;
    // A length of 12 is not a whole number of blocks, so the decipher is refused. The next call is
    // refused because 16 bytes do not fit in a capacity of 8.
    EXPECT_FALSE(cipher->Decipher(out.data(), 12, out.data(), capacity));
    capacity = 8;
    EXPECT_FALSE(cipher->Decipher(out.data(), 16, out.data(), capacity));
    EXPECT_FALSE(cipher->Encipher(nine.data(), 9, nullptr, capacity));
}

TEST(NetBlockCipher, KeyHolderRules)
{
    CBlockCipher64 cipher;
    EXPECT_FALSE(cipher.Init(0));
    ASSERT_TRUE(cipher.Init(4));
    const uint8_t key[5] = {9, 8, 7, 6, 5};
    // The key of 5 bytes is longer than the 4 given to Init.
    EXPECT_FALSE(cipher.SetKey(key, 5));
    EXPECT_FALSE(cipher.SetKey(key, 0)); // an empty key never reaches the schedule
    uint32_t capacity = 8;
    uint8_t block[8] = {};
    EXPECT_FALSE(cipher.Encipher(block, 8, block, capacity)); // no key yet
    ASSERT_TRUE(cipher.SetKey(key, 3));

    uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    uint16_t length = 2;
    EXPECT_FALSE(cipher.GetKey(out, length));
    EXPECT_EQ(out[0], 0xEE); // nothing copied
    length = 4;
    // The length goes in as the room (4) and comes back as the key's length (3).
    ASSERT_TRUE(cipher.GetKey(out, length));
    EXPECT_EQ(length, 3);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{9, 8, 7}));
}

TEST(NetEnvelopeChecksum, FoldsFourByteGroups)
{
    const uint8_t five[] = {1, 2, 3, 4, 5};
    // Bytes at the same place in each four-byte group are XORed, giving g0..g3, and the checksum
    // is (g1 ^ g3) << 8 | (g0 ^ g2). For {1, 2, 3, 4, 5}: g0 = 1 ^ 5 = 4, g1 = 2, g2 = 3, g3 = 4,
    // so the result is (2 ^ 4) << 8 | (4 ^ 3) = 0x0607.
    EXPECT_EQ(EnvelopeChecksum(five, 5), 0x0607);
    const uint8_t eight[] = {0x10, 0x20, 0x30, 0x40, 0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(EnvelopeChecksum(eight, 8), ((0x22 ^ 0x44) << 8) | (0x11 ^ 0x33));
    // A length of zero gives 0, even with a valid pointer.
    EXPECT_EQ(EnvelopeChecksum(eight, 0), 0);
}

namespace {

// Two link ends built from the program's own manager: "req" asks, "ans" answers.
struct ManagerPair {
    // Both ends share this fixed key, and the handshake messages are enciphered with it. The two
    // send keys differ (0x21 and 0x42), so an echoed key shows which end it came from.
    std::unique_ptr<CBlockCipher64> fixed = Keyed({'m', 'i', 'r', 'o', 'v', 'P', 'a', 'l', 'e', 'q'});
    std::unique_ptr<CBlockCipher64> reqSend = Keyed(Bytes(16, 0x21));
    std::unique_ptr<CBlockCipher64> ansSend = Keyed(Bytes(16, 0x42));
    // The peer ciphers start with no key. The handshake installs each end's key into the other
    // end's peer cipher.
    CBlockCipher64 reqPeer, ansPeer;
    mtCipherManager req, ans;
    Bytes buffer = Bytes(64);

    ManagerPair()
    {
        EXPECT_TRUE(reqPeer.Init(16));
        EXPECT_TRUE(ansPeer.Init(16));
        // The last argument is the largest message the manager takes, which is why 41 bytes are
        // refused at the end of the sequence test.
        EXPECT_TRUE(req.Init(fixed.get(), reqSend.get(), &reqPeer, 16, 16, 40));
        EXPECT_TRUE(ans.Init(fixed.get(), ansSend.get(), &ansPeer, 16, 16, 40));
    }

    // The four steps must run in this order. Each step's output length is passed on as the next
    // step's input length.
    void Handshake()
    {
        Bytes request(64), answer(64), confirmation(64);
        uint32_t n1 = 64, n2 = 64, n3 = 64;
        ASSERT_TRUE(req.MakeRequest(request.data(), n1));
        ASSERT_TRUE(ans.AnswerRequest(request.data(), n1, answer.data(), n2));
        ASSERT_TRUE(req.ConfirmAnswer(answer.data(), n2, confirmation.data(), n3));
        ASSERT_TRUE(ans.CheckConfirmation(confirmation.data(), n3));
    }

    Bytes Seal(mtCipherManager& from, const Bytes& message)
    {
        Bytes out(64);
        uint32_t n = 64;
        EXPECT_TRUE(from.Encipher(message.data(), static_cast<uint32_t>(message.size()), out.data(), n));
        out.resize(n);
        return out;
    }

    // The room is 40, the managers' maximum. On failure the message is emptied, so stale bytes
    // from an earlier call can never compare equal.
    bool Open(mtCipherManager& to, const Bytes& envelope, Bytes& message)
    {
        message.assign(40, 0);
        uint32_t n = 40;
        bool ok = to.Decipher(envelope.data(), static_cast<uint32_t>(envelope.size()), message.data(), n);
        message.resize(ok ? n : 0);
        return ok;
    }
};

// The plaintext of a handshake message after the fixed-key decipher (for building bad ones).
Bytes FixedPlain(ManagerPair& p, Bytes cipher)
{
    uint32_t n = static_cast<uint32_t>(cipher.size());
    // The ciphertext is deciphered in place with the shared fixed key.
    EXPECT_TRUE(p.fixed->Decipher(cipher.data(), n, cipher.data(), n));
    return cipher;
}

Bytes FixedSeal(ManagerPair& p, Bytes plain, bool fixChecksum = true)
{
    if (fixChecksum) {
        // The checksum covers everything after its own two bytes and is stored big-endian at the
        // front. The length is then padded with zeros to a whole block.
        uint16_t cs = EnvelopeChecksum(plain.data() + 2, static_cast<uint32_t>(plain.size() - 2));
        plain[0] = static_cast<uint8_t>(cs >> 8);
        plain[1] = static_cast<uint8_t>(cs);
    }
    plain.resize((plain.size() + 7) / 8 * 8, 0);
    uint32_t n = static_cast<uint32_t>(plain.size());
    EXPECT_TRUE(p.fixed->Encipher(plain.data(), n, plain.data(), n));
    return plain;
}

} // namespace

TEST(NetCipherManager, HandshakeAndEnvelopesBetweenTwoManagers)
{
    ManagerPair p;
    p.Handshake();
    // The request carries the requester's next send sequence (1). The answerer stores one less
    // (0), so that sequence is the first one it accepts.
    EXPECT_EQ(p.req.m_sendSequence, 1u);
    EXPECT_EQ(p.ans.m_lastReceived, 0u);
    Bytes message;
    ASSERT_TRUE(p.Open(p.ans, p.Seal(p.req, {0x70, 0x12, 0x01}), message));
    EXPECT_EQ(message, (Bytes{0x70, 0x12, 0x01}));
    ASSERT_TRUE(p.Open(p.req, p.Seal(p.ans, {0x00, 0x31}), message));
    EXPECT_EQ(message, (Bytes{0x00, 0x31}));
}

TEST(NetCipherManager, RefusalTable)
{
    ManagerPair p;
    Bytes request(64);
    uint32_t n = 64;
    ASSERT_TRUE(p.req.MakeRequest(request.data(), n));
    request.resize(n);
    // Layout: a two-byte checksum, a two-byte key length, the key and a four-byte sequence, which
    // comes to 24 bytes for a 16-byte key.
    Bytes plain = FixedPlain(p, request); // cs, 16, key, sequence

    auto answerFails = [&](const Bytes& cipher) {
        Bytes out(64);
        uint32_t outLength = 64;
        return !p.ans.AnswerRequest(cipher.data(), static_cast<uint32_t>(cipher.size()), out.data(), outLength);
    };
    Bytes badChecksum = plain;
    badChecksum.resize(24);
    // One bit of the stored checksum is flipped, and false keeps FixedSeal from recomputing it.
    badChecksum[0] ^= 1;
    EXPECT_TRUE(answerFails(FixedSeal(p, badChecksum, false))) << "bad checksum";
    Bytes tooLong = {0, 0, 0, 17};
    tooLong.resize(4 + 17 + 4, 0x33);
    EXPECT_TRUE(answerFails(FixedSeal(p, tooLong))) << "key longer than the key buffer";
    EXPECT_TRUE(answerFails(FixedSeal(p, {0, 0, 0, 0, 0, 0, 0, 1}))) << "zero-length key";
    Bytes huge = {0, 0, 0xFF, 0xFF, 1, 2, 3, 4};
    EXPECT_TRUE(answerFails(FixedSeal(p, huge, false))) << "length far past the data";
    Bytes noSequence = {0, 0, 0, 2, 7, 7};
    EXPECT_TRUE(answerFails(FixedSeal(p, noSequence))) << "sequence missing";
    EXPECT_TRUE(answerFails(Bytes(12, 0))) << "ragged ciphertext";

    // A confirmation whose echoed key differs in one byte.
    p.Handshake();
    Bytes echo = {0, 0, 0, 16};
    echo.insert(echo.end(), 16, 0x42);
    // The confirmation is the checksum, the length 16 and the answerer's key echoed back. Its 20
    // bytes pad to the 24 that are passed.
    EXPECT_TRUE(p.ans.CheckConfirmation(FixedSeal(p, echo).data(), 24));
    echo[4 + 15] ^= 0x01;
    EXPECT_FALSE(p.ans.CheckConfirmation(FixedSeal(p, echo).data(), 24));

    // An answer that echoes another key, or carries an empty key of its own.
    Bytes answer = {0, 0, 0, 16};
    answer.insert(answer.end(), 16, 0x21);
    answer.insert(answer.end(), {0, 0, 0, 0, 0, 1});
    Bytes out(64);
    uint32_t outLength = 64;
    EXPECT_FALSE(p.req.ConfirmAnswer(FixedSeal(p, answer).data(), 32, out.data(), outLength)) << "empty answer key";
    // The first echoed byte is flipped, and the own key length at index 20..21 becomes 1 with one
    // key byte inserted. That gives 27 bytes, still padded to 32, so only the wrong echo can cause
    // the refusal.
    answer[4] ^= 1;
    answer[21] = 1;
    answer.insert(answer.begin() + 22, 0x55);
    outLength = 64;
    EXPECT_FALSE(p.req.ConfirmAnswer(FixedSeal(p, answer).data(), 32, out.data(), outLength)) << "echo mismatch";
}

TEST(NetCipherManager, EnvelopeSequencesAndKeyChange)
{
    ManagerPair p;
    p.Handshake();
    Bytes first = p.Seal(p.req, {1});
    Bytes message;
    ASSERT_TRUE(p.Open(p.ans, first, message));
    EXPECT_FALSE(p.Open(p.ans, first, message)) << "replayed sequence";
    Bytes tampered = p.Seal(p.req, {2, 3});
    // Flipping one bit of the first ciphertext byte spoils the first block, and the receiver
    // refuses the envelope.
    tampered[0] ^= 0x80;
    EXPECT_FALSE(p.Open(p.ans, tampered, message));

    // Family 49: the requester's new key; sequence 1 is then accepted again.
    Bytes fresh(16, 0x99);
    // The family-49 envelope opens like any other message. The key change itself is done by hand
    // on the next lines: the sender switches key and restarts at sequence 1.
    ASSERT_TRUE(p.Open(p.ans, p.Seal(p.req, {0, 49}), message));
    ASSERT_TRUE(p.reqSend->SetKey(fresh.data(), 16));
    p.req.m_sendSequence = 1;
    EXPECT_FALSE(p.ans.InstallPeerKey(nullptr, 0)) << "empty key";
    // 17 bytes is more than the peer cipher's capacity of 16.
    EXPECT_FALSE(p.ans.InstallPeerKey(Bytes(17, 1).data(), 17)) << "longer than the peer capacity";
    EXPECT_NE(p.ans.m_lastReceived, 0u);
    ASSERT_TRUE(p.ans.InstallPeerKey(fresh.data(), 16));
    // Installing a peer key resets the last received sequence to 0, so the sender's restarted
    // sequence 1 is accepted.
    EXPECT_EQ(p.ans.m_lastReceived, 0u);
    ASSERT_TRUE(p.Open(p.ans, p.Seal(p.req, {4}), message));
    EXPECT_EQ(message, (Bytes{4}));

    // A caller buffer too small for the message: refused, but the sequence still counts.
    Bytes big = p.Seal(p.req, Bytes(30, 5));
    uint32_t small = 10;
    Bytes out(10);
    EXPECT_FALSE(p.ans.Decipher(big.data(), static_cast<uint32_t>(big.size()), out.data(), small));
    // The envelope's sequence 2 is recorded even though its 30 bytes do not fit in the 10 bytes of
    // room.
    EXPECT_EQ(p.ans.m_lastReceived, 2u);

    // A message longer than the maximum is refused, not written past the work buffer.
    Bytes tooBig(41, 0);
    Bytes sealed(64);
    uint32_t n = 64;
    EXPECT_FALSE(p.req.Encipher(tooBig.data(), 41, sealed.data(), n));
}

TEST(NetCipherManager, RefreshFlagFlipsAtTheTopBit)
{
    ManagerPair p;
    p.Handshake();
    Bytes out(64);
    uint32_t n = 64;
    // 0x7FFFFFFF is used first and leaves the flag clear. The next envelope uses 0x80000000, whose
    // top bit sets the flag, and the sequence then reads 0x80000001.
    p.req.m_sendSequence = 0x7FFFFFFF;
    ASSERT_TRUE(p.req.Encipher(out.data(), 1, out.data(), n));
    EXPECT_EQ(p.req.m_refreshNeeded, 0);
    // The room is reset because the previous Encipher overwrote n with the envelope's length.
    n = 64;
    ASSERT_TRUE(p.req.Encipher(out.data(), 1, out.data(), n));
    EXPECT_EQ(p.req.m_refreshNeeded, 1);
    EXPECT_EQ(p.req.m_sendSequence, 0x80000001u);
}
