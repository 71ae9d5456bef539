#pragma once
// The player-control family (0x7015) as a player client writes and reads it, written from the
// wire rules alone: big-endian fields, blocks copied as they are, a text as a length byte and its
// bytes.
#include <cstdint>
#include <string>

#include "link/Wire.h"

namespace peers {

constexpr uint16_t kPlayerControlFamily = 0x7015;

enum : int16_t {
    kPcCodeMove = 309,
    kPcCodeChat = 311,
    kPcCodeKnockedDown = 348,
    kPcCodePlayerStats = 371,
    kPcCodeHitPlayers = 373,
    kPcCodeHitStatus = 374,
    kPcCodeEquip = 376,
    kPcCodePauseBegin = 388,
    kPcCodePauseEnd = 389,
    kPcCodeLeader = 419,
    kPcCodePauseState = 518,
    kPcCodePauseAnswer = 519,
    kPcCodeStatusReport = 544,
};

// The final-status request of the host in 373.
constexpr uint8_t kFinalStatusRequest = 254;

struct PeerStatus {
    uint8_t key = 0;
    uint16_t hp = 0;
    uint16_t sp = 0;
};

Bytes EncodeMove(float x, float y, float z, float heading, int32_t motion, uint16_t hp, uint16_t sp);
Bytes EncodeChat(const std::string& text);
Bytes EncodeHitPlayers(const std::vector<uint8_t>& keys);
// 374: kind -2 answers the final-status request; HP 0 carries no blocks, otherwise SP and the
// 36-, 32- and 32-byte blocks (zeros: nothing active).
Bytes EncodeHitStatus(int8_t kind, const PeerStatus& status);
Bytes EncodePause(bool begin, uint8_t pauseByte = 0);
// 376 {key, slot, u32 item code}.
Bytes EncodeEquip(uint8_t key, uint8_t slot, uint32_t item);
// 544 {i16 0, HP, SP, the two flag words little-endian}.
Bytes EncodeStatusReport(uint16_t hp, uint16_t sp, uint32_t flags, uint32_t flags2);

// What the party hears of one player: a knock-down (348 {key}), its level and EXP (371 {key, u16
// level, u16 EXP, the 36-byte gains}), an equipment change (376 {key, slot, u32 item}), a pause
// (388 {first byte, pause byte}) or its end (389 {byte}). `key` holds the first byte.
struct PlayerNotice {
    int16_t code = 0;
    uint8_t key = 0;
    uint16_t level = 0;
    uint16_t exp = 0;
    Bytes gains;
    uint8_t slot = 0;
    uint32_t item = 0;
    uint8_t pauseByte = 0;
};
// False for another code or a body that is not whole.
bool DecodePlayerNotice(const Bytes& body, PlayerNotice& notice);

// The first byte after the code (the key or speaker of 309, 311, 373, 518).
bool DecodeFirstByte(const Bytes& body, uint8_t& value);
// 311 from the host: speaker and text (the closing NUL dropped).
bool DecodeChat(const Bytes& body, uint8_t& speaker, std::string& text);

} // namespace peers
