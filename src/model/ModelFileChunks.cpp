// The chunk readers of the model file: one per chunk kind, picked by ReadChunk.
#include <cstring>

#include "model/ModelFile.h"

namespace {

// Extras that came before their object wait in a pending record; the object takes them over.
void TakeExtras(ObjectRecord* r, const PendingExtrasRecord& x)
{
    r->objectFlags = x.flags;
    r->linked = x.linked;
    r->ref2 = x.ref2;
    r->ref3 = x.ref3;
}

void TakeExtras(ExternalRecord* r, const PendingExtrasRecord& x)
{
    r->objectFlags = x.flags;
    r->linked = x.linked;
    r->ref2 = x.ref2;
    r->ref3 = x.ref3;
}

// A sequence keeps only the flags and the second reference of the extras.
void TakeExtras(SequenceRecord* r, const PendingExtrasRecord& x)
{
    r->flags = x.flags;
    r->ref2 = x.ref2;
}

} // namespace

// The pending extras of an entry, read before its record replaces them; null when there are none.
const PendingExtrasRecord* CModelFile::PendingExtras(const ModelObjectEntry* e)
{
    // Tests the kind only; callers must call this before Make overwrites e->record and e->kind.
    // The record stays alive afterwards because m_records still owns it.
    return e->kind == kKindObjectExtras ? static_cast<const PendingExtrasRecord*>(e->record) : nullptr;
}

bool CModelFile::ReadChunk(uint16_t type)
{
    switch (type) {
    // Hook chunks have no body, so the loop goes straight to the next chunk header.
    case kChunkHook:
        break;
    case kChunkEnd:
        // The end chunk finishes loading and returns false, which ends Parse's loop.
        ReadEnd();
        return false;
    case kKindObject:
        ReadObject();
        break;
    case kKindMaterial:
        ReadMaterial();
        break;
    case kKindTexture:
        ReadTexture();
        break;
    case kKindPalette:
        ReadPalette();
        break;
    case kKindCamera:
        ReadCamera();
        break;
    case kKindLight:
        ReadLight();
        break;
    case kKindAnimation:
        ReadAnimation();
        break;
    case kKindModel:
        ReadModel();
        break;
    case kKindClump:
        ReadClump();
        break;
    case kKindExternal:
        ReadExternal();
        break;
    case kKindHitMesh:
        ReadHitMesh();
        break;
    case kKindBounds:
        ReadBounds();
        break;
    case kKindDummy:
        ReadDummy();
        break;
    case kKindSequence:
        ReadSequence();
        break;
    case kKind1000:
        Read1000();
        break;
    case kKind1100:
        Read1100();
        break;
    case kKind1200:
        Read1200();
        break;
    case kKindPoint:
        ReadPoint();
        break;
    case kKindPlacement:
        ReadPlacement();
        break;
    case kKindSlotTable:
        ReadSlotTable();
        break;
    case kKindSlotValues:
        ReadSlotValues();
        break;
    case kKindLink:
        ReadLink();
        break;
    case kKindObjectExtras:
        ReadObjectExtras();
        break;
    case kKind2200:
        Read2200();
        break;
    default:
        // The format has no chunk sizes to skip by: an unknown chunk leaves the rest unreadable.
        Fail();
    }
    return true;
}

void CModelFile::ReadEnd()
{
    CBlockStream& s = *m_stream;
    uint32_t last = s.ReadU32();
    CheckStream();
    // The stored word is one past the last frame; a stored 0 wraps to 0xFFFFFFFF in unsigned
    // arithmetic.
    m_lastFrame = last - 1;
    if (s.Mode() != CBlockStream::kModeStream)
        m_endPosition = s.ReadPosition();
    // PostLoad runs before the complete flag is set, so a throw from it leaves the file marked
    // incomplete.
    PostLoad();
    m_status |= kStatusComplete;
    m_parseState = 2;
}

void CModelFile::ReadObject()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    ModelObjectEntry* parent = Ref(s.ReadU32());
    ModelObjectEntry* model = Ref(s.ReadU32());
    // Files of version 150 or later carry a second model reference; older ones leave it null.
    ModelObjectEntry* model2 = m_version >= 150 ? Ref(s.ReadU32()) : nullptr;
    const PendingExtrasRecord* pending = PendingExtras(e);
    // Unlike material or texture chunks, an object chunk always replaces whatever the entry held,
    // including pending extras that were read just above.
    auto* r = Make<ObjectRecord>(e, kKindObject, kListObjects);
    r->parent = parent;
    r->model = model;
    r->model2 = model2;
    if (pending)
        TakeExtras(r, *pending);
}

