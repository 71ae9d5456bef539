#pragma once
// The entry-object family (0x7016) as a player client writes and reads it, from the wire rules
// alone: the entry handshake (391, 393 in ranges, 456, 368, 314), touching objects, converting
// items and the holdable object go out; the answers and the flush's object batches come in. An
// object's 64-byte state block travels as the server keeps it in memory and is kept raw here.
#include <cstdint>
#include <vector>

#include "link/Wire.h"

namespace peers {

constexpr uint16_t kEntryObjectFamily = 0x7016;

enum EntryObjectWireCode : int16_t {
    kEoMagicCircles = 312,
    kEoObjectRecords = 313,
    kEoArrival = 314,
    kEoMagicCircleRequest = 368,
    kEoCode369 = 369,
    kEoEntryRequest = 391,
    kEoEntryCounts = 392,
    kEoEntryObjectsRequest = 393,
    kEoEntryObjects = 394,
    kEoTouch = 395,
    kEoObjectGone = 396,
    kEoObjectStates = 400,
    kEoConvert = 434,
    kEoHoldRequest = 435,
    kEoHolder = 436,
    kEoHoldRelease = 437,
    kEoHoldGone = 438,
    kEoRelay439 = 439,
    kEoReentryRequest = 449,
    kEoReentryCounts = 450,
    kEoReentryObjectsRequest = 451,
    kEoReentryObjects = 452,
    kEoViewerObjects = 454,
    kEoKeyValues = 455,
    kEoEnemyTypeRequest = 456,
    kEoEnemyTypes = 457,
    kEoRelay545 = 545,
    kEoHoldUsed = 548,
};

constexpr size_t kObjectStateBytes = 64;
constexpr uint8_t kNobody = 255;

struct MagicCircle {
    int8_t id = 0;
    float x = 0, y = 0, z = 0;
    bool operator==(const MagicCircle&) const = default;
};

// An object and its state block (394, 452, 400, and the kind-6 items of 313).
struct EntryObject {
    int16_t id = 0;
    Bytes state;
    bool operator==(const EntryObject&) const = default;
};

// 392 and 450: the number of objects to fetch and the enemy types to load.
struct EntryCounts {
    uint8_t objects = 0;
    std::vector<uint16_t> enemyTypes;
    bool operator==(const EntryCounts&) const = default;
};

// One item of a 313 record: kind 2 carries a placed enemy, kind 6 an object's state.
struct ObjectRecordItem {
    int16_t id = 0;
    uint16_t word = 0;
    float x = 0, y = 0, z = 0, heading = 0;
    uint8_t lastByte = 0;
    Bytes state;
    bool operator==(const ObjectRecordItem&) const = default;
};

struct ObjectRecord {
    uint8_t source = 0;
    uint8_t kind = 0;
    std::vector<ObjectRecordItem> items;
    bool operator==(const ObjectRecord&) const = default;
};

// 395 from the server: what a touch gave.
struct TouchResult {
    uint8_t key = 0;
    int16_t id = 0;
    std::vector<uint32_t> items;
    bool operator==(const TouchResult&) const = default;
};

// The words of a placed object's state block: its spawn record from the position on, little-endian
// as the host keeps it (four floats of position, four of orientation, u16 kind, u16 type, u16 x2
// and u8 x2 of location, u16 x2 cell, u8 source, u8 ground snap, i32 mask bit, then the three
// type-dependent words: for chests the content item id, the trap kind and the group word).
struct ObjectStateWords {
    uint16_t kind = 0;
    uint16_t type = 0;
    int32_t extra[3] = {};
};
// False when the block is not 64 bytes.
bool ReadObjectStateWords(const Bytes& state, ObjectStateWords& out);

struct ViewerObject {
    int16_t id = 0;
    uint32_t kind = 0;
    Bytes state;
    bool operator==(const ViewerObject&) const = default;
};

struct KeyValue {
    int16_t key = 0;
    int32_t value = 0;
    bool operator==(const KeyValue&) const = default;
};

// Client bodies, code included. Codes without a body (314, 368, 369, 391, 435, 437, 449, 456, 548)
// and the relayed ones (438, 439, 545) with a body of the caller's choosing.
Bytes EncodeEntryCode(int16_t code, const Bytes& rest = {});
// 393 or 451 {i16 first, i16 last}.
Bytes EncodeObjectRange(int16_t code, int16_t first, int16_t last);
Bytes EncodeTouch(uint8_t key, int16_t objectId);
Bytes EncodeConvert(uint8_t kind, uint32_t item);

// Server bodies; each is false when the body is not a whole message of its code.
bool DecodeMagicCircles(const Bytes& body, std::vector<MagicCircle>& out);
bool DecodeObjectRecords(const Bytes& body, std::vector<ObjectRecord>& out);
// 392 or 450.
bool DecodeEntryCounts(const Bytes& body, int16_t code, EntryCounts& out);
// 394, 452 or 400: {i16 n, n x {i16 id, block64}}.
bool DecodeEntryObjects(const Bytes& body, int16_t code, std::vector<EntryObject>& out);
bool DecodeTouchResult(const Bytes& body, TouchResult& out);
bool DecodeObjectGone(const Bytes& body, int16_t& id);
// 434: the mode byte and the item codes.
bool DecodeConvertResult(const Bytes& body, uint8_t& mode, std::vector<uint32_t>& items);
bool DecodeHolder(const Bytes& body, uint8_t& holder);
bool DecodeHoldGone(const Bytes& body, uint16_t& id);
bool DecodeViewerObjects(const Bytes& body, std::vector<ViewerObject>& out);
bool DecodeKeyValues(const Bytes& body, std::vector<KeyValue>& out);
bool DecodeEnemyTypes(const Bytes& body, std::vector<uint16_t>& out);
// A bare code (437 from the server).
bool IsBareCode(const Bytes& body, int16_t code);

} // namespace peers
