#pragma once
// What a dungeon asks of the world that owns it: the world's generator (every room of a dungeon is
// drawn from it), its table kind, its first word id, its three enemies and its item level index.
#include <cstdint>

class IDungeonWorld {
public:
    virtual ~IDungeonWorld() = default;

    // The world generator: a value in 0..n-1.
    virtual uint32_t Random(uint32_t n) = 0;
    // Which enemy and item tables the world uses (0-6).
    virtual int32_t GetTableKind() const = 0;
    virtual int32_t Id1() const = 0;
    // The world's three enemy ids at the given extra level (the floor number for dungeons).
    virtual void GetEnemyIds(int32_t ids[3], int32_t extra, int32_t loaded) const = 0;
    // The item level index of an item category at the given extra level; `table` receives the
    // selected item table when the loot data is present, else null.
    virtual int32_t GetItemTable(const uint32_t** table, int32_t category, int32_t extra) const = 0;
};
