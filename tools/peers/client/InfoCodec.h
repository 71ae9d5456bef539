#pragma once
// The info family (0x7023) as a player client writes and reads it, from the wire rules alone: a
// unit is addressed by {i16 id, i32 kind bits}; status blocks (36 bytes) and the modifier blocks
// (32 bytes each) travel as the sender keeps them.
#include <cstdint>
#include <string>

#include "client/GameCodec.h"
#include "link/Wire.h"

namespace peers {

enum : int16_t {
    kInfoCodeStatusRequest = 522,
    kInfoCodeStatus = 523,
    kInfoCodeProfileRequest = 524,
    kInfoCodeProfile = 525,
    kInfoCodeAcknowledge = 526,
    kInfoCodeServerName = 529,
    kInfoCodeFullStatus = 549,
    kInfoCodeUnitQuery = 553,
    kInfoCodeUnitByte = 554,
};

constexpr size_t kInfoStatusBytes = 36;
constexpr size_t kInfoModifierBytes = 32;

struct InfoUnit {
    int16_t id = 0;
    uint32_t kind = 0;
    bool operator==(const InfoUnit&) const = default;
};

// 522, 524 or 553 {unit}.
Bytes EncodeUnitRequest(int16_t code, InfoUnit unit);
// 523 {unit, status} and 525 {unit, modifiers, timers}; the blocks must have their sizes.
Bytes EncodeStatusAnswer(InfoUnit unit, const Bytes& status);
Bytes EncodeProfileAnswer(InfoUnit unit, const Bytes& modifiers, const Bytes& timers);
Bytes EncodeAcknowledge(int16_t value);
// 554 {unit, value, i16 target}: 255 reaches everybody but the sender.
Bytes EncodeUnitByte(InfoUnit unit, uint8_t value, int16_t target);
// 529: the name in 65 bytes, cut or padded with NULs.
Bytes EncodeServerName(const std::string& name);

// 549: a unit's whole status: u8 id, i32 kind bits, u16 HP, u16 SP, the 36-byte status and the
// two 32-byte modifier blocks.
struct FullStatus {
    uint8_t id = 0;
    uint32_t kind = 0;
    uint16_t hp = 0;
    uint16_t sp = 0;
    Bytes status, modifiers, timers;
};

// Each is false when the body is not a whole message of its code.
bool DecodeFullStatus(const Bytes& body, FullStatus& out);
bool DecodeUnitRequest(const Bytes& body, int16_t code, InfoUnit& unit);
bool DecodeStatus(const Bytes& body, InfoUnit& unit, Bytes& status);
bool DecodeProfile(const Bytes& body, InfoUnit& unit, Bytes& modifiers, Bytes& timers);
bool DecodeAcknowledge(const Bytes& body, int16_t& value);
// 553 from the server: the unit and the asker's key.
bool DecodeUnitQuery(const Bytes& body, InfoUnit& unit, int16_t& asker);
// 554 from the server: the unit and its byte.
bool DecodeUnitByte(const Bytes& body, InfoUnit& unit, uint8_t& value);

} // namespace peers
