#pragma once
// CRC-32 of RFC 1952 (the gzip trailer's check value), reflected polynomial 0xEDB88320.
#include <cstddef>
#include <cstdint>

// Continues `crc` (0 for a fresh sum) over `size` bytes.
uint32_t Crc32Update(uint32_t crc, const uint8_t* data, size_t size);
