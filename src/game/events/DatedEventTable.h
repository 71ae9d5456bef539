#pragma once
// The dates of the seasonal events: fifteen rows of kind, name, month and day, each with the world
// key of its event world, and the rules that let a joining player start one.
#include <cstdint>

#include "game/events/EventGroup.h"

constexpr int32_t kDateRowCount = 15;

struct DateEventRow {
    int32_t kind;      // 2-11
    const char* name;  // code page 932 bytes
    int32_t month;     // 1-12
    int32_t day;
    int32_t next;      // the following row (0 after the last); nothing reads it
};

// Row 0-14, or null.
const DateEventRow* GetDateEventRow(int32_t row);
// The world key of a row's event world; (-1, -1, -1) for a row outside the table.
EventWorldKey GetDateEventKey(int32_t row);

// 1-8 in the first 20 minutes of the hours 0, 3, ... 21 of the server clock, else 0.
int32_t EventTimeSlot();
// True when the server date is the row's and a time slot is open.
bool IsDateRowToday(int32_t row);
// True when a joining player may start the row's event now.
bool IsDateEventDue(int32_t row);
