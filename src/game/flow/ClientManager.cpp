/*
 * Tracks the players of the hosted session in two tables of kSlots entries: m_connected holds
 * every player task made for a client, and m_active holds those that have joined play. A single
 * viewer slot keeps its view player outside both tables. AddPlayer takes a client slot from the
 * area store under that table's lock, makes the player task and gives it a party position.
 * ActivatePlayer then enters the player into the active table, and RemovePlayer marks the task for
 * killing and clears it from the tables, or ends the viewer. The other methods read or set
 * per-player step markers (sync family and code, choices, reply marks, mode bits), including the
 * viewer only when its slot state or mode allows.
 */
#include "game/flow/ClientManager.h"

#include "app/GameCalls.h"
#include "app/services/NetServices.h"
#include "area/AreaStore.h"
#include "game/players/Player.h"
#include "game/players/ViewPlayer.h"
#include "game/skills/SkillRules.h"

#include <utility>

CClientManager* g_pClientManager = nullptr;

namespace {

// Codes of steps in which a viewer outside viewer mode 2 does not take part.
bool IsViewerExemptCode(int32_t code)
{
    return code == 378 || code == 476 || code == 495;
}

} // namespace

CViewerSlot::CViewerSlot() = default;
CViewerSlot::~CViewerSlot() = default;

bool CViewerSlot::CreateViewer(uint16_t key)
{
    // Only one viewer can exist at a time; a filled slot refuses.
    if (viewer)
        return false;
    CViewPlayer* made = CreateViewPlayerTask(CClientManager::kViewerSlotIndex, key);
    if (!made)
        return false;
    viewer = made;
    // Sync code -1 keeps the new viewer from matching any step code until one is set.
    made->member.syncCode = -1;
    state = 1;
    return true;
}

CViewPlayer* CViewerSlot::ViewPlayer() const
{
    // Tests may hold a plain player task in the slot.
    return dynamic_cast<CViewPlayer*>(viewer);
}

bool CViewerSlot::IsViewer(uint16_t key) const
{
    return viewer != nullptr && viewer->member.clientId == key;
}

void CViewerSlot::ClearRecords()
{
    previewRecords.clear();
    objectRecords.clear();
    if (CViewPlayer* watcher = ViewPlayer())
        watcher->actorNotices.clear();
}

CClientManager::CClientManager() = default;

CClientManager::~CClientManager()
{
    if (g_pClientManager == this)
        g_pClientManager = nullptr;
}

CClientManager& GetClientManager()
{
    // Same pattern as GetAreaModeCtrl: an installed manager wins, otherwise the static one is
    // used, built on the first call.
    static CClientManager manager;
    return g_pClientManager ? *g_pClientManager : manager;
}

int32_t CClientManager::AddPlayer(int32_t characterNumber, uint16_t key)
{
    // One client, one player: a key already held by a player or the viewer gets no second one.
    if (FindConnectedPlayer(key) || FindActivePlayer(key) || m_viewerSlot.IsViewer(key))
        return -1;
    // Takes the lowest free connected slot; with every slot taken, the result is -1 and no client
    // slot is used.
    int32_t index = 0;
    while (index < kSlots && m_connected[index])
        ++index;
    if (index == kSlots)
        return -1;
    // The client slot is taken first: without one there is no player.
    CClientSlotTable& table = GetAreaStore()->clientSlots;
    table.Lock();
    CClientSlot* clientSlot = table.TakePlayerSlot(0);
    table.Unlock();
    if (!clientSlot)
        return -1;
    CPlayer* player = CreatePlayerTask(static_cast<uint16_t>(index), key, clientSlot);
    // The client slot goes back to the table under its lock, so a failed task creation keeps
    // nothing.
    if (!player) {
        table.Lock();
        table.ReleaseSlot(clientSlot);
        table.Unlock();
        return -1;
    }
    m_connected[index] = player;
    ++m_connectedCount;
    player->connectArg = characterNumber;
    // The new player is already in the table, so AssignPartyPositions gives it a place before its
    // spawn position is set.
    AssignPartyPositions();
    player->SetSpawnPosition();
    return index;
}

void CClientManager::ActivatePlayer(CPlayer* player)
{
    // A null player, an out-of-range slot or a repeated activation changes nothing, so the count
    // rises once per player.
    if (!player || player->slotIndex >= kSlots || m_active[player->slotIndex] == player)
        return;
    m_active[player->slotIndex] = player;
    ++m_activeCount;
    // A joiner changes which party skills all members share.
    UpdateAndSendPartySkills();
}

