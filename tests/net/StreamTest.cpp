// Byte streams and packets: the wire bytes they produce, where they refuse, and how reading and
// writing passes resume.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/link/ByteStream.h"
#include "net/link/Packet.h"
#include "net/link/PacketPool.h"

using Bytes = std::vector<uint8_t>;

namespace {

Bytes WrittenBy(uint32_t size, const std::function<void(CNetOutStream&)>& write)
{
    // The buffer is prefilled with 0xEE so stray writes show, then cut to the stream's final
    // position.
    Bytes buffer(size, 0xEE);
    CNetOutStream out;
    out.Open(buffer.data(), size);
    write(out);
    buffer.resize(out.Position());
    return buffer;
}

} // namespace

TEST(NetStreams, GoldenBigEndianBytes)
{
    Bytes bytes = WrittenBy(64, [](CNetOutStream& out) {
        out.WriteI8(-2).WriteI16(-2).WriteU16(0x1234).WriteI32(0x01020304).WriteU32(0xA1B2C3D4);
        out.WriteI64(0x0000000100000002LL).WriteF32(1.0f).WriteU8(0x7F);
        out.WriteString("").WriteCString("ab");
    });
    // Values are big-endian. -2 is FE as i8 and FF FE as i16, and 1.0f is the IEEE 754 bytes 3F 80
    // 00 00. Both string writers emit the characters followed by a NUL with no length prefix, so
    // "" becomes the single byte 0.
    Bytes expected = {0xFE, 0xFF, 0xFE, 0x12, 0x34, 0x01, 0x02, 0x03, 0x04, 0xA1, 0xB2, 0xC3, 0xD4,
                      0, 0, 0, 1, 0, 0, 0, 2, 0x3F, 0x80, 0, 0, 0x7F, 0x00, 'a', 'b', 0x00};
    EXPECT_EQ(bytes, expected);

    CNetInStream in;
    in.Open(bytes.data(), static_cast<uint32_t>(bytes.size()));
    int8_t i8; int16_t i16; uint16_t u16; int32_t i32; uint32_t u32; int64_t i64; float f; uint8_t u8;
    // empty starts as "x" to show that ReadString replaces the string's contents.
    std::string empty = "x", text;
    in.ReadI8(i8).ReadI16(i16).ReadU16(u16).ReadI32(i32).ReadU32(u32).ReadI64(i64).ReadF32(f).ReadU8(u8);
    in.ReadString(empty).ReadString(text);
    EXPECT_EQ(i8, -2);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(i32, 0x01020304);
    EXPECT_EQ(u32, 0xA1B2C3D4u);
    EXPECT_EQ(uint64_t(i64) >> 32, 1u);
    EXPECT_EQ(uint64_t(i64) & 0xFFFFFFFF, 2u);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(u8, 0x7F);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(in.Position(), bytes.size());
}

TEST(NetStreams, ReadOverrunsThrowTheirCodeAndPosition)
{
    // code is the exception's m_type, which differs per read kind. position is where the failing
    // read began. In "u8 after u16" it is 2 because the u16 had already consumed two bytes.
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void(CNetInStream&)> read;
        int32_t code;
        uint32_t position;
    };
    const std::vector<Case> cases = {
        {"i8", {}, [](CNetInStream& in) { int8_t v; in.ReadI8(v); }, 0, 0},
        {"i16", {1}, [](CNetInStream& in) { int16_t v; in.ReadI16(v); }, 1, 0},
        {"i32", {1, 2, 3}, [](CNetInStream& in) { int32_t v; in.ReadI32(v); }, 2, 0},
        {"u8 after u16", {1, 2}, [](CNetInStream& in) { uint16_t a; uint8_t b; in.ReadU16(a).ReadU8(b); }, 3, 2},
        {"u16", {1}, [](CNetInStream& in) { uint16_t v; in.ReadU16(v); }, 4, 0},
        {"u32", {1, 2}, [](CNetInStream& in) { uint32_t v; in.ReadU32(v); }, 5, 0},
        {"f32", {1, 2, 3}, [](CNetInStream& in) { float v; in.ReadF32(v); }, 6, 0},
        {"i64", {1, 2, 3, 4, 5, 6, 7}, [](CNetInStream& in) { int64_t v; in.ReadI64(v); }, 7, 0},
        {"string at end", {'a', 0}, [](CNetInStream& in) { std::string s; in.ReadString(s).ReadString(s); }, 8, 2},
        {"string without NUL", {'a', 'b'}, [](CNetInStream& in) { std::string s; in.ReadString(s); }, 9, 0},
    };
    for (const Case& c : cases) {
        Bytes bytes = c.bytes;
        uint8_t dummy = 0;
        CNetInStream in;
        // An empty vector may hand out a null pointer, and Open with null leaves the stream
        // unchanged. A real pointer with size 0 is passed instead.
        in.Open(bytes.empty() ? &dummy : bytes.data(), static_cast<uint32_t>(bytes.size()));
        try {
            c.read(in);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const mtStreamInputException& e) {
            EXPECT_EQ(e.m_type, c.code) << c.name;
            EXPECT_EQ(e.m_position, c.position) << c.name;
        }
    }
}

