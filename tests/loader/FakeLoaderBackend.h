#pragma once
// A stand-in for the model library behind the loader: a block stream with the hand-off rules the
// loader relies on (4 blocks of 32 KB, waits that give up on the loader's status or after 5,000 ms
// on the program clock) and a tiny model format, so the loader's threads run for real in a test.
//
// Fake image: "FAKE", u32 payload length, payload, "END!". The parser stops at "END!" as the real
// one stops at its end chunk.
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "loader/Loader.h"
#include "loader/LoaderState.h"
#include "model/LoaderStatus.h"
#include "platform/Thread.h"
#include "platform/Time.h"

namespace fakeloader {

// The loader only hands model pointers through, and the real model class is linked in with the loader
// library: the stand-in's model is a type of its own behind the opaque pointer, never a second
// definition of that class.
struct FakeModel {
    explicit FakeModel(ILoaderStream& s) : stream(s) {}
    ILoaderStream& stream;
    std::vector<uint8_t> payload;
    bool parsed = false;
};
inline FakeModel& Model(CModelFile* m) { return *reinterpret_cast<FakeModel*>(m); }

class FakeStream : public ILoaderStream {
public:
    static constexpr uint32_t kBlock = 32768;
    static constexpr uint32_t kBlocks = 4;

    // A frozen stream counts itself in `held` while its producer waits on the freeze, and each stall
    // check that wait passes in `checks`.
    FakeStream(std::atomic<bool>* frozen, std::atomic<int>* held, std::atomic<uint32_t>* checks)
        : m_frozen(frozen), m_held(held), m_checks(checks), m_memory(kBlock * kBlocks)
    {
        Stamp();
    }

    // Producer.
    uint32_t BeginWrite(uint8_t** data) override
    {
        if (m_wOpen && m_wUsed < kBlock) {
            *data = Block(m_w) + m_wUsed;
            return kBlock - m_wUsed;
        }
        if (m_wOpen) {
            m_size[m_w] = m_wUsed;
            m_state[m_w].store(1, std::memory_order_release);
            m_w = (m_w + 1) % kBlocks;
            m_wOpen = false;
        }
        Stamp();
        {
            const bool frozen = m_frozen && m_frozen->load();
            const HeldCount holding(frozen ? m_held : nullptr);
            while (m_state[m_w].load(std::memory_order_acquire) != 0 || (m_frozen && m_frozen->load())) {
                WaitStep();
                if (frozen)
                    m_checks->fetch_add(1);
            }
        }
        m_wOpen = true;
        m_wUsed = 0;
        *data = Block(m_w);
        return kBlock;
    }
    void AdvanceWrite(uint32_t n) override { m_wUsed += n; }
    void CommitWrite() override
    {
        if (m_wOpen) {
            m_size[m_w] = m_wUsed;
            m_state[m_w].store(2, std::memory_order_release);
            m_w = (m_w + 1) % kBlocks;
            m_wOpen = false;
        }
        m_readerWaiting.store(false);
        Stamp();
    }
    bool IsReaderWaiting() override { return m_readerWaiting.load(); }

    // Consumer.
    uint32_t BeginRead(const uint8_t** data) override
    {
        if (m_rOpen && m_rPos < m_size[m_r]) {
            *data = Block(m_r) + m_rPos;
            return m_size[m_r] - m_rPos;
        }
        if (m_rOpen) {
            if (m_state[m_r].load() == 2) {
                *data = Block(m_r) + m_rPos;
                return 0;
            }
            Free();
        }
        Stamp();
        while (m_state[m_r].load(std::memory_order_acquire) == 0)
            WaitStep();
        m_rOpen = true;
        m_rPos = 0;
        *data = Block(m_r);
        return m_size[m_r];
    }
    void AdvanceRead(uint32_t n) override { m_rPos += n; }
    void WaitReadable() override
    {
        for (;;) {
            if (!m_rOpen) {
                const uint8_t s = m_state[m_r].load(std::memory_order_acquire);
                if (s == 2) {
                    m_rOpen = true;
                    m_rPos = 0;
                    return;
                }
                if (s == 1) {
                    m_rOpen = true;
                    Free();
                    continue;
                }
                m_readerWaiting.store(true);
                Stamp();
                while (m_state[m_r].load(std::memory_order_acquire) == 0)
                    WaitStep();
                continue;
            }
            if (m_state[m_r].load() == 2)
                return;
            Free();
        }
    }
    void ReleaseRead() override
    {
        if (m_rOpen)
            Free();
        Stamp();
    }

private:
    // Counts one waiter for as long as it lives, a wait that ends by throwing too.
    struct HeldCount {
        explicit HeldCount(std::atomic<int>* count) : n(count)
        {
            if (n)
                n->fetch_add(1);
        }
        ~HeldCount()
        {
            if (n)
                n->fetch_sub(1);
        }
        HeldCount(const HeldCount&) = delete;
        HeldCount& operator=(const HeldCount&) = delete;
        std::atomic<int>* n;
    };

