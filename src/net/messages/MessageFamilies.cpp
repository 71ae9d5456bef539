/*
 * Sorts message families into sets by their value alone. The code arguments are accepted but never
 * read, and the step and reply predicates reuse the party-session set.
 */
#include "net/messages/MessageFamilies.h"

bool IsPartySessionFamily(int32_t family, int32_t)
{
    switch (family) {
    case MSG_AD_SESSION:
    case MSG_AD_TOWN:
    case MSG_AD_FIELD:
    case MSG_AD_EVENT:
    case MSG_AD_BOSS:
        return true;
    default:
        return false;
    }
}

bool IsPartyStepFamily(int32_t family, int32_t code)
{
    return family == MSG_AD_CLIENT_PACKET_GAME || IsPartySessionFamily(family, code);
}

bool IsReplyFamily(uint16_t family)
{
    // Calls IsPartySessionFamily with its default code of 0, which has no effect because the code
    // is ignored.
    return family == MSG_AD_CLIENT_PACKET_GAME || family == MSG_AD_ENTRY_OBJECT || IsPartySessionFamily(family);
}

bool IsAlwaysAllowedFamily(uint16_t family)
{
    switch (family) {
    case MSG_AD_RELAY:
    case MSG_AD_JOIN:
    case MSG_AD_PASSWORD:
    case MSG_AD_VIEWER_REQUEST:
    case MSG_AD_ECHO:
    case MSG_AD_LEAVE:
    case MSG_AD_INFO:
        return true;
    default:
        return false;
    }
}

const char* GetFamilyName(uint16_t)
{
    return nullptr;
}
