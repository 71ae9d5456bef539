#pragma once
// The area host's lobby messages as a lobby reads them, from the lobby protocol's tables alone:
// big-endian fields, texts ending in their NUL.
#include <cstdint>
#include <string>

#include "link/Wire.h"

namespace peers {

enum : uint16_t {
    kLobbyClientCount = 0x741D,
    kLobbyAreaStatus = 0x780C,
    kLobbyServerName = 0x7873,
};

// The area's flags in 0x780C: an entry password, and the world selection busy.
enum : uint8_t {
    kAreaFlagPassword = 0x01,
    kAreaFlagSelectionBusy = 0x02,
};

// 0x780C: the lobby's id for the host, the server name, the area name, its average level, the
// area kind, the flags and the area's identifier.
struct LobbyAreaStatus {
    uint16_t lobbyId = 0;
    std::string serverName;
    std::string areaName;
    uint16_t averageLevel = 0;
    uint16_t kind = 0;
    uint8_t flags = 0;
    uint32_t identifier[2] = {};
};

// False when the body is not one whole message of its family.
bool DecodeAreaStatus(const Bytes& body, LobbyAreaStatus& status);
// 0x741D: the lobby's id for the host and the number of clients the host holds.
bool DecodeClientCount(const Bytes& body, uint16_t& count);
// 0x7873: the server name alone.
bool DecodeServerName(const Bytes& body, std::string& name);

} // namespace peers
