/*
 * Implements the one process-wide generator declared in the header. A mutex guards the single
 * state word, so a rand and an srand from different threads never interleave their
 * read-modify-write. SeedRandFromSystem feeds srand with bytes taken from SecureRandom.
 */
#include "platform/CRand.h"

#include <cerrno>
#include <cstddef>
#include <mutex>
#include <sys/random.h>

namespace plat {
namespace {

std::mutex g_randLock;
// Starts at 1, so a process that never seeds still draws a fixed sequence.
uint32_t g_randState = 1;

} // namespace

int rand()
{
    std::lock_guard<std::mutex> lock(g_randLock);
    g_randState = g_randState * 214013u + 2531011u;
    return static_cast<int>((g_randState >> 16) & 0x7FFF);
}

void srand(uint32_t seed)
{
    std::lock_guard<std::mutex> lock(g_randLock);
    g_randState = seed;
}

bool SeedRandFromSystem()
{
    uint32_t seed = 0;
    if (!SecureRandom(&seed, sizeof(seed)))
        return false;
    srand(seed);
    return true;
}

bool SecureRandom(void* buffer, size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        // getrandom may return fewer bytes than asked, or be interrupted by a signal; the loop
        // keeps calling until every byte is filled.
        ssize_t got = getrandom(out, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

} // namespace plat
