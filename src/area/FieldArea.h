#pragma once
// The open field of a world during play: the 80 x 80 height grid with its hills, the structures and
// scenery that stand on it (built from the terrain model file with their collision meshes), and the
// spawn points, food, symbols, entrances and start point that the game needs. Every decision draws
// from the area generator in a fixed order, so the clients rebuild the same field from the state
// kept at the start of population. Game thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "area/AreaBuilders.h"
#include "area/FieldObjectDef.h"
#include "area/FieldTerrain.h"
#include "model/OwnerTag.h"
#include "platform/Math3d.h"

class CClumpNode;
class CModelFile;
class CModelInstance;
class CSceneNode;

constexpr int32_t kMaxFieldStructures = 200;
constexpr int32_t kMaxFirePoints = 35;

// What a structure and a scenery object share: where it stands and the model it shows.
class CFieldPiece {
public:
    CFieldPiece(const COwnerTag& owner, int32_t type, int32_t variant);
    virtual ~CFieldPiece();
    CFieldPiece(const CFieldPiece&) = delete;
    CFieldPiece& operator=(const CFieldPiece&) = delete;

    // Makes the model of the definition from the terrain model file (an animated instance when it
    // names an animation, else a clump) and works out the centre of the footprint at (a, b). A name
    // the file does not hold leaves the piece without a model, with one log line.
    void SetUp(CModelFile* file, const FieldObjectDef& def, int32_t a, int32_t b);
    // Writes the position into the model's transform and registers its collision meshes there.
    void Place();
    // The model's root node, or null.
    CSceneNode* Node() const;
    CModelInstance* Instance() const { return m_instance.get(); }
    CClumpNode* Clump() const { return m_clump.get(); }
    // The world positions of the model's nodes that `pattern` matches, up to `max`; the count found.
    int32_t FindNodePositions(const char* pattern, plat::Vec4* out, int32_t max) const;

    COwnerTag owner;
    int32_t type;
    int32_t variant;
    int32_t anchorI = 0, anchorJ = 0;
    float x = 0.0f, z = 0.0f, height = 0.0f, scale = 1.0f;

private:
    std::unique_ptr<CModelInstance> m_instance;
    std::unique_ptr<CClumpNode> m_clump;
};

// Main structures, large objects, sub-objects and features (layout types 0, 1, 2, 7).
class CFieldStructure : public CFieldPiece {
public:
    using CFieldPiece::CFieldPiece;
    int32_t sampleX = 0, sampleZ = 0;
    int32_t shared = 0;
    uint32_t state = 0;
};

// Rocks, trees and wall parts (layout types 3, 4).
class CFieldScenery : public CFieldPiece {
public:
    using CFieldPiece::CFieldPiece;
};

// One per layout cell of a generated field; it serves drawing only.
struct FieldTurfRecord {
    float offsetX = 0.0f, offsetZ = 0.0f;
    float size = 2.5f;
};

// A placed hill: its first height sample on both axes and its size in samples.
struct FieldHill {
    int32_t x0 = 0, z0 = 0, size = 0;
    bool operator==(const FieldHill&) const = default;
};

class CFieldArea final : public IAreaFieldArea {
public:
    CFieldArea();
    ~CFieldArea() override;
    CFieldArea(const CFieldArea&) = delete;
    CFieldArea& operator=(const CFieldArea&) = delete;

    void SetOwnerTag(const AreaLocation& where);
    void SetTerrainSelector(int32_t selector) override { m_selector = selector; }
    void Build() override;
    void PopulateFromWorld(CWorldData* world) override;
    void PopulateDefault() override;
    void SpawnFountainAndFood() override;
    void SpawnLayoutPortals(CFieldLayout* layout) override;
    void SpawnDefaultPortals() override;
    void SpawnEntrancesAndSymbols() override;
    float GetHeight(float x, float y) override { return GetHeightAt(x, y); }
    void ResetObjectStates() override { ResetStates(); }
    void SetViewCentre(float x, float y) override;
    FieldPlacementList GetPlacementList() const override { return {m_placements, m_worldType}; }

    // Ground height of the terrain; -1.0 when the vertical segment meets neither triangle.
    float GetHeightAt(float x, float z) const;
    // Clears every structure's state word; the structure count, 0 without terrain.
    int32_t ResetStates();
    // One hill of that size on a free square, in at most 100 tries.
    bool PlaceHill(int32_t size);
    // The start-point scan over the occupancy grid; the result goes to the controller.
    void PlaceStartPoint();

