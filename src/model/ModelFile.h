#pragma once
// One loaded model file: its object table, the records its chunks made and the cross-file references
// between loaded files. Files live in one process-wide registry, newest first.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/AnimationStream.h"
#include "model/BlockStream.h"
#include "model/LightNode.h"
#include "model/MaterialState.h"
#include "model/ModelRecords.h"
#include "model/NamePattern.h"

class CModelFile {
public:
    enum ListId : int {
        kListBounds, kListClumps, kListTextures, kListLights, kListMaterials, kListObjects,
        kListExternals, kListModels, kListCameras, kListPalettes, kListSequences, kListHitMeshes,
        kListAnimations, kListDummies, kListPoints, kListPlacements, kListCount
    };
    enum : uint32_t { kFlagUnresolved = 1, kFlagNew = 2 };
    enum : uint8_t { kStatusHeader = 1, kStatusComplete = 2, kStatus2200 = 0x80 };

    // Reads through `stream` (not owned) or through a stream of its own; links itself into the registry.
    explicit CModelFile(CBlockStream* stream = nullptr);
    ~CModelFile();
    CModelFile(const CModelFile&) = delete;
    CModelFile& operator=(const CModelFile&) = delete;

    // Reads the whole file up to its end chunk. Stream failures and format errors leave as thrown int
    // codes (kLoaderErrorBadModel for a file that breaks its format).
    void Parse();
    void Unload();
    // The record of the first entry that the name matches (through external entries); null when there
    // is none or the entry is not resolved.
    QmsRecord* FindObject(const char* name);

    CBlockStream* Stream() { return m_stream; }
    const char* Name() const { return m_name; }
    uint16_t Version() const { return m_version; }
    uint32_t Flags() const { return m_flags; }
    uint8_t Status() const { return m_status; }
    uint8_t ParseState() const { return m_parseState; }
    uint32_t FrameBound() const { return m_frameBound; }
    uint32_t LastFrame() const { return m_lastFrame; }
    const std::vector<uint32_t>& HeaderWords() const { return m_headerWords; }
    uint32_t EntryCount() const { return uint32_t(m_entries.size()); }
    ModelObjectEntry* Entry(uint32_t i) { return i < m_entries.size() ? &m_entries[i] : nullptr; }
    uint32_t SubFileCount() const { return uint32_t(m_subFiles.size()); }
    const char* SubFileName(uint32_t i) const { return m_subFiles[i].data(); }
    QmsRecord* List(ListId id) const { return m_lists[id]; }
    const SlotTable* Slots() const { return m_slotTable.get(); }
    bool OwnsEntry(const ModelObjectEntry* e) const;
    bool InRegistry() const;
    CModelFile* NextFile() const { return m_next; }

    static CModelFile* RegistryHead();

private:
    void ReadHeader();
    void ReadIndex();
    // Picks the reader of one chunk kind; false after the end chunk.
    bool ReadChunk(uint16_t type);
    void ReadEnd();
    void ReadObject();
    void ReadMaterial();
    void ReadTexture();
    void ReadPalette();
    void ReadCamera();
    void ReadLight();
    void ReadAnimation();
    void ReadModel();
    void ReadClump();
    void ReadExternal();
    void ReadHitMesh();
    void ReadBounds();
    void ReadDummy();
    void ReadSequence();
    void Read1000();
    void Read1100();
    void Read1200();
    void ReadPoint();
    void ReadPlacement();
    void ReadSlotTable();
    void ReadSlotValues();
    void ReadLink();
    void ReadObjectExtras();
    void Read2200();
    static const PendingExtrasRecord* PendingExtras(const ModelObjectEntry* e);
    static bool Undefined(const ModelObjectEntry* e);  // neither resolved nor holding a record
    static void DefineWithoutRecord(ModelObjectEntry* e, uint16_t kind);
    void PostLoad();
    void ResolveClumps();

    ModelObjectEntry* Index(uint32_t index);      // validated object index
    ModelObjectEntry* Ref(uint32_t index);        // validated reference; 0 gives null
    // Records belong to the file; `Make` also defines the entry and puts the record on its list.
    template <class T>
    T* MakeUnlisted(ModelObjectEntry* e)
    {
        auto owned = std::make_unique<T>(e);
        T* r = owned.get();
        m_records.push_back(std::move(owned));
        return r;
    }
    template <class T>
    T* Make(ModelObjectEntry* e, uint16_t kind, ListId list)
    {
        T* r = MakeUnlisted<T>(e);
        r->next = m_lists[list];
        m_lists[list] = r;
        e->record = r;
        e->kind = kind;
        e->unresolved = false;
        return r;
    }
    [[noreturn]] void Fail() const;
    void CheckStream() const;
    void DropReferencesInto(const CModelFile& gone);
    bool OwnsClumpList(const std::vector<ModelObjectEntry*>* list) const;
    void UnlinkFromRegistry();

    CModelFile* m_next = nullptr;
    char m_name[33] = {};
    uint32_t m_flags = kFlagUnresolved | kFlagNew;
    std::vector<std::array<char, 32>> m_subFiles;
    std::vector<ModelObjectEntry> m_entries;
    std::vector<uint32_t> m_headerWords;
    uint32_t m_frameBound = 0;
    uint32_t m_lastFrame = 0;
    QmsRecord* m_lists[kListCount] = {};
    std::vector<std::unique_ptr<QmsRecord>> m_records;  // every record this file made
    std::vector<std::unique_ptr<MaterialState>> m_materialStates;
    std::vector<std::unique_ptr<CLightNode>> m_lightNodes;
    std::unique_ptr<SlotTable> m_slotTable;
    CBlockStream* m_stream = nullptr;
    std::unique_ptr<CBlockStream> m_ownStream;
    uint8_t m_parseState = 0;
    uint8_t m_status = 0;
    uint16_t m_version = 0;
    const uint8_t* m_endPosition = nullptr;
};

CModelFile* FindModelFile(const char* name);
// A reference entry ('#' sub-file name) matches a definition with the same object name whose sub-file
// name agrees from its second byte on.
bool MatchEntryReference(const ModelObjectEntry* reference, const ModelObjectEntry* candidate);
