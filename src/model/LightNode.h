#pragma once
// The base of the light nodes made for the light records of a loaded file. The scene graph derives
// the four light classes from it and gives them their illumination.
#include <cstdint>

#include "model/ModelRecords.h"

class CLightNode {
public:
    explicit CLightNode(LightRecord* record) : m_record(record), m_type(record ? record->type : 0) {}
    virtual ~CLightNode() = default;
    CLightNode(const CLightNode&) = delete;
    CLightNode& operator=(const CLightNode&) = delete;
    // Colour times effective intensity (4 floats) then a direction (4 floats); 0 when it does not reach.
    virtual int Illuminate(float out[8], const plat::Vec4& position)
    {
        (void)out;
        (void)position;
        return 0;
    }
    LightRecord* Record() const { return m_record; }
    uint16_t Type() const { return m_type; }

protected:
    LightRecord* m_record;
    uint16_t m_type;
    int8_t m_priority = 0;
};

// A light node for a record of type 1-4; null for other types.
CLightNode* CreateLightNode(LightRecord* record);
