#pragma once
// The game as the program's message hub sees it: the client manager's players and party action,
// the viewer slot, the game-packet family with its join/leave queue, the area main task and the
// lobby tasks.
#include "net/messages/GamePacketFamily.h"
#include "net/messages/HubGame.h"

class CProgramHubGame final : public IHubGame {
public:
    HubMember* ActivePlayer(int32_t slot) override;
    HubMember* ConnectedPlayer(int32_t slot) override;
    int32_t AddPlayer(uint16_t clientId) override;
    void RemovePlayer(uint16_t clientId) override;
    int32_t PartySyncFamily() override;
    int32_t PartySyncCode() override;
    void SetPartySyncFamily(int32_t family) override;
    bool AllPlayersAtSyncCode(int32_t code) override;
    void SetAllChoices(int8_t choice) override;
    int32_t CurrentAreaKind() override;
    HubMember* Viewer() override;
    uint8_t ViewerSlotState() override;
    int32_t ViewerSlotMode() override;
    // The viewer is the editor's: the request state the editor's viewer commands set is 2.
    bool ViewerPlaying() override;
    bool CreateViewer(uint16_t clientId) override;
    int32_t EntryCount() override { return m_family.EntryCount(); }
    int32_t EntryState(uint16_t clientId) override;
    void AddEntry(uint16_t clientId) override { m_family.AddEntry(clientId); }
    void RemoveEntries(uint16_t clientId) override { m_family.RemoveEntries(clientId); }
    void SetEntryValue(uint16_t clientId, int32_t value) override { m_family.SetEntryValue(clientId, value); }
    void QueueJoinRequest(uint8_t flag, uint16_t clientId) override { m_family.QueueRequest(flag, clientId); }
    void RemoveRequests(int32_t kind, uint16_t clientId) override { m_family.RemoveRequests(kind, clientId); }
    JoinRequestRecord* QueueLeaveRequest(uint8_t flag, uint16_t clientId) override
    {
        return m_family.QueueLeaveRequest(flag, clientId);
    }
    void ClearJoinQueue() override { m_family.Clear(); }
    bool HasQueuedJoinOrLeave() override
    {
        return m_family.CountRequests(kRequestJoin, true) + m_family.CountRequests(kRequestLeave, true) > 0;
    }
    void StepJoin() override { m_family.StepJoin(); }
    void StepLeavesAndWaits() override;
    bool AreaMainTaskExists() override;
    bool AreaPublished() override;
    bool AreaStopping() override;
    bool ClientWaitTaskExists() override;
    void SendStatusPair() override;
    CFamilyHandler* GamePacketHandler() override { return &m_family; }
    void OnClientGone(uint16_t clientId) override { m_family.OnLeaveGame(clientId); }
    void MarkAreaPublished() override;

    CGamePacketFamily& Family() { return m_family; }

private:
    CGamePacketFamily m_family;
};
