// What ties loaded files together: the pass after loading, look-ups by name, and unloading.
#include <cstring>

#include "model/ModelFile.h"

// A candidate matches when neither side lacks a sub-file name, the candidate is a definition
// rather than a reference, the names are equal, and bytes 1 to 31 of the sub-file names agree. The
// first byte of the sub-file name is not compared.
bool MatchEntryReference(const ModelObjectEntry* reference, const ModelObjectEntry* candidate)
{
    if (!reference->subFileName || !candidate->subFileName || candidate->IsReference())
        return false;
    return std::strcmp(reference->name, candidate->name) == 0 &&
           std::memcmp(reference->subFileName + 1, candidate->subFileName + 1, 31) == 0;
}

namespace {
bool AnyUnresolved(CModelFile& f)
{
    for (uint32_t i = 0; i < f.EntryCount(); ++i)
        if (f.Entry(i)->unresolved)
            return true;
    return false;
}

// The reference shares the definition's record pointer. Because the unresolved flag is copied too,
// a reference to a definition that is itself still waiting stays unresolved.
void TakeDefinition(ModelObjectEntry* reference, const ModelObjectEntry* definition)
{
    reference->kind = definition->kind;
    reference->record = definition->record;
    reference->unresolved = definition->unresolved;
}

// Only object and external records carry a parent; any other kind yields null.
const ModelObjectEntry* ParentField(const ModelObjectEntry* child)
{
    if (auto* o = RecordAs<ObjectRecord>(child, kKindObject))
        return o->parent;
    if (auto* x = RecordAs<ExternalRecord>(child, kKindExternal))
        return x->parent;
    return nullptr;
}

// Goes from an object entry through its model entry to the model record, and gives null when
// either step has the wrong kind.
ModelRecord* ModelOf(const ModelObjectEntry* object)
{
    auto* o = RecordAs<ObjectRecord>(object, kKindObject);
    return o ? RecordAs<ModelRecord>(o->model, kKindModel) : nullptr;
}
} // namespace

