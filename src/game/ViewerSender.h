#pragma once
// What the game asks of the browser families (the viewer client's two message families): the
// operator's viewer commands from the game queue, and the message hub's viewer step. The message
// hub's browser families implement it and install it while the hub runs; a null pointer means no
// viewer can hear, and nothing is sent. Each operation checks the viewer slot's state itself.
#include "app/services/GameServices.h"

class IViewerSender {
public:
    virtual ~IViewerSender() = default;

    // Operator commands (the game queue puts the viewer slot in the state each needs first).
    // 440 {location kind}: the viewer returns to the running area (slot state 2, sync code -1).
    virtual void SendViewerReturn() = 0;
    // 458 {1 or 2}: the viewer walks the area being edited (slot state 2, sync code -1).
    virtual void SendViewerEnter() = 0;
    // 471: the viewer is moved and fetches its description again (slot state 2 or 3).
    virtual void SendViewerMove() = 0;
    // 472: the viewer refreshes its state (slot state 2 or 3).
    virtual void SendViewerRefresh() = 0;
    // The viewer's jump to another location, announced to the party.
    virtual void BroadcastTransition(const ViewerTarget& target) = 0;

    // The message hub's viewer step.
    // 442, 443 or 444 by the current area kind, after the viewer asked for the description.
    virtual void SendAreaDescription() = 0;
    // 473: the viewer's location changed while it watches; it asks for the description again.
    virtual void SendViewerLocation() = 0;
    // 551 to the viewer: the enemies and the boss at the boss location.
    virtual void SendViewerStatusList() = 0;
    // The catch-up once the viewer is (back) in the game: queued notices, pending requests and
    // every enemy in the next position report.
    virtual void UpdateViewer() = 0;
};

inline IViewerSender* g_pViewerSender = nullptr;

// What the viewer's task asks of the message hub when it goes. The hub installs it while it runs.
class IViewerSession {
public:
    virtual ~IViewerSession() = default;
    // The watching session ends: the players go on, every sync point and reply wait is cleared.
    virtual void EndViewerSession() = 0;
    // The viewer's queued join requests leave the join/leave queue.
    virtual void RemoveViewerRequests(uint16_t clientId) = 0;
};

inline IViewerSession* g_pViewerSession = nullptr;
