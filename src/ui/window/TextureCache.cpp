/*
 * Implements a reference-counted texture registry. Load reuses a record whose name matches
 * case-insensitively; otherwise it decodes the named archive entry into a new record. Create makes
 * a blank, unnamed record. On failure callers receive the shared m_null record rather than null.
 * Around a display reset, ReleaseDefaultPool drops the default-pool textures and
 * RestoreDefaultPool reloads them through each record's Reload.
 */
#include "ui/window/TextureCache.h"

#include "app/GameCore.h"
#include "app/DisplayDevice.h"
#include "data/PackArchive.h"
#include "platform/Log.h"
#include "platform/gfx/Resources.h"
#include "platform/gfx/TextureLoader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>

using namespace plat::gfx;

namespace {

void CopyName(char (&field)[256], const char* name)
{
    // Names longer than 255 bytes are truncated, and a null name is stored as empty.
    std::snprintf(field, sizeof field, "%s", name != nullptr ? name : "");
}

// One mip level, no filtering, no colour key: the pictures are drawn pixel for pixel.
Result DecodeInto(const std::vector<uint8_t>& data, Format format, Pool pool, Texture** out)
{
    if (g_pD3DDevice == nullptr)
        return Result::InvalidCall;
    return CreateTextureFromFileInMemoryEx(g_pD3DDevice, data.data(), data.size(), kSizeFromFile, kSizeFromFile, 1, 0,
                                           format, pool, kFilterNone, kSizeFromFile, 0, nullptr, out);
}

Result LoadFromFile(const std::string& path, Format format, Pool pool, Texture** out)
{
    if (g_pD3DDevice == nullptr)
        return Result::InvalidCall;
    return CreateTextureFromFileEx(g_pD3DDevice, path, kSizeFromFile, kSizeFromFile, 1, 0, format, pool, kFilterNone,
                                   kSizeFromFile, 0, nullptr, out);
}

// The archive's entry decoded into a new texture; 0 when the entry is missing or does not decode.
int32_t LoadFromArchive(const CPackArchive* archive, const char* name, Format format, Pool pool, Texture** out)
{
    *out = nullptr;
    // The entry is looked up before reading, so a missing name returns 0 without attempting a
    // read.
    if (archive == nullptr || name == nullptr || archive->FindEntry(name) == nullptr)
        return 0;
    std::vector<uint8_t> data;
    if (!archive->ReadEntry(name, data))
        return 0;
    if (Failed(DecodeInto(data, format, pool, out))) {
        *out = nullptr;
        return 0;
    }
    return 1;
}

} // namespace

CTexture::~CTexture() = default;

void CTexture::DropTexture()
{
    if (texture != nullptr)
        texture->Release();
    texture = nullptr;
}

int32_t CTexture::Reload()
{
    DropTexture();
    // A created record has nothing to reload: it returns 1 with its texture dropped.
    if (kind == TEXTURE_KIND_CREATED)
        return 1;
    if (kind != TEXTURE_KIND_LOADED)
        return 0;
    // A record from an archive reloads only from that archive. Any other name is tried first as
    // given and then under the game directory, as directory + "/" + name.
    if (archive != nullptr)
        return LoadFromArchive(archive, name, format, pool, &texture);
    if (Succeeded(LoadFromFile(name, format, pool, &texture)))
        return 1;
    texture = nullptr;
    const std::string directory = g_pGameCore != nullptr ? g_pGameCore->GetDirectory() : std::string();
    if (Succeeded(LoadFromFile(directory + "/" + name, format, pool, &texture)))
        return 1;
    texture = nullptr;
    return 0;
}

CTextureCache::CTextureCache()
{
    Init();
}

CTextureCache::~CTextureCache()
{
    DropAll();
}

void CTextureCache::Init()
{
    m_list.clear();
    m_null.name[0] = '\0';
    m_null.refCount = 0;
    m_null.texture = nullptr;
    m_null.archive = nullptr;
    m_null.kind = TEXTURE_KIND_UNSET;
}

int32_t CTextureCache::Load(CPackArchive* archive, const char* name, CTexture** out, Format format, Pool pool)
{
    // A null name returns the empty m_null record with 0.
    if (name == nullptr) {
        *out = &m_null;
        return 0;
    }
    // On a hit the existing record is shared and its count raised; the requested format and pool
    // do not matter then.
    for (CTexture* t : m_list)
        if (strcasecmp(t->name, name) == 0) {
            ++t->refCount;
            *out = t;
            return 1;
        }
    auto* record = new CTexture();
    // A failed load deletes the new record, so nothing is added to the list.
    if (!LoadFromArchive(archive, name, format, pool, &record->texture)) {
        delete record;
        *out = &m_null;
        return 0;
    }
    record->format = format;
    record->pool = pool;
    record->kind = TEXTURE_KIND_LOADED;
    record->refCount = 1;
    record->archive = archive;
    CopyName(record->name, name);
    m_list.push_back(record);
    *out = record;
    return 1;
}

int32_t CTextureCache::Create(CTexture** out, uint32_t width, uint32_t height, Format format, Pool pool)
{
    Texture* texture = nullptr;
    // A created texture has no name, so Load never finds it; only the pointer returned here
    // reaches it.
    if (g_pD3DDevice == nullptr || Failed(g_pD3DDevice->CreateTexture(width, height, 1, 0, format, pool, &texture))) {
        *out = &m_null;
        return 0;
    }
    auto* record = new CTexture();
    record->texture = texture;
    record->format = format;
    record->pool = pool;
    record->kind = TEXTURE_KIND_CREATED;
    record->refCount = 1;
    m_list.push_back(record);
    *out = record;
    return 1;
}

void CTextureCache::Release(CTexture* texture)
{
    // Null, the m_null record and any pointer not in the list are ignored.
    if (texture == nullptr || texture == &m_null)
        return;
    auto it = std::find(m_list.begin(), m_list.end(), texture);
    if (it == m_list.end())
        return;
    // Two Loads of the same name give a count of 2, so the first Release only lowers it and the
    // second frees the record.
    --texture->refCount;
    if (texture->refCount > 0)
        return;
    texture->DropTexture();
    texture->name[0] = '\0';
    if (texture->refCount == 0) {
        m_list.erase(it);
        delete texture;
    }
}

void CTextureCache::ReleaseDefaultPool()
{
    // The records and their counts stay in place; only their graphics textures go, to be rebuilt
    // by RestoreDefaultPool.
    for (CTexture* t : m_list)
        if (t->pool == Pool::Default)
            t->DropTexture();
}

int32_t CTextureCache::RestoreDefaultPool()
{
    for (CTexture* t : m_list) {
        if (t->pool != Pool::Default)
            continue;
        // A texture that does not come back draws untextured; the operator's log says which.
        if (!t->Reload()) {
            plat::WriteLogMessage(
                { "A texture was lost in the display reset:", t->name[0] != '\0' ? t->name : "(created)" });
        }
    }
    // The result is 1 even when some textures could not be reloaded.
    return 1;
}

void CTextureCache::DropAll()
{
    // The graphics textures are not released here: their owners gave them back already, and what
    // is left goes with the device.
    for (CTexture* t : m_list)
        delete t;
    m_list.clear();
}

Texture* CTextureCache::GetTexture(CTexture* texture)
{
    // The m_null record yields a null texture.
    return texture != nullptr ? texture->texture : nullptr;
}

ITextureCache* MakeTextureCache()
{
    return new CTextureCache();
}

CTextureCache* GetTextureCache()
{
    // This yields null when the global cache is null or is some other ITextureCache
    // implementation.
    return dynamic_cast<CTextureCache*>(g_pTextureCache);
}
