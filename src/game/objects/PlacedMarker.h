#pragma once
// The boss warning and entrance markers, which only stand, and the fountain, which rises, sways and
// turns toward its player through a fixed sequence of use events and then rests in its last state.
#include <memory>

#include "game/objects/PlacedObject.h"

class CClumpNode;
class CModelFile;
class CModelInstance;

class CPlacedMarker : public CPlacedObject {
public:
    static constexpr int32_t kFountainType = 20;
    static constexpr int32_t kFountainRestState = 9;

    CPlacedMarker(const ActorSpawnRecord& record, CModelFile* model);
    ~CPlacedMarker() override;
    bool Update() override;

    CModelFile* ModelFile() const { return m_modelFile; }
    CClumpNode* Clump() const { return m_clump.get(); }
    CModelInstance* Instance() const { return m_instance.get(); }

private:
    void BuildFountainModel(CModelFile* model);
    void UpdateFountain();

    float m_swayPhase = 0.0f;
    uint16_t m_draws[4] = {};
    CModelFile* m_modelFile = nullptr;
    std::unique_ptr<CClumpNode> m_clump;
    std::unique_ptr<CModelInstance> m_instance;
};
