/*
 * Turns a room model's attribute cells into a floor-plan outline and keeps loaded maps in one
 * shared cache. Load reads the cells through ReadRoomFile and ParseRoomAttrFile and stores each
 * one as a packed position key plus an attribute. BuildOutline unpacks those keys into a dense
 * grid and merges equal neighbours into runs with CollectRuns. It then emits one coloured quad per
 * run into in-memory arrays and, when a drawing device exists, into managed device buffers. The
 * cache loads a map, builds its outline and then frees the cells, so cached maps answer
 * AttributeAt with 0.
 */
#include "area/RoomAttrMap.h"

#include "draw/DrawingDevice.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "area/RoomAnimation.h"
#include "area/RoomFiles.h"
#include "platform/ByteOrder.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"

namespace {

constexpr int32_t N = kRoomAttrGridSize;
constexpr float kHalfExtent = 6000.0f;
constexpr float kCell = kRoomAttrCellUnits;
constexpr float kOutlineU = 0.48046875f;
constexpr float kOutlineV = 0.443359375f;

// One quad's worth of grid: a half-open span [from, to) of cells on one line, all holding the same
// nonzero value.
struct Run {
    int32_t line;    // x for a column run, y for a row run
    int32_t from;    // first cell along the line
    int32_t to;      // one past the last cell
    uint8_t value;
};

// The maximal runs of equal nonzero values, line by line. Columns: for each x, along y; rows: for
// each y, along x. The grid is g[y * 80 + x].
std::vector<Run> CollectRuns(const uint8_t* g, bool columns)
{
    std::vector<Run> runs;
    for (int32_t line = 0; line < N; ++line) {
        int32_t k = 0;
        while (k < N) {
            // Columns walk along y at a fixed x, and rows walk along x at a fixed y; zero cells
            // start no run. For example, the row 0,3,3,5,0 yields {from 1, to 3, value 3} and
            // {from 3, to 4, value 5}, because a change of value ends a run even without a gap.
            const uint8_t v = columns ? g[k * N + line] : g[line * N + k];
            if (v == 0) {
                ++k;
                continue;
            }
            int32_t end = k + 1;
            while (end < N && (columns ? g[end * N + line] : g[line * N + end]) == v)
                ++end;
            runs.push_back({line, k, end, v});
            k = end;
        }
    }
    return runs;
}

// A cell's place is kept as the first two bytes of its file record, x then y, read as one
// little-endian value.
uint16_t CellKey(uint8_t x, uint8_t y)
{
    // Read little-endian, x is the low byte and y the high one: x 3 and y 2 give 0x0203, or 515.
    // BuildOutline undoes this with StoreLe16 to get x and y back.
    const uint8_t record[2] = {x, y};
    return plat::LoadLe16(record);
}

// Outline quads lie flat at height 0 with no specular colour, and every vertex shares one fixed
// texture coordinate.
OutlineVertex Vertex(float x, float z, uint32_t colour) { return {x, 0.0f, z, colour, 0u, kOutlineU, kOutlineV}; }

} // namespace

// When bit 0 is set, bit 1 picks between two colours, and this check comes before all others. Only
// the exact values 4 and 8 get colours of their own; any other value, such as 12, falls back to
// the default.
uint32_t OutlineColour(uint8_t a)
{
    if (a & 1)
        return (a & 2) ? 0xFF919100u : 0xFFFF0000u;
    if (a == 4)
        return 0xFFFF5F11u;
    if (a == 8)
        return 0xFF2601BAu;
    return 0xFF919100u;
}

int32_t CRoomAttrMap::Load(const char* name)
{
    // Everything is reset before any check, so a failed load leaves an empty map whose ModelName
    // is still the given pointer.
    m_name = name;
    m_positions.clear();
    m_attributes.clear();
    m_cellCount = 0;
    if (!name)
        return 0;
    std::vector<uint8_t> bytes;
    if (!ReadRoomFile(std::string(name) + ".att", bytes))
        return 0;
    std::vector<RoomAttrCell> cells;
    if (!ParseRoomAttrFile(bytes.data(), bytes.size(), cells))
        return 0;
    // The parsed count is kept even after FreeCells empties the two vectors.
    m_cellCount = static_cast<uint32_t>(cells.size());
    m_positions.reserve(cells.size());
    m_attributes.reserve(cells.size());
    for (const RoomAttrCell& c : cells) {
        m_positions.push_back(CellKey(c.x, c.y));
        m_attributes.push_back(c.attribute);
    }
    return 1;
}

