#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "model/BlockStream.h"
#include "model/LoaderStatus.h"
#include "platform/Time.h"
#include "support/WaitUntil.h"

namespace {

class FakeLoader : public ILoaderStatus {
public:
    int32_t GetLoaderError() override { return error.load(); }
    bool IsLoaderRunning() override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_pollers.insert(std::this_thread::get_id());
        return running.load();
    }
    // Whether `thread` has looked at the status, which a stream does from inside its waits only.
    bool HasPolled(std::thread::id thread)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_pollers.count(thread) != 0;
    }
    std::atomic<int32_t> error{0};
    std::atomic<bool> running{true};

private:
    std::mutex m_lock;
    std::set<std::thread::id> m_pollers;
};

class ScopedLoader {
public:
    explicit ScopedLoader(ILoaderStatus* s) { SetLoaderStatus(s); }
    ~ScopedLoader() { SetLoaderStatus(nullptr); }
};

uint8_t Pattern(uint64_t i) { return uint8_t(i * 131 + (i >> 9) + 7); }

void Produce(CBlockStream& s, uint64_t total, uint32_t step)
{
    uint64_t done = 0;
    uint32_t round = 0;
    while (done < total) {
        uint8_t* p;
        uint32_t room = s.BeginWrite(&p);
        // Uneven pieces so that blocks are handed over in the middle of a write as well.
        uint64_t want = std::min<uint64_t>({room, total - done, uint64_t(step + (round++ % 97))});
        for (uint64_t i = 0; i < want; ++i)
            p[i] = Pattern(done + i);
        s.AdvanceWrite(uint32_t(want));
        done += want;
    }
    s.CommitWrite();
}

TEST(BlockStream, ProducerAndConsumerThreadsMovePatternedDataInOrder)
{
    CBlockStream s;
    ASSERT_TRUE(s.Init(nullptr, 256, 4));
    const uint64_t total = 1'000'003;
    std::thread producer([&] { Produce(s, total, 61); });
    uint64_t pos = 0;
    uint64_t bad = 0;
    // Mixed readers: 32-bit words while they fit, then single bytes and copies.
    while (pos + 4 <= total - 1000) {
        uint32_t v = s.ReadU32();
        uint32_t want = Pattern(pos) | (Pattern(pos + 1) << 8) | (Pattern(pos + 2) << 16) |
                        (uint32_t(Pattern(pos + 3)) << 24);
        bad += v != want;
        pos += 4;
    }
    std::vector<uint8_t> rest(total - pos);
    s.ReadBytes(rest.data(), 500);
    for (size_t i = 0; i < 500; ++i)
        bad += rest[i] != Pattern(pos + i);
    pos += 500;
    while (pos < total)
        bad += s.ReadU8() != Pattern(pos++);
    producer.join();
    EXPECT_EQ(bad, 0u);
    EXPECT_FALSE(s.PastEnd());
    EXPECT_EQ(s.ReadU8(), 0);
    EXPECT_TRUE(s.PastEnd());
    EXPECT_EQ(s.WrittenTotal(), total);
}

TEST(BlockStream, FullBlockThenPartialLastBlock)
{
    CBlockStream s;
    ASSERT_TRUE(s.Init(nullptr, 32768, 4));
    Produce(s, 40000, 40000);
    const uint8_t* p;
    ASSERT_EQ(s.BeginRead(&p), 32768u);
    EXPECT_EQ(p[5], Pattern(5));
    s.AdvanceRead(32768);
    ASSERT_EQ(s.BeginRead(&p), 7232u);
    EXPECT_EQ(p[0], Pattern(32768));
    s.AdvanceRead(7228);
    EXPECT_EQ(s.ReadU32(), uint32_t(Pattern(39996) | (Pattern(39997) << 8) | (Pattern(39998) << 16) |
                                    (uint32_t(Pattern(39999)) << 24)));
    EXPECT_FALSE(s.PastEnd());
    EXPECT_EQ(s.ReadU32(), 0u);
    EXPECT_EQ(s.ReadU16(), 0u);
    EXPECT_TRUE(s.PastEnd());
    EXPECT_EQ(s.BeginRead(&p), 0u);
}

TEST(BlockStream, ValuesAcrossABlockEndAndCopiesAcrossBlocks)
{
    CBlockStream s;
    ASSERT_TRUE(s.Init(nullptr, 128, 4));
    Produce(s, 300, 300);
    std::vector<uint8_t> head(126);
    s.ReadBytes(head.data(), head.size());
    // Two bytes left in the first block: the word is put together from both blocks.
    uint32_t v = s.ReadU32();
    EXPECT_EQ(v, uint32_t(Pattern(126) | (Pattern(127) << 8) | (Pattern(128) << 16) | (uint32_t(Pattern(129)) << 24)));
    std::vector<uint8_t> tail(200, 0xEE);
    s.ReadBytes(tail.data(), tail.size());
    for (size_t i = 0; i < 170; ++i)
        ASSERT_EQ(tail[i], Pattern(130 + i));
    EXPECT_EQ(tail[170], 0xEE);  // the copy stops at the end of the stream
    EXPECT_TRUE(s.PastEnd());
}

