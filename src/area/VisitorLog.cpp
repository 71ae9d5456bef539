/*
 * Keeps a log of visits grouped by calendar day and a separate list of milestone visitors, along
 * with the clock, date arithmetic and binary blocks they need. A visit goes through
 * RecordVisitNow: it prunes stale days, then AddVisit finds or appends the day, prunes relative to
 * the visit, raises the running number and appends the entry. That returned number can then be
 * offered to CMilestoneVisitorList::AddVisitor, which keeps it only when IsMilestoneNumber accepts
 * it. Both containers guard their vectors with a recursive lock, and both Read methods stage the
 * whole block before changing anything.
 */
#include "area/VisitorLog.h"

#include "platform/Cp932.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <string_view>

namespace {

// Null means no server clock is installed. The release store in SetServerClock pairs with the
// acquire load in GetServerClockNow, so a clock set on one thread is seen by another.
std::atomic<ServerClockFn> g_clock { nullptr };

bool HasTerminator(const char* field, size_t size)
{
    return std::memchr(field, '\0', size) != nullptr;
}

} // namespace

// std::tm counts years from 1900 and months from 0, so tm_year 100 and tm_mon 0 become year 2000,
// month 1. The other fields carry over as they are.
ServerDateTime ToServerDateTime(const std::tm& time)
{
    ServerDateTime out;
    out.year = time.tm_year + 1900;
    out.month = time.tm_mon + 1;
    out.day = time.tm_mday;
    out.hour = time.tm_hour;
    out.minute = time.tm_min;
    out.second = time.tm_sec;
    return out;
}

ServerDateTime LocalDateTimeNow()
{
    std::time_t t = std::time(nullptr);
    std::tm tm {};
    localtime_r(&t, &tm);
    return ToServerDateTime(tm);
}

void SetServerClock(ServerClockFn clock)
{
    g_clock.store(clock, std::memory_order_release);
}

ServerDateTime GetServerClockNow()
{
    ServerClockFn clock = g_clock.load(std::memory_order_acquire);
    return clock ? clock() : LocalDateTimeNow();
}

int64_t DaysFromCivil(int32_t year, int32_t month, int32_t day)
{
    // Days counted from a March-based year so that the leap day falls at the end of the year.
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    // Floor division into 400-year eras, because 400 Gregorian years are exactly 146097 days. The
    // -399 rounds negative years down instead of toward zero.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (static_cast<int64_t>(month) + 9) % 12;
    // mp numbers the months from March as 0, and (153 * mp + 2) / 5 gives the days before that
    // month in the March-based year. For example, mp 10 (January) gives 306.
    const int64_t doy = (153 * mp + 2) / 5 + static_cast<int64_t>(day) - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 comes out as 719468 before the subtraction, so the epoch maps to 0. Trace for
    // 1970-03-01: y 1970, era 4, yoe 370, mp 0, doy 0, doe 135139, so 584388 + 135139 - 719468 =
    // 59.
    return era * 146097 + doe - 719468;
}

bool IsValidDate(int32_t year, int32_t month, int32_t day)
{
    static constexpr int32_t kDays[12] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1])
        return false;
    if (month == 2 && day == 29)
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return true;
}

void VisitorInfo::SetName(const char* text)
{
    // The field is zeroed first and the copy is limited to sizeof name - 1 bytes, so a null or
    // short name leaves no stale bytes and the last byte stays 0.
    std::memset(name, 0, sizeof name);
    if (!text)
        return;
    size_t n = plat::FitOnCharBoundary(std::string_view(text), sizeof name - 1);
    std::memcpy(name, text, n);
}

void VisitEntry::Write(ByteWriter& out) const
{
    out.PutBytes(name, sizeof name);
    out.PutU8(typeByte);
    out.PutU8(hour);
    out.PutU8(minute);
    out.PutBytes(identity, sizeof identity);
    out.PutU8(pad);
    out.PutU32(number);
}

bool VisitEntry::Read(ByteReader& in)
{
    in.GetBytes(name, sizeof name);
    typeByte = in.GetU8();
    hour = in.GetU8();
    minute = in.GetU8();
    in.GetBytes(identity, sizeof identity);
    pad = in.GetU8();
    number = in.GetU32();
    return in.Ok() && HasTerminator(name, sizeof name);
}

CVisitorLog::~CVisitorLog()
{
    for (CVisitorDay* day : m_days)
        delete day;
}

