#pragma once
// The manifest of data/pack.bin (data-src/pack/manifest.txt): one entry per line, in pack order,
//   NAME  file  PATH                                 the bytes of a file under data-src/pack/
//   NAME  text  PATH                                 a UTF-8 file converted to code page 932
//   NAME  items TABLES [offset=N] CAT:COUNT ...      item lists (the rule below)
//   NAME  enemies TABLES FIRST LAST                  enemy lists (the rule below)
//   NAME  picture GENERATOR WIDTH HEIGHT ...         a picture drawn by code (Pictures.h)
// with '#' comments and empty lines ignored. Every list is TABLES tables of 650 little-endian i32.
//
// Item rule, table t and level l: the category is the (l + t) mod n-th of the n CAT:COUNT pairs,
// its index min(COUNT - 1, l * COUNT / 650 + offset), the id category << 16 | index.
// Enemy rule: id = min(LAST, FIRST + l * (LAST - FIRST + 1) / 650 + t), rising with the level.
#include "data/PackArchive.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int kListLevels = 650;

struct ItemCategory {
    int32_t category;
    int32_t count;
};

std::vector<int32_t> MakeItemList(int tables, int offset, const std::vector<ItemCategory>& categories);
std::vector<int32_t> MakeEnemyList(int tables, int32_t first, int32_t last);

// Reads the manifest in `packDir` and makes the entries. On failure returns false with "file:line:
// reason" in `error`.
bool BuildPackSources(const std::string& packDir, std::vector<PackSource>& entries, std::string& error);
