#pragma once
// The field (0x7019) and town (0x7018) families as a player client writes and reads them.
#include <cstdint>
#include <vector>

#include "link/Wire.h"

namespace peers {

constexpr uint16_t kFieldFamily = 0x7019;
constexpr uint16_t kTownFamily = 0x7018;

enum FieldTownWireCode : int16_t {
    kFdArrived = 332,
    kFdStepEnd = 333,
    kFdLeaveRequest = 336,
    kFdLeaveAnswer = 337,
    kFdAllReady = 363,
    kFdReady = 366,
    kFdPlacementInfo = 413,
    kFdPlacementCount = 414,
    kFdPlacementRows = 415,
    kFdPlacementAnswer = 416,
    kTnArrived = 338,
    kTnStepEnd = 339,
    kTnAllReady = 362,
    kTnReady = 365,
};

// Client bodies, code included.
Bytes EncodeCode(int16_t code); // 332, 336, 413, 338, 365
Bytes EncodeFieldReady(int8_t mode);
Bytes EncodeFieldPlacementRows(int16_t first, int16_t last);

// 337: the requester and whether the leave was accepted.
bool DecodeFieldLeaveAnswer(const Bytes& body, uint8_t& requester, bool& accepted);

struct FieldPlacementRow {
    int16_t type = 0;
    int16_t cell[3] = { 0, 0, 0 };
    int32_t parameter = 0;
};
struct FieldPlacementRows {
    int16_t first = 0, last = 0;
    std::vector<FieldPlacementRow> rows;
};
// 414: the record count and the list value.
bool DecodeFieldPlacementCount(const Bytes& body, int16_t& count, int32_t& value);
// 416: the rows first..last.
bool DecodeFieldPlacementRows(const Bytes& body, FieldPlacementRows& rows);

} // namespace peers
