/*
 * Builds and drives the town gate. The base is constructed as the gate type, the event hook moves
 * the state on a use or a reset, and Update walks it through its stages, waiting in two of them
 * for SetRequest.
 */
#include "game/objects/PlacedGate.h"

#include "area/AreaGameServices.h"

namespace {

// The gate always stands as the chaos-gate type, whatever its record names.
ActorSpawnRecord AsGate(const ActorSpawnRecord& record)
{
    ActorSpawnRecord copy;
    CopySpawnRecord(copy, record);
    copy.type = CPlacedGate::kGateType;
    return copy;
}

} // namespace

CPlacedGate::CPlacedGate(const ActorSpawnRecord& record)
    : CPlacedObject(AsGate(record))
{
    // The kept spawn copy names the record's own type again, while the object type stays the
    // gate's.
    spawn.type = record.type;
    for (int i = 0; i < 4; ++i) {
        m_homePosition[i] = position[i];
        m_homeOrientation[i] = orientation[i];
    }
    PublishAreaEntry(2);
}

CPlacedGate::~CPlacedGate()
{
    // The area must not keep pointing at a gate that is gone.
    AreaGame().ClearCurrentGate(this);
}

void CPlacedGate::OnEvent(int16_t kind)
{
    if (kind == kEventReset) {
        m_gateState = 5;
    } else if (kind == kEventUse) {
        // A use while idle starts the gate, and any other use moves it to 3.
        m_gateState = m_gateState == 0 ? 1 : 3;
    }
}

bool CPlacedGate::Update()
{
    // State 1 goes to 2, which counts until a request moves it to 3 and then to 4. A reset gives 5
    // and then 6, which waits for a request to return to 0. States 0 and 4 hold.
    switch (m_gateState) {
    case 1:
        m_counter = 0;
        m_gateState = 2;
        break;
    case 3:
    case 5:
        ++m_gateState;
        break;
    case 2:
        ++m_counter;
        if (m_request) {
            m_request = false;
            m_gateState = 3;
        }
        break;
    case 6:
        if (m_request) {
            m_request = false;
            m_gateState = 0;
        }
        break;
    default:
        break;
    }
    return false;
}

CActor* CreatePlacedGate(const PlacedObjectRequest& request)
{
    CPlacedGate* gate = NewPlacedObject<CPlacedGate>(*request.record);
    AreaGame().SetCurrentGate(gate);
    return gate;
}
