#pragma once
// The event family (0x7021) as a player client writes and reads it, from the wire rules alone:
// big-endian i16 code first; the vote, the exit request, the withdrawal, the arrival and the event
// request and confirmation go out; the vote's outcome, the exit's go with the event's kind and reply
// code, the end of the step, the event state and the notice lines come in.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/Wire.h"

namespace peers {

constexpr uint16_t kEventFamily = 0x7021;

enum EventWireCode : int16_t {
    kEvVote = 476,
    kEvVotePassed = 477,
    kEvExit = 478,
    kEvExitGo = 479,
    kEvWithdraw = 480,
    kEvWithdrawn = 481,
    kEvVoteFailed = 482,
    kEvArrived = 483,
    kEvEnd = 484,
    kEvGroupRequest = 494,
    kEvGroupConfirm = 495,
    kEvGroupState = 496,
    kEvNotice = 503,
};

// Client bodies, code included.
Bytes EncodeEventVote(int8_t choice);
Bytes EncodeEventExit(float x, float z);
Bytes EncodeEventCode(int16_t code); // 480, 483
// 494 and 495 carry two bytes the host does not read.
Bytes EncodeEventGroupRequest(uint8_t a = 0, uint8_t b = 0);
Bytes EncodeEventGroupConfirm(uint8_t a = 0, uint8_t b = 0);

// A host message of the family; the fields its code carries are filled. Kind and reply code are
// 255 when the host has no event group there.
struct EventMessage {
    int16_t code = 0;
    float x = 0.0f, z = 0.0f; // 479
    uint8_t kind = 255, reply = 255; // 479, 496
    std::vector<std::string> lines; // 503
    bool operator==(const EventMessage&) const = default;
};

// Nothing when the body is not one whole message of a host code.
std::optional<EventMessage> DecodeEvent(const Bytes& body);

} // namespace peers