    uint8_t* Block(uint32_t i) { return m_memory.data() + i * kBlock; }
    void Free()
    {
        m_size[m_r] = 0;
        m_state[m_r].store(0, std::memory_order_release);
        m_r = (m_r + 1) % kBlocks;
        m_rOpen = false;
    }
    void Stamp() { m_stamp.store(plat::TimeMs()); }
    void WaitStep()
    {
        const uint32_t elapsed = plat::Elapsed(plat::TimeMs(), m_stamp.load());
        if (const int32_t error = GetLoaderError())
            throw int(error);
        if (!IsLoaderRunning())
            throw int(kLoaderStopped);
        if (elapsed > 5000)
            throw int(kLoaderStalled);
        plat::YieldThread();
    }

    std::atomic<bool>* m_frozen;
    std::atomic<int>* m_held;
    std::atomic<uint32_t>* m_checks;
    std::vector<uint8_t> m_memory;
    std::atomic<uint8_t> m_state[kBlocks] = {};
    uint32_t m_size[kBlocks] = {};
    std::atomic<bool> m_readerWaiting{false};
    std::atomic<uint32_t> m_stamp{0};
    uint32_t m_w = 0, m_wUsed = 0;
    bool m_wOpen = false;
    uint32_t m_r = 0, m_rPos = 0;
    bool m_rOpen = false;
};

inline std::vector<uint8_t> MakeImage(const std::string& payload)
{
    std::vector<uint8_t> b = {'F', 'A', 'K', 'E'};
    const uint32_t n = uint32_t(payload.size());
    b.insert(b.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
    b.insert(b.end(), payload.begin(), payload.end());
    b.insert(b.end(), {'E', 'N', 'D', '!'});
    return b;
}

class FakeBackend : public ILoaderBackend {
public:
    std::unique_ptr<ILoaderStream> MakeStream() override
    {
        const uint32_t run = m_streamsMade++ / 2;
        return std::make_unique<FakeStream>(run < freezeRuns ? &frozen : nullptr, &heldByFreeze, &freezeChecks);
    }
    CModelFile* NewModel(ILoaderStream& input) override
    {
        auto* m = reinterpret_cast<CModelFile*>(new FakeModel(input));
        std::lock_guard<std::mutex> lock(m_mutex);
        live.insert(m);
        return m;
    }
    void Parse(CModelFile* m) override
    {
        FakeModel& model = Model(m);
        uint8_t head[8];
        Read(model.stream, head, 8);
        if (std::memcmp(head, "FAKE", 4) != 0)
            throw int(99);
        const uint32_t n = uint32_t(head[4]) | uint32_t(head[5]) << 8 | uint32_t(head[6]) << 16 | uint32_t(head[7]) << 24;
        model.payload.resize(n);
        Read(model.stream, model.payload.data(), n);
        uint8_t tail[4];
        Read(model.stream, tail, 4);
        if (std::memcmp(tail, "END!", 4) != 0)
            throw int(98);
        model.parsed = true;
        ++parses;
    }
    void Unload(CModelFile* m, bool complete) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        live.erase(m);
        if (complete)
            ++unloads;
        else
            ++abandoned;
        delete &Model(m);
    }

    std::set<CModelFile*> live;
    std::atomic<int> parses{0};
    int unloads = 0;
    int abandoned = 0;
    uint32_t freezeRuns = 0;  // runs whose streams never offer the producer space
    std::atomic<bool> frozen{true};
    std::atomic<int> heldByFreeze{0};  // producers waiting on the freeze now
    std::atomic<uint32_t> freezeChecks{0};  // stall checks passed by producers waiting on the freeze

private:
    static void Read(ILoaderStream& s, uint8_t* out, uint32_t n)
    {
        while (n > 0) {
            const uint8_t* p = nullptr;
            const uint32_t avail = s.BeginRead(&p);
            if (avail == 0)
                throw int(97);  // the image ended early
            const uint32_t k = avail < n ? avail : n;
            std::memcpy(out, p, k);
            s.AdvanceRead(k);
            out += k;
            n -= k;
        }
    }
    std::mutex m_mutex;
    std::atomic<uint32_t> m_streamsMade{0};
};

} // namespace fakeloader