uint32_t CVisitorLog::RecordVisitNow(const VisitorInfo& visitor)
{
    const ServerDateTime now = GetServerClockNow();
    PruneOld(now);
    return AddVisit(visitor, now);
}

uint32_t CVisitorLog::AddVisit(const VisitorInfo& visitor, const ServerDateTime& time)
{
    plat::LockGuard guard(m_lock);
    CVisitorDay* today = nullptr;
    for (CVisitorDay* day : m_days) {
        if (day->IsDate(time.year, time.month, time.day)) {
            today = day;
            break;
        }
    }
    if (!today) {
        today = new CVisitorDay;
        today->year = time.year;
        today->month = time.month;
        today->day = time.day;
        m_days.push_back(today);
    }
    // The cut-off is the visit's date minus 8 days. The day just found or made is 8 days past that
    // cut-off, so it is kept.
    PruneBefore(time.year, time.month, time.day, 8);
    // The number rises on every visit, across days and across Clear; only Reset sets it back to 0.
    ++m_number;
    VisitEntry entry;
    std::memcpy(entry.name, visitor.name, sizeof entry.name);
    entry.name[sizeof entry.name - 1] = '\0';
    entry.typeByte = visitor.typeByte;
    entry.hour = static_cast<uint8_t>(time.hour);
    entry.minute = static_cast<uint8_t>(time.minute);
    std::memcpy(entry.identity, visitor.identity, sizeof entry.identity);
    entry.number = m_number;
    // Appended under the lock too: a reader walking this day must never see the vector grow.
    today->entries.push_back(entry);
    return m_number;
}

void CVisitorLog::DeleteDaysUpTo(int64_t lastDay)
{
    // Survivors are collected in their old order and swapped in, so the walk over m_days is never
    // disturbed. Every caller shown holds the lock.
    std::vector<CVisitorDay*> kept;
    kept.reserve(m_days.size());
    for (CVisitorDay* day : m_days) {
        if (day->DayNumber() <= lastDay)
            delete day;
        else
            kept.push_back(day);
    }
    m_days.swap(kept);
}

void CVisitorLog::PruneOld(const ServerDateTime& now)
{
    plat::LockGuard guard(m_lock);
    // date + 7 < today  <=>  date <= today - 8
    DeleteDaysUpTo(DaysFromCivil(now.year, now.month, now.day) - 8);
}

void CVisitorLog::PruneBefore(int32_t year, int32_t month, int32_t day, int32_t n)
{
    plat::LockGuard guard(m_lock);
    if (m_days.empty())
        return;
    DeleteDaysUpTo(DaysFromCivil(year, month, day) - n);
}

void CVisitorLog::Clear()
{
    plat::LockGuard guard(m_lock);
    for (CVisitorDay* day : m_days)
        delete day;
    m_days.clear();
}

void CVisitorLog::Reset()
{
    plat::LockGuard guard(m_lock);
    Clear();
    m_number = 0;
}

int32_t CVisitorLog::Write(ByteWriter& out) const
{
    plat::LockGuard guard(m_lock);
    // The day count is written as a u16, so a log of more than 65535 days fails before any byte is
    // written.
    if (m_days.size() > 0xFFFF)
        return 0;
    out.PutU32(m_number);
    out.PutU16(static_cast<uint16_t>(m_days.size()));
    for (CVisitorDay* day : m_days) {
        // entryCount is refreshed from the vector on every write. A const method can do this
        // because only the pointers in m_days are const, not the days they point to.
        day->entryCount = static_cast<uint32_t>(day->entries.size());
        out.PutI32(day->year);
        out.PutI32(day->month);
        out.PutI32(day->day);
        out.PutU32(day->entryCount);
        for (const VisitEntry& entry : day->entries)
            entry.Write(out);
    }
    return 1;
}

