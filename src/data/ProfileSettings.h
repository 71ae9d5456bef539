#pragma once
// The operator's hand-edited settings in profile.ini: the client port, two display switches and the
// lobby link's host, port and key.
#include <cstdint>
#include <string>

class CProfileSettings {
public:
    CProfileSettings() = default;
    virtual ~CProfileSettings() = default;

    // Reads `directory`/profile.ini; a missing file, section or key keeps the default. Returns 1.
    int Read(const std::string& directory);

    // [VELDRAN] PORT: the client port, narrowed to 16 bits as read; start-up requires 20000..20100.
    uint16_t port = 20000;
    // [GENERAL] VRAM_ONLY: non-zero puts the system's pictures in the default pool.
    int32_t vramOnly = 1;
    // [GENERAL] SAFE_MODE: non-zero forces 800 x 600 at start-up.
    int32_t safeMode = 0;
    // [VELDRAN] LOBBY_HOST and LOBBY_PORT: where the lobby server is reached (port narrowed to 16 bits).
    std::string lobbyHost = "localhost";
    uint16_t lobbyPort = 49000;
    // [VELDRAN] LINK_KEY: the lobby link's fixed key; empty means the network code's built-in key.
    // It is a secret: never log it.
    std::string linkKey;
};

// The process-wide profile settings, made on first use.
CProfileSettings& GetProfileSettings();