void CModelFile::ReadMaterial()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    ModelObjectEntry* texture = Ref(s.ReadU32());
    float value = s.ReadF32();
    uint16_t u = s.ReadU16(), v = s.ReadU16();
    // A repeated material chunk is still read in full, which keeps the stream in step, but it only
    // defines an entry that is still undefined.
    if (Undefined(e)) {
        auto* r = Make<MaterialRecord>(e, kKindMaterial, kListMaterials);
        r->texture = texture;
        r->value = value;
        r->baseU = u;
        r->baseV = v;
    }
}

void CModelFile::ReadTexture()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    ModelObjectEntry* palette = Ref(s.ReadU32());
    // Versions 146 and up add a word that is skipped.
    if (m_version >= 146)
        s.ReadU32();
    uint8_t format = s.ReadU8(), format2 = s.ReadU8();
    uint32_t levels = 1;
    if (m_version >= 144) {
        // The stored byte is one less than the level count: 0 means one level and 3 means four;
        // older files always have one level.
        levels = uint32_t(s.ReadU8()) + 1;
        s.Skip(3);
        s.Align(4);
    }
    std::vector<std::array<uint16_t, 2>> table;
    for (uint32_t i = 0; i < levels; ++i) {
        // Each level holds a width and a height, then a 32-bit word that is dropped.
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
}

void CModelFile::ReadPalette()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    if (m_version >= 146)
        s.ReadU32();
    if (m_version >= 144) {
        s.Skip(4);
        s.ReadU16();
        s.ReadU16();
        uint32_t k = s.ReadU32();
        // Stopping at the stream end keeps a huge count on a truncated file from looping over zero
        // reads.
        for (uint32_t i = 0; i < k && !s.PastEnd(); ++i)
            s.ReadU32();
    }
    if (Undefined(e))
        Make<PaletteRecord>(e, kKindPalette, kListPalettes);
}

// Cameras always redefine their entry, with no undefined check.
void CModelFile::ReadCamera() { Make<CameraRecord>(Index(m_stream->ReadU32()), kKindCamera, kListCameras); }

void CModelFile::ReadLight()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    uint16_t lightType = s.ReadU16();
    s.Align(4);
    // The type is stored as read; the 16-bit field is followed by padding up to 4 bytes.
    Make<LightRecord>(e, kKindLight, kListLights)->type = lightType;
}

void CModelFile::ReadModel()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    float value = s.ReadF32();
    uint16_t flags = s.ReadU16(), k = s.ReadU16(), mode = s.ReadU16(), value2 = s.ReadU16();
    s.ReadU8();
    s.Align(4);
    // A model with no sub-meshes defines its entry without a record and never joins the model
    // list.
    if (k == 0) {
        DefineWithoutRecord(e, kKindModel);
        return;
    }
    auto* r = Make<ModelRecord>(e, kKindModel, kListModels);
    r->value = value;
    // Only the low two bits of mode are kept, giving 0 to 3.
    r->mode = mode & 3;
    r->value2 = value2;
    // Files before version 256 keep only 8 flag bits, so 0x1234 becomes 0x34.
    r->flags = m_version < 256 ? (flags & 0xFF) : flags;
    r->subMeshCount = k;
    // One default sub-mesh per count; for example, k = 3 gives three empty entries.
    r->subMeshes.assign(k, {});
}

void CModelFile::ReadClump()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    uint16_t k = s.ReadU16();
    s.Align(4);
    std::vector<ModelObjectEntry*> children;
    for (uint16_t i = 0; i < k; ++i) {
        // Children go through Index, not Ref, so a child of 0 names entry 0 instead of meaning
        // null.
        children.push_back(Index(s.ReadU32()));
        CheckStream();
    }
    // A clump whose first child is already a sequence is defined without a record and kept off the
    // clump list.
    if (!children.empty() && children[0]->kind == kKindSequence) {
        DefineWithoutRecord(e, kKindClump);
        return;
    }
    auto* r = Make<ClumpRecord>(e, kKindClump, kListClumps);
    r->children = std::move(children);
}

