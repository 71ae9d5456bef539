#pragma once
// The idols: taken by a use event, they withdraw, mark their spawn used and leave the map; one from an
// already used record starts withdrawn and hidden.
#include "game/objects/PlacedObject.h"

class CPlacedIdol : public CPlacedObject {
public:
    explicit CPlacedIdol(const ActorSpawnRecord& record);
    bool Update() override;

    int32_t Element() const { return m_element; }
    bool Shown() const { return m_shown; }
    // Set by the game once the idol's effect is released.
    void SetRelease() { m_release = true; }

private:
    int32_t m_element = 0;
    bool m_shown = true;
    bool m_release = false;
};
