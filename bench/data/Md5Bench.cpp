// MD5 throughput of CMd5 against OpenSSL's MD5 on the same buffer in the same run. The ratio of the
// two bytes_per_second figures at each size is what to compare.
#include "data/Md5.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <openssl/evp.h>
#include <vector>

namespace {

std::vector<uint8_t> MakeBuffer(size_t n)
{
    std::vector<uint8_t> v(n);
    uint32_t s = 12345;
    for (auto& b : v) {
        s = s * 1103515245u + 12345u;
        b = static_cast<uint8_t>(s >> 16);
    }
    return v;
}

void BM_Md5_Ours(benchmark::State& state)
{
    std::vector<uint8_t> buffer = MakeBuffer(static_cast<size_t>(state.range(0)));
    uint8_t digest[16];
    for (auto _ : state) {
        CMd5::Compute(buffer.data(), buffer.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Md5_OpenSsl(benchmark::State& state)
{
    std::vector<uint8_t> buffer = MakeBuffer(static_cast<size_t>(state.range(0)));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const EVP_MD* md5 = EVP_md5();
    for (auto _ : state) {
        EVP_Digest(buffer.data(), buffer.size(), digest, &length, md5, nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(BM_Md5_Ours)->Arg(64)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_Md5_OpenSsl)->Arg(64)->Arg(1024)->Arg(1 << 20);
