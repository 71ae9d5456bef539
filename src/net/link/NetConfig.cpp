/*
 * Builds the default configuration, works out each link's largest frame and keeps one accepted
 * copy of a configuration in file-level state. CheckNetConfig copies a candidate in and checks it.
 * Both flags are raised only when every check passes. AcceptedNetConfig hands out the copy until
 * ReleaseNetConfig lowers the flags. A new configuration can only be checked while no accepted one
 * is in use.
 */
#include "net/link/NetConfig.h"

#include <algorithm>
#include <cstring>

#include "net/socket/LinkKey.h"

namespace {

NetConfig g_config;
bool g_accepted = false;
bool g_inUse = false;

const uint16_t kJoinFamilies[] = { 0x7000, 0x7009 };

// Only consulted for a link whose cipher is on; a null key or any zero length fails it.
bool KeyFieldsPresent(const uint8_t* key, uint16_t keyLength, uint16_t sendKeyLength, uint16_t peerCapacity)
{
    return key && keyLength != 0 && sendKeyLength != 0 && peerCapacity != 0;
}

} // namespace

NetConfig DefaultNetConfig()
{
    NetConfig config;
    const char* key = BuiltInLinkKey();
    // The length counts bytes up to the first zero byte, and both links point at the same key
    // bytes.
    auto length = static_cast<uint16_t>(std::strlen(key));
    config.clientFixedKey = reinterpret_cast<const uint8_t*>(key);
    config.clientFixedKeyLength = length;
    config.lobbyFixedKey = reinterpret_cast<const uint8_t*>(key);
    config.lobbyFixedKeyLength = length;
    config.joinFamilies = kJoinFamilies;
    config.joinFamilyCount = 2;
    return config;
}

// Rounds up to a multiple of 8: 42 becomes 48, and 48 stays 48.
uint32_t RoundUp8(uint32_t x)
{
    return (x + 7) & ~7u;
}

uint32_t ClientMaxFrame(const NetConfig& c)
{
    if (!c.clientCipherOn)
        return c.clientMaxMessage;
    // With the defaults (message 1024, peer key 16, send key 16), the envelope term is
    // RoundUp8(1032) + 4 = 1036 and the handshake term is RoundUp8(42) + 2 = 50, so the result is
    // 1036.
    return std::max(RoundUp8(uint32_t(c.clientMaxMessage) + 8) + 4,
        RoundUp8(uint32_t(c.clientPeerKeyCapacity) + c.clientSendKeyLength + 10) + 2);
}

uint32_t LobbyMaxFrame(const NetConfig& c)
{
    if (!c.lobbyCipherOn)
        return c.lobbyMaxMessage;
    return std::max(RoundUp8(uint32_t(c.lobbyMaxMessage) + 8) + 2,
        RoundUp8(uint32_t(c.lobbyPeerKeyCapacity) + c.lobbySendKeyLength + 10) + 2);
}

bool CheckNetConfig(const NetConfig& config)
{
    if (g_accepted && g_inUse)
        return false;
    // The copy is made and both flags cleared before any check, so a failed check leaves no
    // accepted configuration; pointer members are copied, not the arrays they point at.
    g_config = config;
    g_accepted = g_inUse = false;
    const NetConfig& c = g_config;
    // Client ids are u16 with 0xFFFF standing for the server itself.
    if (c.clientCapacity == 0 || c.clientCapacity == 0xFFFF || c.clientMaxMessage == 0)
        return false;
    uint32_t f = ClientMaxFrame(c);
    // Keeps the frame size below 0xFFFE, so that it and f + 2 stay within 16 bits; the hub hands
    // the frame size to the listener as a uint16_t.
    if (f >= 0xFFFE || c.lobbyMaxMessage == 0)
        return false;
    uint32_t g = LobbyMaxFrame(c);
    if (g >= 0xFFFE)
        return false;
    // Each ring must hold one largest frame plus 2 bytes: 1038 with the defaults, which fits in
    // 8192 and 2048.
    if (c.clientSendSize < f + 2 || c.clientRecvSize < f + 2)
        return false;
    if (c.lobbySendSize < g + 2 || c.lobbyRecvSize < g + 2)
        return false;
    if (c.clientCipherOn
        && !KeyFieldsPresent(
            c.clientFixedKey, c.clientFixedKeyLength, c.clientSendKeyLength, c.clientPeerKeyCapacity))
        return false;
    if (c.lobbyCipherOn
        && !KeyFieldsPresent(
            c.lobbyFixedKey, c.lobbyFixedKeyLength, c.lobbySendKeyLength, c.lobbyPeerKeyCapacity))
        return false;
    g_accepted = g_inUse = true;
    return true;
}

const NetConfig* AcceptedNetConfig()
{
    return g_accepted && g_inUse ? &g_config : nullptr;
}

void ReleaseNetConfig()
{
    g_accepted = g_inUse = false;
}