uint8_t CRoomAttrMap::AttributeAt(int32_t x, int32_t y) const
{
    uint8_t a = 0;
    // Off-grid places match no cell.
    if (x < 0 || y < 0 || x >= N || y >= N)
        return 0;
    // The range check above keeps x and y below N, so the casts to bytes lose nothing. The lookup
    // scans every stored key, so its cost grows with the cell count.
    const uint16_t key = CellKey(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
    for (size_t i = 0; i < m_positions.size(); ++i)
        if (m_positions[i] == key)
            a = m_attributes[i];  // a cell listed twice keeps the later record
    return a;
}

int32_t CRoomAttrMap::BuildOutline()
{
    ReleaseBuffers();
    m_vertices.clear();
    m_indices.clear();
    m_triangleCount = 0;

    // Cells are spread into a dense N by N grid so that runs can be found by neighbour. Empty
    // cells stay 0 and produce no quad, and a position listed twice keeps its later attribute, as
    // in AttributeAt.
    std::vector<uint8_t> g(static_cast<size_t>(N) * N, 0);
    for (size_t i = 0; i < m_positions.size(); ++i) {
        uint8_t record[2];
        plat::StoreLe16(record, m_positions[i]);
        g[static_cast<size_t>(record[1]) * N + record[0]] = m_attributes[i];
    }
    const std::vector<Run> columnRuns = CollectRuns(g.data(), true);
    const std::vector<Run> rowRuns = CollectRuns(g.data(), false);
    // Each run becomes one quad of two triangles, so c and r are triangle counts. The direction
    // with fewer triangles is drawn, and a tie goes to columns. For example, a vertical strip of 5
    // equal cells is one column run (2 triangles) but five row runs (10 triangles).
    const uint32_t c = 2 * static_cast<uint32_t>(columnRuns.size());
    const uint32_t r = 2 * static_cast<uint32_t>(rowRuns.size());
    const bool byColumns = c <= r;
    const uint32_t t = byColumns ? c : r;
    // An empty map has nothing to draw; zero-length buffers would be refused by the device.
    if (t == 0)
        return 1;

    // Quad q owns vertices 4q to 4q+3 and splits into the triangles (4q, 4q+1, 4q+2) and (4q+2,
    // 4q+1, 4q+3); for q = 1 that gives 4,5,6 and 6,5,7. This matches the four vertices pushed per
    // run below, in that order.
    for (uint32_t q = 0; q < t / 2; ++q) {
        const uint16_t b = static_cast<uint16_t>(4 * q);
        for (uint16_t i : {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)})
            m_indices.push_back(i);
    }
    for (const Run& run : byColumns ? columnRuns : rowRuns) {
        const uint32_t colour = OutlineColour(run.value);
        if (byColumns) {
            // For a column run, the grid's y span becomes the world x span, and the column's x
            // sets z, counted down from +kHalfExtent. The quad is one cell deep toward -z, so grid
            // cell 0 starts at world x -kHalfExtent and z +kHalfExtent.
            const float x0 = static_cast<float>(run.from) * kCell - kHalfExtent;
            const float x1 = static_cast<float>(run.to) * kCell - kHalfExtent;
            const float zx = kHalfExtent - static_cast<float>(run.line) * kCell;
            m_vertices.push_back(Vertex(x0, zx, colour));
            m_vertices.push_back(Vertex(x0, zx - kCell, colour));
            m_vertices.push_back(Vertex(x1, zx, colour));
            m_vertices.push_back(Vertex(x1, zx - kCell, colour));
        } else {
            // Row runs swap these roles: the row's y sets world x, the x span runs down z, and the
            // quad is one cell wide toward +x.
            const float xy = static_cast<float>(run.line) * kCell - kHalfExtent;
            const float z0 = kHalfExtent - static_cast<float>(run.from) * kCell;
            const float z1 = kHalfExtent - static_cast<float>(run.to) * kCell;
            m_vertices.push_back(Vertex(xy, z0, colour));
            m_vertices.push_back(Vertex(xy, z1, colour));
            m_vertices.push_back(Vertex(xy + kCell, z0, colour));
            m_vertices.push_back(Vertex(xy + kCell, z1, colour));
        }
    }
    // The triangle count and the in-memory arrays are set before any device work, so without a
    // device the outline still exists in memory.
    m_triangleCount = t;

    plat::gfx::Device* device = GetDrawingDevice();
    if (!device)
        return 1;
    namespace gfx = plat::gfx;
    // 3T 16-bit indices take 6T bytes. Failures to create or lock a buffer are not reported; the
    // function returns 1 either way.
    if (gfx::Succeeded(device->CreateIndexBuffer(6 * t, gfx::kUsageWriteOnly, gfx::Format::Index16, gfx::Pool::Managed,
                                                 &m_indexBuffer))) {
        void* data = nullptr;
        if (gfx::Succeeded(m_indexBuffer->Lock(0, 0, &data, 0))) {
            std::memcpy(data, m_indices.data(), m_indices.size() * sizeof(uint16_t));
            m_indexBuffer->Unlock();
        }
    }
    // 2T vertices of 28 bytes take 56T bytes. Each vertex is written field by field at the offsets
    // 0, 12, 16, 20 and 24.
    if (gfx::Succeeded(device->CreateVertexBuffer(56 * t, gfx::kUsageWriteOnly, gfx::kFvfWorldVertex,
                                                  gfx::Pool::Managed, &m_vertexBuffer))) {
        void* data = nullptr;
        if (gfx::Succeeded(m_vertexBuffer->Lock(0, 0, &data, 0))) {
            // The 28-byte world vertex, field by field.
            uint8_t* out = static_cast<uint8_t*>(data);
            for (const OutlineVertex& v : m_vertices) {
                const float position[3] = {v.x, v.y, v.z};
                std::memcpy(out, position, 12);
                std::memcpy(out + 12, &v.diffuse, 4);
                std::memcpy(out + 16, &v.specular, 4);
                std::memcpy(out + 20, &v.u, 4);
                std::memcpy(out + 24, &v.v, 4);
                out += 28;
            }
            m_vertexBuffer->Unlock();
        }
    }
    return 1;
}

