#pragma once
// What both links share when they read a frame: the families that travel plain beside the
// envelopes, and the one routine that checks a frame and opens its envelope.
#include <cstdint>
#include <vector>

class mtCipherManager;

namespace linkfamily {
constexpr uint16_t kKeepAlive = 2;
constexpr uint16_t kEnvelope = 48;
} // namespace linkfamily

// A set of families kept as a flag map over the range they span, so a look-up is one index.
class CFamilySet {
public:
    void Assign(const uint16_t* families, uint16_t count);
    bool Contains(uint16_t family) const
    {
        return !m_map.empty() && family >= m_lowest && family <= m_highest && m_map[family - m_lowest] == 1;
    }

private:
    std::vector<uint8_t> m_map;
    uint16_t m_lowest = 0;
    uint16_t m_highest = 0;
};

// How one link reads a frame of an established connection.
struct EnvelopeRules {
    // Enciphered links take envelopes and the plain families only.
    bool enciphered = false;
    // Null on an enciphered link refuses every envelope.
    mtCipherManager* manager = nullptr;
    const CFamilySet* plain = nullptr;
    // Opened envelopes go here, apart from every buffer a send writes.
    uint8_t* opened = nullptr;
    uint32_t openedCapacity = 0;
    // The client link consumes keep-alives itself; the lobby link reports them.
    bool skipKeepAlive = false;
};

enum class EnvelopeOpen : uint8_t { kMessage, kKeepAlive, kRefused };

// Checks one frame (a family first) and opens it when it is an envelope. kMessage points `message`
// at the frame itself or at the opened bytes; kRefused means the link must be closed.
EnvelopeOpen OpenEnvelope(const uint8_t* payload, uint16_t length, const EnvelopeRules& rules,
    const uint8_t*& message, uint32_t& messageLength);
