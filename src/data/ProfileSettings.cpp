#include "data/ProfileSettings.h"

#include "platform/Profile.h"

CProfileSettings& GetProfileSettings()
{
    static CProfileSettings settings;
    return settings;
}

int CProfileSettings::Read(const std::string& directory)
{
    const std::string path = directory + "/profile.ini";
    vramOnly = static_cast<int32_t>(plat::GetProfileInt("GENERAL", "VRAM_ONLY", 1, path));
    safeMode = static_cast<int32_t>(plat::GetProfileInt("GENERAL", "SAFE_MODE", 0, path));
    port = static_cast<uint16_t>(plat::GetProfileInt("VELDRAN", "PORT", 20000, path));
    lobbyHost = plat::GetProfileString("VELDRAN", "LOBBY_HOST", "localhost", path);
    if (lobbyHost.empty())
        lobbyHost = "localhost";
    lobbyPort = static_cast<uint16_t>(plat::GetProfileInt("VELDRAN", "LOBBY_PORT", 49000, path));
    linkKey = plat::GetProfileString("VELDRAN", "LINK_KEY", "", path);
    return 1;
}