TEST(NetStreams, WriteOverrunsThrowAndWriteNothing)
{
    Bytes buffer(3, 0xEE);
    CNetOutStream out;
    out.Open(buffer.data(), 3);
    out.WriteU8(1);
    try {
        // Only 2 bytes are free at position 1, so this throws code 5 and writes nothing.
        out.WriteU32(5);
        FAIL() << "no exception";
    } catch (const mtStreamOutputException& e) {
        EXPECT_EQ(e.m_type, 5);
        EXPECT_EQ(e.m_position, 1u);
    }
    try {
        // "ab" plus its NUL needs 3 bytes but 2 are free, giving code 8 with the buffer untouched.
        // After that, "a" plus NUL fits exactly.
        out.WriteString("ab");
        FAIL() << "no exception";
    } catch (const mtStreamOutputException& e) {
        EXPECT_EQ(e.m_type, 8);
    }
    EXPECT_EQ(buffer, (Bytes{1, 0xEE, 0xEE}));
    out.WriteString("a");
    EXPECT_EQ(buffer, (Bytes{1, 'a', 0}));
}

TEST(NetStreams, SeekAndBlockCopies)
{
    Bytes buffer(8, 0);
    CNetOutStream s;
    s.Open(buffer.data(), 8);
    EXPECT_EQ(s.Seek(0, CByteStream::kFromEnd), 8u);
    EXPECT_EQ(s.Seek(-3, CByteStream::kFromEnd), 5u);
    // Seek returns the resulting position. A target above the size or below 0 is refused, and the
    // position stays as it was: 5 + 4 = 9 > 8.
    EXPECT_EQ(s.Seek(4, CByteStream::kFromCurrent), 5u); // past the size: refused, position kept
    EXPECT_EQ(s.Seek(9, CByteStream::kFromStart), 5u);
    EXPECT_EQ(s.Seek(1, CByteStream::kFromEnd), 5u);
    // 5 - 5 = 0 is allowed, but the next step to -1 is refused.
    EXPECT_EQ(s.Seek(-5, CByteStream::kFromCurrent), 0u);
    EXPECT_EQ(s.Seek(-1, CByteStream::kFromCurrent), 0u);

    const uint8_t src[5] = {1, 2, 3, 4, 5};
    // Offset 6 leaves room for only 2 of the 5 bytes, and the count written is returned. A null
    // source, a negative length, or an offset past the end gives -1.
    EXPECT_EQ(s.WriteBlock(src, 5, 6, CByteStream::kFromStart), 2); // only what fits
    EXPECT_EQ(s.WriteBlock(nullptr, 1, 0, CByteStream::kFromCurrent), -1);
    EXPECT_EQ(s.WriteBlock(src, -1, 0, CByteStream::kFromCurrent), -1);
    EXPECT_EQ(s.WriteBlock(src, 1, 99, CByteStream::kFromStart), -1);
    uint8_t dst[4] = {};
    // Reads bytes 6..7, which are the 1 and 2 just written, and returns 2.
    EXPECT_EQ(s.ReadBlock(dst, 4, -2, CByteStream::kFromEnd), 2);
    EXPECT_EQ(dst[0], 1);
    EXPECT_EQ(dst[1], 2);

    CByteStream kept;
    kept.Open(buffer.data(), 8);
    kept.Open(nullptr, 3); // a null buffer leaves the stream as it was
    EXPECT_EQ(kept.Size(), 8u);
    // Detach hands back the buffer and leaves the stream with size 0.
    EXPECT_EQ(kept.Detach(), buffer.data());
    EXPECT_EQ(kept.Size(), 0u);
}

TEST(NetPackets, SerialisedForms)
{
    CClientPacket client;
    ASSERT_TRUE(client.SetBodyCapacity(16));
    client.Reset();
    client.m_family = 0x7023;
    client.BeginWrite().WriteU8(0x01).WriteU8(0xF5);
    client.EndWrite();
    // A client packet serialises as 0xFFFF, then the family, then the body. A lobby CPacket writes
    // only the family before its body, which is why the header sizes are 4 and 2.
    EXPECT_EQ(WrittenBy(32, [&](CNetOutStream& out) { client.Serialise(out); }),
              (Bytes{0xFF, 0xFF, 0x70, 0x23, 0x01, 0xF5}));

    CPacket lobby;
    lobby.m_family = 2;
    EXPECT_EQ(WrittenBy(32, [&](CNetOutStream& out) { lobby.Serialise(out); }), (Bytes{0x00, 0x02}));
    EXPECT_EQ(client.HeaderSize(), 4u);
    EXPECT_EQ(lobby.HeaderSize(), 2u);
}

