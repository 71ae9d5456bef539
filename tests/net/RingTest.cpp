// The send ring and the receive buffer on their own, with positions placed at the ring's end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/socket/RecvBuffer.h"
#include "net/socket/SendRing.h"

using Bytes = std::vector<uint8_t>;

namespace {

// What the receive step does: fill the ring through its write area.
void Feed(mtRecvBuffer& buffer, const Bytes& bytes)
{
    // WriteArea gives only contiguous room, so a write crossing the ring's end takes two passes.
    size_t at = 0;
    while (at < bytes.size()) {
        uint32_t room = 0;
        uint8_t* area = buffer.WriteArea(8192, room);
        // This ASSERT returns only from Feed, not from the calling test.
        ASSERT_GT(room, 0u) << "ring full";
        uint32_t n = std::min<uint32_t>(room, static_cast<uint32_t>(bytes.size() - at));
        std::memcpy(area, bytes.data() + at, n);
        buffer.CommitWrite(n);
        at += n;
    }
}

// Adds a two-byte big-endian length in front of the payload. For example, {1, 2, 3} becomes {0, 3,
// 1, 2, 3}.
Bytes Frame(Bytes payload)
{
    payload.insert(payload.begin(), {static_cast<uint8_t>(payload.size() >> 8), static_cast<uint8_t>(payload.size())});
    return payload;
}

// Returns empty when no complete frame is there. Otherwise it copies the payload and releases the
// frame, because a second TakeFrame is refused until the release.
Bytes Take(mtRecvBuffer& buffer)
{
    mtRecvFrame* frame = nullptr;
    if (buffer.TakeFrame(frame) != mtFrameTake::kFrame)
        return {};
    Bytes out(frame->payload, frame->payload + frame->length);
    EXPECT_TRUE(buffer.ReleaseFrame());
    return out;
}

// Everything the ring holds for the socket, as the send step would take it.
Bytes Drain(mtSendRing& ring)
{
    Bytes out;
    for (;;) {
        uint32_t count = 0;
        // PendingBytes yields one contiguous run, so a wrapped frame comes out in two pieces.
        // Consume frees each piece before the next call.
        const uint8_t* p = ring.PendingBytes(8192, count);
        if (!count)
            return out;
        out.insert(out.end(), p, p + count);
        ring.Consume(count);
    }
}

} // namespace

TEST(NetRecvBuffer, LengthStraddlingTheEnd)
{
    mtRecvBuffer buffer;
    ASSERT_TRUE(buffer.Init(16, 10));
    // In a 16-byte ring at position 15, length byte 0 sits at 15 and length byte 3 wraps to 0. The
    // payload then lies contiguous at 1..3, so PayloadStart is 1 and no copy is made.
    buffer.SetPositionsForTest(15, 15);
    Feed(buffer, Frame({1, 2, 3}));
    mtRecvFrame* frame = nullptr;
    ASSERT_EQ(buffer.TakeFrame(frame), mtFrameTake::kFrame);
    EXPECT_EQ(buffer.PayloadStart(), 1u);
    EXPECT_FALSE(buffer.IsCopied());
    EXPECT_EQ(Bytes(frame->payload, frame->payload + frame->length), (Bytes{1, 2, 3}));
    mtRecvFrame* second = nullptr;
    EXPECT_EQ(buffer.TakeFrame(second), mtFrameTake::kNone); // one frame out at a time
    EXPECT_TRUE(buffer.ReleaseFrame());
    // False because no frame is taken any more.
    EXPECT_FALSE(buffer.ReleaseFrame());
    EXPECT_TRUE(buffer.IsEmpty());
}

