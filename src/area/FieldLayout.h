#pragma once
// The world-data form of a field: an 80 x 80 height map that wraps around, the terrain mesh built
// from it, and the objects placed on the 40 x 40 grid of 1200-unit cells. Everything but the objects
// and the field message follows from the world's seed, so only those are saved.
#include <cstdint>
#include <string>

#include "area/ByteStream.h"
#include "area/FieldObject.h"
#include "area/FieldObjectDef.h"
#include "area/FieldTerrain.h"
#include "area/WorldSettings.h"

class CWorldData;
class CCheckedFile;

class CFieldLayout {
public:
    explicit CFieldLayout(CWorldData* world);
    // The placed objects go with the field.
    virtual ~CFieldLayout() { DeleteAllObjects(); }
    CFieldLayout(const CFieldLayout&) = delete;
    CFieldLayout& operator=(const CFieldLayout&) = delete;

    void Generate();
    int32_t Write(ByteWriter& out) const;
    // Rebuilds the heights from the world's seed, then re-creates the stored objects. 0 when the
    // block is cut short or names an object that cannot stand where it says.
    int32_t Read(ByteReader& in);
    // The same block in a checked file, at its position.
    int32_t Write(CCheckedFile& file) const;
    int32_t Read(CCheckedFile& file);

    int32_t GetFieldType() const;
    const WorldSettings& GetSettings() const;

    float GetHeight(int32_t x, int32_t z) const;
    void SetHeight(int32_t x, int32_t z, float value);
    float GetGroundHeight(float worldX, float worldZ) const;

    void PlaceObject(CFieldObject* object);
    void UnlinkObject(CFieldObject* object);
    void DeleteObject(CFieldObject* object);
    void DeleteAllObjects();
    CFieldObject* GetObjectAt(int32_t x, int32_t z) const;
    bool CanPlaceObject(const CFieldObject* object) const;
    bool CanPlaceSpawnPoint(int32_t x, int32_t z) const;

    int32_t CountType0Objects() const { return CountType(0); }
    int32_t CountType1Objects() const { return CountType(1); }
    int32_t CountSubObjects() const { return CountType(2); }
    int32_t CountBaseObjects() const { return CountType(3); }
    int32_t CountTrees() const;
    int32_t CountType7Objects() const { return CountType(7); }
    int32_t CountSpawnPoints() const { return CountType(8); }
    int32_t CountObjects() const;
    bool IsPlayable() const { return CountType0Objects() > 0; }

    void FeedContentDigest(IDigestSink& sink) const;
    void FeedFullDigest(IDigestSink& sink) const;

    // Generation steps, public for the editor and for tests.
    void GenerateHeights();
    void BuildMesh();
    int32_t PlaceHill(int32_t size);
    bool IsSteepArea(int32_t x, int32_t z, int32_t w, int32_t h) const;

    CFieldObject* AnchorAt(int32_t x, int32_t z) const { return m_anchor[x * kLayoutCells + z]; }
    CFieldObject* CoveredAt(int32_t x, int32_t z) const { return m_covered[x * kLayoutCells + z]; }
    uint8_t Footprint(int32_t x, int32_t z) const { return m_footprint[x][z]; }
    uint8_t Levelled(int32_t x, int32_t z) const { return m_levelled[x][z]; }
    uint8_t HillCell(int32_t x, int32_t z) const { return m_hill[x][z]; }
    const TerrainCell& MeshCell(int32_t x, int32_t z) const { return m_mesh[x * kHeightSamples + z]; }
    int32_t BaseObjectCount() const { return m_baseCount; }
    int32_t SubObjectCount() const { return m_subCount; }
    // Wanted numbers of type-1, type-3, type-2 and type-4 objects, in this order.
    const int32_t* TargetCounts() const { return m_targets; }
    const std::string& Message() const { return m_message; }
    void SetMessage(std::string text) { m_message = std::move(text); }
    CWorldData* World() const { return m_world; }

private:
    uint32_t Random(uint32_t n);
    int32_t CountType(int32_t type) const;
    bool AnyHill(int32_t x, int32_t z, int32_t w, int32_t h) const;
    bool AnyCovered(int32_t x, int32_t z, int32_t w, int32_t h) const;
    bool PassesPlacementTests(int32_t x, int32_t z, int32_t w, int32_t h, int32_t flags) const;
    void MarkGrid(uint8_t (&grid)[kLayoutCells][kLayoutCells], int32_t x, int32_t z, int32_t w, int32_t h);
    void ClearObjects();

    void PlaceMainStructure();
    void PlaceFeature();
    void SetTargetCounts();
    void PlaceObjects(int32_t type, int32_t count, const char* failure);
    void PlaceWalls(int32_t count);
    void PlaceSpawnPoints();

    CFieldObject* CreateMainStructure(uint8_t variant, uint8_t x, uint8_t z);
    CFieldObject* CreateFeature(uint8_t variant, uint8_t anchorX, uint8_t anchorZ);
    CFieldObject* CreatePlaced(uint8_t type, uint8_t variant, uint8_t x, uint8_t z, const FieldObjectDef& def);
    CFieldObject* CreateWall(uint8_t variant, uint8_t x, uint8_t z, bool fromFile);
    bool ReadRecord(ByteReader& in);

    CWorldData* m_world;
    TerrainCell m_mesh[kHeightSamples * kHeightSamples];
    float m_heights[kHeightSamples * kHeightSamples];
    uint8_t m_footprint[kLayoutCells][kLayoutCells];
    uint8_t m_levelled[kLayoutCells][kLayoutCells];
    uint8_t m_hill[kLayoutCells][kLayoutCells];
    CFieldObject* m_anchor[kLayoutCells * kLayoutCells];
    CFieldObject* m_covered[kLayoutCells * kLayoutCells];
    int32_t m_baseCount = 0;
    int32_t m_subCount = 0;
    int32_t m_targets[4] = {0, 0, 0, 0};
    std::string m_message;
};

// Spawn points keep more than this distance from each other, across the field's wrap.
constexpr float kSpawnSpacing = 8000.0f;
