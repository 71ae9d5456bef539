/*
 * Decides which seasonal date row is live. Fifteen rows give kind, client name, month and day, and
 * a parallel table gives each row's world key base. The checks combine the server clock from the
 * hooks with the event manager and the client count to decide when a joining player may start a
 * row's event.
 */
#include "game/events/DatedEventTable.h"

#include <ctime>

#include "game/events/EventHooks.h"
#include "game/events/EventManager.h"
#include "game/flow/ClientManager.h"

namespace {

// The names are the clients' own texts, kept as code page 932 bytes.
const DateEventRow kRows[kDateRowCount] = {
    {2, "\x90\xb3\x8c\x8e\x31", 1, 1, 1},                                            // New Year 1
    {2, "\x90\xb3\x8c\x8e\x32", 1, 2, 2},                                            // New Year 2
    {3, "\x90\xdf\x95\xaa", 2, 3, 3},                                                // Setsubun
    {4, "\x83\x6f\x83\x8c\x83\x93\x83\x5e\x83\x43\x83\x93\x91\x4f\x93\xfa", 2, 13, 4}, // Valentine's eve
    {5, "\x89\xd4\x8c\xa9", 3, 15, 5},                                               // Hanami
    {6, "\x8e\xb5\x97\x5b", 7, 7, 6},                                                // Tanabata
    {7, "\x82\xa8\x96\x7e\x31", 8, 13, 7},                                           // Obon 1
    {7, "\x82\xa8\x96\x7e\x32", 8, 14, 8},                                           // Obon 2
    {7, "\x82\xa8\x96\x7e\x33", 8, 15, 9},                                           // Obon 3
    {8, "\x83\x70\x83\x5c\x83\x52\x83\x93\x82\xcc\x93\xfa", 9, 28, 10},             // PC Day
    {9, "\x91\xcc\x88\xe7\x82\xcc\x93\xfa", 10, 9, 11},                              // Sports Day
    {10, "\x83\x4e\x83\x8a\x83\x58\x83\x7d\x83\x58\x31", 12, 24, 12},               // Christmas 1
    {10, "\x83\x4e\x83\x8a\x83\x58\x83\x7d\x83\x58\x32", 12, 25, 13},               // Christmas 2
    {11, "\x91\xe5\x8a\x41\x93\xfa\x31", 12, 30, 14},                                // New Year's Eve 1
    {11, "\x91\xe5\x8a\x41\x93\xfa\x32", 12, 31, 0},                                 // New Year's Eve 2
};

// The first word id of each row's world key; the key is that id and the two after it.
const int32_t kKeyBase[kDateRowCount] = {900, 900, 903, 906, 909, 912, 915, 915, 915, 918, 921, 924, 924, 927, 927};

} // namespace

const DateEventRow* GetDateEventRow(int32_t row)
{
    return row >= 0 && row < kDateRowCount ? &kRows[row] : nullptr;
}

// Each id is the base plus 0, 1 and 2, so row 4 gives 909, 910, 911; rows of one kind share a
// base, so rows 6 to 8 all give 915 to 917.
EventWorldKey GetDateEventKey(int32_t row)
{
    EventWorldKey key;
    if (row >= 0 && row < kDateRowCount)
        for (int32_t i = 0; i < 3; ++i)
            key.id[i] = kKeyBase[row] + i;
    return key;
}

// A slot is open only in minutes 0 to 19 of hours divisible by 3: 15:05 gives 15 / 3 + 1 = 6, 0:10
// gives 1 and 21:19 gives 8, while 15:20 or 16:05 give 0.
int32_t EventTimeSlot()
{
    const std::tm now = EventServerTime();
    if (now.tm_min >= 20 || now.tm_hour % 3 != 0 || now.tm_hour < 0 || now.tm_hour > 21)
        return 0;
    return now.tm_hour / 3 + 1;
}

bool IsDateRowToday(int32_t row)
{
    const DateEventRow* r = GetDateEventRow(row);
    if (!r)
        return false;
    const std::tm now = EventServerTime();
    // tm_mon counts from 0, hence the + 1; the date must match and a slot must be open at the same
    // moment.
    return now.tm_mon + 1 == r->month && now.tm_mday == r->day && EventTimeSlot() != 0;
}

bool IsDateEventDue(int32_t row)
{
    const DateEventRow* r = GetDateEventRow(row);
    // Only when exactly one client is connected.
    if (!r || GetClientManager().ConnectedCount() != 1)
        return false;
    const CEventGrpManager& manager = *g_pEventGrpManager;
    // Any group of the kind, whatever its key, or any finished record of the kind blocks the row,
    // so a kind runs once until the manager is cleared.
    if (manager.FindActiveByKind(r->kind) || manager.IsKindFinished(r->kind))
        return false;
    // g_dateGroupRunning must be zero, and no group may listen to the per-frame code, which only
    // the dated masks include.
    return IsDateRowToday(row) && g_dateGroupRunning == 0 && manager.FirstKeyedGroup() == nullptr;
}
