#pragma once
// The object table of a loaded model file and the records its chunks make. Records belong to the file
// that read them; entries of other files may point at them through resolved cross-file references.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Math3d.h"

class CModelFile;
struct QmsRecord;

// Chunk types of the model format; an entry's kind is the type of the chunk that defined it.
enum : uint16_t {
    kChunkHook = 0x0003,
    kChunkEnd = 0x0005,
    kKindObject = 0x0100,
    kKindMaterial = 0x0200,
    kKindTexture = 0x0300,
    kKindPalette = 0x0400,
    kKindCamera = 0x0500,
    kKindLight = 0x0600,
    kKindAnimation = 0x0700,
    kKindModel = 0x0800,
    kKindClump = 0x0900,
    kKindExternal = 0x0A00,
    kKindHitMesh = 0x0B00,
    kKindBounds = 0x0C00,
    kKindDummy = 0x0D00,
    kKindSequence = 0x0E00,
    kKind1000 = 0x1000,
    kKind1100 = 0x1100,
    kKind1200 = 0x1200,
    kKindPoint = 0x1300,
    kKindPlacement = 0x1400,
    kKindSlotTable = 0x1700,
    kKindSlotValues = 0x1800,
    kKindLink = 0x1900,
    kKindObjectExtras = 0x2000,
    kKind2200 = 0x2200,
};

// One object of a file's table.
struct ModelObjectEntry {
    const char* subFileName = nullptr;  // 32 bytes in the file's sub-file name table
    char name[32] = {};                 // at most 30 characters, always terminated
    uint16_t kind = 0;
    void* companion = nullptr;          // material state or light node made after loading
    QmsRecord* record = nullptr;        // valid only when `unresolved` is false
    bool unresolved = true;             // not defined yet (in this file or, for '#' entries, elsewhere)
    void* binding = nullptr;            // used while an animation binds to a model instance
    CModelFile* file = nullptr;         // the file whose table holds this entry

    bool IsReference() const { return subFileName && subFileName[0] == '#'; }
    // Defined, with or without a record.
    bool IsDefined() const { return !unresolved; }
};

struct QmsRecord {
    explicit QmsRecord(ModelObjectEntry* e) : entry(e) {}
    virtual ~QmsRecord() = default;
    ModelObjectEntry* entry;        // the entry that owns the record (in the defining file)
    QmsRecord* next = nullptr;      // per-kind list, newest first
};

template <class T>
T* RecordAs(const ModelObjectEntry* e, uint16_t kind)
{
    return e && !e->unresolved && e->kind == kind ? static_cast<T*>(e->record) : nullptr;
}

struct ObjectRecord : QmsRecord {
    using QmsRecord::QmsRecord;
    ModelObjectEntry* parent = nullptr;
    uint32_t objectFlags = 0;  // bit 0 takes the parent's alpha, bit 1 hides at the origin
    ModelObjectEntry* model = nullptr;
    ModelObjectEntry* model2 = nullptr;
    ModelObjectEntry* linked = nullptr;
    ModelObjectEntry* ref2 = nullptr;
    ModelObjectEntry* ref3 = nullptr;
};

struct ExternalRecord : QmsRecord {
    using QmsRecord::QmsRecord;
    ModelObjectEntry* parent = nullptr;
    uint32_t objectFlags = 0;
    ModelObjectEntry* target = nullptr;
    ModelObjectEntry* linked = nullptr;
    ModelObjectEntry* ref2 = nullptr;
    ModelObjectEntry* ref3 = nullptr;
};

// An object-extras chunk that came before the object it describes.
struct PendingExtrasRecord : QmsRecord {
    using QmsRecord::QmsRecord;
    uint32_t flags = 0;
    ModelObjectEntry* linked = nullptr;
    ModelObjectEntry* ref2 = nullptr;
    ModelObjectEntry* ref3 = nullptr;
};

struct MaterialRecord : QmsRecord {
    using QmsRecord::QmsRecord;
    ModelObjectEntry* texture = nullptr;
    float value = 0;
    uint16_t baseU = 0, baseV = 0;  // texture offsets in 1/4096 units
};

struct TextureRecord : QmsRecord {
    using QmsRecord::QmsRecord;
    ModelObjectEntry* palette = nullptr;
    uint32_t flags = 0;
    uint8_t format = 0, format2 = 0;
    std::vector<std::array<uint16_t, 2>> levels;  // width, height per level
    void* image = nullptr;  // never made: nothing is drawn
};

