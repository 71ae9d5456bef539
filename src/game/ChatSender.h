#pragma once
// The player-control chat line (311) as game code sends it: the share announcement and the answers
// of a failed item event. The message hub's player-control family implements it and installs it
// while the hub runs; a null pointer means no client can hear, and nothing is sent.
#include <cstdint>

enum class ChatTarget : uint8_t {
    kParty, // the active players and the viewer while it is in the game
    kClient, // the one client
    kOthers, // the party without the one client
};

class IChatSender {
public:
    virtual ~IChatSender() = default;
    // 311 {speaker, text}: 255 speaks as the system. `client` is ignored for kParty.
    virtual void SendChat(uint8_t speaker, const char* text, ChatTarget target, uint16_t client) = 0;
};

inline IChatSender* g_pChatSender = nullptr;
