/*
 * Holds the process-wide twister behind a mutex, the float scaling of its draws, and a lock-free
 * 16-bit scrambler. A CMtGenerator regenerates its 624 words in one block whenever its index
 * passes the end, which Seed and SetState force. An index of kUnseeded makes the first draw seed
 * itself.
 */
#include "app/Random.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace {

constexpr int kMiddle = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;

// Draws normally come from the game thread only; the lock keeps a stray draw from another thread
// from corrupting the state (it still takes its turn in the one sequence).
std::mutex g_mtLock;
CMtGenerator g_mt;

std::atomic<uint16_t> g_random16{0};

} // namespace

void CMtGenerator::Seed(uint32_t seed)
{
    // Each word takes the high 16 bits of two successive steps of x = 69069x + 1.
    uint32_t x = seed;
    for (uint32_t& word : m_state) {
        word = x & 0xFFFF0000u;
        x = 69069u * x + 1u;
        word |= (x & 0xFFFF0000u) >> 16;
        x = 69069u * x + 1u;
    }
    m_index = kStateWords;
}

void CMtGenerator::SetState(const uint32_t (&words)[kStateWords])
{
    for (int i = 0; i < kStateWords; ++i)
        m_state[i] = words[i];
    m_index = kStateWords;
}

void CMtGenerator::Regenerate()
{
    auto twist = [](uint32_t upper, uint32_t lower, uint32_t far) {
        const uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
        return far ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    };
    // Three loops avoid a modulo. The first 227 words read word k + 397, the next reach back into
    // already-renewed words at k - 227, and the last pairs with word 0.
    int k = 0;
    for (; k < kStateWords - kMiddle; ++k)
        m_state[k] = twist(m_state[k], m_state[k + 1], m_state[k + kMiddle]);
    for (; k < kStateWords - 1; ++k)
        m_state[k] = twist(m_state[k], m_state[k + 1], m_state[k + kMiddle - kStateWords]);
    m_state[kStateWords - 1] = twist(m_state[kStateWords - 1], m_state[0], m_state[kMiddle - 1]);
    m_index = 0;
}

uint32_t CMtGenerator::Next()
{
    if (m_index >= kStateWords) {
        if (m_index == kUnseeded)
            Seed(kFirstUseSeed);
        Regenerate();
    }
    uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

uint32_t MtRandom()
{
    std::lock_guard<std::mutex> lock(g_mtLock);
    return g_mt.Next();
}

void SeedMtRandom(uint32_t seed)
{
    std::lock_guard<std::mutex> lock(g_mtLock);
    g_mt.Seed(seed);
}

float ScaleSignedRandom(uint32_t draw, float x)
{
    // The draw is taken as an int32 and multiplied by x / 2^31. 0x80000000 gives exactly -x, while
    // 0x7FFFFFFF gives x(1 - 2^-31), which float rounds to x.
    const double scaled = static_cast<double>(static_cast<int32_t>(draw)) * static_cast<double>(x) * 0x1p-31;
    float result = static_cast<float>(scaled);
    // The largest draws round up to x itself in float; keep the promised half-open range.
    if (std::fabs(result) >= std::fabs(x) && std::fabs(scaled) < std::fabs(static_cast<double>(x)))
        result = std::nextafter(result, 0.0f);
    return result;
}

float RandomSigned(float x) { return ScaleSignedRandom(MtRandom(), x); }

float RandomSignedClamped(float a, float b)
{
    const float v = RandomSigned(a);
    // The sign is kept and only the magnitude is cut to b.
    if (v >= 0.0f)
        return v < b ? v : b;
    return v > -b ? v : -b;
}

uint16_t StepRandom16(uint16_t v)
{
    // From state 0 the first step gives 0xAEB6.
    const uint16_t mixed = static_cast<uint16_t>((v ^ 0x1100u) - 0x6553u);
    return static_cast<uint16_t>((mixed << 2) | (mixed >> 14));
}

uint16_t NextRandom16()
{
    uint16_t v = g_random16.load(std::memory_order_relaxed);
    // A failed exchange reloads v, so each caller advances the state once and returns the value it
    // stored.
    while (!g_random16.compare_exchange_weak(v, StepRandom16(v), std::memory_order_relaxed))
        ;
    return StepRandom16(v);
}
