#pragma once
// Lights: directional, beam, spot and point lights as scene nodes, their illumination of a position,
// and the priority-ordered light lists of model instances.
#include <cstdint>

#include "model/ModelRecords.h"
#include "model/SceneNode.h"

class CLightList;

class CLightNode : public CSceneNode {
public:
    enum : uint16_t { kDirectional = 1, kBeam = 2, kSpot = 3, kPoint = 4 };
    static constexpr float kCutOff = 1.0f / 128.0f;

    explicit CLightNode(LightRecord* record, uint16_t type = 0, int8_t priority = 0);
    // Unlinks the light from its list.
    ~CLightNode() override;
    // Colour times effective intensity (4 floats) then a direction (4 floats); 0 when it does not reach.
    virtual int Illuminate(float out[8], const plat::Vec4& position);

    LightRecord* Record() const { return m_record; }
    uint16_t Type() const { return m_type; }
    int8_t Priority() const { return m_priority; }
    CLightNode* Next() const { return m_next; }
    CLightNode* Prev() const { return m_prev; }
    CLightList* List() const { return m_list; }

    float colour[4] = {0, 0, 0, 0};
    float intensity = 1.0f;

protected:
    // Rebuilds the world matrix when this node or an ancestor moved; true when it did.
    bool RefreshWorld();

private:
    friend class CLightList;
    LightRecord* m_record;
    uint16_t m_type;
    int8_t m_priority;
    CLightNode* m_next = nullptr;
    CLightNode* m_prev = nullptr;
    CLightList* m_list = nullptr;
};

class CDirectionalLight : public CLightNode {
public:
    explicit CDirectionalLight(LightRecord* record, int8_t priority = -1);
    int Illuminate(float out[8], const plat::Vec4& position) override;
    plat::Vec4 direction{0, 0, -1, 0};
};

class CBeamLight : public CLightNode {
public:
    explicit CBeamLight(LightRecord* record, uint16_t type = kBeam);
    int Illuminate(float out[8], const plat::Vec4& position) override;
    // Radii for beams.
    void SetRadii(float innerRadius, float outerRadius);

    plat::Mat4 matrix;
    plat::Mat4 inverseWorld;
    float nearDepth = 0;
    float farDepth = 0;
    float inner = 1000.0f;
    float outer = 2000.0f;
    float outerSquared = 4000000.0f;  // beams; spot lights keep tan(inner) and tan(outer) instead
    float tanInner = 0;
    float tanOuter = 0;

protected:
    // Light-space position and the depth before the light; false when the position is not lit.
    bool ToLightSpace(const plat::Vec4& p, plat::Vec4& q, float& depth);
    float NearFarFade(float depth) const;
    int Finish(float out[8], float e);
};

class CSpotLight : public CBeamLight {
public:
    explicit CSpotLight(LightRecord* record);
    int Illuminate(float out[8], const plat::Vec4& position) override;
    // Full cone angles in degrees, kept as half-angles in radians with their tangents.
    void SetConeDegrees(float innerDegrees, float outerDegrees);
};

class CPointLight : public CLightNode {
public:
    explicit CPointLight(LightRecord* record);
    int Illuminate(float out[8], const plat::Vec4& position) override;
    void SetRadii(float innerRadius, float outerRadius);

    float inner = 0;
    float outer = 0;
    float outerSquared = 0;
};

class CLightList {
public:
    CLightList() = default;
    ~CLightList();
    CLightList(const CLightList&) = delete;
    CLightList& operator=(const CLightList&) = delete;

    // Links `light` after `after`, or at the head when `after` is null; nothing when it is in a list.
    void InsertAfter(CLightNode* after, CLightNode* light);
    // After the last light whose priority is not lower (equal priorities keep insertion order).
    void InsertByPriority(CLightNode* light);
    void Remove(CLightNode* light);

    CLightNode* Head() const { return m_head; }
    CLightNode* Tail() const { return m_tail; }

private:
    CLightNode* m_head = nullptr;
    CLightNode* m_tail = nullptr;
};

// A light node for a record of type 1-4; null for other types.
CLightNode* CreateLightNode(LightRecord* record);
// The process-wide default light (directional, priority 0, white, intensity 1.0, no record).
CDirectionalLight& GetDefaultLight();
