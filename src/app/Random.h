#pragma once
// The process-wide generators that spawns and enemy behaviour draw from: a Mersenne twister that
// seeds itself with a fixed value on first use, so every run draws the same sequence, and a small
// 16-bit scrambler.
#include <cstdint>

// MT19937 with the seeding routine published with it first (the 69069 linear generator).
class CMtGenerator {
public:
    static constexpr int kStateWords = 624;
    // The index of a generator that was never seeded.
    static constexpr int32_t kUnseeded = kStateWords + 1;
    // What an unseeded generator seeds itself with on its first draw.
    static constexpr uint32_t kFirstUseSeed = 4352;

    void Seed(uint32_t seed);
    uint32_t Next();
    bool IsSeeded() const { return m_index != kUnseeded; }
    // Installs a full state made by another seeding routine; the next draw regenerates from it.
    void SetState(const uint32_t (&words)[kStateWords]);

private:
    void Regenerate();

    uint32_t m_state[kStateWords] = {};
    int32_t m_index = kUnseeded;
};

// The next output of the process-wide twister (seeded with 4352 on first use).
uint32_t MtRandom();
void SeedMtRandom(uint32_t seed);

// A draw taken as a signed 32-bit value and scaled to [-x, x) for x > 0.
float RandomSigned(float x);
// RandomSigned(a) limited to [-b, b].
float RandomSignedClamped(float a, float b);
// The scaling of RandomSigned for a given draw.
float ScaleSignedRandom(uint32_t draw, float x);

// The 16-bit scrambler: v = rotl2((v ^ 0x1100) - 0x6553); the process-wide state starts at 0.
uint16_t NextRandom16();
uint16_t StepRandom16(uint16_t v);
