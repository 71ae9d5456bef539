#include "model/ModelFile.h"

#include <cstring>

#include "model/LoaderStatus.h"

namespace {
// Loaded files, newest first. Loads run one after another, so the registry needs no lock.
CModelFile* g_registry = nullptr;
const char kNoSubFile[32] = {};
} // namespace

CModelFile* CModelFile::RegistryHead() { return g_registry; }

CModelFile::CModelFile(CBlockStream* stream)
{
    if (stream) {
        m_stream = stream;
    } else {
        m_ownStream = std::make_unique<CBlockStream>();
        m_stream = m_ownStream.get();
    }
    m_next = g_registry;
    g_registry = this;
}

CModelFile::~CModelFile()
{
    Unload();
    UnlinkFromRegistry();
}

void CModelFile::UnlinkFromRegistry()
{
    for (CModelFile** link = &g_registry; *link; link = &(*link)->m_next)
        if (*link == this) {
            *link = m_next;
            m_next = nullptr;
            return;
        }
}

bool CModelFile::InRegistry() const
{
    for (CModelFile* f = g_registry; f; f = f->m_next)
        if (f == this)
            return true;
    return false;
}

bool CModelFile::OwnsEntry(const ModelObjectEntry* e) const
{
    return !m_entries.empty() && e >= m_entries.data() && e < m_entries.data() + m_entries.size();
}

CModelFile* FindModelFile(const char* name)
{
    for (CModelFile* f = g_registry; f; f = f->NextFile())
        if (std::strcmp(f->Name(), name) == 0)
            return f;
    return nullptr;
}

void CModelFile::Fail() const { throw int(kLoaderErrorBadModel); }

void CModelFile::CheckStream() const
{
    if (m_stream->PastEnd())
        Fail();
}

ModelObjectEntry* CModelFile::Index(uint32_t index)
{
    if (index >= m_entries.size())
        Fail();
    return &m_entries[index];
}

ModelObjectEntry* CModelFile::Ref(uint32_t index) { return index == 0 ? nullptr : Index(index); }

namespace {
bool Undefined(const ModelObjectEntry* e) { return e->unresolved || !e->record; }

void DefineWithoutRecord(ModelObjectEntry* e, uint16_t kind)
{
    e->kind = kind;
    e->record = nullptr;
    e->unresolved = false;
}

// Reads a 32-byte name; false when it holds no terminator.
bool ReadName32(CBlockStream& s, char out[32])
{
    s.ReadBytes(out, 32);
    char* nul = static_cast<char*>(std::memchr(out, 0, 32));
    if (!nul)
        return false;
    std::memset(nul, 0, size_t(out + 32 - nul));
    return true;
}
} // namespace

void CModelFile::ReadHeader()
{
    CBlockStream& s = *m_stream;
    s.ReadU32();
    m_version = 128;
    s.ReadU32();
    s.ReadU32();
    char name[32];
    if (!ReadName32(s, name))
        Fail();
    std::memcpy(m_name, name, 32);
    m_version = s.ReadU16();
    s.Align(4);
    m_frameBound = s.ReadU32();
    uint32_t n = s.ReadU32();
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t w = s.ReadU32();
        CheckStream();
        m_headerWords.push_back(w);
    }
    CheckStream();
    m_status |= kStatusHeader;
}

void CModelFile::ReadIndex()
{
    CBlockStream& s = *m_stream;
    s.Skip(8);
    uint32_t subCount = s.ReadU32();
    uint32_t count = s.ReadU32();
    CheckStream();
    for (uint32_t i = 0; i < subCount; ++i) {
        std::array<char, 32> name;
        if (!ReadName32(s, name.data()))
            Fail();
        CheckStream();
        m_subFiles.push_back(name);
    }
    for (uint32_t i = 0; i < count; ++i) {
        ModelObjectEntry e;
        s.ReadBytes(e.name, 30);
        uint16_t sub = s.ReadU16();
        CheckStream();
        if (char* nul = static_cast<char*>(std::memchr(e.name, 0, 30)))
            std::memset(nul, 0, size_t(e.name + 30 - nul));
        if (sub < m_subFiles.size())
            e.subFileName = m_subFiles[sub].data();
        else if (i == 0)
            e.subFileName = kNoSubFile;
        else
            Fail();
        e.file = this;
        m_entries.push_back(e);
    }
    if (m_entries.empty())
        Fail();
    std::memset(m_entries[0].name, 0, sizeof(m_entries[0].name));
    DefineWithoutRecord(&m_entries[0], 0);
}

