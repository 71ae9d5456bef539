#pragma once
// Where the session calls of the interface call queue end: the area store's status block, which
// the operator screens read. The operator interface and the headless console share these writers.
#include <cstdint>

void WriteSessionIds(int32_t kind, int32_t dungeon, int32_t floor, int32_t room, int32_t stage);
// Masks NG words and fits the name to the field.
void WriteSessionName(const char* name);
void WriteSessionLevel(int32_t value);
// The event-world flag of the entered area.
void WriteSessionCounter(int32_t value);
// Whether the area has an entry password.
void WriteSessionFlag(int32_t value);