void CRoomAttrMap::ReleaseBuffers()
{
    // The pointers are nulled after Release, so a later call, such as the one from the destructor,
    // does nothing.
    if (m_vertexBuffer) {
        m_vertexBuffer->Release();
        m_vertexBuffer = nullptr;
    }
    if (m_indexBuffer) {
        m_indexBuffer->Release();
        m_indexBuffer = nullptr;
    }
}

void CRoomAttrMap::FreeCells()
{
    // Only the cell data is freed. The outline, its buffers and the cell count stay, so
    // AttributeAt returns 0 afterwards.
    m_positions.clear();
    m_positions.shrink_to_fit();
    m_attributes.clear();
    m_attributes.shrink_to_fit();
}

void CRoomAttrMap::Release()
{
    // The buffers go first, then the outline arrays and the cells, with their capacity returned;
    // m_name still points at the caller's string.
    ReleaseBuffers();
    m_vertices.clear();
    m_vertices.shrink_to_fit();
    m_indices.clear();
    m_indices.shrink_to_fit();
    m_triangleCount = 0;
    FreeCells();
}

CRoomAttrCache::~CRoomAttrCache()
{
    // Maps still cached at exit are freed with the vector; their outline memory is ours.
    for (CRoomAttrMap* m : m_maps)
        delete m;
}

CRoomAttrMap* CRoomAttrCache::Find(const char* name) const
{
    if (!name)
        return nullptr;
    // Names are compared without regard to case, so differently capitalised names find the same
    // map. The lock keeps the scan consistent with LoadAndAdd and Clear on other threads.
    std::lock_guard<std::mutex> guard(m_lock);
    for (CRoomAttrMap* m : m_maps)
        if (m->ModelName() && strcasecmp(m->ModelName(), name) == 0)
            return m;
    return nullptr;
}

int32_t CRoomAttrCache::LoadAndAdd(const char* name)
{
    // Loading and building happen outside the lock, so a slow read does not block lookups; only
    // the push is guarded. The cells are freed once the outline exists, so a cached map keeps only
    // its outline.
    auto* map = new CRoomAttrMap;
    if (!map->Load(name)) {
        delete map;
        return 0;
    }
    map->BuildOutline();
    map->FreeCells();
    std::lock_guard<std::mutex> guard(m_lock);
    m_maps.push_back(map);
    return 1;
}

size_t CRoomAttrCache::Size() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_maps.size();
}

int32_t CRoomAttrCache::PreloadKind(int32_t kind)
{
    // Only kinds 0, 1, 2, 3, 8 and 10 preload anything; any other kind returns 1 at once with
    // nothing loaded.
    switch (kind) {
    case 0: case 1: case 2: case 3: case 8: case 10: break;
    default: return 1;
    }
    const RoomAnimationRecord* tables[4] = {GetSmallRoomSets(kind), GetMediumRoomSets(kind), GetLargeRoomSets(kind),
                                            GetSpecialRoomSets(kind)};
    const int32_t counts[4] = {GetSmallRoomSetCount(kind), GetMediumRoomSetCount(kind), GetLargeRoomSetCount(kind),
                               GetSpecialRoomSetCount(kind)};
    // Walks the small, medium, large and special room sets of the kind and every model name in
    // each record, skipping names already cached. The first failed load returns 0, and maps loaded
    // before it stay cached.
    for (int t = 0; t < 4; ++t)
        for (int32_t r = 0; r < counts[t]; ++r)
            for (int32_t k = 0; k < tables[t][r].nameCount; ++k) {
                const char* name = tables[t][r].names[k];
                if (!Contains(name) && !LoadAndAdd(name))
                    return 0;
            }
    return 1;
}

void CRoomAttrCache::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Each map is released and deleted while the lock is held. The generation changes only after
    // the vector is empty, so a room that sees the new value knows its old map pointers are gone.
    for (CRoomAttrMap* m : m_maps) {
        m->Release();
        delete m;
    }
    m_maps.clear();
    ++m_generation;
}

CRoomAttrCache& GetRoomAttrCache()
{
    // A function-local static, built on the first call; C++ guarantees a single construction even
    // when first calls run concurrently.
    static CRoomAttrCache cache;
    return cache;
}