struct PaletteRecord : QmsRecord {
    using QmsRecord::QmsRecord;
    void* image = nullptr;
    uint32_t flags = 0;
};

struct CameraRecord : QmsRecord {
    using QmsRecord::QmsRecord;
};

struct LightRecord : QmsRecord {
    using QmsRecord::QmsRecord;
    uint16_t type = 0;  // 1 directional, 2 beam, 3 spot, 4 point
};

struct ModelRecord : QmsRecord {
    using QmsRecord::QmsRecord;
    ModelObjectEntry* hitMesh = nullptr;
    plat::Vec4 boundsMin{}, boundsMax{}, boundsCentre{};
    float value = 0;
    const std::vector<ModelObjectEntry*>* clumpObjects = nullptr;  // skinned models: the clump's list
    uint16_t mode = 0, value2 = 0, flags = 0, subMeshCount = 0;
    std::vector<std::array<uint32_t, 16>> subMeshes;  // left zero: no geometry is kept
};

struct ClumpRecord : QmsRecord {
    using QmsRecord::QmsRecord;
    uint32_t flags = 1;  // bit 0: children not yet resolved
    std::vector<ModelObjectEntry*> children;
    std::vector<uint16_t> parentMap;  // per child, the position of its parent in `children` or 0xFFFF
    void* node = nullptr;             // companion clump node, made by the scene graph
};

struct HitTriangle {
    plat::Vec3 min;
    uint32_t flags;  // group attribute (low 29 bits) | surface class
    plat::Vec3 max;
    float d;         // plane distance: -(n . v0)
    plat::Vec4 v[3];
    plat::Vec4 normal;
    plat::Vec4 edge[3];  // unit directions v1-v0, v2-v1, v0-v2
    float length[3];
    uint32_t spare;
};

enum : uint32_t {
    kSurfaceFloor = 0x20000000,
    kSurfaceWall = 0x40000000,
    kSurfaceCeiling = 0x80000000,
};

struct HitTriangleBlock {
    plat::Vec3 meshMin, meshMax;
    uint32_t groupCount = 1;
    plat::Vec3 groupMin, groupMax;
    uint32_t triangleCount = 0;
    void* vertexBuffer = nullptr;  // display only; never made
    std::vector<HitTriangle> triangles;
};

struct HitMeshRecord : QmsRecord {
    using QmsRecord::QmsRecord;
    ModelObjectEntry* target = nullptr;
    HitTriangleBlock block;
};

struct BoundsRecord : QmsRecord {
    using QmsRecord::QmsRecord;
    ModelObjectEntry* target = nullptr;
    plat::Vec4 min{}, max{}, centre{};
};

struct DummyRecord : QmsRecord {
    using QmsRecord::QmsRecord;
    ModelObjectEntry* ref = nullptr;
};

struct SequenceRecord : QmsRecord {
    using QmsRecord::QmsRecord;
    ModelObjectEntry* ref = nullptr;
    uint32_t flags = 0;  // bit 0 takes the parent's alpha, bit 1 restarts when shown
    ModelObjectEntry* ref2 = nullptr;
    uint16_t a = 0, b = 0, k = 0;
    uint32_t c = 0, d = 0, e = 0, f = 0, g = 0;
    std::vector<std::array<uint16_t, 3>> triples;
};

struct PointRecord : QmsRecord {
    using QmsRecord::QmsRecord;
    plat::Vec4 position{};
};

struct PlacementRecord : QmsRecord {
    using QmsRecord::QmsRecord;
    plat::Vec4 position{};
    float angles[3] = {};  // radians
    float spare = 0;
};

struct LinkRecord : QmsRecord {
    using QmsRecord::QmsRecord;
    ModelObjectEntry* ref = nullptr;
};

// Slot-table record of kind 0 (12 bytes in the original).
struct SlotKind0Record : QmsRecord {
    using QmsRecord::QmsRecord;
    uint16_t slot = 0;
};

// Slot-table record of kind 1, filled by slot-values chunks.
struct SlotRecord : QmsRecord {
    using QmsRecord::QmsRecord;
    uint16_t slot = 0;
    uint16_t values[6] = {};
    uint8_t byte0 = 1, byte1 = 0;
    uint32_t word = 0x447A0000u;  // 1000.0f
};

struct SlotTable {
    uint16_t total = 0;
    uint16_t count0 = 0, count1 = 0;
    SlotRecord* default1 = nullptr;
    SlotKind0Record* default0 = nullptr;
};
