#pragma once
// The defaults of the hub's game seam for test doubles: nobody is connected, no slot is free, no
// viewer can be created and no area task runs, so every join and viewer request is refused and
// nothing is queued.
#include "net/messages/HubGame.h"

class HubGameBase : public IHubGame {
public:
    HubMember* ActivePlayer(int32_t) override { return nullptr; }
    HubMember* ConnectedPlayer(int32_t) override { return nullptr; }
    int32_t AddPlayer(uint16_t) override { return -1; }
    void RemovePlayer(uint16_t) override { }
    int32_t PartySyncFamily() override { return -1; }
    int32_t PartySyncCode() override { return -1; }
    void SetPartySyncFamily(int32_t) override { }
    bool AllPlayersAtSyncCode(int32_t) override { return false; }
    void SetAllChoices(int8_t) override { }
    int32_t CurrentAreaKind() override { return 0; }
    HubMember* Viewer() override { return nullptr; }
    uint8_t ViewerSlotState() override { return 0; }
    int32_t ViewerSlotMode() override { return 0; }
    bool ViewerPlaying() override { return false; }
    bool CreateViewer(uint16_t) override { return false; }
    int32_t EntryCount() override { return 0; }
    int32_t EntryState(uint16_t) override { return -1; }
    void AddEntry(uint16_t) override { }
    void RemoveEntries(uint16_t) override { }
    void SetEntryValue(uint16_t, int32_t) override { }
    void QueueJoinRequest(uint8_t, uint16_t) override { }
    void RemoveRequests(int32_t, uint16_t) override { }
    JoinRequestRecord* QueueLeaveRequest(uint8_t, uint16_t) override { return nullptr; }
    void ClearJoinQueue() override { }
    void StepJoin() override { }
    void StepLeavesAndWaits() override { }
    bool AreaMainTaskExists() override { return false; }
    bool AreaPublished() override { return false; }
    bool AreaStopping() override { return false; }
    bool ClientWaitTaskExists() override { return false; }
    void SendStatusPair() override { }
    bool HasQueuedJoinOrLeave() override { return false; }
    CFamilyHandler* GamePacketHandler() override { return nullptr; }
    void OnClientGone(uint16_t) override { }
    void MarkAreaPublished() override { }
};