void CModelFile::Parse()
{
    m_parseState = 1;
    ReadHeader();
    ReadIndex();
    m_stream->Skip(8);
    for (;;) {
        uint16_t type = m_stream->ReadU16();
        m_stream->ReadU16();
        m_stream->ReadU32();
        // Past the end the readers give zeros: a file without its end chunk stops here.
        CheckStream();
        if (!ReadChunk(type))
            return;
        CheckStream();
    }
}

bool CModelFile::ReadChunk(uint16_t type)
{
    CBlockStream& s = *m_stream;
    switch (type) {
    case kChunkHook:
        return true;
    case kChunkEnd: {
        uint32_t last = s.ReadU32();
        CheckStream();
        m_lastFrame = last - 1;
        if (s.Mode() != CBlockStream::kModeStream)
            m_endPosition = s.ReadPosition();
        PostLoad();
        m_status |= kStatusComplete;
        m_parseState = 2;
        return false;
    }
    case kKindObject: {
        ModelObjectEntry* e = Index(s.ReadU32());
        ModelObjectEntry* parent = Ref(s.ReadU32());
        ModelObjectEntry* model = Ref(s.ReadU32());
        ModelObjectEntry* model2 = m_version >= 150 ? Ref(s.ReadU32()) : nullptr;
        PendingExtrasRecord* pending =
            e->kind == kKindObjectExtras ? static_cast<PendingExtrasRecord*>(e->record) : nullptr;
        auto* r = Make<ObjectRecord>(e, kKindObject, kListObjects);
        r->parent = parent;
        r->model = model;
        r->model2 = model2;
        if (pending) {
            r->objectFlags = pending->flags;
            r->linked = pending->linked;
            r->ref2 = pending->ref2;
            r->ref3 = pending->ref3;
        }
        return true;
    }
    case kKindMaterial: {
        ModelObjectEntry* e = Index(s.ReadU32());
        ModelObjectEntry* texture = Ref(s.ReadU32());
        float value = s.ReadF32();
        uint16_t u = s.ReadU16(), v = s.ReadU16();
        if (Undefined(e)) {
            auto* r = Make<MaterialRecord>(e, kKindMaterial, kListMaterials);
            r->texture = texture;
            r->value = value;
            r->baseU = u;
            r->baseV = v;
        }
        return true;
    }
    case kKindTexture: {
        ModelObjectEntry* e = Index(s.ReadU32());
        ModelObjectEntry* palette = Ref(s.ReadU32());
        if (m_version >= 146)
            s.ReadU32();
        uint8_t format = s.ReadU8(), format2 = s.ReadU8();
        uint32_t levels = 1;
        if (m_version >= 144) {
            levels = uint32_t(s.ReadU8()) + 1;
            s.Skip(3);
            s.Align(4);
        }
        std::vector<std::array<uint16_t, 2>> table;
        for (uint32_t i = 0; i < levels; ++i) {
            uint16_t w = s.ReadU16(), h = s.ReadU16();
            s.ReadU32();
            table.push_back({w, h});
        }
        if (Undefined(e)) {
            auto* r = Make<TextureRecord>(e, kKindTexture, kListTextures);
            r->palette = palette;
            r->format = format;
            r->format2 = format2;
            r->levels = std::move(table);
        }
        return true;
    }
    case kKindPalette: {
        ModelObjectEntry* e = Index(s.ReadU32());
        if (m_version >= 146)
            s.ReadU32();
        if (m_version >= 144) {
            s.Skip(4);
            s.ReadU16();
            s.ReadU16();
            uint32_t k = s.ReadU32();
            for (uint32_t i = 0; i < k && !s.PastEnd(); ++i)
                s.ReadU32();
        }
        if (Undefined(e))
            Make<PaletteRecord>(e, kKindPalette, kListPalettes);
        return true;
    }
    case kKindCamera:
        Make<CameraRecord>(Index(s.ReadU32()), kKindCamera, kListCameras);
        return true;
    case kKindLight: {
        ModelObjectEntry* e = Index(s.ReadU32());
        uint16_t lightType = s.ReadU16();
        s.Align(4);
        Make<LightRecord>(e, kKindLight, kListLights)->type = lightType;
        return true;
    }
    case kKindAnimation:
        ReadAnimation();
        return true;
    case kKindModel: {
        ModelObjectEntry* e = Index(s.ReadU32());
        float value = s.ReadF32();
        uint16_t flags = s.ReadU16(), k = s.ReadU16(), mode = s.ReadU16(), value2 = s.ReadU16();
        s.ReadU8();
        s.Align(4);
        if (k == 0) {
            DefineWithoutRecord(e, kKindModel);
            return true;
        }
        auto* r = Make<ModelRecord>(e, kKindModel, kListModels);
        r->value = value;
        r->mode = mode & 3;
        r->value2 = value2;
        r->flags = m_version < 256 ? (flags & 0xFF) : flags;
        r->subMeshCount = k;
        r->subMeshes.assign(k, {});
        return true;
    }
    case kKindClump: {
        ModelObjectEntry* e = Index(s.ReadU32());
        uint16_t k = s.ReadU16();
        s.Align(4);
        std::vector<ModelObjectEntry*> children;
        for (uint16_t i = 0; i < k; ++i) {
            children.push_back(Index(s.ReadU32()));
            CheckStream();
        }
        if (!children.empty() && children[0]->kind == kKindSequence) {
            DefineWithoutRecord(e, kKindClump);
            return true;
        }
        auto* r = Make<ClumpRecord>(e, kKindClump, kListClumps);
        r->children = std::move(children);
        return true;
    }
    case kKindExternal: {
        ModelObjectEntry* e = Index(s.ReadU32());
        ModelObjectEntry* parent = Ref(s.ReadU32());
        ModelObjectEntry* target = Ref(s.ReadU32());
        PendingExtrasRecord* pending =
            e->kind == kKindObjectExtras ? static_cast<PendingExtrasRecord*>(e->record) : nullptr;
        auto* r = Make<ExternalRecord>(e, kKindExternal, kListExternals);
        r->parent = parent;
        r->target = target;
        if (pending) {
            r->objectFlags = pending->flags;
            r->linked = pending->linked;
            r->ref2 = pending->ref2;
            r->ref3 = pending->ref3;
        }
        std::memcpy(e->name, "EXT", 3);
        return true;
    }
    case kKindHitMesh:
        ReadHitMesh();
        return true;
    case kKindBounds: {
        ModelObjectEntry* e = Index(s.ReadU32());
        ModelObjectEntry* target = Ref(s.ReadU32());
        float v[6];
        for (float& f : v)
            f = s.ReadF32();
        if (Undefined(e)) {
            auto* r = Make<BoundsRecord>(e, kKindBounds, kListBounds);
            r->target = target;
            r->min = {v[0], v[1], v[2], 1.0f};
            r->max = {v[3], v[4], v[5], 1.0f};
            r->centre = {(v[0] + v[3]) / 2, (v[1] + v[4]) / 2, (v[2] + v[5]) / 2, 1.0f};
        }
        return true;
    }
    case kKindDummy: {
        ModelObjectEntry* e = Index(s.ReadU32());
        ModelObjectEntry* ref = Ref(s.ReadU32());
        s.ReadU32();
        if (Undefined(e))
            Make<DummyRecord>(e, kKindDummy, kListDummies)->ref = ref;
        return true;
    }
    case kKindSequence: {
        ModelObjectEntry* e = Index(s.ReadU32());
        ModelObjectEntry* ref = Ref(s.ReadU32());
        uint16_t a = s.ReadU16(), b = s.ReadU16();
        s.ReadU16();
        uint16_t k = s.ReadU16();
        uint32_t c = s.ReadU32(), d = s.ReadU32(), ee = s.ReadU32(), f = s.ReadU32(), g = s.ReadU32();
        std::vector<std::array<uint16_t, 3>> triples;
        for (uint16_t i = 0; i < k; ++i) {
            uint16_t x = s.ReadU16(), y = s.ReadU16(), z = s.ReadU16();
            s.Align(4);
            CheckStream();
            triples.push_back({x, y, z});
        }
        PendingExtrasRecord* pending =
            e->kind == kKindObjectExtras ? static_cast<PendingExtrasRecord*>(e->record) : nullptr;
        auto* r = Make<SequenceRecord>(e, kKindSequence, kListSequences);
        r->ref = ref;
        r->a = a;
        r->b = b;
        r->k = k;
        r->c = c;
        r->d = d;
        r->e = ee;
        r->f = f;
        r->g = g;
        r->triples = std::move(triples);
        if (pending) {
            r->flags = pending->flags;
            r->ref2 = pending->ref2;
        }
        return true;
    }
    case kKind1000: {
        ModelObjectEntry* e = Index(s.ReadU32());
        uint32_t k = s.ReadU32();
        for (uint32_t i = 0; i < k && !s.PastEnd(); ++i)
            s.ReadU32();
        DefineWithoutRecord(e, kKind1000);
        return true;
    }
    case kKind1100: {
        ModelObjectEntry* e = Index(s.ReadU32());
        s.Skip(12);
        e->kind = kKind1100;
        return true;
    }
    case kKind1200: {
        ModelObjectEntry* e = Index(s.ReadU32());
        uint32_t k = s.ReadU32();
        for (uint32_t i = 0; i < k && !s.PastEnd(); ++i)
            s.Skip(8);
        e->kind = kKind1200;
        return true;
    }
    case kKindPoint: {
        ModelObjectEntry* e = Index(s.ReadU32());
        float x = s.ReadF32(), y = s.ReadF32(), z = s.ReadF32();
        if (Undefined(e))
            Make<PointRecord>(e, kKindPoint, kListPoints)->position = {x, y, z, 1.0f};
        return true;
    }
    case kKindPlacement: {
        ModelObjectEntry* e = Index(s.ReadU32());
        float v[6];
        for (float& f : v)
            f = s.ReadF32();
        if (Undefined(e)) {
            auto* r = Make<PlacementRecord>(e, kKindPlacement, kListPlacements);
            r->position = {v[0], v[1], v[2], 1.0f};
            for (int i = 0; i < 3; ++i)
                r->angles[i] = v[3 + i] * 0.017453292f;
        }
        return true;
    }
    case kKindSlotTable:
        ReadSlotTable();
        return true;
    case kKindSlotValues:
        ReadSlotValues();
        return true;
    case kKindLink: {
        ModelObjectEntry* e = Index(s.ReadU32());
        ModelObjectEntry* ref = Ref(s.ReadU32());
        MakeUnlisted<LinkRecord>(e)->ref = ref;
        e->record = m_records.back().get();
        e->kind = kKindLink;
        e->unresolved = false;
        return true;
    }
    case kKindObjectExtras:
        ReadObjectExtras();
        return true;
    case kKind2200: {
        s.ReadU32();
        s.ReadU32();
        uint64_t k1 = s.ReadU32(), k2 = s.ReadU32();
        uint64_t total = k1 * k2;
        for (uint64_t i = 0; i < total && !s.PastEnd(); ++i)
            s.ReadU32();
        m_status |= kStatus2200;
        return true;
    }
    default:
        // The format has no chunk sizes to skip by: an unknown chunk leaves the rest unreadable.
        Fail();
    }
}