// Counts the wait steps so that the test knows when the reader is polling.
class CountingLoader : public ILoaderStatus {
public:
    int32_t GetLoaderError() override { return 0; }
    bool IsLoaderRunning() override
    {
        polls.fetch_add(1);
        return true;
    }
    std::atomic<uint64_t> polls{0};
};

TEST(BlockStream, StalledProducerMakesTheReaderThrowSevenAfterFiveSeconds)
{
    plat::TestClock clock;
    plat::ScopedClock scoped(&clock);
    CountingLoader loader;
    ScopedLoader scopedLoader(&loader);
    CBlockStream s;
    ASSERT_TRUE(s.Init(nullptr, 256, 4));
    std::atomic<int> thrown{-1};
    std::thread reader([&] {
        try {
            s.ReadU8();
            thrown = 0;
        } catch (int code) {
            thrown = code;
        }
    });
    auto waitPolls = [&](uint64_t beyond) {
        while (loader.polls.load() <= beyond)
            std::this_thread::yield();
    };
    waitPolls(0);  // the reader has stamped its start and polls
    clock.Advance(5000);
    uint64_t seen = loader.polls.load();
    waitPolls(seen + 1);  // at least one whole poll saw 5,000 ms
    EXPECT_EQ(thrown.load(), -1) << "exactly 5,000 ms is not yet a stall";
    clock.Advance(1);
    reader.join();
    EXPECT_EQ(thrown.load(), 7);
}

TEST(BlockStream, StoppedLoaderAndLoaderErrorReachWaitingSides)
{
    struct Case {
        int32_t error;
        int expected;
    };
    for (Case c : {Case{0, 10}, Case{3, 3}, Case{9, 9}}) {
        FakeLoader loader;
        ScopedLoader scoped(&loader);
        CBlockStream s;
        ASSERT_TRUE(s.Init(nullptr, 128, 2));
        // The writer fills both blocks and waits for a third; the reader waits on an empty stream.
        CBlockStream empty;
        ASSERT_TRUE(empty.Init(nullptr, 128, 2));
        std::atomic<int> writerCode{-1}, readerCode{-1};
        std::thread writer([&] {
            try {
                Produce(s, 10'000, 128);
                writerCode = 0;
            } catch (int code) {
                writerCode = code;
            }
        });
        std::thread reader([&] {
            try {
                empty.ReadU32();
                readerCode = 0;
            } catch (int code) {
                readerCode = code;
            }
        });
        // Both sides are inside their waits when the failure comes.
        EXPECT_TRUE(WaitUntil(
            [&] { return loader.HasPolled(writer.get_id()) && loader.HasPolled(reader.get_id()); }));
        // A failing job records its code and stops the loader in one step.
        loader.error = c.error;
        loader.running = false;
        writer.join();
        reader.join();
        EXPECT_EQ(writerCode.load(), c.expected);
        EXPECT_EQ(readerCode.load(), c.expected);
    }
}

TEST(BlockStream, WaitReadableDrainsWhatTheParserLeftSoTheProducerFinishes)
{
    CBlockStream s;
    ASSERT_TRUE(s.Init(nullptr, 256, 4));
    std::atomic<bool> done{false};
    std::thread producer([&] {
        Produce(s, 200'000, 200);
        done = true;
    });
    EXPECT_EQ(s.ReadU8(), Pattern(0));
    BlockDescriptor* last = s.WaitReadable();
    EXPECT_EQ(last->state.load(), BlockDescriptor::kLast);
    EXPECT_EQ(last->size.load(), 200'000u % 256u);
    s.ReleaseRead();
    producer.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(s.ReadTotal(), 200'000u);
    // The ring is free again: the next image starts at once.
    uint8_t* p;
    EXPECT_EQ(s.BeginWrite(&p), 256u);
}

TEST(BlockStream, EmptyStreamStillEnds)
{
    CBlockStream s;
    ASSERT_TRUE(s.Init(nullptr, 128, 4));
    s.CommitWrite();
    const uint8_t* p;
    EXPECT_EQ(s.BeginRead(&p), 0u);
    EXPECT_EQ(s.ReadU32(), 0u);
    EXPECT_TRUE(s.PastEnd());
}

TEST(BlockStream, OverMemoryReadsWithoutWaiting)
{
    // A stopped loader and a frozen clock would make any wait throw at once.
    FakeLoader loader;
    loader.running = false;
    ScopedLoader scoped(&loader);
    const uint8_t data[] = {1, 0, 2, 0, 0, 0, 0, 0x3F, 9, 8, 7, 6, 5};
    CBlockStream s;
    s.InitOverMemory(data, sizeof(data));
    EXPECT_EQ(s.ReadU16(), 1u);
    EXPECT_EQ(s.ReadU16(), 2u);
    EXPECT_FLOAT_EQ(s.ReadF32(), 0.5f);
    EXPECT_EQ(s.ReadPosition(), data + 8);
    s.Align(4);
    EXPECT_EQ(s.ReadU8(), 9u);
    s.Align(4);
    EXPECT_EQ(s.ReadU8(), 5u);
    EXPECT_EQ(s.ReadU8(), 0u);
    EXPECT_TRUE(s.PastEnd());
}

} // namespace
