#pragma once
// The block cipher's built-in initial tables (one 18-word subkey array, four 256-word tables). They
// are kept masked in the binary and unmasked in place once per process, on the first key schedule.
#include <cstdint>

namespace blockcipher_tables {

// Every byte of the stored words is XORed with this; tools/pitables/make_pi_tables.py writes it.
constexpr uint8_t kTableMask = 0xA7;

extern uint32_t g_maskedP[18];
extern uint32_t g_maskedS[4][256];

// Unmasks the tables the first time it is called (thread-safe); afterwards they hold plain values.
void EnsureUnmasked();
const uint32_t (&InitialP())[18];
const uint32_t (&InitialS())[4][256];

} // namespace blockcipher_tables
