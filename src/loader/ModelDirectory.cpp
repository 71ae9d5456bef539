/*
 * Maps pack types to file paths and to the installed directories of records. Until
 * InstallModelDirectories publishes an array, GetModelDirectory hands out empty directories that
 * carry only their paths, so FindPackRecord finds nothing instead of reading through null. The
 * acquire load pairs with the exchange, so a reader that sees the new array also sees the records
 * written before it was installed.
 */
#include "loader/ModelDirectory.h"

#include <atomic>
#include <cstring>

namespace {

// One path per pack, indexed by type; the final entry is a directory prefix to which the loader
// appends a loose file's name.
const char* const kPackPaths[kModelPackCount + 1] = {
    "./data/cmn.bin",     "./data/gcmn.bin",   "./data/demo.bin",  "./data/desktop.bin", "./data/toppage.bin",
    "./data/menu.bin",    "./data/effect.bin", "./data/equip.bin", "./data/skill.bin",   "./data/spc.bin",
    "./data/pc.bin",      "./data/npc.bin",    "./data/gimmick.bin", "./data/enemy.bin", "./data/boss.bin",
    "./data/town.bin",    "./data/field.bin",  "./data/dungeon.bin", "./data/event.bin", "./data/",
};

struct EmptyDirectories {
    ModelPackDirectory packs[kModelPackCount];
    EmptyDirectories()
    {
        for (int32_t i = 0; i < kModelPackCount; ++i)
            packs[i] = {kPackPaths[i], nullptr, 0};
    }
};

const ModelPackDirectory* EmptyPacks()
{
    static const EmptyDirectories empty;
    return empty.packs;
}

std::atomic<const ModelPackDirectory*> g_packs{nullptr};

} // namespace

const char* ModelPackPath(int32_t type)
{
    if (type < 0 || type > kLooseFileType)
        return nullptr;
    return kPackPaths[type];
}

const ModelPackDirectory& GetModelDirectory(int32_t type)
{
    const ModelPackDirectory* packs = g_packs.load(std::memory_order_acquire);
    if (!packs)
        packs = EmptyPacks();
    // There is no range check here; callers must pass a pack type below kModelPackCount, as
    // FindPackRecord does.
    return packs[type];
}

const ModelPackDirectory* InstallModelDirectories(const ModelPackDirectory* packs)
{
    return g_packs.exchange(packs, std::memory_order_acq_rel);
}

const ModelDirectoryRecord* FindPackRecord(int32_t type, const char* name)
{
    if (type < 0 || type >= kModelPackCount)
        return nullptr;
    const ModelPackDirectory& dir = GetModelDirectory(type);
    for (uint32_t i = 0; i < dir.count; ++i)
        if (std::strncmp(dir.records[i].name, name, kModelNameSize) == 0)
            return &dir.records[i];
    return nullptr;
}