    // Read-only views for the controller's neighbours and for tests.
    const CFieldTerrain* Terrain() const { return m_terrain.get(); }
    CFieldTerrain* Terrain() { return m_terrain.get(); }
    const std::vector<FieldPlacementRecord>& Placements() const { return m_placements; }
    const std::vector<FieldHill>& Hills() const { return m_hills; }
    int32_t StructureCount() const { return int32_t(m_structures.size()); }
    const CFieldStructure* Structure(int32_t i) const { return m_structures[size_t(i)].get(); }
    int32_t SceneryCount() const { return m_sceneryCount; }
    const CFieldScenery* Scenery(int32_t a, int32_t b) const { return m_scenery[a][b].get(); }
    int32_t LastFeature() const { return m_lastFeature; }
    int32_t FirePointCount() const { return m_fireCount; }
    const plat::Vec4& FirePoint(int32_t i) const { return m_fire[i]; }
    uint32_t SavedRandomState() const { return m_savedRandom; }
    int32_t WorldType() const { return m_worldType; }
    int32_t MainCellX(int32_t variant) const { return m_mainCellX[variant]; }
    int32_t MainCellZ(int32_t variant) const { return m_mainCellZ[variant]; }
    const COwnerTag& Owner() const { return m_owner; }
    bool HasTurf(int32_t a, int32_t b) const { return m_turf[a][b] != nullptr; }
    const FieldTurfRecord* Turf(int32_t a, int32_t b) const { return m_turf[a][b].get(); }
    const CTerrainPatch* Patch(int32_t a, int32_t b) const;

    // The terrain model file names of a selector, by world type; null for world type 4.
    static const char* TerrainModelName(int32_t selector, int32_t worldType);

private:
    void ClearPieces();
    void WeatherDraws();
    void PlaceHills(int32_t setting);
    void PublishMap() const;

    // Population steps (FieldAreaPopulate.cpp).
    const FieldObjectDef* Def(int32_t objectType, int32_t variant) const;
    CFieldStructure* StoreStructure(std::unique_ptr<CFieldStructure> s);
    void StoreScenery(std::unique_ptr<CFieldScenery> s, int32_t a, int32_t b);
    void AddPlacement(const CFieldPiece& p);
    void PlaceMainStructure(int32_t variant, int32_t a, int32_t b);
    void PlaceFeature(int32_t variant, int32_t a, int32_t b);
    void PlaceStructure(int32_t type, int32_t variant, int32_t a, int32_t b);
    void PlaceScenery(int32_t type, int32_t variant, int32_t a, int32_t b);
    void PlaceWallRow(int32_t templateIndex, int32_t a, int32_t b);
    void PlaceWallPart(int32_t code, int32_t a, int32_t b, bool levelledByRow);
    void PlaceLayoutObject(int32_t type, int32_t variant, int32_t a, int32_t b);
    void PlaceMainDefault();
    void PlaceFeatureDefault();
    void PlaceObjectsDefault(int32_t type, int32_t count);
    void PlaceWallRowsDefault(int32_t count);
    void PlaceTurf();
    bool FreeAt(int32_t a, int32_t b, int32_t w, int32_t h, bool hill) const;

    COwnerTag m_owner;
    int32_t m_worldType = 0;
    int32_t m_subKind = 0;
    int32_t m_selector = 2;
    int32_t m_sceneryCount = 0;
    int32_t m_lastFeature = -1;
    int32_t m_fireCount = 0;
    plat::Vec4 m_fire[kMaxFirePoints];
    std::vector<CTerrainPatch> m_patches;
    std::unique_ptr<CFieldScenery> m_scenery[kLayoutCells][kLayoutCells];
    std::unique_ptr<FieldTurfRecord> m_turf[kLayoutCells][kLayoutCells];
    std::vector<std::unique_ptr<CFieldStructure>> m_structures;
    int32_t m_mainCellX[3] = {0, 0, 0};
    int32_t m_mainCellZ[3] = {0, 0, 0};
    float m_viewX = 0.0f, m_viewZ = 0.0f;
    CModelFile* m_model = nullptr;
    std::unique_ptr<CFieldTerrain> m_terrain;
    std::vector<FieldPlacementRecord> m_placements;
    std::vector<FieldHill> m_hills;
    uint32_t m_savedRandom = 0;
};

// Registers the field maker in the program's table of area makers.
class CAreaBuilderTable;
void RegisterFieldMaker(CAreaBuilderTable& table);
