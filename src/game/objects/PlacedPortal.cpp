/*
 * Drives a portal through five states. It waits for a nearby live player, opens by releasing its
 * enemies inside an entry record, raises the portal-open flag and marks the released actors. After
 * a last wait it returns true so the manager deletes it, counting the clear when the spawn has a
 * source.
 */
#include "game/objects/PlacedPortal.h"

#include "area/AreaCtrl.h"

namespace {

constexpr int32_t kReleaseModeEnemy = 2;
constexpr int32_t kCounterPortals = 0, kCounterFields = 1, kCounterDungeons = 2;

} // namespace

CPlacedPortal::CPlacedPortal(const ActorSpawnRecord& record)
    : CPlacedObject(record)
{
    Retire(1);
    PublishAreaEntry(0);
}

void CPlacedPortal::SetEnemyChoices(const uint8_t* choices, int32_t count)
{
    m_choiceCount = 0;
    // A null array or a count of zero leaves no choices.
    for (int32_t i = 0; choices != nullptr && i < count && i < kMaxChoices; ++i) {
        m_choices[m_choiceCount++] = choices[i];
    }
}

void CPlacedPortal::Open()
{
    IAreaGameServices& game = AreaGame();
    EnterState(1);
    game.AddOpenPortals(1);
    m_recordId = idByte;
    game.BeginEntryRecord(m_recordId);
    // Choices apply only when some are set and bit 0 of the event group flags is clear.
    const bool byChoices = m_choiceCount > 0 && (game.GetEventGroupFlags() & 1) == 0;
    game.ReleasePortal(this, byChoices);
    m_releaseMode = game.GetEntryRecordMode();
    m_released.resize(64);
    const int32_t n = game.GetEntryRecordItems(m_released.data(), static_cast<int32_t>(m_released.size()));
    // Keeps at most 64 references, and a negative count leaves none.
    m_released.resize(static_cast<size_t>(n < 0 ? 0 : n));
    game.EndEntryRecord();
    if (m_releaseMode == kReleaseModeEnemy) {
        // Enemy-mode actors stay cleared until the portal has fully opened, and are set then.
        MarkReleased(false);
    }
    RemoveAreaEntry();
}

void CPlacedPortal::MarkReleased(bool set)
{
    for (const ActorReference& r : m_released) {
        AreaGame().SetReleasedActorFlag(r, set);
    }
}

void CPlacedPortal::CountClear()
{
    IAreaGameServices& game = AreaGame();
    game.RaiseClearCounter(kCounterPortals);
    // Only the last placed object standing (this portal) clears the area.
    if (game.CountPlacedObjects() > 1) {
        return;
    }
    const PartyLocation party = game.GetPartyLocation();
    // Party kind 1 counts a field, and kind 2 counts a field only in world type 4 outside a
    // dungeon. Other kinds count neither, but the broadcast still goes out.
    if (party.kind == 1) {
        game.RaiseClearCounter(kCounterFields);
    } else if (party.kind == 2) {
        const bool fieldWorld
            = g_pAreaCtrl != nullptr && g_pAreaCtrl->GetWorldType() == 4 && party.dungeon == 0;
        game.RaiseClearCounter(fieldWorld ? kCounterFields : kCounterDungeons);
    }
    game.BroadcastCode(kClearFamily, kClearCode);
}

bool CPlacedPortal::Update()
{
    IAreaGameServices& game = AreaGame();
    switch (m_state) {
    case 0: {
        if (IsDistant() || game.IsPortalHoldFlagSet()) {
            return false;
        }
        float distance = 0.0f;
        // The distance is truncated, so 3000.9 opens the portal and 3001 does not.
        if (game.FindNearestLivePlayer(*this, distance) && static_cast<int32_t>(distance) <= kOpenDistance) {
            Open();
        }
        return false;
    }
    case 1:
        // The portal-open flag is set on the thirty-second update after opening.
        if (Tick() == 31) {
            EnterState(2);
            flags |= kFlagPortalOpen;
        }
        return false;
    case 2:
        if (Tick() == 21) {
            EnterState(3);
            if (m_releaseMode == kReleaseModeEnemy) {
                MarkReleased(true);
            }
            // Balances the open-portal count raised in Open.
            game.AddOpenPortals(-1);
        }
        return false;
    case 3:
        EnterState(4);
        return false;
    case 4:
        if (Tick() != 65) {
            return false;
        }
        if (spawn.source != 0) {
            CountClear();
        }
        return true;
    default:
        return false;
    }
}

CActor* CreatePlacedPortal(const PlacedObjectRequest& request)
{
    return NewPlacedObject<CPlacedPortal>(*request.record);
}
