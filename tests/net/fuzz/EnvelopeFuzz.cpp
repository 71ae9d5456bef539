// Arbitrary bytes as an envelope and as each handshake message, opened by a manager keyed as the
// links are: every refusal must be a clean false.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/socket/BlockCipher64.h"
#include "net/socket/CipherManager.h"

namespace {

struct Keys {
    CBlockCipher64 fixed, send, peer;
    mtCipherManager manager;
    Keys()
    {
        const uint8_t fixedKey[] = {'m', 'i', 'r', 'o', 'v', 'P', 'a', 'l', 'e', 'q'};
        uint8_t sendKey[16], peerKey[16];
        for (int i = 0; i < 16; ++i) {
            sendKey[i] = static_cast<uint8_t>(i * 7 + 1);
            peerKey[i] = static_cast<uint8_t>(i * 11 + 3);
        }
        fixed.Init(10);
        fixed.SetKey(fixedKey, 10);
        send.Init(16);
        send.SetKey(sendKey, 16);
        peer.Init(16);
        peer.SetKey(peerKey, 16);
        manager.Init(&fixed, &send, &peer, 16, 16, 1024);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Keys keys;
    if (size < 1 || size > 2048)
        return 0;
    // The first byte says how the rest is used; a flag also enciphers it first with the peer key,
    // so that the checks behind the checksum are reached.
    uint8_t mode = data[0];
    std::vector<uint8_t> body(data + 1, data + size);
    std::vector<uint8_t> out(1100);
    uint32_t outLength = static_cast<uint32_t>(out.size());
    if (mode & 0x80) {
        // Make a plaintext that passes the checksum so the length and sequence checks run.
        if (body.size() >= 8) {
            uint16_t n = static_cast<uint16_t>(body[6] << 8 | body[7]);
            uint32_t span = std::min<uint32_t>(n + 6u, static_cast<uint32_t>(body.size() - 2));
            uint16_t cs = EnvelopeChecksum(body.data() + 2, span);
            body[0] = static_cast<uint8_t>(cs >> 8);
            body[1] = static_cast<uint8_t>(cs);
        }
        body.resize((body.size() + 7) / 8 * 8, 0);
        uint32_t n = static_cast<uint32_t>(body.size());
        CBlockCipher64& cipher = (mode & 3) == 0 ? keys.peer : keys.fixed;
        if (!cipher.Encipher(body.data(), n, body.data(), n))
            return 0;
    }
    const uint8_t* p = body.empty() ? nullptr : body.data();
    uint32_t n = static_cast<uint32_t>(body.size());
    switch (mode & 3) {
    case 0:
        keys.manager.m_lastReceived = 0;
        keys.manager.Decipher(p, n, out.data(), outLength);
        break;
    case 1: {
        // A fresh answering side each time, so the peer key stays the fuzzer's own.
        CBlockCipher64 peer;
        peer.Init(16);
        mtCipherManager answering;
        answering.Init(&keys.fixed, &keys.send, &peer, 16, 16, 1024);
        answering.AnswerRequest(p, n, out.data(), outLength);
        break;
    }
    case 2: {
        CBlockCipher64 peer;
        peer.Init(16);
        mtCipherManager requesting;
        requesting.Init(&keys.fixed, &keys.send, &peer, 16, 16, 1024);
        requesting.ConfirmAnswer(p, n, out.data(), outLength);
        break;
    }
    default:
        keys.manager.CheckConfirmation(p, n);
        break;
    }
    return 0;
}
