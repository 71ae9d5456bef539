#pragma once
// The magic circle: closed until a live player comes within 3000 units, then it releases its enemies
// through the actor manager, shows them once it has opened, and counts the area cleared when it is
// the last placed object left.
#include <vector>

#include "area/AreaGameServices.h"
#include "game/objects/PlacedObject.h"

class CPlacedPortal : public CPlacedObject {
public:
    static constexpr int32_t kMaxChoices = 4;
    static constexpr int32_t kOpenDistance = 3000;
    static constexpr int32_t kClearFamily = 0x7023;
    static constexpr int32_t kClearCode = 517;

    explicit CPlacedPortal(const ActorSpawnRecord& record);
    bool Update() override;

    // The layout spawner's enemy choices (at most four kept).
    void SetEnemyChoices(const uint8_t* choices, int32_t count);
    int32_t ChoiceCount() const { return m_choiceCount; }
    uint8_t Choice(int32_t i) const { return i >= 0 && i < m_choiceCount ? m_choices[i] : 0; }
    uint8_t ReleaseMode() const { return m_releaseMode; }
    const std::vector<ActorReference>& Released() const { return m_released; }

private:
    void Open();
    // Sets or clears bit 0 of every released actor's flags.
    void MarkReleased(bool set);
    void CountClear();

    std::vector<ActorReference> m_released;
    uint8_t m_recordId = 0;
    uint8_t m_releaseMode = 0;
    uint8_t m_choices[kMaxChoices] = {};
    int32_t m_choiceCount = 0;
};
