#pragma once
// The words the editor and the console show for a field's type and a dungeon's kind (text table
// entries). A value outside the tables gives the empty string.
#include <cstdint>

const char* GetFieldTypeName(int32_t type);
const char* GetDungeonKindName(int32_t kind);
