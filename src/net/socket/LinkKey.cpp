#include "net/socket/LinkKey.h"

#include "platform/Profile.h"

const char* BuiltInLinkKey()
{
    return "mirovPaleq";
}

std::string GetLinkKey(const std::string& profilePath)
{
    std::string key = plat::GetProfileString("VELDRAN", "LINK_KEY", BuiltInLinkKey(), profilePath);
    // An empty value would leave the handshake without a key; it counts as not set.
    if (key.empty())
        key = BuiltInLinkKey();
    // Key lengths travel as 16-bit values.
    if (key.size() > 0xFFFF)
        key.resize(0xFFFF);
    return key;
}
