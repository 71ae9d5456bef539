#include "data/ProfileSettings.h"

#include "data/ReadFailures.h"
#include "platform/Profile.h"

#include <optional>

namespace {

// The port of `key`: the default when the key is absent, false when its value is not a port.
bool ReadPort(
    const char* key, uint16_t defaultPort, const std::string& path, uint16_t* port, std::string* value)
{
    *port = defaultPort;
    std::optional<std::string> text = plat::FindProfileValue("VELDRAN", key, path);
    if (!text)
        return true;
    *value = *text;
    return ParsePortValue(*text, port);
}

} // namespace

CProfileSettings& GetProfileSettings()
{
    static CProfileSettings settings;
    return settings;
}

bool ParsePortValue(const std::string& text, uint16_t* port)
{
    // The value arrives trimmed (FindProfileValue).
    if (text.empty())
        return false;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
        if (value > 65535)
            return false;
    }
    *port = static_cast<uint16_t>(value);
    return true;
}

int CProfileSettings::Read(const std::string& directory)
{
    const std::string path = directory + "/profile.ini";
    m_refusal.clear();
    // A missing profile gives the defaults; one that stands there but cannot be read is not passed
    // over, or the operator's settings would be silently replaced by them.
    if (const std::string why = plat::ProfileRefusal(path); !why.empty()) {
        m_refusal = DescribeReadFailure(path, why);
        return 0;
    }
    vramOnly = static_cast<int32_t>(plat::GetProfileInt("GENERAL", "VRAM_ONLY", 1, path));
    safeMode = static_cast<int32_t>(plat::GetProfileInt("GENERAL", "SAFE_MODE", 0, path));
    std::string value;
    portRead = ReadPort("PORT", 20000, path, &port, &value);
    lobbyHost = plat::GetProfileString("VELDRAN", "LOBBY_HOST", "localhost", path);
    if (lobbyHost.empty())
        lobbyHost = "localhost";
    linkKey = plat::GetProfileString("VELDRAN", "LINK_KEY", "", path);
    if (!ReadPort("LOBBY_PORT", 49000, path, &lobbyPort, &value)) {
        const std::string rule = "LOBBY_PORT in the [VELDRAN] section of profile.ini must be a whole number";
        m_refusal = rule + " from 0 to 65535, not \"" + value + "\"";
        return 0;
    }
    return 1;
}
