#pragma once
// The network hub's configuration for both links, its derived frame sizes and the one accepted
// copy the hub is built from.
#include <cstdint>

class CNetEventSink;

struct NetConfig {
    CNetEventSink* eventSink = nullptr;
    uint16_t ticksPerSecond = 1;
    uint16_t clientCapacity = 5;
    uint32_t clientSendSize = 8192;
    uint32_t clientRecvSize = 2048;
    uint16_t clientMaxMessage = 1024;
    uint16_t clientPacketCount = 10;
    uint32_t idleTimeout = 3600; // seconds; 0 = none
    uint8_t clientCipherOn = 1;
    const uint8_t* clientFixedKey = nullptr; // none here: DefaultNetConfig fills the built-in key
    uint16_t clientFixedKeyLength = 0;
    uint16_t clientSendKeyLength = 16;
    uint32_t clientKeyRefresh = 1800; // seconds; 0 = none
    uint16_t clientPeerKeyCapacity = 16;
    const uint16_t* clientPlainFamilies = nullptr;
    uint16_t clientPlainCount = 0;
    uint32_t lobbySendSize = 8192;
    uint32_t lobbyRecvSize = 4096;
    uint16_t lobbyMaxMessage = 256;
    uint16_t lobbyPacketCount = 4;
    uint32_t lobbyKeepAlive = 15; // seconds; 0 = none
    uint8_t lobbyCipherOn = 1;
    const uint8_t* lobbyFixedKey = nullptr;
    uint16_t lobbyFixedKeyLength = 0;
    uint16_t lobbySendKeyLength = 16;
    uint16_t lobbyPeerKeyCapacity = 16;
    const uint16_t* lobbyPlainFamilies = nullptr;
    uint16_t lobbyPlainCount = 0;

    // Deadlines that keep idle sockets from holding the few client slots. Keep-alives do not
    // extend them. 0 = none.
    uint32_t handshakeDeadline = 15; // seconds from accept until the link is established
    uint32_t joinDeadline = 15; // seconds from establishment until a join family arrives
    const uint16_t* joinFamilies = nullptr; // DefaultNetConfig: the join (0x7000) and view (0x7009) requests
    uint16_t joinFamilyCount = 0;
    // A departed client's id comes back after this long even when a member never acknowledges it.
    uint32_t departAckTimeout = 30; // seconds; 0 = wait for every acknowledgement
};

// The program's built-in configuration: the defaults above, the built-in fixed key on both links
// and the two join families. The event sink stays to be filled in.
NetConfig DefaultNetConfig();

uint32_t RoundUp8(uint32_t x);
// The largest frame payload of each link (envelope or handshake answer, whichever is larger).
uint32_t ClientMaxFrame(const NetConfig& config);
uint32_t LobbyMaxFrame(const NetConfig& config);

// False when an accepted configuration is in use or this one fails a check; otherwise it becomes
// the accepted configuration.
bool CheckNetConfig(const NetConfig& config);
// The accepted configuration, or none.
const NetConfig* AcceptedNetConfig();
// Clears both flags so that a new configuration can be accepted (the hub's destruction).
void ReleaseNetConfig();
