#pragma once
// The attribute map of a room model ("%s.att") and its floor-plan outline, the coloured quads the
// editor's floor-map views draw; and the one cache of maps keyed by model name.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace plat::gfx {
class Device;
class IndexBuffer;
class VertexBuffer;
} // namespace plat::gfx

// The device the outline buffers are made on. The display device installs itself once made and
// removes itself before it goes (the cache is cleared first); without one, outlines stay in memory.
void SetRoomOutlineDevice(plat::gfx::Device* device);

// One outline vertex: position, diffuse and specular colours, one texture coordinate pair (the
// 28-byte transformed-vertex layout of the graphics device).
struct OutlineVertex {
    float x, y, z;
    uint32_t diffuse;
    uint32_t specular;
    float u, v;
};

// The diffuse colour of an outline run by its attribute.
uint32_t OutlineColour(uint8_t attribute);

class CRoomAttrMap {
public:
    CRoomAttrMap() = default;
    virtual ~CRoomAttrMap() { Release(); }
    CRoomAttrMap(const CRoomAttrMap&) = delete;
    CRoomAttrMap& operator=(const CRoomAttrMap&) = delete;

    // Reads "<name>.att"; 0 when the entry is missing or malformed (no cells are kept then). The
    // name is the caller's string, which outlives the map.
    int32_t Load(const char* name);
    // Builds the outline from the cells: one quad per run of equal attributes, by columns or by rows,
    // whichever needs fewer, and its vertex and index buffers on the outline device (managed pool).
    // A map without attributes builds no outline. Returns 1.
    int32_t BuildOutline();
    void FreeCells();
    void Release();

    const char* ModelName() const { return m_name; }
    uint32_t TriangleCount() const { return m_triangleCount; }
    uint32_t CellCount() const { return m_cellCount; }
    const std::vector<uint16_t>& CellPositions() const { return m_positions; }
    const std::vector<uint8_t>& CellAttributes() const { return m_attributes; }
    // The device buffers of the outline (null without a device or an outline), drawn as an indexed
    // triangle list of T triangles over 2T vertices.
    plat::gfx::VertexBuffer* OutlineVertexBuffer() const { return m_vertexBuffer; }
    plat::gfx::IndexBuffer* OutlineIndexBuffer() const { return m_indexBuffer; }
    // The outline as it goes to the device: 2T vertices and 3T indices.
    const std::vector<OutlineVertex>& OutlineVertices() const { return m_vertices; }
    const std::vector<uint16_t>& OutlineIndices() const { return m_indices; }
    // The attribute of a cell (x against the room's z axis, y along its x axis), from the cells
    // still held; 0 when they were freed or the cell carries none.
    uint8_t AttributeAt(int32_t x, int32_t y) const;

private:
    void ReleaseBuffers();

    const char* m_name = nullptr;
    plat::gfx::VertexBuffer* m_vertexBuffer = nullptr;
    plat::gfx::IndexBuffer* m_indexBuffer = nullptr;
    std::vector<OutlineVertex> m_vertices;
    std::vector<uint16_t> m_indices;
    uint32_t m_triangleCount = 0;
    uint32_t m_cellCount = 0;
    std::vector<uint16_t> m_positions;
    std::vector<uint8_t> m_attributes;
};

// The editor preloads on its interface thread while a world may be read (and its rooms look up their
// maps) on another, so the vector is guarded by a lock.
class CRoomAttrCache {
public:
    CRoomAttrCache() = default;
    // Frees only the vector; the program clears the cache before the display device goes.
    virtual ~CRoomAttrCache();
    CRoomAttrCache(const CRoomAttrCache&) = delete;
    CRoomAttrCache& operator=(const CRoomAttrCache&) = delete;

    CRoomAttrMap* Find(const char* name) const;
    int32_t Contains(const char* name) const { return Find(name) ? 1 : 0; }
    int32_t LoadAndAdd(const char* name);
    int32_t PreloadKind(int32_t kind);
    void Clear();

    size_t Size() const;
    // Changes on every Clear, so that rooms can tell their map pointers have gone.
    uint32_t Generation() const { return m_generation.load(); }

private:
    mutable std::mutex m_lock;
    std::vector<CRoomAttrMap*> m_maps;
    std::atomic<uint32_t> m_generation{1};
};

CRoomAttrCache& GetRoomAttrCache();
