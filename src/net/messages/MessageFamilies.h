#pragma once
// The message families of the client protocol: their values, which of them log an undefined code,
// and the predicates the dispatcher and the families share.
#include <cstdint>

enum MessageFamily : uint16_t {
    MSG_AD_RELAY = 0x1000,
    MSG_AD_KEEP_ALIVE = 0x1001,
    MSG_AD_CLIENT_PACKET_GAME = 0x1003,
    MSG_AD_JOIN = 0x7000,
    MSG_AD_JOIN_TAKEN = 0x7001,
    MSG_AD_JOIN_REFUSED = 0x7002,
    MSG_AD_PASSWORD_ASK = 0x7003,
    MSG_AD_PASSWORD = 0x7004,
    MSG_AD_PASSWORD_OK = 0x7005,
    MSG_AD_PASSWORD_WRONG = 0x7006,
    MSG_AD_ADMITTED = 0x7007,
    MSG_AD_ADMISSION_FAILED = 0x7008,
    MSG_AD_VIEWER_REQUEST = 0x7009,
    MSG_AD_VIEWER_ACCEPTED = 0x700A,
    MSG_AD_VIEWER_REFUSED = 0x700B,
    MSG_AD_ECHO = 0x700C,
    MSG_AD_ECHO_ANSWER = 0x700D,
    MSG_AD_LEAVE = 0x700F,
    MSG_AD_LEAVE_ACK = 0x7010,
    MSG_AD_SESSION = 0x7012,
    MSG_AD_WORLD = 0x7014,
    MSG_AD_PLAYER_CONTROL = 0x7015,
    MSG_AD_ENTRY_OBJECT = 0x7016,
    MSG_AD_ENEMY_CONTROL = 0x7017,
    MSG_AD_TOWN = 0x7018,
    MSG_AD_FIELD = 0x7019,
    MSG_AD_AFFECT = 0x701A,
    MSG_AD_SKILL = 0x701B,
    MSG_AD_ITEM = 0x701C,
    MSG_AD_TRADE = 0x701D,
    MSG_AD_BROWSER_ENTRY = 0x701F,
    MSG_AD_BROWSER_CONTROL = 0x7020,
    MSG_AD_EVENT = 0x7021,
    MSG_AD_BOSS = 0x7022,
    MSG_AD_INFO = 0x7023,
    MSG_AD_AREA_ID_ASK = 0x8000,
    MSG_AD_AREA_ID = 0x8001,
    MSG_AD_AREA_ID_OK = 0x8002,
    MSG_AD_AREA_ID_WRONG = 0x8003,
};

// Codes the hub itself sends.
enum HubCode : int16_t {
    kCodeKeepAlive = 513,
    kCodeSilenceNotice = 526,
    kCodeViewerGreeting = 528,
    kCodeProbe = 550,
    kCodeVoteMove = 378,
    kCodeVoteEvent = 476,
};

// True for the five families that move the whole party step by step; the code is not looked at.
bool IsPartySessionFamily(int32_t family, int32_t code = 0);
// A party-move family or the game-packet family.
bool IsPartyStepFamily(int32_t family, int32_t code = 0);
// The families that answer a pending reply mark (Dispatch resets the mark on them).
bool IsReplyFamily(uint16_t family);
// The families that pass the hub's gate whatever the area and the windows are doing.
bool IsAlwaysAllowedFamily(uint16_t family);
// No family carries a printable name; the undefined-family line prints an empty text for it.
const char* GetFamilyName(uint16_t family);