void CModelFile::ReadObjectExtras()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    uint32_t flags = s.ReadU32();
    ModelObjectEntry* linked = Ref(s.ReadU32());
    ModelObjectEntry* ref2 = Ref(s.ReadU32());
    ModelObjectEntry* ref3 = Ref(s.ReadU32());
    if (auto* o = RecordAs<ObjectRecord>(e, kKindObject)) {
        o->objectFlags = flags;
        o->linked = linked;
        o->ref2 = ref2;
        o->ref3 = ref3;
    } else if (auto* x = RecordAs<ExternalRecord>(e, kKindExternal)) {
        x->objectFlags = flags;
        x->linked = linked;
        x->ref2 = ref2;
        x->ref3 = ref3;
    } else if (auto* q = RecordAs<SequenceRecord>(e, kKindSequence)) {
        q->flags = flags;
        q->ref2 = ref2;
    } else {
        auto* p = MakeUnlisted<PendingExtrasRecord>(e);
        p->flags = flags;
        p->linked = linked;
        p->ref2 = ref2;
        p->ref3 = ref3;
        e->record = p;
        e->kind = kKindObjectExtras;
        e->unresolved = false;
    }
}

void CModelFile::ReadSlotTable()
{
    CBlockStream& s = *m_stream;
    uint16_t k = s.ReadU16();
    s.Align(4);
    struct Item {
        uint8_t kind;
        ModelObjectEntry* ref;
    };
    std::vector<Item> items;
    uint32_t n[2] = {0, 0}, z[2] = {0, 0};
    for (uint16_t i = 0; i < k; ++i) {
        uint8_t kind = s.ReadU8();
        s.Align(4);
        ModelObjectEntry* ref = Ref(s.ReadU32());
        CheckStream();
        if (kind > 1)
            Fail();
        ++n[kind];
        if (!ref)
            ++z[kind];
        items.push_back({kind, ref});
    }
    auto table = std::make_unique<SlotTable>();
    table->count0 = uint16_t(n[0] - z[0] + 1);
    table->count1 = uint16_t(n[1] - z[1] + 1);
    table->total = uint16_t(table->count0 + table->count1);
    uint16_t next = 0;
    if (z[0] == 0) {
        table->default0 = MakeUnlisted<SlotKind0Record>(nullptr);
        table->default0->slot = next++;
    }
    if (z[1] == 0) {
        table->default1 = MakeUnlisted<SlotRecord>(nullptr);
        table->default1->slot = next++;
    }
    for (const Item& it : items) {
        uint16_t slot = next++;
        if (it.kind == 0) {
            auto* r = MakeUnlisted<SlotKind0Record>(it.ref);
            r->slot = slot;
            if (it.ref) {
                it.ref->record = r;
                it.ref->kind = kKindSlotTable;
                it.ref->unresolved = false;
            } else {
                table->default0 = r;
            }
        } else if (!it.ref) {
            table->default1 = MakeUnlisted<SlotRecord>(nullptr);
            table->default1->slot = slot;
        } else if (auto* existing = RecordAs<SlotRecord>(it.ref, kKindSlotValues)) {
            existing->slot = slot;
        } else if (Undefined(it.ref)) {
            auto* r = MakeUnlisted<SlotRecord>(it.ref);
            r->slot = slot;
            it.ref->record = r;
            it.ref->kind = kKindSlotValues;
            it.ref->unresolved = false;
        } else {
            // A slot for an object that already holds another kind of record would mix two layouts.
            Fail();
        }
    }
    m_slotTable = std::move(table);
}

void CModelFile::ReadSlotValues()
{
    CBlockStream& s = *m_stream;
    uint32_t idx = s.ReadU32();
    uint16_t values[6];
    for (uint16_t& v : values)
        v = s.ReadU16();
    uint8_t b0 = s.ReadU8(), b1 = s.ReadU8();
    s.Skip(2);
    uint32_t word = s.ReadU32();
    CheckStream();
    SlotRecord* r = nullptr;
    if (idx == 0) {
        if (!m_slotTable || !m_slotTable->default1)
            Fail();
        r = m_slotTable->default1;
    } else {
        ModelObjectEntry* e = Index(idx);
        r = RecordAs<SlotRecord>(e, kKindSlotValues);
        if (!r) {
            if (!Undefined(e))
                Fail();
            r = MakeUnlisted<SlotRecord>(e);
            e->record = r;
            e->kind = kKindSlotValues;
            e->unresolved = false;
        }
    }
    std::memcpy(r->values, values, sizeof(values));
    r->byte0 = b0;
    r->byte1 = b1;
    r->word = word;
}
