#pragma once
// Who came to the area: two visitor logs that keep, per calendar day, one entry per visit, and the
// list of milestone visitors (the 1st, 100th, 111th, 1000th... visitor). All three are saved in the
// Areakif file of the area's slot. Days come from the lobby server's clock, and only the last eight
// days are kept.
#include "area/ByteStream.h"
#include "platform/Thread.h"

#include <cstdint>
#include <ctime>
#include <vector>

// A calendar date and time of the server clock (local time).
struct ServerDateTime {
    int32_t year = 1970;
    int32_t month = 1;
    int32_t day = 1;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

// The clock that visits are stamped with. The lobby link installs the lobby server's clock while it
// exists; without it (and in tools and tests) the local clock answers. nullptr restores it.
using ServerClockFn = ServerDateTime (*)();
void SetServerClock(ServerClockFn clock);
ServerDateTime GetServerClockNow();
// The machine's own clock, in local time.
ServerDateTime LocalDateTimeNow();
// The fields of a broken-down time.
ServerDateTime ToServerDateTime(const std::tm& time);

// Days since 1970-01-01 of a proleptic Gregorian date; the visitor logs count days with it.
int64_t DaysFromCivil(int32_t year, int32_t month, int32_t day);
// True for a date the logs accept: year 1-9999, month 1-12, a day that month has.
bool IsValidDate(int32_t year, int32_t month, int32_t day);

// What a visit records of the player: its name field, the character type byte and the identity
// block the client sent.
struct VisitorInfo {
    char name[20] = {};
    uint8_t typeByte = 0;
    uint8_t identity[20] = {};

    // Copies a name into the field, cut on a character boundary so that the terminator fits.
    void SetName(const char* text);
};

// One visit, 48 bytes in the file: name[20], type, hour, minute, identity[20], 0, number (u32).
struct VisitEntry {
    static constexpr size_t kFileSize = 48;
    char name[20] = {};
    uint8_t typeByte = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t identity[20] = {};
    uint8_t pad = 0;
    uint32_t number = 0;

    void Write(ByteWriter& out) const;
    // False when the block is cut short or the name has no terminator.
    bool Read(ByteReader& in);
};

class CVisitorDay {
public:
    virtual ~CVisitorDay() = default;

    bool IsDate(int32_t y, int32_t m, int32_t d) const { return year == y && month == m && day == d; }
    int64_t DayNumber() const { return DaysFromCivil(year, month, day); }

    uint32_t entryCount = 0; // set when writing
    std::vector<VisitEntry> entries;
    int32_t year = -1;
    int32_t month = -1;
    int32_t day = -1;
};

class CVisitorLog {
public:
    CVisitorLog() = default;
    virtual ~CVisitorLog();
    CVisitorLog(const CVisitorLog&) = delete;
    CVisitorLog& operator=(const CVisitorLog&) = delete;

    // Prunes the days older than a week by the server clock, then records the visit now. Returns
    // the visit's running number.
    uint32_t RecordVisitNow(const VisitorInfo& visitor);
    // Records a visit at the given time: finds or appends its day, drops the days eight or more days
    // before it, raises the running number and appends the entry. Returns the new number.
    uint32_t AddVisit(const VisitorInfo& visitor, const ServerDateTime& time);
    // Deletes every day whose date plus 7 days lies before the date of `now`.
    void PruneOld(const ServerDateTime& now);
    // With at least one day present, deletes every day on or before the date minus n days.
    void PruneBefore(int32_t year, int32_t month, int32_t day, int32_t n);
    // Deletes every day; the running number goes on.
    void Clear();
    // Deletes every day and restarts the numbering, for a record that is emptied for another area.
    void Reset();

    // The log block: running number (u32), day count (u16), per day year, month, day (i32), entry
    // count (u32) and the entries. 0 when there are more days than the count can say.
    int32_t Write(ByteWriter& out) const;
    // Replaces the log with the block read. 0, leaving the log as it was, when the block is cut
    // short, a count does not fit the rest of the body, a date is impossible or a name lacks its end.
    int32_t Read(ByteReader& in);

    // Readers on another thread hold the lock while they walk the days.
    void Lock() const { m_lock.Lock(); }
    void Unlock() const { m_lock.Unlock(); }
    const std::vector<CVisitorDay*>& Days() const { return m_days; }
    uint32_t GetRunningNumber() const { return m_number; }

private:
    void DeleteDaysUpTo(int64_t lastDay);

    std::vector<CVisitorDay*> m_days;
    uint32_t m_number = 0;
    mutable plat::RecursiveLock m_lock;
};

// One milestone visitor, 52 bytes in the file.
struct MilestoneVisitor {
    static constexpr size_t kFileSize = 52;
    char name[20] = {};
    uint8_t identity[20] = {};
    uint32_t number = 0;
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t typeByte = 0;
    uint8_t pad = 0;

    void Write(ByteWriter& out) const;
    bool Read(ByteReader& in);
};

// 1; 100-999 by 100 or 111; 1000-9999 by 1000 or 1111; up to 999999 likewise.
bool IsMilestoneNumber(uint32_t number);

class CMilestoneVisitorList {
public:
    CMilestoneVisitorList() = default;
    virtual ~CMilestoneVisitorList() = default;
    CMilestoneVisitorList(const CMilestoneVisitorList&) = delete;
    CMilestoneVisitorList& operator=(const CMilestoneVisitorList&) = delete;

    bool AddVisitorNow(const VisitorInfo& visitor, uint32_t number);
    // Appends a record when the number is a milestone; false and no change otherwise.
    bool AddVisitor(const VisitorInfo& visitor, const ServerDateTime& time, uint32_t number);
    void Clear();

    // Entry count (u32) and the records.
    int32_t Write(ByteWriter& out) const;
    // Appends the records of a block to the list as it stands; 0, adding nothing, when the block is
    // damaged.
    int32_t Read(ByteReader& in);

    void Lock() const { m_lock.Lock(); }
    void Unlock() const { m_lock.Unlock(); }
    const std::vector<MilestoneVisitor>& Visitors() const { return m_visitors; }

private:
    std::vector<MilestoneVisitor> m_visitors;
    mutable plat::RecursiveLock m_lock;
};
