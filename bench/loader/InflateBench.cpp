// Inflate throughput of our decoder against zlib and libdeflate on the same members in the same run.
// Each benchmark decodes one whole gzip member from memory to memory, trailer check included;
// bytes/second counts the inflated bytes. Compare the three rows of each data set for the ratios.
#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <random>

#include "GzipTestSupport.h"

namespace {

using gztest::Bytes;

// Model-like data: records of floats, small integers and names, as the packs hold.
Bytes ModelLike(size_t size)
{
    // Fixed seed: every call with the same size yields identical bytes, which Get relies on when
    // it builds plain and compressed copies separately.
    std::mt19937 rng(3);
    Bytes b;
    float f = 0.0f;
    while (b.size() < size) {
        // Kinds 0 and 1 each occur a quarter of the time; kinds 2 and 3 both take the integer
        // branch.
        const uint32_t kind = rng() % 4;
        if (kind == 0) {
            const char* names[] = {"BODY", "ARM_L", "ARM_R", "HEAD", "WEAPON01", "ROOT"};
            const char* n = names[rng() % 6];
            b.insert(b.end(), n, n + std::strlen(n));
            // Zero-pads the name to a multiple of 4. For example, size 13 becomes (13 + 3) & ~3 =
            // 16.
            b.resize((b.size() + 3) & ~size_t(3));
        } else if (kind == 1) {
            for (int i = 0; i < 8; ++i) {
                // Random walk with steps in [-100, 99] / 64, so neighbouring floats stay close.
                f += float(int(rng() % 200) - 100) / 64.0f;
                uint8_t bytes[4];
                std::memcpy(bytes, &f, 4);
                b.insert(b.end(), bytes, bytes + 4);
            }
        } else {
            const uint32_t v = rng() % 300;
            // A little-endian 32-bit integer below 300; the two high bytes are always zero.
            b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), 0, 0});
        }
    }
    // Cuts the last record so the data is exactly size bytes.
    b.resize(size);
    return b;
}

Bytes Text(size_t size)
{
    static const char* words[] = {"the ", "area ", "host ", "model ", "frame ", "enemy ", "field ", "dungeon ", "\n"};
    std::mt19937 rng(4);
    Bytes b;
    while (b.size() < size) {
        const char* w = words[rng() % 9];
        b.insert(b.end(), w, w + std::strlen(w));
    }
    b.resize(size);
    return b;
}

Bytes Noise(size_t size)
{
    std::mt19937 rng(5);
    Bytes b(size);
    for (auto& x : b)
        x = uint8_t(rng() % 40);  // compressible only by its codes, not by matches
    return b;
}

struct Member {
    Bytes plain;
    Bytes gz;
};

const Member& Get(int which)
{
    // Built on the first call, outside any timed loop: three 4 MiB sets compressed by zlib. Each
    // set is generated twice, and the fixed seeds make both copies equal.
    static const Member members[3] = {
        {ModelLike(4 << 20), gztest::ZlibGzip(ModelLike(4 << 20), {.level = 9})},
        {Text(4 << 20), gztest::ZlibGzip(Text(4 << 20), {.level = 6})},
        {Noise(4 << 20), gztest::ZlibGzip(Noise(4 << 20), {.level = 6})},
    };
    return members[which];
}

// Indexed by the benchmark argument 0 to 2, in the order of members.
const char* kNames[3] = {"model-like", "text", "literals"};

void BM_Ours(benchmark::State& state)
{
    const Member& m = Get(int(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    // The decoder is reused; fresh memory streams each iteration restart input and output at the
    // beginning.
    qmUngzip dec;
    for (auto _ : state) {
        gztest::MemoryInput in(m.gz.data(), m.gz.size(), 32768);
        gztest::MemoryOutput sink(32768);
        // Reserving the full size keeps repeated buffer growth out of the measured decode.
        sink.data.reserve(m.plain.size());
        dec.SetStreams(&in, &sink);
        benchmark::DoNotOptimize(dec.Run());
        // Checks length only, not content.
        if (sink.data.size() != m.plain.size())
            state.SkipWithError("size mismatch");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(m.plain.size()));
}

void BM_Zlib(benchmark::State& state)
{
    const Member& m = Get(int(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    Bytes out(m.plain.size());
    for (auto _ : state) {
        z_stream s{};
        // Window bits 15 + 16 make zlib expect a gzip wrapper with a 32 KiB window.
        inflateInit2(&s, 15 + 16);
        s.next_in = const_cast<Bytef*>(m.gz.data());
        s.avail_in = uInt(m.gz.size());
        s.next_out = out.data();
        s.avail_out = uInt(out.size());
        // One call suffices because the output buffer already holds the whole inflated member.
        if (inflate(&s, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("zlib failed");
        inflateEnd(&s);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(m.plain.size()));
}

void BM_Libdeflate(benchmark::State& state)
{
    const Member& m = Get(int(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    Bytes out(m.plain.size());
    // Allocated once, so only decompression is timed.
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        size_t n = 0;
        if (libdeflate_gzip_decompress(d, m.gz.data(), m.gz.size(), out.data(), out.size(), &n) != LIBDEFLATE_SUCCESS)
            state.SkipWithError("libdeflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    libdeflate_free_decompressor(d);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(m.plain.size()));
}

} // namespace

// DenseRange(0, 2) runs each decoder on all three data sets.
BENCHMARK(BM_Ours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libdeflate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