void CClientManager::RemovePlayer(uint16_t key)
{
    // Search order is active players, then connected-only players, then the viewer. Tasks are only
    // marked TASK_KILL here, and each path returns after its first match.
    for (int32_t i = 0; i < kSlots; ++i) {
        CPlayer* player = m_active[i];
        if (player && player->member.clientId == key) {
            player->state = TASK_KILL;
            m_active[i] = nullptr;
            --m_activeCount;
            // An active player also sits in the connected table, so both entries and both counts
            // are cleared.
            for (CPlayer*& connected : m_connected)
                if (connected == player) {
                    connected = nullptr;
                    --m_connectedCount;
                }
            if (leader == player)
                leader = nullptr;
            return;
        }
    }
    for (CPlayer*& player : m_connected) {
        if (player && player->member.clientId == key) {
            player->state = TASK_KILL;
            if (leader == player)
                leader = nullptr;
            player = nullptr;
            --m_connectedCount;
            return;
        }
    }
    if (m_viewerSlot.IsViewer(key)) {
        m_viewerSlot.ClearRecords();
        // A viewer that drops while it previews the edited area ends its preview: left at 2, the
        // mode would keep the players of a later session in the preview's steps.
        m_viewerSlot.mode = 0;
        m_viewerSlot.viewer->state = TASK_KILL;
        m_viewerSlot.state = 0;
        m_viewerSlot.viewer = nullptr;
        // The viewer slot's mode and state go to 0 and its pointer to null before the interface is
        // told to refresh.
        PostRefreshViewerCommandState(0);
    }
}

CPlayer* CClientManager::FindActivePlayer(uint16_t key, int32_t* index) const
{
    for (int32_t i = 0; i < kSlots; ++i) {
        if (m_active[i] && m_active[i]->member.clientId == key) {
            if (index)
                *index = i;
            return m_active[i];
        }
    }
    // On a miss, *index is set to 3.
    if (index)
        *index = 3;
    return nullptr;
}

CPlayer* CClientManager::FindConnectedPlayer(uint16_t key) const
{
    for (CPlayer* player : m_connected)
        if (player && player->member.clientId == key)
            return player;
    return nullptr;
}

CPlayer* CClientManager::FindActivePlayerOrViewer(uint16_t key) const
{
    // The three lookups differ: this one and the next require the viewer to be InGame, while
    // FindConnectedOrViewer accepts ConnectedState. This one starts from active players, the other
    // two from connected ones.
    if (CPlayer* player = FindActivePlayer(key))
        return player;
    return m_viewerSlot.InGame() && m_viewerSlot.IsViewer(key) ? m_viewerSlot.viewer : nullptr;
}

CPlayer* CClientManager::FindConnectedOrViewerInGame(uint16_t key) const
{
    if (CPlayer* player = FindConnectedPlayer(key))
        return player;
    return m_viewerSlot.InGame() && m_viewerSlot.IsViewer(key) ? m_viewerSlot.viewer : nullptr;
}

CPlayer* CClientManager::FindConnectedOrViewer(uint16_t key) const
{
    if (CPlayer* player = FindConnectedPlayer(key))
        return player;
    return m_viewerSlot.ConnectedState() && m_viewerSlot.IsViewer(key) ? m_viewerSlot.viewer : nullptr;
}

CPlayer* CClientManager::GetActivePlayerBySlot(int32_t index) const
{
    // An index inside the tables returns that entry, null included; any other index matches only
    // the viewer, by its slotIndex.
    if (index >= 0 && index < kSlots)
        return m_active[index];
    CPlayer* viewer = m_viewerSlot.viewer;
    return m_viewerSlot.InGame() && viewer->slotIndex == index ? viewer : nullptr;
}

CPlayer* CClientManager::GetConnectedPlayerBySlot(int32_t index) const
{
    if (index >= 0 && index < kSlots)
        return m_connected[index];
    CPlayer* viewer = m_viewerSlot.viewer;
    return m_viewerSlot.ConnectedState() && viewer->slotIndex == index ? viewer : nullptr;
}

CPlayer* CClientManager::GetPlayerByOrder(int32_t n) const
{
    // Sorts the connected players oldest first. Example: times 0xFFFFFFF0 and 0x10 give a
    // difference of +32, so the earlier one, taken before the wrap, stays first. An n outside
    // 0..count-1 gives null.
    CPlayer* order[kSlots] = {};
    int32_t count = 0;
    for (CPlayer* player : m_connected)
        if (player)
            order[count++] = player;
    // The connect times are millisecond clock values: the signed difference orders them across the
    // clock's wrap, where a plain unsigned comparison would put the newest first.
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
            if (static_cast<int32_t>(order[j]->connectTime - order[i]->connectTime) < 0)
                std::swap(order[i], order[j]);
    return n >= 0 && n < count ? order[n] : nullptr;
}

