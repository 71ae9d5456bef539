#pragma once
// What the event groups need from outside the game simulation. The event family (message hub)
// installs the hooks while it exists and the lobby link installs the server clock; without them no
// state is sent, no reply is complete, and the clock stands at the epoch.
#include <cstdint>
#include <ctime>

class IEventGroupHooks {
public:
    virtual ~IEventGroupHooks() = default;
    // The event family's 496 with the current group's kind and reply code.
    virtual void SendEventGroupState() = 0;
    // True when the active players whose event request code is `code`, event kind `kind` and event
    // state `state1` or `state2` number at least the connected players.
    virtual bool EventRepliesComplete(int32_t kind, int32_t state1, int32_t state2, int32_t code) = 0;
    // The party's field leave is asked on behalf of the player in this slot: the hub keeps the
    // slot byte as the leave's requester.
    virtual void RememberLeaveRequester(uint8_t slot) = 0;
};

inline IEventGroupHooks* g_pEventGroupHooks = nullptr;

class IServerClock {
public:
    virtual ~IServerClock() = default;
    // The lobby server's clock now, in local time.
    virtual std::tm GetServerTime() const = 0;
    // False until the lobby has told its time; the time then stands in 1970.
    virtual bool HasServerTime() const = 0;
};

inline IServerClock* g_pServerClock = nullptr;

// The installed clock's time, else the epoch in local time.
std::tm EventServerTime();
// True when a clock is installed and knows the lobby's time; no dated group is made before.
bool HasEventServerTime();
