// The link's block cipher against nettle's Blowfish on the same machine: throughput over a
// client-sized message and the key set-up (the link re-keys on every handshake and refresh).
#include <benchmark/benchmark.h>
#include <nettle/blowfish.h>

#include <vector>

#include "net/socket/BlockCipher64.h"
#include "net/socket/CipherManager.h"

namespace {

// Fills a fixed 16-byte key with byte i = (i * 37 + 5) truncated to 8 bits, e.g. byte 0 = 5 and
// byte 7 = 264 - 256 = 8, so every run and both ciphers use the same key.
std::vector<uint8_t> Key16()
{
    std::vector<uint8_t> key(16);
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<uint8_t>(i * 37 + 5);
    return key;
}

void BM_LinkCipherEncipher(benchmark::State& state)
{
    auto key = Key16();
    // Init(16) is called before SetKey, and both use the same 16-byte length as the key.
    CBlockCipher64 cipher;
    cipher.Init(16);
    cipher.SetKey(key.data(), 16);
    // The buffer is enciphered in place, so each pass works on the previous pass's output; only
    // throughput matters, not the content.
    std::vector<uint8_t> data(static_cast<size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        // The capacity is taken from the buffer size again on each pass, so no value from an
        // earlier call is carried over.
        uint32_t capacity = static_cast<uint32_t>(data.size());
        cipher.Encipher(data.data(), capacity, data.data(), capacity);
        benchmark::DoNotOptimize(data.data());
    }
    // Bytes are reported as iterations times the argument, so the results read as throughput and
    // can be compared with nettle's.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
// Both sizes are multiples of the 8-byte Blowfish block (1032 = 129 blocks), which nettle's
// blowfish_encrypt and blowfish_decrypt require.
BENCHMARK(BM_LinkCipherEncipher)->Arg(1032)->Arg(65536);

void BM_NettleBlowfishEncrypt(benchmark::State& state)
{
    auto key = Key16();
    blowfish_ctx ctx;
    blowfish_set_key(&ctx, 16, key.data());
    std::vector<uint8_t> data(static_cast<size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        blowfish_encrypt(&ctx, data.size(), data.data(), data.data());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_NettleBlowfishEncrypt)->Arg(1032)->Arg(65536);

void BM_LinkCipherDecipher(benchmark::State& state)
{
    auto key = Key16();
    CBlockCipher64 cipher;
    cipher.Init(16);
    cipher.SetKey(key.data(), 16);
    std::vector<uint8_t> data(static_cast<size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        uint32_t capacity = static_cast<uint32_t>(data.size());
        cipher.Decipher(data.data(), capacity, data.data(), capacity);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
// Deciphering is measured only at the client-sized 1032 bytes.
BENCHMARK(BM_LinkCipherDecipher)->Arg(1032);

void BM_NettleBlowfishDecrypt(benchmark::State& state)
{
    auto key = Key16();
    blowfish_ctx ctx;
    blowfish_set_key(&ctx, 16, key.data());
    std::vector<uint8_t> data(static_cast<size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        blowfish_decrypt(&ctx, data.size(), data.data(), data.data());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_NettleBlowfishDecrypt)->Arg(1032);

void BM_LinkCipherKeySetup(benchmark::State& state)
{
    auto key = Key16();
    CBlockCipher64 cipher;
    // Init is called once outside the loop, so only SetKey is timed; ClobberMemory makes the key
    // schedule it writes count as used.
    cipher.Init(16);
    for (auto _ : state) {
        cipher.SetKey(key.data(), 16);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LinkCipherKeySetup);

void BM_NettleBlowfishKeySetup(benchmark::State& state)
{
    auto key = Key16();
    blowfish_ctx ctx;
    for (auto _ : state) {
        blowfish_set_key(&ctx, 16, key.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NettleBlowfishKeySetup);

// One full client envelope (checksum, sequence, encipher) as the hub sends it.
void BM_LinkEnvelopeSeal(benchmark::State& state)
{
    auto key = Key16();
    // The fixed and send ciphers are keyed, while the peer cipher gets only Init.
    CBlockCipher64 fixed, send, peer;
    fixed.Init(16);
    fixed.SetKey(key.data(), 16);
    send.Init(16);
    send.SetKey(key.data(), 16);
    peer.Init(16);
    mtCipherManager manager;
    manager.Init(&fixed, &send, &peer, 16, 16, 1024);
    // The output buffer leaves 16 bytes beyond the 1024-byte message.
    std::vector<uint8_t> message(1024, 0x33), out(1040);
    for (auto _ : state) {
        // Resetting the sequence to 1 on each pass makes every iteration seal the same envelope,
        // so the timings do not drift.
        manager.m_sendSequence = 1;
        uint32_t n = static_cast<uint32_t>(out.size());
        manager.Encipher(message.data(), 1024, out.data(), n);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 1024);
}
BENCHMARK(BM_LinkEnvelopeSeal);

} // namespace
