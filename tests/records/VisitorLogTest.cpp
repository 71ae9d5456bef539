/*
 * Checks the visitor records: which visit numbers count as milestones, how the day log numbers
 * visits and groups them by date, and how it drops days older than a week. It also checks how
 * names are cut to fit their fixed field, and how both lists write to byte blocks and read back
 * from them. The helpers build a visitor whose identity bytes depend on its type, build a date,
 * and walk a date forward by whole days. A damaged or cut block must be refused without touching
 * the log it was read into. A reader holding the lock must be able to walk the days while another
 * thread adds visits.
 */
#include "area/VisitorLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Fills the identity with i + type, so visitors of different types get different identity bytes.
VisitorInfo Visitor(const char* name, uint8_t type = 3)
{
    VisitorInfo v;
    v.SetName(name);
    v.typeByte = type;
    for (int i = 0; i < 20; ++i)
        v.identity[i] = static_cast<uint8_t>(i + type);
    return v;
}

ServerDateTime At(int y, int m, int d, int hh = 12, int mm = 30)
{
    ServerDateTime t;
    t.year = y;
    t.month = m;
    t.day = d;
    t.hour = hh;
    t.minute = mm;
    return t;
}

// Advances a date by n days through the day count.
ServerDateTime Plus(const ServerDateTime& t, int n)
{
    // The target is kept as an absolute day count, so the year and month can be found by comparing
    // first days against it.
    const int64_t target = DaysFromCivil(t.year, t.month, t.day) + n;
    ServerDateTime r = t;
    // The year is raised while January 1 of the next year is still on or before the target. For
    // example, 2028-02-27 plus 2 stays in 2028.
    for (r.year = t.year; DaysFromCivil(r.year + 1, 1, 1) <= target; ++r.year) { }
    // The month is raised the same way, up to 12. In a leap year, March 1, 2028 is three days
    // after February 27, so a step of 2 stays in February, while in 2027 it reaches March.
    for (r.month = 1; r.month < 12 && DaysFromCivil(r.year, r.month + 1, 1) <= target; ++r.month) { }
    // The day is the offset from the first of the month found, plus one. For 2028-02-27 plus 2
    // that is 28 + 1 = 29.
    r.day = static_cast<int32_t>(target - DaysFromCivil(r.year, r.month, 1)) + 1;
    return r;
}

} // namespace

TEST(VisitorLog, MilestoneRules)
{
    // The expected answers cover the number 1, round hundreds and thousands, repeated-digit
    // numbers up to six digits, and 900000. Zero, neighbours of milestones and numbers of seven
    // digits or more are expected not to count.
    const struct {
        uint32_t number;
        bool milestone;
    } cases[] = {
        { 1, true },
        { 100, true },
        { 111, true },
        { 222, true },
        { 999, true },
        { 1000, true },
        { 1111, true },
        { 9999, true },
        { 11111, true },
        { 111111, true },
        { 900000, true },
        { 0, false },
        { 2, false },
        { 99, false },
        { 101, false },
        { 1001, false },
        { 1100, false },
        { 1000000, false },
        { 1111111, false },
        { 4294967295u, false },
    };
    // Each number is checked twice: through the free function, and through AddVisitor on a fresh
    // list, which is expected to report and store the visitor only for a milestone.
    for (const auto& c : cases) {
        EXPECT_EQ(IsMilestoneNumber(c.number), c.milestone) << c.number;
        CMilestoneVisitorList list;
        EXPECT_EQ(list.AddVisitor(Visitor("a"), At(2026, 1, 1), c.number), c.milestone) << c.number;
        EXPECT_EQ(list.Visitors().size(), c.milestone ? 1u : 0u);
    }
}

