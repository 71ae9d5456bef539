/*
 * Keeps an 80 x 80 grid of height samples, stored flat as i * 80 + j, that wraps at its edges.
 * From these it derives per-cell corners and triangle normals, ground normals, a steepness test
 * over layout cells and small drawable patches. A layout cell covers 2 x 2 samples, so layout (a,
 * b) starts at sample (2a, 2b). Changing one sample refreshes the ground normals of the four cells
 * whose corners read it. IntersectTerrainCell finds the ground under a point by dropping a
 * vertical segment through a cell's two triangles.
 */
#include "area/FieldTerrain.h"

#include <cstring>

#include "model/Collision.h"
#include "platform/Math3d.h"

namespace {

// Wraps an index the way the terrain's readers do: one wrap either way, then into range for values
// no caller of the game produces.
int32_t WrapIndex(int32_t i, int32_t negativeAdd)
{
    // With negativeAdd 80, -1 becomes 79 and 80 becomes 0. A value of 165 first becomes 85 and
    // then falls to the modulo below, ending at 5.
    if (i >= kHeightSamples)
        i -= kHeightSamples;
    else if (i < 0)
        i += negativeAdd;
    if (i < 0 || i >= kHeightSamples)
        i = ((i % kHeightSamples) + kHeightSamples) % kHeightSamples;
    return i;
}

// The normal is (b - a) x (c - a), normalised, so the order of the corners decides which way it
// faces.
void Normal(float out[4], const float a[4], const float b[4], const float c[4])
{
    plat::Vec3 ab{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    plat::Vec3 ac{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    plat::Vec3 n;
    plat::Vec3Cross(&n, &ab, &ac);
    plat::Vec3Normalize(&n, &n);
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
    out[3] = 1.0f;
}

// The segment test against one triangle, in the cell's frame: from (lx, lz, 2500) to (lx, lz, -1200).
bool HitCellTriangle(const float v0[4], const float v1[4], const float v2[4], const float n[4], float lx, float lz,
                     float* height)
{
    const plat::Vec3 p{lx, lz, 2500.0f};
    const plat::Vec3 q{lx, lz, -1200.0f};
    const plat::Vec3 nn{n[0], n[1], n[2]};
    plat::Vec3 dir{q.x - p.x, q.y - p.y, q.z - p.z};
    plat::Vec3Normalize(&dir, &dir);
    const plat::Vec3 a{v0[0], v0[1], v0[2]};
    float c = -plat::Vec3Dot(&nn, &a);
    // dp and dq are the signed distances of the top and bottom ends from the triangle's plane.
    float dp = plat::Vec3Dot(&nn, &p) + c;
    float dq = plat::Vec3Dot(&nn, &q) + c;
    // The top must sit on the normal's side and the bottom opposite, so ground above 2500 or below
    // -1200 is never hit.
    if (dp < 0.0f || dq > 0.0f)
        return false;
    float f = plat::Vec3Dot(&nn, &dir);
    // A direction at right angles to the normal runs parallel to the plane and has no crossing.
    if (f == 0.0f)
        return false;
    const float* vs[3] = {v0, v1, v2};
    for (int32_t e = 0; e < 3; ++e) {
        const float* vi = vs[e];
        const float* vj = vs[(e + 1) % 3];
        plat::Vec3 w{p.x - vi[0], p.y - vi[1], p.z - vi[2]};
        plat::Vec3Normalize(&w, &w);
        plat::Vec3 edge{vj[0] - vi[0], vj[1] - vi[1], vj[2] - vi[2]};
        plat::Vec3 side;
        plat::Vec3Cross(&side, &edge, &dir);
        // Each edge test checks which side of the edge plane p lies on. The -0.001 allowance lets
        // a point on the shared diagonal count for the first triangle tried.
        if (plat::Vec3Dot(&w, &side) < -0.001f)
            return false;
    }
    // With an upward unit normal and a plane at height 100, dp = 2400 and f = -1. That gives t =
    // 2400 and a height of 2500 - 2400 = 100.
    float t = -dp / f;
    *height = p.z + dir.z * t;
    return true;
}

} // namespace

void BuildTerrainCell(TerrainCell& cell, int32_t i, int32_t j, float h00, float h10, float h01, float h11)
{
    const float x0 = kSampleSpacing * static_cast<float>(i), x1 = kSampleSpacing * static_cast<float>(i + 1);
    const float z0 = kSampleSpacing * static_cast<float>(j), z1 = kSampleSpacing * static_cast<float>(j + 1);
    // Corner order is 0 (x0, z0), 1 (x1, z0), 2 (x0, z1), 3 (x1, z1), with the height in the third
    // component.
    const float corners[4][4] = {{x0, z0, h00, 1.0f}, {x1, z0, h10, 1.0f}, {x0, z1, h01, 1.0f}, {x1, z1, h11, 1.0f}};
    std::memcpy(cell.corner, corners, sizeof corners);
    // Both triangles share the diagonal from corner 0 to corner 3. IntersectTerrainCell pairs them
    // with normal[0] and normal[1] in this same order.
    Normal(cell.normal[0], cell.corner[2], cell.corner[0], cell.corner[3]);
    Normal(cell.normal[1], cell.corner[1], cell.corner[3], cell.corner[0]);
}

bool IsSteepCells(const TerrainCell* cells, int32_t a, int32_t b, int32_t w, int32_t h)
{
    float highest = -65535.0f;
    float lowest = 65535.0f;
    // Layout block (a, b, w, h) covers samples 2a to 2(a + w) - 1, so a = 3, w = 2 gives samples
    // 6-9. Samples outside the grid are skipped, not wrapped.
    for (int32_t i = 2 * a; i < 2 * (a + w); ++i)
        for (int32_t j = 2 * b; j < 2 * (b + h); ++j) {
            if (i < 0 || j < 0 || i >= kHeightSamples || j >= kHeightSamples)
                continue;
            const TerrainCell& cell = cells[i * kHeightSamples + j];
            for (const auto& c : cell.corner) {
                if (c[2] > highest)
                    highest = c[2];
                if (c[2] < lowest)
                    lowest = c[2];
            }
        }
    // A block lying wholly outside the grid leaves highest below lowest, so it is never steep.
    return highest - lowest > 64.0f;
}

float IntersectTerrainCell(const TerrainCell& cell, float lx, float lz)
{
    // The corners in the cell's own frame.
    auto local = [&](int32_t k, float out[4]) {
        // Only x and z move into the cell's frame. Heights stay absolute to match the fixed 2500
        // to -1200 segment.
        out[0] = cell.corner[k][0] - cell.corner[0][0];
        out[1] = cell.corner[k][1] - cell.corner[0][1];
        out[2] = cell.corner[k][2];
        out[3] = 1.0f;
    };
    float c00[4], c10[4], c01[4], c11[4];
    local(0, c00);
    local(1, c10);
    local(2, c01);
    local(3, c11);
    float h = 0.0f;
    if (HitCellTriangle(c01, c00, c11, cell.normal[0], lx, lz, &h))
        return h;
    if (HitCellTriangle(c10, c11, c00, cell.normal[1], lx, lz, &h))
        return h;
    // -1 means neither triangle was hit.
    return -1.0f;
}

CFieldTerrain::CFieldTerrain()
{
    std::memset(m_heights, 0, sizeof m_heights);
    std::memset(m_occupancy, 0, sizeof m_occupancy);
    std::memset(m_hill, 0, sizeof m_hill);
    // A new terrain is flat at 0, and its cells and normals already match that.
    BuildCells();
    RefreshAllGroundNormals();
}

float CFieldTerrain::GetHeight(int32_t i, int32_t j) const
{
    // A negative index has 79 added, so -1 reads the second-to-last row; the field's ground queries
    // never pass one.
    return m_heights[WrapIndex(i, 79) * kHeightSamples + WrapIndex(j, 79)];
}

void CFieldTerrain::SetHeight(int32_t i, int32_t j, float h)
{
    // Unlike GetHeight, a negative index gets 80 added here, so -1 writes sample 79. Heights below
    // 0 are stored as 0.
    const int32_t a = WrapIndex(i, kHeightSamples), b = WrapIndex(j, kHeightSamples);
    m_heights[a * kHeightSamples + b] = h < 0.0f ? 0.0f : h;
    RefreshAroundSample(a, b);
}

void CFieldTerrain::ResetHeights(int32_t mode, const AreaRandomFn& random)
{
    std::memset(m_occupancy, 0, sizeof m_occupancy);
    for (int32_t i = 0; i < kHeightSamples; ++i)
        for (int32_t j = 0; j < kHeightSamples; ++j) {
            // Draws run in i-then-j order, so the same sequence of draws gives the same heights.
            // Any other mode keeps the heights but still clears occupancy and refreshes normals.
            if (mode == 0)
                m_heights[i * kHeightSamples + j] = static_cast<float>(random(64));
            else if (mode == 1)
                m_heights[i * kHeightSamples + j] = 0.0f;
        }
    RefreshAllGroundNormals();
}

void CFieldTerrain::Flatten(int32_t a, int32_t b, int32_t w, int32_t h)
{
    // The origin is in layout cells but w and h count samples: Flatten(3, 4, 2, 2) zeroes samples
    // 6-7 by 8-9.
    for (int32_t i = 2 * a; i < 2 * a + w; ++i)
        for (int32_t j = 2 * b; j < 2 * b + h; ++j)
            if (i >= 0 && j >= 0 && i < kHeightSamples && j < kHeightSamples) {
                m_heights[i * kHeightSamples + j] = 0.0f;
                RefreshAroundSample(i, j);
            }
}

void CFieldTerrain::MarkCells(int32_t a, int32_t b, int32_t w, int32_t h)
{
    for (int32_t k = 0; k < w; ++k)
        for (int32_t m = 0; m < h; ++m)
            if (a + k >= 0 && b + m >= 0 && a + k < kLayoutCells && b + m < kLayoutCells)
                m_occupancy[a + k][b + m] = 1;
}

uint8_t CFieldTerrain::FindIn(const uint8_t (&grid)[kLayoutCells][kLayoutCells], int32_t a0, int32_t b0, int32_t a1,
                              int32_t b1)
{
    // The range is half-open and clipped to the grid. It returns the first non-zero mark found,
    // scanning a then b, or 0 if there is none.
    for (int32_t a = a0 < 0 ? 0 : a0; a < a1 && a < kLayoutCells; ++a)
        for (int32_t b = b0 < 0 ? 0 : b0; b < b1 && b < kLayoutCells; ++b)
            if (grid[a][b])
                return grid[a][b];
    return 0;
}

uint8_t CFieldTerrain::FindOccupied(int32_t a0, int32_t b0, int32_t a1, int32_t b1) const
{
    return FindIn(m_occupancy, a0, b0, a1, b1);
}

uint8_t CFieldTerrain::FindHill(int32_t a0, int32_t b0, int32_t a1, int32_t b1) const
{
    return FindIn(m_hill, a0, b0, a1, b1);
}

bool CFieldTerrain::IsSteep(int32_t a, int32_t b, int32_t w, int32_t h) const { return IsSteepCells(m_cells, a, b, w, h); }

void CFieldTerrain::BuildCells()
{
    // The last row and column read index 80 through GetHeight, which wraps it to 0, so the mesh
    // closes on itself.
    for (int32_t i = 0; i < kHeightSamples; ++i)
        for (int32_t j = 0; j < kHeightSamples; ++j)
            BuildTerrainCell(m_cells[i * kHeightSamples + j], i, j, GetHeight(i, j), GetHeight(i + 1, j),
                             GetHeight(i, j + 1), GetHeight(i + 1, j + 1));
}

void CTerrainPatch::SetCell(int32_t a, int32_t b)
{
    m_cellA = a;
    m_cellB = b;
    m_centreX = static_cast<float>(a) * kCellSize + 600.0f;
    m_centreZ = static_cast<float>(b) * kCellSize + 600.0f;
    Build();
}

void CTerrainPatch::Build()
{
    m_lowest = 5000.0f;
    m_highest = -5000.0f;
    // (first-index sample, second-index sample) offsets 0-2 of the eight triangles.
    static const int8_t kOrder[24][2] = {
        {0, 1}, {0, 0}, {1, 1}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}, {2, 1}, {1, 0},
        {0, 2}, {0, 1}, {1, 2}, {1, 1}, {1, 2}, {0, 1}, {1, 2}, {1, 1}, {2, 2}, {2, 1}, {2, 2}, {1, 1},
    };
    static const float kOffset[3] = {-30.0f, 0.0f, 30.0f};
    for (int32_t v = 0; v < 24; ++v) {
        int32_t ia = kOrder[v][0], ib = kOrder[v][1];
        float h = m_terrain->GetHeight(2 * m_cellA + ia, 2 * m_cellB + ib);
        if (h < m_lowest)
            m_lowest = h;
        if (h > m_highest)
            m_highest = h;
        m_vertices[v] = {kOffset[ia], h * 0.05f, kOffset[ib]};
    }
    m_visible = 1;
    m_state = 1;
}

void GroundTriangleNormals(float h00, float h10, float h01, float h11, plat::Vec4 out[2])
{
    // The spacing is fixed at 600 here. The two triangles share the h00 to h11 diagonal, as
    // BuildTerrainCell's do.
    const plat::Vec4 v0{0.0f, 600.0f, h01, 1.0f}, v1{0.0f, 0.0f, h00, 1.0f}, v2{600.0f, 600.0f, h11, 1.0f};
    const plat::Vec4 v3{600.0f, 0.0f, h10, 1.0f};
    ComputeTriangleNormal(v1, v2, v0, out[0]);
    ComputeTriangleNormal(v1, v3, v2, out[1]);
}

void CFieldTerrain::RefreshGroundNormals(int32_t i, int32_t j)
{
    GroundTriangleNormals(GetHeight(i, j), GetHeight(i + 1, j), GetHeight(i, j + 1), GetHeight(i + 1, j + 1),
                          m_groundNormals[i * kHeightSamples + j]);
}

// The cells whose corners read the sample (i, j): those at it and those before it, wrapping.
void CFieldTerrain::RefreshAroundSample(int32_t i, int32_t j)
{
    // Sample (0, 5) refreshes cells (0, 5), (79, 5), (0, 4) and (79, 4).
    const int32_t pi = i == 0 ? kHeightSamples - 1 : i - 1;
    const int32_t pj = j == 0 ? kHeightSamples - 1 : j - 1;
    RefreshGroundNormals(i, j);
    RefreshGroundNormals(pi, j);
    RefreshGroundNormals(i, pj);
    RefreshGroundNormals(pi, pj);
}

void CFieldTerrain::RefreshAllGroundNormals()
{
    for (int32_t i = 0; i < kHeightSamples; ++i)
        for (int32_t j = 0; j < kHeightSamples; ++j)
            RefreshGroundNormals(i, j);
}
