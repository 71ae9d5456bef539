#pragma once
// The two viewer families as the viewer client writes and reads them, from the wire rules alone:
// the entry family (0x701F) brings the viewer into the running area (441, 445, 447 out; 440, the
// descriptions 442/443/444, the players 446 and the entry's end 448 in) and lets it leave (465,
// 540 out; 466 in) or be moved (473 in); the control family (0x7020) carries the operator's enter,
// move and refresh (458, 471, 472 in) and the preview's requests (459, 462, 469, 541 out; 460, 461,
// 463, 470 in). Texts are an i8 length and that many bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "link/Wire.h"

namespace peers {

constexpr uint16_t kBrowserEntryFamily = 0x701F;
constexpr uint16_t kBrowserControlFamily = 0x7020;

enum : int16_t {
    kBeReturn = 440,
    kBeDescriptionRequest = 441,
    kBeTown = 442,
    kBeField = 443,
    kBeDungeon = 444,
    kBePlayersRequest = 445,
    kBePlayers = 446,
    kBeEnterGame = 447,
    kBeEntered = 448,
    kBeLeave = 465,
    kBeLeft = 466,
    kBeLocationChanged = 473,
    kBeDisconnect = 540,
    kBcEnter = 458,
    kBcPreviewInfoRequest = 459,
    kBcPreviewField = 460,
    kBcPreviewDungeon = 461,
    kBcPreviewEnterGame = 462,
    kBcPreviewInGame = 463,
    kBcPreviewEnd = 469,
    kBcPreviewEnded = 470,
    kBcMove = 471,
    kBcRefresh = 472,
    kBcPreviewQuit = 541,
};

// 442, 443 or 444: the fields a kind does not carry stay zero.
struct AreaDescription {
    int16_t code = 0;
    std::string name; // without the NUL the wire carries
    std::string second;
    uint8_t previousTown = 0;
    uint16_t id = 0; // field or dungeon
    uint16_t floor = 0; // dungeon
    uint16_t room = 0; // field or dungeon
    uint8_t group = 255;
    uint8_t groupValue = 255;
    float x = 0, z = 0, roomValue = 0; // dungeon
    bool operator==(const AreaDescription&) const = default;
};

struct WatchedPlayer {
    uint8_t key = 0;
    uint8_t position = 0;
    float x = 0, y = 0, z = 0, heading = 0;
    std::string name;
    std::string second;
    Bytes character; // 88 bytes
    Bytes stats; // 112 bytes
    uint8_t pause = 0;
};

// 460 (a field: the two store values) or 461 (a dungeon: the viewer's sub id, floor and room).
struct PreviewInfo {
    int16_t code = 0;
    std::string name; // without the NUL
    std::string second;
    uint8_t areaByte = 0;
    float values[2] = {}; // 460
    uint16_t sub = 0, floor = 0, room = 0; // 461
};

Bytes EncodeBrowserCode(int16_t code);
Bytes EncodeBrowserFlag(int16_t code, uint8_t flag); // 465, 469

// Each is false when the body is not a whole message of its code.
bool DecodeViewerReturn(const Bytes& body, uint8_t& kind);
bool DecodeAreaDescription(const Bytes& body, AreaDescription& out);
bool DecodeWatchedPlayers(const Bytes& body, std::vector<WatchedPlayer>& out);
bool DecodeViewerEnter(const Bytes& body, uint8_t& kind);
bool DecodePreviewInfo(const Bytes& body, PreviewInfo& out);
// A body of the code alone (448, 463, 466, 470, 471, 472, 473).
bool IsBrowserCode(const Bytes& body, int16_t code);

} // namespace peers
