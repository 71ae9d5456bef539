#pragma once
// The party-move family (0x7012) and the affect family (0x701A) as a player client writes and reads
// them, from the wire rules alone: big-endian i16 code first, one-byte ids, floats as IEEE bits.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/Wire.h"

namespace peers {

constexpr uint16_t kPartyMoveFamily = 0x7012;
constexpr uint16_t kAffectFamily = 0x701A;

enum PartyMoveWireCode : int16_t {
    kPmFloorInfo = 317,
    kPmFloorBlock = 318,
    kPmFloorRows = 319,
    kPmFloorRowsAnswer = 320,
    kPmAck = 321,
    kPmExit = 323,
    kPmExitGo = 324,
    kPmArrived = 325,
    kPmEnd = 326,
    kPmLeave = 334,
    kPmLeaveAnswer = 335,
    kPmAllReady = 364,
    kPmReady = 367,
    kPmVote = 378,
    kPmVotePassed = 379,
    kPmVoteFailed = 380,
    kPmWithdraw = 381,
    kPmWithdrawn = 382,
    kPmBestTime = 425,
    kPmBestTimeAnswer = 426,
    kPmRanking = 427,
    kPmRankingAnswer = 428,
    kAfReport = 340,
    kAfRelay = 341,
};

// Client bodies, code included.
Bytes EncodePartyMoveCode(int16_t code); // 317, 321, 325, 334, 381, 425, 427
Bytes EncodeVote(int8_t choice);
Bytes EncodeExitRequest(float x, float z);
// 367: the mode byte only when the party came to another place.
Bytes EncodeReady(std::optional<uint8_t> mode);
Bytes EncodeFloorRows(int16_t first, int16_t last);

struct AffectWireEntry {
    uint8_t sourceId = 0;
    uint8_t sourceType = 0;
    uint8_t targetId = 0;
    uint8_t targetType = 0;
    uint16_t kind = 0;
    uint16_t values[3] = {};
    bool operator==(const AffectWireEntry&) const = default;
};
Bytes EncodeAffect(const std::vector<AffectWireEntry>& entries);

struct ClearTime {
    int8_t hours = 0;
    int8_t minutes = 0;
    int8_t seconds = 0;
    bool operator==(const ClearTime&) const = default;
};

struct RankingWireEntry {
    std::string name;
    ClearTime time;
    bool operator==(const RankingWireEntry&) const = default;
};

// A host message of the two families as one record; the fields the code carries are filled.
struct PartyMoveMessage {
    int16_t code = 0;
    int16_t block[7] = {}; // 318
    std::vector<std::vector<int16_t>> rows; // 320: 16 values each
    float x = 0.0f, z = 0.0f; // 324
    uint8_t groupKind = 255, groupReply = 255; // 324
    uint8_t requester = 0, accepted = 0; // 335
    uint8_t clientId = 0; // 426
    ClearTime best; // 426
    uint8_t rank = 255; // 426
    std::vector<RankingWireEntry> ranking; // 428
    AffectWireEntry affect; // 341
};

// Null when the body is cut short or the code is not one the host sends.
std::optional<PartyMoveMessage> DecodePartyMove(const Bytes& body);
std::optional<PartyMoveMessage> DecodeAffect(const Bytes& body);

} // namespace peers
