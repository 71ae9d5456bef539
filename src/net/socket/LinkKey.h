#pragma once
// The links' fixed key, which encrypts the key handshake. It comes from profile.ini
// ([VELDRAN] LINK_KEY) so that an operator can change it; the built-in value is the default.
#include <string>

std::string GetLinkKey(const std::string& profilePath = "profile.ini");
const char* BuiltInLinkKey();
