#pragma once
// The chaos gate of the towns: its own event hook moves the gate state on a use or a reset, and the
// game answers its requests through the request flag.
#include "game/objects/PlacedObject.h"

class CPlacedGate : public CPlacedObject {
public:
    static constexpr int32_t kGateType = 16;

    explicit CPlacedGate(const ActorSpawnRecord& record);
    ~CPlacedGate() override;
    bool Update() override;

    int32_t GateState() const { return m_gateState; }
    void SetRequest() { m_request = true; }
    bool Request() const { return m_request; }

protected:
    void OnEvent(int16_t kind) override;

private:
    int32_t m_gateState = 0;
    bool m_request = false;
    float m_homePosition[4] = {};
    float m_homeOrientation[4] = {};
};
