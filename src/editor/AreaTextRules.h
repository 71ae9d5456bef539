#pragma once
// The rules an area's name, comment and free text obey before the editor takes them. Each check
// answers 0 when the text passes, else the number of the text that tells the operator why not.
#include <cstdint>

// Every character is a half-width or a full-width space (an empty text is not blank).
bool IsBlankText(const char* text);
// A double-byte character from one of the two vendor extension ranges.
bool HasExtensionCharacter(const char* text);

// The new-area dialog's checks in order: every name check, then every comment check, then the
// extension characters of both.
int32_t CheckNewAreaTexts(const char* name, const char* comment);
// The rename dialog: the name checks and the name's extension characters.
int32_t CheckAreaNameText(const char* name);
// The free text: empty passes; no blank test.
int32_t CheckFreeText(const char* text);