void CClientManager::AssignPartyPositions()
{
    // The first pass keeps positions below kSlots, and the first claimant of a place wins. The
    // second gives each player at 255 the lowest free place. Example: positions 0, 255, 255 become
    // 0, 1, 2. A player holding any other value gets no place and keeps it.
    CPlayer* places[kSlots] = {};
    for (CPlayer* player : m_connected)
        if (player && player->partyPosition < kSlots && !places[player->partyPosition])
            places[player->partyPosition] = player;
    for (CPlayer* player : m_connected) {
        if (!player || player->partyPosition != 255)
            continue;
        for (CPlayer*& place : places)
            if (!place) {
                place = player;
                break;
            }
    }
    for (int32_t i = 0; i < kSlots; ++i)
        if (places[i])
            places[i]->partyPosition = static_cast<uint8_t>(i);
}

void CClientManager::Reset()
{
    // No task is killed and no client slot is released; the viewer slot and pauseFlag are
    // untouched.
    m_connectedCount = 0;
    m_activeCount = 0;
    for (int32_t i = 0; i < kSlots; ++i)
        m_connected[i] = m_active[i] = nullptr;
    partyGauge = 0;
    lastGaugeSent = 0;
    firstRequestTime = 0;
    partyFamily = -1;
    partyCode = -1;
    leader = nullptr;
}

void CClientManager::SetTaskStates(uint8_t state, uint32_t inGame)
{
    // Only active players and the viewer get the state, and the viewer has no client slot. The
    // lock is taken around each client slot write, as AddPlayer does.
    CClientSlotTable& table = GetAreaStore()->clientSlots;
    for (CPlayer* player : m_active) {
        if (!player)
            continue;
        player->state = state;
        table.Lock();
        if (player->clientSlot)
            player->clientSlot->valid = inGame;
        table.Unlock();
    }
    if (m_viewerSlot.viewer)
        m_viewerSlot.viewer->state = state;
}

void CClientManager::FreezePlayers()
{
    // Frozen players' client slots are marked invalid (0); ResumePlayers marks them valid (1).
    SetTaskStates(TASK_FROZEN, 0);
}

void CClientManager::ResumePlayers()
{
    SetTaskStates(TASK_RUN, 1);
}

void CClientManager::SetAllPlayersAreaKind(int32_t kind)
{
    for (CPlayer* player : m_active)
        if (player)
            player->member.areaKind = kind;
}

void CClientManager::PlaceAllPlayers()
{
    for (CPlayer* player : m_active)
        if (player)
            player->SetSpawnPosition();
}

void CClientManager::ClearPartyState()
{
    for (CPlayer* player : m_active) {
        if (!player)
            continue;
        // Only bit 0 of each word is cleared; 255 and -1 mark no event.
        player->noticeFlags &= static_cast<uint16_t>(~1u);
        player->flagWord &= static_cast<uint16_t>(~1u);
        player->eventKind = 255;
        player->eventState = 255;
        player->eventFamily = -1;
        player->member.eventRequestCode = -1;
        player->member.replyMark = 0;
    }
    // Choices reach the viewer only in mode 2. Reply marks go to every connected player found by
    // slot, not only the active ones.
    SetAllChoices(-1);
    pauseFlag = 0;
    SetAllReplyMarks(0);
}

void CClientManager::SetPlayerSyncPoint(int32_t family, int32_t code, uint16_t key)
{
    // Per-key setters and getters reach active players and an in-game viewer; an unknown key is
    // ignored, and the getters return -1 for it.
    if (CPlayer* player = FindActivePlayerOrViewer(key)) {
        player->member.syncFamily = family;
        player->member.syncCode = code;
    }
}

void CClientManager::SetAllSyncPoints(int32_t family, int32_t code)
{
    for (CPlayer* player : m_active)
        if (player) {
            player->member.syncFamily = family;
            player->member.syncCode = code;
        }
    // Group setters include the viewer only while it is in game.
    if (m_viewerSlot.InGame()) {
        m_viewerSlot.viewer->member.syncFamily = family;
        m_viewerSlot.viewer->member.syncCode = code;
    }
}

