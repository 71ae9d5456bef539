#pragma once
// The scripted player's own codec of the game-packet family (client to server 0x1003, server to
// client 0x1001): the character report, the party roster, the joiner announcement, the area and
// join information. Bodies start with the i16 code and are big-endian, except the 88-byte
// character block and the 4-byte item slots, which travel little-endian as the host lays them out.
// Written from the protocol's tables, independently of the program.
#include <cstdint>
#include <string>
#include <vector>

#include "link/Wire.h"

namespace peers {

enum GameFamily : uint16_t {
    kGameFamily = 0x1003, // client to server
    kGameAnswerFamily = 0x1001, // server to client (shares the keep-alive family)
    kInfoFamily = 0x7023,
};

enum GameCode : int16_t {
    kCodeJoinInfo = 298,
    kCodeJoinerAnnounced = 299,
    kCodeRoster = 300,
    kCodeCharacterReport = 301,
    kCodeJoinReady = 302,
    kCodeJoinAccepted = 303,
    kCodeLeft = 385,
    kCodeTransition = 418,
    kCodeAreaInfo = 420,
    kCodeWordCountRequest = 429,
    kCodeWordCounts = 430,
    kCodeKeepAlive = 513,
    kCodeJoinAcknowledge = 520,
    kCodeJoinComplete = 521,
    kCodeProbe = 526,
    kCodeLeaveAcknowledge = 539,
    kCodeWaitProbe = 550,
};

inline constexpr size_t kBlockBytes = 88;

struct PeerCharacterBlock {
    uint32_t unitKind = 7;
    uint16_t number = 0;
    uint16_t level = 1;
    int16_t exp = 0;
    int32_t carriedValue = 0;
    float size = 160.0f;
    float collisionRadius = 45.0f;
    int16_t maxHp = 100;
    int16_t maxSp = 20;
    int16_t stats[16] = {};
    int16_t equipment[6] = { -1, -1, -1, -1, 0, 0 };
    float equipmentFloat = 27.5f;
    int16_t weaponClass = 0;
    int16_t clientWords[3] = {};
    int16_t lastWord = 0;
    uint8_t limitedGrowth = 0;
};

struct PeerItem {
    int16_t index = -1;
    uint8_t category = 255;
    uint8_t count = 0;
};

struct PeerCharacter {
    std::string name;
    std::string title;
    PeerCharacterBlock block;
    std::vector<PeerItem> items;
};

// A party member as 299 (no position) and 300 carry it.
struct PartyMember {
    uint8_t clientId = 0;
    uint8_t partyPosition = 0;
    float position[3] = {}; // the two ground-plane coordinates, then the height (300 only)
    float heading = 0.0f;   // 300 only
    PeerCharacter character;
};

struct AreaInfo {
    std::string name;
    std::string comment;
    std::string serverName; // the 64 raw bytes up to their first NUL
    uint32_t areaId[2] = {}; // the 8 raw bytes as two little-endian words
};

struct JoinInfo {
    uint8_t clientId = 0;
    uint8_t partyPosition = 0;
    uint8_t town = 0;
    uint8_t eventKind = 255;
    uint8_t eventReply = 255;
};

// 88 bytes, little-endian; the two filler bytes are 0.
Bytes EncodeCharacterBlock(const PeerCharacterBlock& block);
bool DecodeCharacterBlock(WireReader& reader, PeerCharacterBlock& block);

// 301: code, u8 name length and the name, u8 title length and the title (no NUL), the block, u8
// item count and the items. Lengths and the count are written as given (the low byte), so a test
// can send what a real client never would.
Bytes EncodeCharacterReport(const PeerCharacter& character);

// Server bodies, code included; false when the code differs or the body is short.
bool DecodeJoinInfo(const Bytes& body, JoinInfo& info);
bool DecodeJoinerAnnouncement(const Bytes& body, PartyMember& member);
bool DecodePartyRoster(const Bytes& body, std::vector<PartyMember>& members);
bool DecodeAreaInfo(const Bytes& body, AreaInfo& info);

// 418 {u16 floor, u16 room}: the party is taken elsewhere by the operator.
bool DecodeTransition(const Bytes& body, uint16_t& floor, uint16_t& room);

// Bodies the duties send: code and one i8 or i16 value.
Bytes CodeByteBody(int16_t code, uint8_t value);
Bytes CodeShortBody(int16_t code, int16_t value);

} // namespace peers