TEST(NetRecvBuffer, WrappedPayloadComesFromTheFrameBuffer)
{
    mtRecvBuffer buffer;
    ASSERT_TRUE(buffer.Init(16, 10));
    // From position 10, the length takes 10..11 and the 8-byte payload takes 12..15 and then 0..3.
    // The payload is split, so it is copied into the frame buffer. After release, (10 + 10) mod 16
    // gives read position 4.
    buffer.SetPositionsForTest(10, 10);
    Feed(buffer, Frame({1, 2, 3, 4, 5, 6, 7, 8}));
    mtRecvFrame* frame = nullptr;
    ASSERT_EQ(buffer.TakeFrame(frame), mtFrameTake::kFrame);
    EXPECT_TRUE(buffer.IsCopied());
    EXPECT_EQ(Bytes(frame->payload, frame->payload + frame->length), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(buffer.ReleaseFrame());
    EXPECT_EQ(buffer.ReadPosition(), 4u);
    Feed(buffer, Frame({9}));
    EXPECT_EQ(Take(buffer), (Bytes{9}));
}

TEST(NetRecvBuffer, PartialFramesWaitAndBadLengthsBreak)
{
    mtRecvBuffer buffer;
    ASSERT_TRUE(buffer.Init(32, 10));
    mtRecvFrame* frame = nullptr;
    Feed(buffer, {0});
    EXPECT_EQ(buffer.TakeFrame(frame), mtFrameTake::kNone);
    // The two bytes {0, 3} give length 3, but only one payload byte (7) has arrived.
    Feed(buffer, {3, 7});
    EXPECT_EQ(buffer.TakeFrame(frame), mtFrameTake::kNone); // length kept, payload incomplete
    Feed(buffer, {8, 9});
    EXPECT_EQ(Take(buffer), (Bytes{7, 8, 9}));

    // Length 0, length 11 (above the limit of 10 given to Init), and 0xFFFF all break the stream,
    // and the frame pointer is left null.
    for (Bytes bad : {Bytes{0, 0}, Bytes{0, 11}, Bytes{0xFF, 0xFF}}) {
        mtRecvBuffer broken;
        ASSERT_TRUE(broken.Init(32, 10));
        Feed(broken, bad);
        EXPECT_EQ(broken.TakeFrame(frame), mtFrameTake::kBroken);
        EXPECT_EQ(frame, nullptr);
    }
}

TEST(NetRecvBuffer, WriteAreaKeepsOneByteFree)
{
    mtRecvBuffer buffer;
    ASSERT_TRUE(buffer.Init(16, 10));
    uint32_t room = 0;
    buffer.WriteArea(8192, room);
    EXPECT_EQ(room, 15u); // read position 0: the last byte stays free
    buffer.SetPositionsForTest(5, 5);
    buffer.WriteArea(8192, room);
    // The read position is not 0, so the room runs to the ring's end: 16 - 5 = 11.
    EXPECT_EQ(room, 11u);
    buffer.SetPositionsForTest(5, 2);
    buffer.WriteArea(8192, room);
    // With read at 5 and write at 2, the room stops one byte short of the read position: 5 - 2 - 1
    // = 2.
    EXPECT_EQ(room, 2u);
    // The first argument caps the room returned.
    buffer.WriteArea(1, room);
    EXPECT_EQ(room, 1u);
}

TEST(NetSendRing, ReserveRefusals)
{
    mtSendRing ring;
    ASSERT_TRUE(ring.Init(16, 10));
    EXPECT_EQ(ring.Reserve(11), nullptr); // above the bounce size less 2
    mtSendRing small;
    ASSERT_TRUE(small.Init(8, 20));
    EXPECT_EQ(small.Reserve(9), nullptr); // above the ring size
    mtFrameView* view = ring.Reserve(4);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ring.Reserve(4), nullptr); // one reservation at a time
    EXPECT_TRUE(mtFramePutU16(view, 0x0102));
    EXPECT_TRUE(mtFramePutBytes(view, "\x03\x04", 2));
    EXPECT_FALSE(mtFramePutBytes(view, "\x05", 1)); // past the reserved maximum
    EXPECT_TRUE(ring.Commit());
    // False because no reservation is open any more.
    EXPECT_FALSE(ring.Commit());
    // Commit writes the length of the bytes actually put (4) in front of them.
    EXPECT_EQ(Drain(ring), (Bytes{0, 4, 1, 2, 3, 4}));
}

