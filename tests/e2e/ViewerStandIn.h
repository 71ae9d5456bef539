/*
 * Wraps another hub game so that making a viewer puts a player task into the client manager's
 * viewer slot, while every other call of the interface goes unchanged to the wrapped game.
 * CreateViewer writes only to that shared slot, which the rest of the game reads, and fills it at
 * most once. The wrapper owns nothing and keeps only a reference to the game it forwards to.
 */
#pragma once
// A stand-in for the viewer's player task, for tests that put a viewer into the viewer slot over
// loopback.
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "net/messages/HubGame.h"

namespace operator_e2e {

// The viewer's own player task is not built yet: in its place the viewer slot takes a frozen
// player task keyed to the client, which is all the registration needs of it. Everything else is
// the program's own game.
class ViewerStandInGame : public IHubGame {
public:
    // The game is held by reference, so it must outlive this wrapper.
    explicit ViewerStandInGame(IHubGame& game)
        : m_game(game)
    {
    }

    bool CreateViewer(uint16_t clientId) override
    {
        CViewerSlot& slot = GetClientManager().ViewerSlot();
        // A slot that already holds a viewer is left as it is and the call returns false, so a
        // second request never replaces the first task.
        if (slot.viewer != nullptr)
            return false;
        // The task is keyed to the viewer slot's index and the requesting client's id, which is
        // what the slot's registration reads.
        slot.viewer = CreatePlayerTask(CClientManager::kViewerSlotIndex, clientId, nullptr);
        // State 1 is the one the tests read as connected but not in the game; they see 3 once the
        // viewer is in and 1 again after it leaves.
        slot.state = 1;
        // True only when a task was really made.
        return slot.viewer != nullptr;
    }

    // From here on every override only forwards to the wrapped game, with its arguments and result
    // untouched.
    HubMember* ActivePlayer(int32_t slot) override { return m_game.ActivePlayer(slot); }
    HubMember* ConnectedPlayer(int32_t slot) override { return m_game.ConnectedPlayer(slot); }
    int32_t AddPlayer(uint16_t clientId) override { return m_game.AddPlayer(clientId); }
    void RemovePlayer(uint16_t clientId) override { m_game.RemovePlayer(clientId); }
    int32_t PartySyncFamily() override { return m_game.PartySyncFamily(); }
    int32_t PartySyncCode() override { return m_game.PartySyncCode(); }
    void SetPartySyncFamily(int32_t family) override { m_game.SetPartySyncFamily(family); }
    bool AllPlayersAtSyncCode(int32_t code) override { return m_game.AllPlayersAtSyncCode(code); }
    void SetAllChoices(int8_t choice) override { m_game.SetAllChoices(choice); }
    int32_t CurrentAreaKind() override { return m_game.CurrentAreaKind(); }
    HubMember* Viewer() override { return m_game.Viewer(); }
    uint8_t ViewerSlotState() override { return m_game.ViewerSlotState(); }
    int32_t ViewerSlotMode() override { return m_game.ViewerSlotMode(); }
    bool ViewerPlaying() override { return m_game.ViewerPlaying(); }
    int32_t EntryCount() override { return m_game.EntryCount(); }
    int32_t EntryState(uint16_t clientId) override { return m_game.EntryState(clientId); }
    void AddEntry(uint16_t clientId) override { m_game.AddEntry(clientId); }
    void RemoveEntries(uint16_t clientId) override { m_game.RemoveEntries(clientId); }
    void SetEntryValue(uint16_t clientId, int32_t value) override { m_game.SetEntryValue(clientId, value); }
    void QueueJoinRequest(uint8_t flag, uint16_t clientId) override { m_game.QueueJoinRequest(flag, clientId); }
    void RemoveRequests(int32_t kind, uint16_t clientId) override { m_game.RemoveRequests(kind, clientId); }
    JoinRequestRecord* QueueLeaveRequest(uint8_t flag, uint16_t clientId) override
    {
        return m_game.QueueLeaveRequest(flag, clientId);
    }
    void ClearJoinQueue() override { m_game.ClearJoinQueue(); }
    bool HasQueuedJoinOrLeave() override { return m_game.HasQueuedJoinOrLeave(); }
    void StepJoin() override { m_game.StepJoin(); }
    void StepLeavesAndWaits() override { m_game.StepLeavesAndWaits(); }
    bool AreaMainTaskExists() override { return m_game.AreaMainTaskExists(); }
    bool AreaPublished() override { return m_game.AreaPublished(); }
    bool AreaStopping() override { return m_game.AreaStopping(); }
    bool ClientWaitTaskExists() override { return m_game.ClientWaitTaskExists(); }
    void SendStatusPair() override { m_game.SendStatusPair(); }
    CFamilyHandler* GamePacketHandler() override { return m_game.GamePacketHandler(); }
    void OnClientGone(uint16_t clientId) override { m_game.OnClientGone(clientId); }
    void MarkAreaPublished() override { m_game.MarkAreaPublished(); }

private:
    IHubGame& m_game;
};

} // namespace operator_e2e
