/*
 * Builds a symbol whose effect is drawn once from the sixteen-entry table and stored through the
 * spawn copy, then runs its taking. The type-17 symbol has a collider, a shorter taking and a
 * reset path, while other types sparkle while idle. Update never asks for deletion.
 */
#include "game/objects/PlacedSymbol.h"

#include "app/Random.h"

namespace {

constexpr int32_t kSymbolType = 17;

// The record carries the drawn effect in its group word before the object copies it.
ActorSpawnRecord WithEffect(const ActorSpawnRecord& record, int32_t effect)
{
    ActorSpawnRecord copy;
    CopySpawnRecord(copy, record);
    copy.extra[2] = effect;
    return copy;
}

} // namespace

const int32_t CPlacedSymbol::kEffects[kEffectCount]
    = { 296, 296, 297, 298, 299, 300, 301, 302, 303, 187, 188, 189, 190, 191, 192, 296 };

CPlacedSymbol::CPlacedSymbol(const ActorSpawnRecord& record)
    : CPlacedObject(WithEffect(record, kEffects[MtRandom() & 15]))
{
    m_effect = spawn.extra[2];
    for (int i = 0; i < 4; ++i) {
        m_displayPoint[i] = position[i];
    }
    m_displayPoint[2] += m_objectType == kSymbolType ? 160.0f : 60.0f;
    if (m_objectType == kSymbolType) {
        SetUpCollider();
    }
    PublishAreaEntry(2);
}

void CPlacedSymbol::Sparkle()
{
    // The sparkle's draws keep the spawn generator's sequence in step with the clients.
    for (int i = 0; i < 3; ++i) {
        MtRandom();
    }
}

bool CPlacedSymbol::Update()
{
    if (IsDistant()) {
        return false;
    }
    if (m_objectType == kSymbolType) {
        // A reset while extra[1] is zero sends the symbol straight to its taken state.
        if ((flags & kFlagReset) != 0 && spawn.extra[1] == 0) {
            flags &= ~kFlagReset;
            EnterState(2);
        }
        if (m_state == 0 && TookEvent(kEventUse)) {
            EnterState(1);
        }
        if (m_state == 1) {
            Sparkle();
            const int32_t c = Tick();
            if (c == 0) {
                spawn.extra[1] = 0;
                Retire(1);
            }
            if (c == 2) {
                EnterState(2);
            }
        }
        return false;
    }
    if (m_state == 0 && TookEvent(kEventUse)) {
        EnterState(1);
    }
    // The counter only moves in state 1, so idle and taken symbols sparkle on every update and a
    // taking symbol on every other one.
    if ((m_counter & 1) == 0) {
        Sparkle();
    }
    if (m_state == 1) {
        const int32_t c = Tick();
        if (c == 0) {
            Retire(1);
        }
        // State 1 lasts 31 updates for these types.
        if (c == 30) {
            EnterState(2);
        }
    }
    return false;
}

CActor* CreatePlacedSymbol(const PlacedObjectRequest& request)
{
    return NewPlacedObject<CPlacedSymbol>(*request.record);
}
