#pragma once
// The operator's hand-edited settings in profile.ini: the client port, two display switches and the
// lobby link's host, port and key.
#include <cstdint>
#include <string>

class CProfileSettings {
public:
    CProfileSettings() = default;
    virtual ~CProfileSettings() = default;

    // Reads `directory`/profile.ini; a missing file, section or key keeps the default. The ports
    // must be whole numbers from 0 to 65535, never wrapped: a PORT that is not clears portRead (the
    // start-up's PORT check refuses it), a LOBBY_PORT that is not makes the result 0 with
    // GetRefusal() naming the key. A profile.ini that stands there but is not a regular file that
    // can be read makes it 0 too, GetRefusal() naming the file and the reason. Otherwise 1.
    int Read(const std::string& directory);
    const std::string& GetRefusal() const { return m_refusal; }

    // [VELDRAN] PORT: the client port; start-up requires 20000..20100.
    uint16_t port = 20000;
    bool portRead = true;
    // [GENERAL] VRAM_ONLY: non-zero puts the system's pictures in the default pool.
    int32_t vramOnly = 1;
    // [GENERAL] SAFE_MODE: non-zero forces 800 x 600 at start-up.
    int32_t safeMode = 0;
    // [VELDRAN] LOBBY_HOST and LOBBY_PORT: where the lobby server is reached.
    std::string lobbyHost = "localhost";
    uint16_t lobbyPort = 49000;
    // [VELDRAN] LINK_KEY: the lobby link's fixed key; empty means the network code's built-in key.
    // It is a secret: never log it.
    std::string linkKey;

private:
    std::string m_refusal;
};

// The process-wide profile settings, made on first use.
CProfileSettings& GetProfileSettings();

// A profile.ini port: decimal digits only (white space around them aside) giving 0..65535. False for
// anything else: empty, signed, trailing text, or past 65535.
bool ParsePortValue(const std::string& text, uint16_t* port);
