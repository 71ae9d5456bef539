/*
 * Keeps the process-wide list of loaded model files, reads a file's header and object index, then
 * hands each chunk to ReadChunk until the end chunk. Construction links the file at the list head;
 * destruction unloads it and then unlinks it. Every format error, bad index or read past the
 * stream end leaves Parse as a thrown kLoaderErrorBadModel.
 */
#include "model/ModelFile.h"

#include <cstring>

#include "model/LoaderStatus.h"

namespace {
// Loaded files, newest first. Loads run one after another, so the registry needs no lock.
CModelFile* g_registry = nullptr;
// The sub-file name given to entry 0 when its sub-file index is out of range; only entry 0 may
// have such an index.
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
    // Walks the link fields by address, so the head and an inner file are unlinked the same way.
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
    // A pointer-range test over this file's entry array; an entry of another file fails it.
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

bool CModelFile::Undefined(const ModelObjectEntry* e) { return e->unresolved || !e->record; }

void CModelFile::DefineWithoutRecord(ModelObjectEntry* e, uint16_t kind)
{
    e->kind = kind;
    e->record = nullptr;
    e->unresolved = false;
}

namespace {
// Reads a 32-byte name; false when it holds no terminator.
bool ReadName32(CBlockStream& s, char out[32])
{
    s.ReadBytes(out, 32);
    char* nul = static_cast<char*>(std::memchr(out, 0, 32));
    if (!nul)
        return false;
    // Clears every byte after the terminator, so names compare and copy as whole 32-byte fields.
    std::memset(nul, 0, size_t(out + 32 - nul));
    return true;
}
} // namespace

void CModelFile::ReadHeader()
{
    CBlockStream& s = *m_stream;
    s.ReadU32();
    // Holds 128 until the version word is read a few fields below.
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
        // Checks after each word, so a huge count on a truncated stream fails at the end instead
        // of filling the vector with zeros.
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
        // Example: with 2 sub-files, index 1 is kept, while index 5 is allowed only for entry 0
        // and fails for any later entry.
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
    // Entry 0 becomes the null object: its name is cleared, and it is defined with kind 0 and no
    // record, so it never counts as undefined.
    std::memset(m_entries[0].name, 0, sizeof(m_entries[0].name));
    DefineWithoutRecord(&m_entries[0], 0);
}

void CModelFile::Parse()
{
    m_parseState = 1;
    ReadHeader();
    ReadIndex();
    // Each chunk header is a 16-bit type, a 16-bit word and a 32-bit word; only the type is used.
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
