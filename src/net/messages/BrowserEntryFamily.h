#pragma once
// The browser entry family (0x701F): the viewer client is brought into the running area as a
// watcher. The operator's return starts it (440); the viewer asks for the area description (441 ->
// 442, 443 or 444), the players (445 -> 446) and enters (447 -> the party's full status, 448 and the
// lists it needs); it leaves with 465 (-> 466) or 540. Only the viewer speaks this family. The
// handler is also the game's viewer sender while the hub runs.
#include <cstdint>

#include "game/ViewerSender.h"
#include "net/messages/FamilyHandler.h"

class CClientPacket;
class CPlayer;
class CViewPlayer;

enum BrowserEntryCode : int16_t {
    kBeViewerReturn = 440,
    kBeDescriptionRequest = 441,
    kBeTownDescription = 442,
    kBeFieldDescription = 443,
    kBeDungeonDescription = 444,
    kBePlayersRequest = 445,
    kBePlayers = 446,
    kBeEnterGame = 447,
    kBeEntered = 448,
    kBeLeave = 465,
    kBeLeft = 466,
    kBeLocationChanged = 473,
    kBeDisconnectRequest = 540,
};

class CBrowserEntryHandler : public CFamilyHandler, public IViewerSender {
public:
    // The countdowns of the viewer's catch-up update after its entry.
    static constexpr int16_t kUpdateNow = 1;
    static constexpr int16_t kUpdateAfterExit = 30;

    CBrowserEntryHandler();
    ~CBrowserEntryHandler() override;

    void Dispatch(CClientPacket& packet, uint16_t clientId) override;

    // IViewerSender. The control commands are the control family's.
    void SendViewerReturn() override;
    void SendViewerEnter() override;
    void SendViewerMove() override;
    void SendViewerRefresh() override;
    void BroadcastTransition(const ViewerTarget& target) override;
    void SendAreaDescription() override;
    void SendViewerLocation() override;
    void SendViewerStatusList() override;
    void UpdateViewer() override;

    // The viewer's queued join requests leave the join/leave queue.
    void RemoveViewerRequests(uint16_t clientId);

    // The descriptions by area kind; each sets the viewer's sync code to its own code first.
    void SendTownDescription();
    void SendFieldDescription();
    void SendDungeonDescription();
    void SendPlayers();
    void CompleteEntry();
    // The end of a party-move, field or town step lets in a viewer that entered during a boss
    // battle and has waited at 447 since.
    void CompleteParkedEntry();
    void SendLeft();

private:
    void OnDescriptionRequest();
    void OnPlayersRequest();
    void OnEnterGame();
    void OnLeave(uint8_t flag);
    void OnDisconnectRequest(uint16_t clientId);
};

extern CBrowserEntryHandler* g_pBrowserEntryHandler;

// The viewer of the slot; null when the slot holds none.
CViewPlayer* BrowserViewer();
// The watching viewer asked to enter (447) during a boss battle or a party step and waits for the
// end of the party's next step: it has nothing left to answer, so no step waits for it.
bool ViewerParkedForEntry();
// The viewer of the slot when it is the client; null otherwise.
CPlayer* BrowserViewerIf(uint16_t clientId);
