#pragma once
// An object in a dungeon room: a chest or chest spot, a portal with its enemy choices, an idol, a
// fountain, a breakable or the boss warning sign. Positions are relative to the room model's origin.
#include <cstdint>
#include <vector>

class IDungeonWorld;
class IDigestSink;

// Placement flag bit: a chest spot read from the room's gimmick file.
constexpr uint8_t kPlacementChestSpot = 0x08;
// State flag bits: placed by gimmick placement (not charged to the floor's budgets); an active spot.
constexpr uint8_t kStateGenerated = 0x01;
constexpr uint8_t kStateActive = 0x02;

constexpr int32_t kMaxEnemyChoices = 4;

class CRoomObject {
public:
    CRoomObject() = default;
    virtual ~CRoomObject() = default;

    void SetPosition(float px, float pz)
    {
        x = px;
        z = pz;
    }
    void SetSize(float s) { size = s; }
    void SetFacing(float fx, float fy, float fz)
    {
        facing[0] = fx;
        facing[1] = fy;
        facing[2] = fz;
        SnapFacing();
    }
    // Turns the facing to the nearest axis, x first.
    void SnapFacing();
    // 1 when the squares overlap (edges truncated toward zero; touching edges overlap).
    int32_t Overlaps(const CRoomObject& other) const;
    // Appends an enemy choice; refused beyond four choices.
    bool AddEnemyChoice(int32_t index);
    // Two to four picks of the world's three enemies, weighted by their size classes (the look-up
    // that the game installs for the field's spawn points).
    void RollEnemyGroup(const int32_t enemyIds[3]);
    // The variant (item level for chests, 0-4 for idols) by the world and floor number.
    void RollVariant(const IDungeonWorld* world, int32_t floorNumber);
    void FeedDigest(IDigestSink& sink) const;

    uint8_t type = 0;
    int32_t variant = 0;
    int32_t parameter = 0;
    float x = 0.0f;
    float z = 0.0f;
    float size = 0.0f;
    float facing[3] = {0.0f, 0.0f, 0.0f};
    std::vector<int32_t> enemyChoices;
    uint8_t placementFlags = 0;
    uint8_t stateFlags = 0;
};
