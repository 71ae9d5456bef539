#pragma once
// Chests, trap chests, boxes, barrels, breakables and the crystal: opened by a use event, they
// withdraw, mark their spawn used and go; a trap kind springs on the opener or is disarmed into an
// ordinary replacement.
#include "game/objects/PlacedObject.h"

class CPlacedChest : public CPlacedObject {
public:
    explicit CPlacedChest(const ActorSpawnRecord& record);
    bool Update() override;

    int32_t Content() const { return m_content; }
    int32_t TrapKind() const { return m_trapKind; }
    int32_t TrapEffect() const { return m_trapEffect; }

private:
    bool UpdateChest();
    bool UpdateBox();
    bool UpdateCrystal();
    void RetireOpened();
    bool FadeOut();
    // Spawns the disarmed replacement of `type` with trap kind 3; true when it exists.
    CActor* SpawnReplacement(int32_t type, int32_t content, int32_t group);
    void SpringTrap();

    int32_t m_content = -1;
    int32_t m_trapKind = 0;
    int32_t m_trapEffect = 0;
    int32_t m_trapStrength = 0;
};
