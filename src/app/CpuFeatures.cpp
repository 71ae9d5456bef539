#include "app/CpuFeatures.h"

void CCpuFeatures::Probe()
{
#if defined(__x86_64__) || defined(__i386__)
    // Asking the processor is the Linux counterpart of trying one instruction of each set under an
    // exception handler: the kernel enables every set the processor reports.
    __builtin_cpu_init();
    m_mmx.store(__builtin_cpu_supports("mmx") ? 1u : 0u, std::memory_order_release);
    m_sse.store(__builtin_cpu_supports("sse") ? 1u : 0u, std::memory_order_release);
    m_sse2.store(__builtin_cpu_supports("sse2") ? 1u : 0u, std::memory_order_release);
#else
    m_mmx.store(0, std::memory_order_release);
    m_sse.store(0, std::memory_order_release);
    m_sse2.store(0, std::memory_order_release);
#endif
}

CCpuFeatures& GetCpuFeatures()
{
    static CCpuFeatures features;
    return features;
}