void CModelFile::ReadExternal()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    ModelObjectEntry* parent = Ref(s.ReadU32());
    ModelObjectEntry* target = Ref(s.ReadU32());
    const PendingExtrasRecord* pending = PendingExtras(e);
    auto* r = Make<ExternalRecord>(e, kKindExternal, kListExternals);
    r->parent = parent;
    r->target = target;
    if (pending)
        TakeExtras(r, *pending);
    // Overwrites only the first three name bytes, so name lookups made after this see the changed
    // name.
    std::memcpy(e->name, "EXT", 3);
}

void CModelFile::ReadBounds()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    ModelObjectEntry* target = Ref(s.ReadU32());
    float v[6];
    for (float& f : v)
        f = s.ReadF32();
    if (Undefined(e)) {
        auto* r = Make<BoundsRecord>(e, kKindBounds, kListBounds);
        r->target = target;
        // Example: min (0,0,0) and max (2,4,6) give centre (1,2,3); w is 1 for all three points.
        r->min = {v[0], v[1], v[2], 1.0f};
        r->max = {v[3], v[4], v[5], 1.0f};
        r->centre = {(v[0] + v[3]) / 2, (v[1] + v[4]) / 2, (v[2] + v[5]) / 2, 1.0f};
    }
}

void CModelFile::ReadDummy()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    ModelObjectEntry* ref = Ref(s.ReadU32());
    // A third word is read and dropped.
    s.ReadU32();
    if (Undefined(e))
        Make<DummyRecord>(e, kKindDummy, kListDummies)->ref = ref;
}

void CModelFile::ReadSequence()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    ModelObjectEntry* ref = Ref(s.ReadU32());
    uint16_t a = s.ReadU16(), b = s.ReadU16();
    s.ReadU16();
    uint16_t k = s.ReadU16();
    uint32_t c = s.ReadU32(), d = s.ReadU32(), ee = s.ReadU32(), f = s.ReadU32(), g = s.ReadU32();
    std::vector<std::array<uint16_t, 3>> triples;
    for (uint16_t i = 0; i < k; ++i) {
        uint16_t x = s.ReadU16(), y = s.ReadU16(), z = s.ReadU16();
        // Align(4) after the six data bytes skips each triple's padding.
        s.Align(4);
        // A check per triple stops a large count from reading zeros past the end.
        CheckStream();
        triples.push_back({x, y, z});
    }
    const PendingExtrasRecord* pending = PendingExtras(e);
    // Sequences always redefine their entry, like objects and externals.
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
    if (pending)
        TakeExtras(r, *pending);
}

void CModelFile::Read1000()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    uint32_t k = s.ReadU32();
    for (uint32_t i = 0; i < k && !s.PastEnd(); ++i)
        s.ReadU32();
    // The counted words are dropped; the entry keeps only its kind.
    DefineWithoutRecord(e, kKind1000);
}

void CModelFile::Read1100()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    s.Skip(12);
    // Only the kind changes; the record and the unresolved flag stay as they were.
    e->kind = kKind1100;
}

void CModelFile::Read1200()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    uint32_t k = s.ReadU32();
    // Each counted item is eight bytes, skipped; the loop ends at the stream end.
    for (uint32_t i = 0; i < k && !s.PastEnd(); ++i)
        s.Skip(8);
    e->kind = kKind1200;
}

void CModelFile::ReadPoint()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    float x = s.ReadF32(), y = s.ReadF32(), z = s.ReadF32();
    if (Undefined(e))
        Make<PointRecord>(e, kKindPoint, kListPoints)->position = {x, y, z, 1.0f};
}

void CModelFile::ReadPlacement()
{
    CBlockStream& s = *m_stream;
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
}

void CModelFile::ReadLink()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    ModelObjectEntry* ref = Ref(s.ReadU32());
    // Links are made unlisted, so the entry is defined by hand with the record just pushed.
    MakeUnlisted<LinkRecord>(e)->ref = ref;
    e->record = m_records.back().get();
    e->kind = kKindLink;
    e->unresolved = false;
}

void CModelFile::Read2200()
{
    CBlockStream& s = *m_stream;
    s.ReadU32();
    s.ReadU32();
    // The counts are widened to 64 bits, so their product cannot overflow: 65536 by 65536 still
    // gives the right total.
    uint64_t k1 = s.ReadU32(), k2 = s.ReadU32();
    uint64_t total = k1 * k2;
    for (uint64_t i = 0; i < total && !s.PastEnd(); ++i)
        s.ReadU32();
    // Only a status bit records the chunk; its contents are dropped.
    m_status |= kStatus2200;
}

