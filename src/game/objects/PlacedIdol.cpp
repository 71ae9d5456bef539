/*
 * Drives an idol. A use event starts a withdrawal that retires it and marks its spawn used; it is
 * hidden on the hundredth update unless the game's release first moves it to its final state.
 */
#include "game/objects/PlacedIdol.h"

namespace {

constexpr int32_t kFirstIdolType = 38;
constexpr int32_t kUsedMark = 0;

} // namespace

CPlacedIdol::CPlacedIdol(const ActorSpawnRecord& record)
    : CPlacedObject(record)
{
    // Idol types start at 38, so type 40 gives element 2.
    m_element = m_objectType - kFirstIdolType;
    PublishAreaEntry(2);
    if (record.extra[1] == kUsedMark) {
        EnterState(2);
        m_shown = false;
        Retire(1);
    }
}

bool CPlacedIdol::Update()
{
    switch (m_state) {
    case 0:
        if (TookEvent(kEventUse)) {
            EnterState(1);
        }
        break;
    case 1: {
        const int32_t c = Tick();
        if (c == 0) {
            Retire(1);
            MarkSpawnUsed();
            spawn.extra[1] = kUsedMark;
            RemoveAreaEntry();
            // A release set before the withdrawal began does not count.
            m_release = false;
        }
        if (c == 99) {
            m_shown = false;
        }
        if (c >= 1 && m_release) {
            EnterState(2);
        }
        break;
    }
    default:
        Tick();
        break;
    }
    return false;
}

CActor* CreatePlacedIdol(const PlacedObjectRequest& request)
{
    return NewPlacedObject<CPlacedIdol>(*request.record);
}