TEST(NetPackets, BodyThatDoesNotFitIsRefusedNotCut)
{
    CClientPacket packet;
    ASSERT_TRUE(packet.SetBodyCapacity(16));
    packet.Reset();
    packet.m_family = 0x7001;
    packet.BeginWrite().WriteU32(1).WriteU32(2).WriteU32(3);
    packet.EndWrite();
    Bytes buffer(10, 0);
    CNetOutStream out;
    out.Open(buffer.data(), 10);
    try {
        packet.Serialise(out);
        FAIL() << "a cut message went out";
    } catch (const mtStreamOutputException& e) {
        // The 4-byte header is written, then the 12-byte body is refused as a whole because only 6
        // bytes remain. Position 4 shows that no part of the body went out.
        EXPECT_EQ(e.m_position, 4u);
    }
}

TEST(NetPackets, ReadingResumesAndReceivedIdNeverComesFromTheWire)
{
    Bytes frame = {0x70, 0x10, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02};
    CNetInStream in;
    in.Open(frame.data(), static_cast<uint32_t>(frame.size()));
    CClientPacket packet;
    packet.m_clientId = 3;
    // Attach reads the family from the wire and takes the remaining 10 bytes as the body. The
    // client id becomes 0xFFFF whatever it was before, since the wire carries none.
    packet.Attach(in);
    EXPECT_EQ(packet.m_family, 0x7010);
    EXPECT_EQ(packet.m_clientId, 0xFFFF);
    EXPECT_EQ(packet.BodyLength(), 10u);

    CNetInStream& first = packet.BeginRead();
    EXPECT_EQ(&packet.BeginRead(), &first);
    int16_t value = 0;
    first.ReadI16(value);
    EXPECT_EQ(value, 5);
    // BeginRead hands back the same stream with its position kept. After EndRead, ReadI64
    // continues at body offset 2, and nothing is left for the final ReadI16.
    EXPECT_EQ(&packet.BeginRead(), &first);
    EXPECT_EQ(first.Position(), 2u);
    packet.EndRead();
    int64_t wide = 0;
    ASSERT_TRUE(packet.ReadI64(wide));
    EXPECT_EQ(wide, 0x0000000100000002LL);
    EXPECT_THROW(packet.ReadI16(value), mtStreamInputException);

    // A received packet re-serialises its received body.
    packet.m_clientId = 2;
    // The whole received body is written again, not just what is left unread, behind the new
    // client id 2.
    EXPECT_EQ(WrittenBy(32, [&](CNetOutStream& out) { packet.Serialise(out); }),
              (Bytes{0x00, 0x02, 0x70, 0x10, 0x00, 0x05, 0, 0, 0, 1, 0, 0, 0, 2}));
}

TEST(NetPackets, WritingResumesAtTheSavedLength)
{
    CPacket packet;
    ASSERT_TRUE(packet.SetBodyCapacity(4));
    packet.BeginWrite().WriteU8(1);
    packet.EndWrite();
    // The second BeginWrite resumes at the saved length 1, so the body becomes {1, 2}. A 4-byte
    // write at offset 2 then overruns the capacity of 4.
    packet.BeginWrite().WriteU8(2);
    packet.EndWrite();
    EXPECT_EQ(packet.BodyLength(), 2u);
    EXPECT_EQ(packet.Body()[1], 2);
    EXPECT_THROW(packet.BeginWrite().WriteU32(0), mtStreamOutputException);
}

TEST(NetPackets, PoolHandsOutResetPacketsUntilEmpty)
{
    CPacketPool pool;
    ASSERT_TRUE(pool.Init(2));
    ASSERT_TRUE(pool.Fill(2, 8, true));
    CPacket* a = pool.Get();
    CPacket* b = pool.Get();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(pool.Get(), nullptr);
    auto* client = dynamic_cast<CClientPacket*>(a);
    ASSERT_NE(client, nullptr);
    client->m_clientId = 4;
    client->m_family = 9;
    client->BeginWrite().WriteU8(1);
    client->EndWrite();
    pool.Release(a);
    pool.Release(b);
    CPacket* again = pool.Get();
    // Get hands out the most recently released packet first.
    EXPECT_EQ(again, b);
    EXPECT_EQ(pool.Get(), a);
    // By the time a packet is handed out again it is reset: client id 0xFFFF, family 0, and no
    // written body.
    EXPECT_EQ(client->m_clientId, 0xFFFF);
    EXPECT_EQ(client->m_family, 0);
    EXPECT_FALSE(client->IsWritten());
    pool.Release(a);
    pool.Release(b);
}
