/*
 * Builds the markers and the fountain. Any other type is retired at once and never updates, while
 * the fountain registers itself with the area controller, builds its model and steps through its
 * states. Use events advance it from states 0, 3, 5 and 7, timers carry 1, 2, 4, 6 and 8 on, and
 * state 9 is the rest.
 */
#include "game/objects/PlacedMarker.h"

#include "app/Angle.h"
#include "app/Random.h"
#include "area/AreaCtrl.h"
#include "area/AreaGameServices.h"
#include "model/AnimationStream.h"
#include "model/ModelFile.h"
#include "model/ModelInstance.h"
#include "model/ModelRecords.h"

#include <cmath>

namespace {

constexpr float kAreaLevelForSecondModel = 16.0f;
constexpr uint32_t kTurnControl = 128;

void WrapHeading(float* heading)
{
    if (*heading > kAnglePi) {
        *heading -= kAngleTwoPi;
    }
}

} // namespace

CPlacedMarker::CPlacedMarker(const ActorSpawnRecord& record, CModelFile* model)
    : CPlacedObject(record)
{
    PublishAreaEntry(2);
    if (m_objectType != kFountainType) {
        Retire(1);
        return;
    }
    if (g_pAreaCtrl != nullptr) {
        g_pAreaCtrl->fountainActor = this;
    }
    for (uint16_t& d : m_draws) {
        d = NextRandom16();
    }
    BuildFountainModel(model);
}

CPlacedMarker::~CPlacedMarker()
{
    // Clears the link only if no other fountain has taken it since.
    if (g_pAreaCtrl != nullptr && g_pAreaCtrl->fountainActor == this) {
        g_pAreaCtrl->fountainActor = nullptr;
    }
}

void CPlacedMarker::BuildFountainModel(CModelFile* model)
{
    m_modelFile = model;
    if (model == nullptr) {
        return;
    }
    // Higher worlds show the larger spring.
    const bool high = g_pAreaCtrl != nullptr && g_pAreaCtrl->GetAreaLevel() > kAreaLevelForSecondModel;
    // Both names switch together. If either is missing no instance is built, though the model file
    // stays stored.
    auto* clump = dynamic_cast<ClumpRecord*>(model->FindObject(high ? "CMP_trall2" : "CMP_trall1"));
    auto* anim = dynamic_cast<AnimationRecord*>(model->FindObject(high ? "ANM_xgwater2a" : "ANM_xgwater1a"));
    if (clump == nullptr || anim == nullptr) {
        return;
    }
    const COwnerTag owner(static_cast<int16_t>(spawn.location[0]), static_cast<int16_t>(spawn.location[1]),
        static_cast<int16_t>(spawn.location[2]), static_cast<int16_t>(spawn.location[3]));
    m_clump = std::make_unique<CClumpNode>(owner, clump);
    // Members are destroyed in reverse order, so the instance goes before the clump it holds.
    m_instance = std::make_unique<CModelInstance>(owner);
    m_instance->AttachClump(m_clump.get());
    m_instance->SetAnimation(anim);
    m_instance->SetSequencesShown(4);
}

bool CPlacedMarker::Update()
{
    if (m_objectType == kFountainType && !IsDistant()) {
        UpdateFountain();
    }
    // The fountain is removed by the game, never by its own update.
    return false;
}

void CPlacedMarker::UpdateFountain()
{
    const bool used = TookEvent(kEventUse);
    // TookEvent clears the event in every state, so a use outside these four states is dropped. A
    // taken use skips this update's tick.
    if (used && (m_state == 0 || m_state == 3 || m_state == 5 || m_state == 7)) {
        EnterState(m_state + 1);
        return;
    }
    const int32_t c = Tick();
    switch (m_state) {
    case 1:
        if (c == 60) {
            EnterState(2);
        }
        break;
    case 2:
        if (c == 0) {
            SetDisplayMotion(1, 10);
            orientation[2]
                = Angle16ToRadians(static_cast<int16_t>(RadiansToAngle16(referenceBearing) - 0x8000));
            position[2] = -400.0f;
            m_swayPhase = 0.0f;
        }
        // The phase gains 0.034906585 on each tick, while the height is drawn toward 150 ± 230, so
        // toward values between -80 and 380.
        m_swayPhase += 0.034906585f;
        ApproachValue(&position[2], 150.0f + 230.0f * std::sin(2.0f * m_swayPhase), 0.1f);
        orientation[2] += 0.6f * std::sin(m_swayPhase);
        WrapHeading(&orientation[2]);
        if (c == 90) {
            EnterState(3);
        }
        break;
    case 3:
        ApproachValue(&position[2], 150.0f, 0.1f);
        TurnToward(&orientation[2], referenceBearing, kTurnControl);
        break;
    case 4:
    case 8:
        if (c == 30) {
            EnterState(m_state + 1);
        }
        break;
    case 6:
        if (c < 30) {
            // Thirty steps of 0.41887903 add up to about 12.57 radians, which is two full turns.
            // The state then waits until tick 79.
            orientation[2] += 0.41887903f;
            WrapHeading(&orientation[2]);
        }
        if (c == 79) {
            EnterState(7);
        }
        break;
    default:
        break;
    }
}

CActor* CreatePlacedMarker(const PlacedObjectRequest& request)
{
    return NewPlacedObject<CPlacedMarker>(*request.record, request.model);
}