TEST(NetSendRing, FrameAtTheEndGoesThroughTheBounceAndSplits)
{
    mtSendRing ring;
    ASSERT_TRUE(ring.Init(16, 10));
    // Only 4 bytes remain before the end, which is too few for the 8-byte frame. The frame is
    // built in the bounce buffer, and on Commit it is copied in two parts, 12..15 and 0..3. The
    // write position becomes (12 + 8) mod 16 = 4.
    ring.SetPositionsForTest(12, 12);
    mtFrameView* view = ring.Reserve(6);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(ring.InBounce());
    mtFramePutBytes(view, "\x0A\x0B\x0C\x0D\x0E\x0F", 6);
    ASSERT_TRUE(ring.Commit());
    EXPECT_EQ(ring.WritePosition(), 4u);
    EXPECT_FALSE(ring.InBounce());
    EXPECT_EQ(Drain(ring), (Bytes{0, 6, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}));
    EXPECT_TRUE(ring.IsEmpty());
}

namespace {
// The callback is a plain function, so what it records and the ring it drains live in globals.
std::vector<uint32_t> g_attempts;
mtSendRing* g_drainRing = nullptr;

bool GiveUpAtOnce(mtFrameView*, void* user, uint32_t attempt)
{
    // Records owner × 100 + attempt; owner 7 on attempt 1 gives 701. Returning false tells the
    // ring to give up and drop the frame.
    g_attempts.push_back(*static_cast<const uint32_t*>(user) * 100 + attempt);
    return false;
}

// Makes room the way the owner's socket step would, on the second attempt.
bool DrainOnSecondAttempt(mtFrameView*, void*, uint32_t attempt)
{
    // Attempt 1 returns true without making room, so the ring retries. Attempt 2 drains the ring,
    // and the next check finds room.
    g_attempts.push_back(attempt);
    if (attempt == 2)
        Drain(*g_drainRing);
    return attempt < 5;
}
} // namespace

TEST(NetSendRing, FullRingDropsTheFrameUnlessTheCallbackMakesRoom)
{
    mtSendRing ring;
    ASSERT_TRUE(ring.Init(16, 10));
    mtFrameView* view = ring.Reserve(10);
    mtFramePutBytes(view, "0123456789", 10);
    // 10 payload bytes plus the 2 length bytes. Only 15 bytes are usable, so a 4-byte frame
    // needing 6 does not fit in the 3 left.
    ASSERT_TRUE(ring.Commit()); // 12 of 15 usable bytes taken

    view = ring.Reserve(4);
    mtFramePutBytes(view, "abcd", 4);
    EXPECT_FALSE(ring.Commit()); // no callback: dropped
    // A refused Commit also ends the reservation, so the next Reserve succeeds.
    EXPECT_FALSE(ring.IsReserved());

    g_attempts.clear();
    uint32_t owner = 7;
    ring.SetSendBlockedCallback(GiveUpAtOnce, &owner);
    view = ring.Reserve(4);
    mtFramePutBytes(view, "abcd", 4);
    EXPECT_FALSE(ring.Commit());
    EXPECT_EQ(g_attempts, (std::vector<uint32_t>{701}));

    g_attempts.clear();
    g_drainRing = &ring;
    ring.SetSendBlockedCallback(DrainOnSecondAttempt, nullptr);
    view = ring.Reserve(4);
    mtFramePutBytes(view, "abcd", 4);
    EXPECT_TRUE(ring.Commit());
    EXPECT_EQ(g_attempts, (std::vector<uint32_t>{1, 2}));
    // Only the new frame remains, because the callback drained the first one.
    EXPECT_EQ(Drain(ring), (Bytes{0, 4, 'a', 'b', 'c', 'd'}));
}