// Order matters here. References are resolved first, so that the hit-mesh, bounds and clump passes
// can follow targets that live in other files. Runtime companions are made last.
void CModelFile::PostLoad()
{
    // 1. References of other files into this one.
    for (CModelFile* other = RegistryHead(); other; other = other->NextFile()) {
        // Only files flagged as waiting are searched, and within each one only entries still
        // marked unresolved; the first matching entry in this file wins.
        if (other == this || !(other->m_flags & kFlagUnresolved))
            continue;
        for (ModelObjectEntry& ref : other->m_entries) {
            if (!ref.unresolved)
                continue;
            for (ModelObjectEntry& mine : m_entries)
                if (MatchEntryReference(&ref, &mine)) {
                    TakeDefinition(&ref, &mine);
                    break;
                }
        }
        // The flag is recomputed from scratch, so a file whose last reference this load satisfied
        // stops being revisited.
        other->m_flags = AnyUnresolved(*other) ? (other->m_flags | kFlagUnresolved)
                                               : (other->m_flags & ~uint32_t(kFlagUnresolved));
    }
    // 2. References of this file into the others.
    for (ModelObjectEntry& ref : m_entries) {
        if (!ref.unresolved)
            continue;
        bool found = false;
        // Files are tried in registry order, and the first file holding a match ends the search
        // for that reference.
        for (CModelFile* other = RegistryHead(); other && !found; other = other->NextFile()) {
            if (other == this)
                continue;
            for (ModelObjectEntry& def : other->m_entries)
                if (MatchEntryReference(&ref, &def)) {
                    TakeDefinition(&ref, &def);
                    found = true;
                    break;
                }
        }
    }
    m_flags = AnyUnresolved(*this) ? (m_flags | kFlagUnresolved) : (m_flags & ~uint32_t(kFlagUnresolved));
    // 4a. Models learn their hit meshes.
    for (QmsRecord* r = m_lists[kListHitMeshes]; r; r = r->next) {
        auto* h = static_cast<HitMeshRecord*>(r);
        // RecordAs checks the kind, so a target that is missing, unresolved or not a model is
        // skipped.
        if (auto* m = RecordAs<ModelRecord>(h->target, kKindModel))
            m->hitMesh = h->entry;
    }
    // 4b. Bounding boxes move into their targets and are done with.
    for (QmsRecord* r = m_lists[kListBounds]; r; r = r->next) {
        auto* b = static_cast<BoundsRecord*>(r);
        if (auto* m = RecordAs<ModelRecord>(b->target, kKindModel)) {
            m->boundsMin = b->min;
            m->boundsMax = b->max;
            m->boundsCentre = b->centre;
        }
        // The entry no longer points at the bounds record, and emptying the list below keeps later
        // passes from seeing it again.
        b->entry->record = nullptr;
    }
    m_lists[kListBounds] = nullptr;
    // 4c. Parent maps of clumps.
    for (QmsRecord* r = m_lists[kListClumps]; r; r = r->next) {
        auto* c = static_cast<ClumpRecord*>(r);
        // parentMap[i] holds the index j of child i's parent within the same clump, or 0xFFFF. For
        // example, children {A, B, C} where C's parent field is A give {0xFFFF, 0xFFFF, 0}. A
        // parent outside the clump also stays 0xFFFF.
        c->parentMap.assign(c->children.size(), 0xFFFF);
        for (size_t i = 0; i < c->children.size(); ++i) {
            ModelObjectEntry* child = c->children[i];
            // Models with either bit 1 or bit 2 set get the clump's child list, which Bind later
            // uses to find bones. If a model sits in several clumps, the last one here wins.
            if (ModelRecord* m = ModelOf(child); m && (m->flags & 6))
                m->clumpObjects = &c->children;
            const ModelObjectEntry* parent = ParentField(child);
            for (size_t j = 0; parent && j < c->children.size(); ++j)
                if (c->children[j] == parent) {
                    c->parentMap[i] = uint16_t(j);
                    break;
                }
        }
    }
    // 4d. Clumps anywhere whose children can now be followed.
    for (CModelFile* f = RegistryHead(); f; f = f->NextFile())
        f->ResolveClumps();
    // 5. Runtime companions.
    for (QmsRecord* r = m_lists[kListMaterials]; r; r = r->next) {
        // Each state is held by a unique_ptr, so its address stays valid as the vector grows, and
        // the entry's companion can point at it.
        m_materialStates.push_back(std::make_unique<MaterialState>(MakeMaterialState(static_cast<MaterialRecord*>(r))));
        r->entry->companion = m_materialStates.back().get();
    }
    for (QmsRecord* r = m_lists[kListLights]; r; r = r->next) {
        CLightNode* node = CreateLightNode(static_cast<LightRecord*>(r));
        if (node)
            m_lightNodes.emplace_back(node);
        // When no light node is made, the companion is set to null.
        r->entry->companion = node;
    }
}

// Only clumps with bit 1 set, whose parent map PostLoad has already built, are visited. The bit is
// cleared once every child resolves, so a finished clump is not walked again.
void CModelFile::ResolveClumps()
{
    for (QmsRecord* r = m_lists[kListClumps]; r; r = r->next) {
        auto* c = static_cast<ClumpRecord*>(r);
        if (!(c->flags & 1) || c->parentMap.size() != c->children.size())
            continue;
        bool all = true;
        for (size_t i = 0; i < c->children.size();) {
            // A reference still waiting for its file is not resolved either.
            ModelObjectEntry* child = ResolveExternalEntry(c->children[i]);
            // An unresolved child does not advance the loop's state beyond moving on, but it keeps
            // the clump pending.
            if (!child || child->unresolved) {
                all = false;
                ++i;
                continue;
            }
            ModelRecord* m = ModelOf(child);
            uint16_t at = c->parentMap[i];
            // A child whose model lacks bit 8, or whose parent index is 0xFFFF or out of range,
            // stays in the clump as it is.
            if (!m || !(m->flags & 8) || at >= c->children.size()) {
                ++i;
                continue;
            }
            // A part of its parent's mesh: the parent object draws it as its second model.
            ModelObjectEntry* parent = ResolveExternalEntry(c->children[at]);
            auto* po = RecordAs<ObjectRecord>(parent, kKindObject);
            if (!po) {
                all = false;
                ++i;
                continue;
            }
            // ModelOf already proved that the child is an object, so this cast cannot be null.
            po->model2 = RecordAs<ObjectRecord>(child, kKindObject)->model;
            // i is not advanced, because the next child slides into slot i.
            c->children.erase(c->children.begin() + ptrdiff_t(i));
            c->parentMap.erase(c->parentMap.begin() + ptrdiff_t(i));
            // Entries past the removed slot shift down by one so they keep naming the same
            // children.
            for (uint16_t& p : c->parentMap)
                if (p != 0xFFFF && p >= i)
                    --p;
        }
        if (all)
            c->flags &= ~1u;
    }
}