int32_t CClientManager::GetPlayerSyncFamily(uint16_t key) const
{
    CPlayer* player = FindActivePlayerOrViewer(key);
    return player ? player->member.syncFamily : -1;
}

int32_t CClientManager::GetPlayerSyncCode(uint16_t key) const
{
    CPlayer* player = FindActivePlayerOrViewer(key);
    return player ? player->member.syncCode : -1;
}

void CClientManager::SetPlayerSyncCode(int32_t code, uint16_t key)
{
    if (CPlayer* player = FindActivePlayerOrViewer(key))
        player->member.syncCode = code;
}

void CClientManager::SetAllSyncCodes(int32_t code)
{
    for (CPlayer* player : m_active)
        if (player)
            player->member.syncCode = code;
    if (m_viewerSlot.InGame())
        m_viewerSlot.viewer->member.syncCode = code;
}

int32_t CClientManager::CountPlayersAtSyncFamily(int32_t family) const
{
    // Counts cover only active players; the viewer is never counted.
    int32_t count = 0;
    for (CPlayer* player : m_active)
        count += player && player->member.syncFamily == family ? 1 : 0;
    return count;
}

int32_t CClientManager::CountPlayersAtSyncCode(int32_t code) const
{
    int32_t count = 0;
    for (CPlayer* player : m_active)
        count += player && player->member.syncCode == code ? 1 : 0;
    return count;
}

bool CClientManager::AllPlayersAtSyncCode(int32_t code) const
{
    // With no active players, only an in-game viewer at the code gives true. Otherwise every
    // active player must match. Outside mode 2 the viewer is skipped for the exempt codes, so for
    // 378 a viewer at -1 does not hold the step.
    const CPlayer* viewer = m_viewerSlot.InGame() ? m_viewerSlot.viewer : nullptr;
    if (m_activeCount == 0)
        return viewer != nullptr && viewer->member.syncCode == code;
    for (CPlayer* player : m_active)
        if (player && player->member.syncCode != code)
            return false;
    if (!viewer)
        return true;
    if (m_viewerSlot.mode != 2 && IsViewerExemptCode(code))
        return true;
    return viewer->member.syncCode == code;
}

void CClientManager::SetPlayerModeBits(uint16_t key, uint8_t mode)
{
    // Replaces only the low two bits. Example: modeBits 0x0D with mode 2 gives 0x0E.
    if (CPlayer* player = FindActivePlayer(key))
        player->modeBits = static_cast<uint8_t>((player->modeBits & ~0x03) | (mode & 0x03));
}

void CClientManager::ClearAllModeBits()
{
    for (CPlayer* player : m_active)
        if (player)
            player->modeBits = static_cast<uint8_t>(player->modeBits & ~0x03);
}

void CClientManager::SetAllChoices(int8_t choice)
{
    for (CPlayer* player : m_active)
        if (player)
            player->member.choice = choice;
    if (m_viewerSlot.mode == 2 && m_viewerSlot.ConnectedState())
        m_viewerSlot.viewer->member.choice = choice;
}

bool CClientManager::AllPlayersSameChoice() const
{
    // Players at -1 before the first set choice are skipped, but after that any difference fails.
    // Example: -1, 2, 2 gives true, and 2, -1 gives false. No active players gives true.
    int8_t reference = -1;
    for (CPlayer* player : m_active) {
        if (!player)
            continue;
        // While the reference is negative it takes the player's own choice.
        if (reference < 0)
            reference = player->member.choice;
        else if (player->member.choice != reference)
            return false;
    }
    return true;
}

void CClientManager::SetPlayerReplyMark(uint16_t key, int32_t value)
{
    // Reaches connected players and a viewer in its connected state.
    if (CPlayer* player = FindConnectedOrViewer(key))
        player->member.replyMark = value;
}

void CClientManager::SetAllReplyMarks(int32_t value)
{
    // Slot indices 0 to 3 go through GetConnectedPlayerBySlot, so empty slots are skipped.
    for (int32_t i = 0; i < 4; ++i)
        if (CPlayer* player = GetConnectedPlayerBySlot(i))
            player->member.replyMark = value;
}

void CClientManager::CancelReplyMarks()
{
    for (int32_t i = 0; i < 4; ++i) {
        CPlayer* player = GetConnectedPlayerBySlot(i);
        if (!player)
            continue;
        // Each connected player's mark and its network entry value become -1, and the last sent
        // gauge goes back to 0.
        player->member.replyMark = -1;
        if (g_pNetServices)
            g_pNetServices->SetClientEntryValue(player->member.clientId, -1);
    }
    lastGaugeSent = 0;
}
