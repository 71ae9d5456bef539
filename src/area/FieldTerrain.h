#pragma once
// The ground of a field: an 80 x 80 grid of height samples 600 units apart that wraps around, the
// triangle cells built from it for ground queries, and the 40 x 40 occupancy and hill grids of the
// layout cells (1200 units).
#include <cmath>
#include <cstdint>

#include "area/HeightGen.h"
#include "platform/Math3d.h"

class CModelFile;

constexpr int32_t kHeightSamples = 80;
constexpr int32_t kLayoutCells = 40;
constexpr float kSampleSpacing = 600.0f;
constexpr float kCellSize = 1200.0f;
constexpr float kFieldExtent = 48000.0f;

// std::fmod(v, kSampleSpacing) without the library call, bit for bit (the sign of v, a zero signed
// as v), for finite |v| < 1e9 and i = int32_t(v / kSampleSpacing). v - i x 600 is exact in double;
// the rounded quotient may name the sample past the exact one, which one step puts right.
inline float SampleRemainder(float v, int32_t i)
{
    constexpr double kSpacing = kSampleSpacing;
    double r = double(v) - double(i) * kSpacing;
    if (v >= 0.0f) {
        r = r < 0.0 ? r + kSpacing : (r >= kSpacing ? r - kSpacing : r);
    } else {
        r = r > 0.0 ? r - kSpacing : (r <= -kSpacing ? r + kSpacing : r);
    }
    const float f = float(r);
    return f == 0.0f ? (std::signbit(v) ? -0.0f : 0.0f) : f;
}

// One cell of the height grid: corners (i, j), (i+1, j), (i, j+1), (i+1, j+1) as (x, z, height, w),
// then the unit normals of its two triangles on either side of the diagonal from (i, j) to
// (i+1, j+1), the one with corner (i, j+1) first.
struct TerrainCell {
    float corner[4][4];
    float normal[2][4];
};

// Fills a cell from the heights at its four corners.
void BuildTerrainCell(TerrainCell& cell, int32_t i, int32_t j, float h00, float h10, float h01, float h11);
// Highest minus lowest corner height over the cells (i, j) with i in [2a, 2(a+w)) and j in
// [2b, 2(b+h)) of an 80 x 80 cell array is above 64.
bool IsSteepCells(const TerrainCell* cells, int32_t a, int32_t b, int32_t w, int32_t h);
// Height where the vertical segment from 2500 down to -1200 at (lx, lz), taken within the cell
// (0-600 on both axes), meets one of its two triangles; -1.0 when it meets neither.
float IntersectTerrainCell(const TerrainCell& cell, float lx, float lz);

// The normals of the ground query's two triangles of a cell with these corner heights, in the
// cell's own frame: the one through (0, 0), (600, 600), (0, 600) first, then the one through
// (0, 0), (600, 0), (600, 600).
void GroundTriangleNormals(float h00, float h10, float h01, float h11, plat::Vec4 out[2]);

class CFieldTerrain {
public:
    CFieldTerrain();
    virtual ~CFieldTerrain() = default;

    float GetHeight(int32_t i, int32_t j) const;
    // GetHeight of the corners (i, j), (i + 1, j), (i, j + 1) and (i + 1, j + 1) of a cell whose
    // corners need no wrap: i and j in [0, 79).
    void InnerCellHeights(int32_t i, int32_t j, float h[4]) const
    {
        const float* row = m_heights + i * kHeightSamples + j;
        h[0] = row[0];
        h[1] = row[kHeightSamples];
        h[2] = row[1];
        h[3] = row[kHeightSamples + 1];
    }
    void SetHeight(int32_t i, int32_t j, float h);
    // Clears the occupancy grid; mode 0 draws every sample below 64 (i outer, j inner), mode 1
    // sets every sample to 0.
    void ResetHeights(int32_t mode, const AreaRandomFn& random);
    void Flatten(int32_t a, int32_t b, int32_t w, int32_t h);
    void MarkCells(int32_t a, int32_t b, int32_t w, int32_t h);
    uint8_t FindOccupied(int32_t a0, int32_t b0, int32_t a1, int32_t b1) const;
    uint8_t FindHill(int32_t a0, int32_t b0, int32_t a1, int32_t b1) const;
    bool IsSteep(int32_t a, int32_t b, int32_t w, int32_t h) const;
    void BuildCells();
    void SetModel(const CModelFile* file) { m_model = file; }

    const TerrainCell& Cell(int32_t i, int32_t j) const { return m_cells[i * kHeightSamples + j]; }
    // GroundTriangleNormals of the cell (i, j), both in [0, 80), for the heights as they stand.
    const plat::Vec4* GroundNormals(int32_t i, int32_t j) const { return m_groundNormals[i * kHeightSamples + j]; }
    uint8_t& Occupancy(int32_t a, int32_t b) { return m_occupancy[a][b]; }
    uint8_t& Hill(int32_t a, int32_t b) { return m_hill[a][b]; }
    const CModelFile* Model() const { return m_model; }

    int32_t viewCellX = 0;
    int32_t viewCellZ = 0;
    float extentX = kFieldExtent;
    float extentZ = kFieldExtent;

private:
    static uint8_t FindIn(const uint8_t (&grid)[kLayoutCells][kLayoutCells], int32_t a0, int32_t b0, int32_t a1, int32_t b1);

    // Kept up to date by every change of a height.
    void RefreshGroundNormals(int32_t i, int32_t j);
    void RefreshAroundSample(int32_t i, int32_t j);
    void RefreshAllGroundNormals();

    TerrainCell m_cells[kHeightSamples * kHeightSamples];
    plat::Vec4 m_groundNormals[kHeightSamples * kHeightSamples][2];
    float m_heights[kHeightSamples * kHeightSamples];
    uint8_t m_occupancy[kLayoutCells][kLayoutCells];
    uint8_t m_hill[kLayoutCells][kLayoutCells];
    const CModelFile* m_model = nullptr;
};

// The ground geometry of one layout cell: the 2 x 2 height samples as eight triangles in drawing
// space (world * 0.05).
class CTerrainPatch {
public:
    struct Vertex {
        float x, y, z;
    };

    explicit CTerrainPatch(const CFieldTerrain* terrain) : m_terrain(terrain) {}
    virtual ~CTerrainPatch() = default;

    void SetCell(int32_t a, int32_t b);
    void Build();

    const Vertex* Vertices() const { return m_vertices; }
    float Lowest() const { return m_lowest; }
    float Highest() const { return m_highest; }
    float CentreX() const { return m_centreX; }
    float CentreZ() const { return m_centreZ; }

private:
    const CFieldTerrain* m_terrain;
    float m_lowest = 5000.0f;
    float m_highest = -5000.0f;
    int32_t m_visible = 1;
    float m_centreX = 600.0f;
    float m_centreZ = 600.0f;
    int32_t m_cellA = 0;
    int32_t m_cellB = 0;
    int32_t m_state = 1;
    Vertex m_vertices[24] = {};
};