TEST(VisitorLog, DaysAreKeptForAWeek)
{
    // 2026 is not a leap year, so 7 days later is March 5 and 8 days later is March 6.
    const ServerDateTime first = At(2026, 2, 26);
    for (int later : { 7, 8 }) {
        CVisitorLog log;
        // PruneOld is called before each AddVisit, which is the order a caller is expected to
        // follow. Here it runs on an empty log and must leave it empty.
        log.PruneOld(first);
        // AddVisit returns the running visit number, which keeps counting across days.
        EXPECT_EQ(log.AddVisit(Visitor("first"), first), 1u);
        EXPECT_EQ(log.Days().size(), 1u);
        const ServerDateTime next = Plus(first, later);
        log.PruneOld(next);
        EXPECT_EQ(log.AddVisit(Visitor("next"), next), 2u);
        // Seven days later the first day is still there; eight days later it is gone.
        ASSERT_EQ(log.Days().size(), later == 7 ? 2u : 1u) << later;
        EXPECT_TRUE(log.Days().back()->IsDate(next.year, next.month, next.day));
    }
    EXPECT_EQ(Plus(At(2028, 2, 27), 2).day, 29); // 2028 is a leap year
    EXPECT_EQ(Plus(At(2027, 2, 27), 2).month, 3);
}

// The first two visits fall on March 1 and share one day with two entries. The third visit opens
// March 2. All three are numbered 1 to 3 in one sequence.
TEST(VisitorLog, VisitsOfOneDayShareTheDayAndNumberOn)
{
    CVisitorLog log;
    log.AddVisit(Visitor("a"), At(2026, 3, 1, 9, 5));
    log.AddVisit(Visitor("b"), At(2026, 3, 1, 23, 59));
    log.AddVisit(Visitor("c"), At(2026, 3, 2, 0, 0));
    ASSERT_EQ(log.Days().size(), 2u);
    ASSERT_EQ(log.Days()[0]->entries.size(), 2u);
    const VisitEntry& e = log.Days()[0]->entries[1];
    EXPECT_STREQ(e.name, "b");
    EXPECT_EQ(e.hour, 23);
    EXPECT_EQ(e.minute, 59);
    EXPECT_EQ(e.number, 2u);
    EXPECT_EQ(log.Days()[1]->entries[0].number, 3u);
    // Clear empties the days but keeps the running number, so the next visit is 4. Reset also
    // restarts the count, so the visit after it is 1.
    log.Clear();
    EXPECT_TRUE(log.Days().empty());
    EXPECT_EQ(log.AddVisit(Visitor("d"), At(2026, 3, 2)), 4u);
    log.Reset();
    EXPECT_EQ(log.AddVisit(Visitor("e"), At(2026, 3, 2)), 1u);
}

TEST(VisitorLog, NameIsCutOnACharacterBoundary)
{
    // 19 single bytes fill the field with its terminator.
    VisitorInfo v = Visitor("ABCDEFGHIJKLMNOPQRSTUVW");
    // The input is 23 bytes long. Only 19 fit, because the terminator needs the twentieth byte.
    EXPECT_EQ(std::strlen(v.name), 19u);
    // A double-byte character that would straddle the terminator is left out whole.
    VisitorInfo w = Visitor("ABCDEFGHIJKLMNOPQR\x82\xA0");
    // The 18 single bytes plus the two-byte pair would need 20 bytes, leaving no room for the
    // terminator, so the name stops at 18.
    EXPECT_STREQ(w.name, "ABCDEFGHIJKLMNOPQR");
}