int32_t CVisitorLog::Read(ByteReader& in)
{
    // The block is read aside and taken only when all of it is sound.
    std::vector<CVisitorDay*> days;
    // Deletes every staged day, so each failure path returns 0 without leaking and leaves m_days
    // untouched.
    auto fail = [&days]() {
        for (CVisitorDay* day : days)
            delete day;
        return 0;
    };
    const uint32_t number = in.GetU32();
    const uint16_t dayCount = in.GetU16();
    if (!in.Ok())
        return fail();
    for (uint16_t i = 0; i < dayCount; ++i) {
        auto* day = new CVisitorDay;
        days.push_back(day);
        day->year = in.GetI32();
        day->month = in.GetI32();
        day->day = in.GetI32();
        day->entryCount = in.GetU32();
        // The count is checked against the bytes left before the resize. With 480 bytes remaining,
        // at most 10 entries of 48 bytes pass, so a damaged count cannot force a huge allocation.
        if (!in.Ok() || !IsValidDate(day->year, day->month, day->day)
            || day->entryCount > in.Remaining() / VisitEntry::kFileSize)
            return fail();
        day->entries.resize(day->entryCount);
        for (VisitEntry& entry : day->entries)
            if (!entry.Read(in))
                return fail();
    }
    plat::LockGuard guard(m_lock);
    for (CVisitorDay* day : m_days)
        delete day;
    m_days.swap(days);
    m_number = number;
    return 1;
}

bool IsMilestoneNumber(uint32_t number)
{
    // Worked checks: 1 passes; 2 to 99 fall outside every range; 300 and 333 pass while 250 fails;
    // 5555 % 1111 == 0 passes. Anything from 1000000 up leaves the loop and fails.
    if (number == 1)
        return true;
    uint32_t round = 100;
    uint32_t repdigit = 111;
    for (int digits = 3; digits <= 6; ++digits) {
        if (number >= round && number < round * 10)
            return number % round == 0 || number % repdigit == 0;
        round *= 10;
        repdigit = repdigit * 10 + 1;
    }
    return false;
}

void MilestoneVisitor::Write(ByteWriter& out) const
{
    out.PutBytes(name, sizeof name);
    out.PutBytes(identity, sizeof identity);
    out.PutU32(number);
    out.PutU16(year);
    out.PutU8(month);
    out.PutU8(day);
    out.PutU8(hour);
    out.PutU8(minute);
    out.PutU8(typeByte);
    out.PutU8(pad);
}

bool MilestoneVisitor::Read(ByteReader& in)
{
    in.GetBytes(name, sizeof name);
    in.GetBytes(identity, sizeof identity);
    number = in.GetU32();
    year = in.GetU16();
    month = in.GetU8();
    day = in.GetU8();
    hour = in.GetU8();
    minute = in.GetU8();
    typeByte = in.GetU8();
    pad = in.GetU8();
    return in.Ok() && HasTerminator(name, sizeof name);
}

bool CMilestoneVisitorList::AddVisitorNow(const VisitorInfo& visitor, uint32_t number)
{
    return AddVisitor(visitor, GetServerClockNow(), number);
}

bool CMilestoneVisitorList::AddVisitor(
    const VisitorInfo& visitor, const ServerDateTime& time, uint32_t number)
{
    if (!IsMilestoneNumber(number))
        return false;
    MilestoneVisitor record;
    std::memcpy(record.name, visitor.name, sizeof record.name);
    record.name[sizeof record.name - 1] = '\0';
    std::memcpy(record.identity, visitor.identity, sizeof record.identity);
    record.number = number;
    record.year = static_cast<uint16_t>(time.year);
    record.month = static_cast<uint8_t>(time.month);
    record.day = static_cast<uint8_t>(time.day);
    record.hour = static_cast<uint8_t>(time.hour);
    record.minute = static_cast<uint8_t>(time.minute);
    record.typeByte = visitor.typeByte;
    plat::LockGuard guard(m_lock);
    m_visitors.push_back(record);
    return true;
}

void CMilestoneVisitorList::Clear()
{
    plat::LockGuard guard(m_lock);
    m_visitors.clear();
}

int32_t CMilestoneVisitorList::Write(ByteWriter& out) const
{
    plat::LockGuard guard(m_lock);
    out.PutU32(static_cast<uint32_t>(m_visitors.size()));
    for (const MilestoneVisitor& record : m_visitors)
        record.Write(out);
    return 1;
}

int32_t CMilestoneVisitorList::Read(ByteReader& in)
{
    const uint32_t count = in.GetU32();
    // This uses the same guard as the visit log: the count may not exceed the whole 52-byte
    // records left, and it is checked before the vector is sized.
    if (!in.Ok() || count > in.Remaining() / MilestoneVisitor::kFileSize)
        return 0;
    std::vector<MilestoneVisitor> read(count);
    for (MilestoneVisitor& record : read)
        if (!record.Read(in))
            return 0;
    plat::LockGuard guard(m_lock);
    // Appends to the existing records rather than replacing them; a plain load needs Clear first.
    m_visitors.insert(m_visitors.end(), read.begin(), read.end());
    return 1;
}
