#pragma once
// Aligned blocks for matrices and vertex data that packed SSE loads read.
#include <cstddef>

namespace plat {

// `alignment` is a power of two; returns nullptr when out of memory. Free with AlignedFree.
void* AlignedAlloc(size_t size, size_t alignment);
void AlignedFree(void* block);

} // namespace plat