// Reference entries are skipped. The first entry for which MatchNodeName reports a hit decides the
// result, and that hit may be a different entry from e.
QmsRecord* CModelFile::FindObject(const char* name)
{
    NamePattern pattern = PrepareNamePattern(name);
    for (ModelObjectEntry& e : m_entries) {
        if (e.IsReference())
            continue;
        if (ModelObjectEntry* hit = MatchNodeName(pattern, &e))
            // An entry still waiting for its definition has no record to give.
            return hit->unresolved ? nullptr : hit->record;
    }
    return nullptr;
}

void CModelFile::DropReferencesInto(const CModelFile& gone)
{
    auto intoGone = [&](const ModelObjectEntry* e) { return e && gone.OwnsEntry(e); };
    for (ModelObjectEntry& e : m_entries) {
        // Targets are found through the record's back-pointer to its entry. Matching entries
        // revert to waiting and set this file's flag, so that a later PostLoad of another file can
        // resolve them again.
        if (e.unresolved || !e.record || !gone.OwnsEntry(e.record->entry))
            continue;
        e.record = nullptr;
        e.kind = 0;
        e.unresolved = true;
        e.companion = nullptr;
        m_flags |= kFlagUnresolved;
    }
    // Fields that the pass after loading filled with the other file's entries and lists.
    for (auto& owned : m_records) {
        if (auto* o = dynamic_cast<ObjectRecord*>(owned.get())) {
            if (intoGone(o->model2))
                o->model2 = nullptr;
        } else if (auto* m = dynamic_cast<ModelRecord*>(owned.get())) {
            if (intoGone(m->hitMesh))
                m->hitMesh = nullptr;
            if (m->clumpObjects && gone.OwnsClumpList(m->clumpObjects))
                m->clumpObjects = nullptr;
        }
    }
    for (auto& state : m_materialStates) {
        if (state->texture && intoGone(state->texture->entry))
            state->texture = nullptr;
        if (state->palette && intoGone(state->palette->entry))
            state->palette = nullptr;
    }
}

// Returns early for a file that is not registered, such as one already unloaded.
void CModelFile::Unload()
{
    if (!InRegistry())
        return;
    m_slotTable.reset();
    m_ownStream.reset();
    // The other files drop their pointers first, while this file's entries and clump lists still
    // exist, because OwnsEntry and OwnsClumpList read them.
    for (CModelFile* other = RegistryHead(); other; other = other->NextFile())
        if (other != this)
            other->DropReferencesInto(*this);
    // References that this file resolved into other files do not own what they point at.
    for (ModelObjectEntry& e : m_entries) {
        e.record = nullptr;
        e.companion = nullptr;
    }
    m_materialStates.clear();
    m_lightNodes.clear();
    for (QmsRecord*& head : m_lists)
        head = nullptr;
    m_records.clear();
    m_entries.clear();
    m_subFiles.clear();
    m_headerWords.clear();
    m_stream = nullptr;
    // Leaves the registry last, after every other file has stopped pointing into this one.
    UnlinkFromRegistry();
}

// Matches by the address of a clump's child vector, which is the pointer that PostLoad stored in
// clumpObjects.
bool CModelFile::OwnsClumpList(const std::vector<ModelObjectEntry*>* list) const
{
    for (QmsRecord* r = m_lists[kListClumps]; r; r = r->next)
        if (&static_cast<ClumpRecord*>(r)->children == list)
            return true;
    return false;
}
