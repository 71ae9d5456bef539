#pragma once
// Which optional instruction sets the processor can run. Start-up probes once and the matrix code
// picks its rotation functions from the result.
#include <atomic>
#include <cstdint>

class CCpuFeatures {
public:
    CCpuFeatures() = default;
    virtual ~CCpuFeatures() = default;
    CCpuFeatures(const CCpuFeatures&) = delete;
    CCpuFeatures& operator=(const CCpuFeatures&) = delete;

    // Sets the three flags. On x86 the compiler's processor query (cpuid underneath) answers;
    // other processors report none of the three.
    void Probe();

    // 1 when the set is usable, 0 otherwise or before Probe.
    uint32_t HasMmx() const { return m_mmx.load(std::memory_order_acquire); }
    uint32_t HasSse() const { return m_sse.load(std::memory_order_acquire); }
    uint32_t HasSse2() const { return m_sse2.load(std::memory_order_acquire); }

private:
    std::atomic<uint32_t> m_mmx{0};
    std::atomic<uint32_t> m_sse{0};
    std::atomic<uint32_t> m_sse2{0};
};

// The process-wide instance, made on first call.
CCpuFeatures& GetCpuFeatures();
