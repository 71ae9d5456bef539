#pragma once
// The symbols: a use event takes their effect, drawn at construction from a fixed table of sixteen.
#include "game/objects/PlacedObject.h"

class CPlacedSymbol : public CPlacedObject {
public:
    static constexpr int32_t kEffectCount = 16;
    static const int32_t kEffects[kEffectCount];

    explicit CPlacedSymbol(const ActorSpawnRecord& record);
    bool Update() override;

    int32_t Effect() const { return m_effect; }
    const float* DisplayPoint() const { return m_displayPoint; }

private:
    void Sparkle();

    int32_t m_effect = 0;
    float m_displayPoint[4] = {};
};
