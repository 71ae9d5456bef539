#pragma once
// What the party-move family reads of the dungeon being edited while the viewer previews it (viewer
// mode 2): one floor's layout values, its room rows and the objects placed on it. The area editor
// implements it; the caller holds the interface lock. Null while no editor can answer: the preview
// then has no floor to describe.
#include <cstdint>
#include <string>
#include <vector>

#include "area/DungeonClientTables.h"

// An object placed on an edited floor, as the editor stores it.
struct EditedPlacedObject {
    int16_t room = 0;
    int32_t kind = 0;
    float x = 0.0f; // the two stored ground coordinates
    float z = 0.0f;
    uint8_t direction = 0; // 0-3: facing 0, pi, pi/2, -pi/2
    float angle = 0.0f; // the object's own stored angle (kinds 38-44 face against it)
    int32_t parameter = 0;
    std::string text; // empty: no text attached
};

struct EditedFloorView {
    int16_t floorValue = 0;
    int16_t floorCount = 0;
    int16_t subValue = 0;
    int16_t worldValue = 0;
    std::vector<DungeonRoomRow> rooms;
    std::vector<EditedPlacedObject> objects;
};

class IEditedFloorSource {
public:
    virtual ~IEditedFloorSource() = default;
    // The editor first rebuilds the dungeon's floor tables for the clients, then copies the floor;
    // false when the selected area has no such dungeon or floor.
    virtual bool ReadEditedFloor(int32_t dungeon, int32_t floor, EditedFloorView& out) = 0;
};

inline IEditedFloorSource* g_pEditedFloorSource = nullptr;

// The second parameter of the object kinds 17 and 18, picked by the low four bits of a draw.
inline constexpr int16_t kPreviewSecondParameters[16] = { 296, 296, 297, 298, 299, 300, 301, 302, 303, 187, 188,
    189, 190, 191, 192, 296 };