TEST(VisitorLog, BlocksRoundTrip)
{
    CVisitorLog log;
    log.AddVisit(Visitor("a", 1), At(2026, 5, 1, 1, 2));
    log.AddVisit(Visitor("b", 2), At(2026, 5, 3, 3, 4));
    CMilestoneVisitorList milestones;
    milestones.AddVisitor(Visitor("a", 1), At(2026, 5, 1, 1, 2), 1);
    ByteWriter out;
    ASSERT_EQ(log.Write(out), 1);
    ASSERT_EQ(milestones.Write(out), 1);
    // The expected size adds, as the damage offsets below confirm: 4 leading bytes, a 2-byte day
    // count, two days of 16 header bytes with one 48-byte entry each, then a 4-byte milestone
    // count and one 52-byte milestone visitor.
    EXPECT_EQ(out.Bytes().size(), 4u + 2 + 2 * (16 + 48) + 4 + 52);

    CVisitorLog back;
    back.AddVisit(Visitor("old"), At(2020, 1, 1)); // replaced by the block
    CMilestoneVisitorList backMilestones;
    backMilestones.AddVisitor(Visitor("kept"), At(2020, 1, 1), 100); // kept: milestones add up
    ByteReader in(out.Bytes());
    // Reading a log replaces what it held: the "old" day is gone afterwards. Reading milestones
    // appends after the "kept" visitor, which stays at index 0.
    ASSERT_EQ(back.Read(in), 1);
    ASSERT_EQ(backMilestones.Read(in), 1);
    EXPECT_EQ(in.Remaining(), 0u);
    // The running number comes back from the block (2), not from the single visit added before the
    // read.
    EXPECT_EQ(back.GetRunningNumber(), 2u);
    ASSERT_EQ(back.Days().size(), 2u);
    EXPECT_STREQ(back.Days()[1]->entries[0].name, "b");
    EXPECT_EQ(back.Days()[1]->entries[0].typeByte, 2);
    ASSERT_EQ(backMilestones.Visitors().size(), 2u);
    EXPECT_STREQ(backMilestones.Visitors()[1].name, "a");
    EXPECT_EQ(backMilestones.Visitors()[1].year, 2026);

    ByteWriter again;
    back.Write(again);
    // A fresh milestone list is used here, because backMilestones holds the extra "kept" visitor
    // and would not write the same bytes.
    CMilestoneVisitorList justRead;
    ByteReader in2(out.Bytes());
    CVisitorLog skip;
    skip.Read(in2);
    justRead.Read(in2);
    justRead.Write(again);
    // Writing what was read must reproduce the original block byte for byte.
    EXPECT_EQ(again.Bytes(), out.Bytes());
}

TEST(VisitorLog, DamagedBlocksAreRefusedAndChangeNothing)
{
    CVisitorLog log;
    log.AddVisit(Visitor("a"), At(2026, 5, 1));
    ByteWriter good;
    log.Write(good);
    struct Damage {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // Each damage patches the good block at an offset. The day count sits at 4, and the first
    // day's fields start at 6: month at +4, day at +8, entry count at +12, and the 20-byte name at
    // +16.
    const Damage damages[] = {
        { "day count beyond the body", 4, { 0xFF, 0xFF } },
        { "entry count beyond the body", 6 + 12, { 0x00, 0x00, 0x00, 0x10 } },
        { "month 13", 6 + 4, { 13, 0, 0, 0 } },
        { "day 0", 6 + 8, { 0, 0, 0, 0 } },
        { "name without terminator", 6 + 16, std::vector<uint8_t>(20, 'x') },
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bytes = good.Bytes();
        std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + static_cast<ptrdiff_t>(d.offset));
        CVisitorLog target;
        target.AddVisit(Visitor("keep"), At(2026, 1, 1));
        ByteReader in(bytes);
        // Read must fail, and the log must still hold its own "keep" visit. A refused block
        // changes nothing.
        EXPECT_EQ(target.Read(in), 0) << d.what;
        ASSERT_EQ(target.Days().size(), 1u) << d.what;
        EXPECT_STREQ(target.Days()[0]->entries[0].name, "keep");
    }
    // Every cut short of the full length, from an empty input upward, must be refused.
    for (size_t cut = 0; cut < good.Bytes().size(); ++cut) {
        ByteReader in(good.Bytes().data(), cut);
        CVisitorLog target;
        EXPECT_EQ(target.Read(in), 0) << cut;
    }
    // The milestone count is far larger than the zero visitor bytes that follow it.
    std::vector<uint8_t> milestones = { 0xFF, 0xFF, 0xFF, 0x0F };
    ByteReader in(milestones);
    CMilestoneVisitorList list;
    EXPECT_EQ(list.Read(in), 0);
}

TEST(VisitorLog, ReaderWalksWhileVisitsArrive)
{
    CVisitorLog log;
    std::atomic<bool> done { false };
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            log.AddVisit(Visitor("w"), At(2026, 6, 1 + (i / 500)));
        done = true;
    });
    size_t seen = 0;
    while (!done) {
        // The reader takes the log's lock around the whole walk, so the writer's AddVisit cannot
        // change the days or entries mid-loop.
        log.Lock();
        for (const CVisitorDay* day : log.Days())
            for (const VisitEntry& e : day->entries)
                seen += e.number > 0 ? 1 : 0;
        log.Unlock();
    }
    writer.join();
    EXPECT_EQ(log.GetRunningNumber(), 2000u);
    EXPECT_EQ(log.Days().size(), 4u);
    (void)seen;
}
