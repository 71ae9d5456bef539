#pragma once
// The rules the word editor, the add-word dialog and the console share about a world's kind: which
// sub-kinds a field type allows, its element and enemy table, their names, and how a typed word is
// cleaned and checked before it joins the area's lists.
#include <cstddef>
#include <cstdint>
#include <string>

class CAreaData;
class CAreaWordData;

int32_t NormaliseSubKind(int32_t fieldType, int32_t subKind);
// The element of field types 0-3 and 11, of 4 and 7-10, and of 5, 6 and any type above 11.
int32_t GetElementClassGroup0(int32_t subKind);
int32_t GetElementClassGroup1(int32_t subKind);
int32_t GetElementClassGroup2(int32_t subKind);
int32_t GetElementClass(int32_t fieldType, int32_t subKind);
// The enemy table of a field type and sub-kind.
int32_t GetTableKind(int32_t fieldType, int32_t subKind);
// Text-table names; the empty string out of range.
const char* GetElementName(int32_t elementClass);
const char* GetTableKindName(int32_t tableKind);

// The ten sub-kind rows of a field type (255: every row is `unsetText`), each "element/table" in a
// buffer of `rowSize` bytes, cut on a character boundary.
void FormatSubKindRows(char* rows, size_t rowSize, int32_t fieldType, const char* unsetText, const char* rowFormat);

// A typed word without half-width spaces, control bytes and full-width spaces; double-byte
// characters are kept whole (a lead byte at the end is dropped).
std::string CleanWordText(const std::string& text);
// 0 when the cleaned text may be added, else the text number of the first refusal: empty, extension
// character, colour code, NG word, a word of any list with that text.
int32_t CheckNewWordText(const std::string& cleaned, const CAreaWordData& words);

// A world of the area is named with this word id.
bool IsWordUsedByWorld(const CAreaData& area, int32_t id);