void CModelFile::ReadObjectExtras()
{
    CBlockStream& s = *m_stream;
    ModelObjectEntry* e = Index(s.ReadU32());
    // Parsed first into a temporary record, whatever the entry already holds.
    PendingExtrasRecord x(e);
    x.flags = s.ReadU32();
    x.linked = Ref(s.ReadU32());
    x.ref2 = Ref(s.ReadU32());
    x.ref3 = Ref(s.ReadU32());
    // When the object, external or sequence already exists, the extras go straight into it.
    if (auto* o = RecordAs<ObjectRecord>(e, kKindObject)) {
        TakeExtras(o, x);
    } else if (auto* ex = RecordAs<ExternalRecord>(e, kKindExternal)) {
        TakeExtras(ex, x);
    } else if (auto* q = RecordAs<SequenceRecord>(e, kKindSequence)) {
        TakeExtras(q, x);
    } else {
        // No object yet: keep the extras until its chunk comes.
        auto* p = MakeUnlisted<PendingExtrasRecord>(e);
        p->flags = x.flags;
        p->linked = x.linked;
        p->ref2 = x.ref2;
        p->ref3 = x.ref3;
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
        // Only kinds 0 and 1 exist; n counts the items of each kind and z counts those with null
        // references.
        if (kind > 1)
            Fail();
        ++n[kind];
        if (!ref)
            ++z[kind];
        items.push_back({kind, ref});
    }
    auto table = std::make_unique<SlotTable>();
    // Each count is the non-null items of its kind plus one default slot. Example: kind-0 items A,
    // B and null give n0 = 3, z0 = 1 and count0 = 3.
    table->count0 = uint16_t(n[0] - z[0] + 1);
    table->count1 = uint16_t(n[1] - z[1] + 1);
    table->total = uint16_t(table->count0 + table->count1);
    uint16_t next = 0;
    // When no null item supplies a kind's default, a default record is made here and takes the
    // next slot number, ahead of every item.
    if (z[0] == 0) {
        table->default0 = MakeUnlisted<SlotKind0Record>(nullptr);
        table->default0->slot = next++;
    }
    if (z[1] == 0) {
        table->default1 = MakeUnlisted<SlotRecord>(nullptr);
        table->default1->slot = next++;
    }
    for (const Item& it : items) {
        // Items take consecutive slot numbers in file order. Example: with no nulls, defaults get
        // 0 and 1, and three items get 2, 3 and 4.
        uint16_t slot = next++;
        if (it.kind == 0) {
            auto* r = MakeUnlisted<SlotKind0Record>(it.ref);
            r->slot = slot;
            if (it.ref) {
                // The entry is defined as a slot-table entry whose record is the new kind-0
                // record.
                it.ref->record = r;
                it.ref->kind = kKindSlotTable;
                it.ref->unresolved = false;
            } else {
                // With several null kind-0 items, the last one becomes the default.
                table->default0 = r;
            }
        } else if (!it.ref) {
            // As with kind 0, with several null kind-1 items the last one's record becomes the
            // default.
            table->default1 = MakeUnlisted<SlotRecord>(nullptr);
            table->default1->slot = slot;
        } else if (auto* existing = RecordAs<SlotRecord>(it.ref, kKindSlotValues)) {
            // A values chunk that came before the table already made this record; here it only
            // gets its slot number.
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
    // Replaces any earlier table; the records it points to stay owned by m_records.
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
    // Index 0 writes the kind-1 default, which only a slot table creates; without one the file
    // fails.
    if (idx == 0) {
        if (!m_slotTable || !m_slotTable->default1)
            Fail();
        r = m_slotTable->default1;
    } else {
        ModelObjectEntry* e = Index(idx);
        r = RecordAs<SlotRecord>(e, kKindSlotValues);
        // Values may arrive before the slot table: an undefined entry gets its record now and its
        // slot number later from ReadSlotTable.
        if (!r) {
            if (!Undefined(e))
                Fail();
            r = MakeUnlisted<SlotRecord>(e);
            e->record = r;
            e->kind = kKindSlotValues;
            e->unresolved = false;
        }
    }
    // A later values chunk for the same record overwrites every field an earlier one wrote.
    std::memcpy(r->values, values, sizeof(values));
    r->byte0 = b0;
    r->byte1 = b1;
    r->word = word;
}
