#pragma once
// What the lobby link reads of the hosted area and the program: the server name, the area being
// announced, the hall of fame and the number of client entries. The lobby client declares it so
// that it never reaches into the game; the program and the tests each supply their own.
#include <cstdint>

class CAreaHallOfFame;
class CNGWordList;

struct LobbyAreaInfo {
    const char* name = "";
    int16_t averageLevel = 0;
    bool password = false;
    bool selectionBusy = false;
    uint32_t identifier[2] = {};
};

class ILobbyArea {
public:
    virtual ~ILobbyArea() = default;
    // The 64-byte server name field of the system settings; it need not hold a NUL.
    virtual const char* ServerNameField() = 0;
    virtual LobbyAreaInfo AreaInfo() = 0;
    virtual const CAreaHallOfFame& HallOfFame() = 0;
    virtual const CNGWordList& NGWords() = 0;
    // Per-client entries of the join/leave queue.
    virtual int16_t ClientEntryCount() = 0;
};
