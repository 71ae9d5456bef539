/*
 * Exercises CTaskList and CGameTaskList through RecordingTask, a task whose steps and deletion
 * append lines to a shared Journal, so each test can compare the exact order of runs and
 * deletions. Plain lists are driven by Run, which runs a task only once its interval has passed on
 * the platform clock. CGameTaskList is driven by RunFrame, which paces frames through a
 * replaceable sleep function and ignores task intervals. The tests cover ordering by key between
 * two sentinels, deferred reaping of killed tasks, tasks added during a pass, clock wraparound,
 * frame pacing and FPS measurement, the staged ShutDown and the g_pGameTaskList registration.
 */
#include "app/TaskList.h"

#include "platform/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A task that records its steps and its end in a shared journal.
struct Journal {
    // Holds every create, run and delete line from all tasks of one test, in the order they
    // happened.
    std::vector<std::string> events;
};

// The list calls the static Step through the base's stateFunction with a plain CTask pointer, and
// Step casts it back to reach the journal and label.
class RecordingTask : public CTask {
public:
    RecordingTask(Journal* journal, std::string label, uint16_t taskId, uint16_t orderKey)
        : m_journal(journal)
        , m_label(std::move(label))
    {
        id = taskId;
        // The order key decides where AddTask links the task, as Orders shows in the first test.
        order = orderKey;
        stateFunction = &RecordingTask::Step;
    }
    void OnCreate() override { m_journal->events.push_back("create " + m_label); }
    void OnDelete() override
    {
        // The frame number is added only while a CGameTaskList exists, giving lines such as
        // "delete a @0"; tasks on plain lists log just "delete a".
        std::string when = g_pGameTaskList ? " @" + std::to_string(g_pGameTaskList->GetFrameNumber()) : "";
        m_journal->events.push_back("delete " + m_label + when);
    }
    static void Step(CTask* task)
    {
        auto* self = static_cast<RecordingTask*>(task);
        self->m_journal->events.push_back("run " + self->m_label);
        // Setting TASK_KILL only marks the task; the list deletes it after the pass, as
        // SelfKillIsReapedAfterTheOthersRan shows.
        if (self->killSelf)
            self->state = TASK_KILL;
        // The hook runs after the run line is logged, so anything it does, such as adding tasks,
        // advancing the clock or deleting this task, follows "run <label>" in the journal.
        if (self->onStep)
            self->onStep(self);
    }

    bool killSelf = false;
    // A test may clear this from inside the hook so the hook acts only in the first step.
    std::function<void(RecordingTask*)> onStep;
    // Not owned: the journal must outlive the task, because OnDelete writes to it when the list
    // destroys the task.
    Journal* m_journal;
    std::string m_label;
};

// Keeps only the run lines and strips the four-character "run " prefix, so "run b1" becomes "b1".
std::vector<std::string> RunsOnly(const Journal& journal)
{
    std::vector<std::string> out;
    for (const auto& e : journal.events)
        if (e.rfind("run ", 0) == 0)
            out.push_back(e.substr(4));
    return out;
}

// Follows next from Head until null, so the sentinel keys 0 and 0xFFFF appear at both ends of the
// result.
std::vector<uint16_t> Orders(const CTaskList& list)
{
    std::vector<uint16_t> out;
    for (CTask* t = list.Head(); t != nullptr; t = t->next)
        out.push_back(t->order);
    return out;
}

TEST(TaskList, EqualKeysRunInInsertionOrderBetweenSentinels)
{
    Journal journal;
    CTaskList list;
    list.Init();
    // The keys are added as 20, 10, 20, 30, 20; tasks with equal keys keep their insertion order,
    // giving a, b1, b2, b3, c.
    list.AddTask(new RecordingTask(&journal, "b1", 1, 20));
    list.AddTask(new RecordingTask(&journal, "a", 1, 10));
    list.AddTask(new RecordingTask(&journal, "b2", 1, 20));
    list.AddTask(new RecordingTask(&journal, "c", 1, 30));
    list.AddTask(new RecordingTask(&journal, "b3", 1, 20));
    // Zeroing the intervals makes every task due on the very first Run; the loop bounds skip both
    // sentinels.
    for (CTask* t = list.Head()->next; t != list.Tail(); t = t->next)
        t->intervalMs = 0;
    list.Run();
    EXPECT_EQ(RunsOnly(journal), (std::vector<std::string> { "a", "b1", "b2", "b3", "c" }));
    EXPECT_EQ(Orders(list), (std::vector<uint16_t> { 0, 10, 20, 20, 20, 30, 0xFFFF }));
    EXPECT_STREQ(list.Head()->name, "TOP");
    EXPECT_STREQ(list.Tail()->name, "TAIL");
    EXPECT_EQ(list.Head()->prev, nullptr);
    EXPECT_EQ(list.Tail()->next, nullptr);
    // OnCreate runs once the task is linked.
    EXPECT_EQ(journal.events.front(), "create b1");
}

TEST(TaskList, OrderKeyFfffStaysInFrontOfTail)
{
    Journal journal;
    CTaskList list;
    list.Init();
    list.AddTask(new RecordingTask(&journal, "last", 1, 0xFFFF));
    // A task with the tail's own key 0xFFFF is linked just before the tail rather than after it,
    // so the tail stays last with a null next.
    EXPECT_EQ(list.Tail()->prev->order, 0xFFFF);
    EXPECT_EQ(list.Tail()->next, nullptr);
    EXPECT_EQ(list.Head()->next->next, list.Tail());
}

TEST(TaskList, SelfKillIsReapedAfterTheOthersRan)
{
    Journal journal;
    CTaskList list;
    list.Init();
    auto* a = new RecordingTask(&journal, "a", 1, 10);
    a->intervalMs = 0;
    a->killSelf = true;
    auto* b = new RecordingTask(&journal, "b", 1, 20);
    b->intervalMs = 0;
    list.AddTask(a);
    list.AddTask(b);
    // Drops the create lines so the expectation covers only this pass.
    journal.events.clear();
    list.Run();
    // a marks itself killed during its step, yet b still runs in the same pass, and a is deleted
    // only after that.
    EXPECT_EQ(journal.events, (std::vector<std::string> { "run a", "run b", "delete a" }));
    journal.events.clear();
    list.Run();
    EXPECT_EQ(journal.events, (std::vector<std::string> { "run b" }));
}

TEST(TaskList, TaskAddedDuringPassRunsOnlyWhenItLandsBehind)
{
    Journal journal;
    CTaskList list;
    list.Init();
    auto* parent = new RecordingTask(&journal, "parent", 1, 50);
    parent->intervalMs = 0;
    // The parent (key 50) adds one task in front of itself (key 10) and one behind (key 60);
    // clearing onStep first limits this to the first pass.
    parent->onStep = [&](RecordingTask* self) {
        self->onStep = nullptr;
        auto* before = new RecordingTask(&journal, "before", 1, 10);
        before->intervalMs = 0;
        auto* after = new RecordingTask(&journal, "after", 1, 60);
        after->intervalMs = 0;
        list.AddTask(before);
        list.AddTask(after);
    };
    list.AddTask(parent);
    list.Run();
    // Only the task linked behind the running one is reached in that pass; the one in front waits
    // for the next pass.
    EXPECT_EQ(RunsOnly(journal), (std::vector<std::string> { "parent", "after" }));
    journal.events.clear();
    list.Run();
    EXPECT_EQ(RunsOnly(journal), (std::vector<std::string> { "before", "parent", "after" }));
}

TEST(TaskList, IntervalsSurviveTheClockWrap)
{
    // The clock starts 16 ms before 32-bit wraparound.
    plat::TestClock clock(0xFFFFFFF0u);
    plat::ScopedClock scoped(&clock);
    Journal journal;
    CTaskList list;
    list.Init();
    auto* task = new RecordingTask(&journal, "t", 1, 10);
    // 1000 / 60 rounds down to 16.
    ASSERT_EQ(task->intervalMs, 16u); // the default of 60 per second
    task->lastRunMs = clock.Now();
    list.AddTask(task);

    // The elapsed time is 0xFFFFFFFA minus 0xFFFFFFF0, which is 10 ms and below the 16 ms
    // interval.
    clock.Advance(10);
    list.Run();
    EXPECT_TRUE(RunsOnly(journal).empty()) << "10 ms after the last run is too early";

    // The unsigned difference from the last run is 20, so the task is due even though Now is
    // numerically smaller than lastRunMs.
    clock.Advance(10); // now past the wrap: 0x00000004
    ASSERT_LT(clock.Now(), 0xFFFFFFF0u);
    list.Run();
    EXPECT_EQ(RunsOnly(journal).size(), 1u);
    // A run stores the current time, so the next interval counts from 0x00000004.
    EXPECT_EQ(task->lastRunMs, clock.Now());

    // 15 ms is one short of the interval, and the extra millisecond below makes the task due.
    clock.Advance(15);
    list.Run();
    EXPECT_EQ(RunsOnly(journal).size(), 1u);
    clock.Advance(1);
    list.Run();
    EXPECT_EQ(RunsOnly(journal).size(), 2u);
}

TEST(TaskList, SetFpsGivesIntegerIntervals)
{
    CTask task;
    EXPECT_EQ(task.intervalMs, 16u);
    // 1000 / 30 truncates to 33.
    task.SetFps(30);
    EXPECT_EQ(task.intervalMs, 33u);
    // A rate of 0 gives interval 0, the value the other tests use for a task that is due on every
    // pass.
    task.SetFps(0);
    EXPECT_EQ(task.intervalMs, 0u);
}

TEST(TaskList, DeleteAllCallsOnDeleteAndEmptiesTheList)
{
    Journal journal;
    CTaskList list;
    list.Init();
    list.AddTask(new RecordingTask(&journal, "a", 1, 10));
    list.AddTask(new RecordingTask(&journal, "b", 1, 20));
    journal.events.clear();
    list.DeleteAll();
    // OnDelete runs in list order, and afterwards Head is null.
    EXPECT_EQ(journal.events, (std::vector<std::string> { "delete a", "delete b" }));
    EXPECT_EQ(list.Head(), nullptr);
    list.Run(); // an empty list is a no-op, not a crash
}

// The game list with a stepped clock: the pause between frames advances the clock.
class GameListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.Init();
        // Instead of waiting, the sleep function records each pause and advances the test clock by
        // it, so pacing is checked without real time passing.
        list.SetSleepFunction([this](uint32_t ms) {
            sleeps.push_back(ms);
            clock.Advance(ms);
        });
    }

    // Starts 256 ms before wraparound, so the longer tests run across it.
    plat::TestClock clock { 0xFFFFFF00u };
    plat::ScopedClock scoped { &clock };
    Journal journal; // outlives the list, whose tasks write to it when destroyed
    CGameTaskList list;
    std::vector<uint32_t> sleeps;
};

TEST_F(GameListTest, FramesArePacedTo33Ms)
{
    auto* worker = new RecordingTask(&journal, "w", 1, 10);
    uint32_t workMs = 40;
    // Each step of the worker advances the clock by workMs, standing in for the frame's work time.
    worker->onStep = [&](RecordingTask*) { clock.Advance(workMs); };
    list.AddTask(worker);

    list.RunFrame(); // the first frame runs at once
    EXPECT_TRUE(sleeps.empty());
    workMs = 5;
    list.RunFrame(); // after a 40 ms frame: no pause
    EXPECT_TRUE(sleeps.empty());
    list.RunFrame(); // after a 5 ms frame: 28 ms
    EXPECT_EQ(sleeps, (std::vector<uint32_t> { 28 }));
    workMs = 33;
    // This frame follows a 5 ms frame and sleeps 28 ms again; its own 33 ms of work then fills the
    // next frame's budget exactly.
    list.RunFrame();
    list.RunFrame(); // exactly 33 ms: no pause
    EXPECT_EQ(sleeps, (std::vector<uint32_t> { 28, 28 }));
    EXPECT_EQ(list.GetFrameNumber(), 5u);
}

TEST_F(GameListTest, MeasuresFramesPerSecond)
{
    // With no tasks, every frame after the first is paced to 33 ms, and 33 frames in 1.023 s is
    // about 32.26, reported as 32.
    for (int i = 0; i < 40; ++i)
        list.RunFrame();
    // The window closes at the 33rd frame, 1023 ms after it opened: 33 frames / 1.023 s.
    EXPECT_EQ(list.GetMeasuredFps(), 32);
}

TEST_F(GameListTest, FindKillFreezeAndIgnoredIntervals)
{
    // Both tasks have id 10016; FindTask returns the one added first.
    auto* p1 = new RecordingTask(&journal, "p1", 10016, 10016);
    auto* p2 = new RecordingTask(&journal, "p2", 10016, 10016);
    auto* other = new RecordingTask(&journal, "o", 10020, 10020);
    other->intervalMs = 1000; // ignored on the game list
    list.AddTask(p1);
    list.AddTask(p2);
    list.AddTask(other);
    EXPECT_EQ(list.FindTask(10016), p1);
    // The tail sentinel is found by 0xFFFF, and an id no task carries gives null.
    EXPECT_EQ(list.FindTask(0xFFFF), list.Tail());
    EXPECT_EQ(list.FindTask(4), nullptr);
    list.RunFrame();
    list.RunFrame();
    // Two frames of three tasks give six runs, so o runs on every frame despite its 1000 ms
    // interval.
    EXPECT_EQ(RunsOnly(journal).size(), 6u);

    // KillTasks reports whether any task had the id, and the marked tasks are gone only after the
    // next frame.
    EXPECT_TRUE(list.KillTasks(10016));
    EXPECT_FALSE(list.KillTasks(10099));
    list.RunFrame();
    EXPECT_EQ(list.FindTask(10016), nullptr);

    // After FreezeAll no task steps, but the frozen tasks stay in the list and can still be found.
    list.FreezeAll();
    journal.events.clear();
    list.RunFrame();
    EXPECT_TRUE(journal.events.empty());
    EXPECT_EQ(list.FindTask(10020), other);
}

TEST_F(GameListTest, DeleteTaskNowFromItsOwnStep)
{
    auto* a = new RecordingTask(&journal, "a", 1, 10);
    auto* b = new RecordingTask(&journal, "b", 1, 20);
    // a deletes itself at once from inside its own step; its OnDelete runs before b's step and
    // sees frame number 0 during the first frame.
    a->onStep = [&](RecordingTask* self) { list.DeleteTaskNow(self); };
    list.AddTask(a);
    list.AddTask(b);
    journal.events.clear();
    list.RunFrame();
    EXPECT_EQ(journal.events, (std::vector<std::string> { "run a", "delete a @0", "run b" }));
}

TEST_F(GameListTest, ShutDownKillsOneGroupPerFrameInTheFixedOrder)
{
    struct Member {
        const char* label;
        uint16_t id;
    };
    // Added in an order unrelated to the stop order; orders equal the ids as in the program.
    const Member members[] = {
        { "areamain", 10007 },
        { "socket", 10000 },
        { "socket2", 10000 },
        { "lobby", 10005 },
        { "lobby2", 10005 },
        { "mother", 10008 },
        { "ctrl", 10009 },
        { "player1", 10016 },
        { "player2", 10016 },
        { "viewer", 10018 },
        { "boss", 10013 },
        { "entry", 10014 },
        { "skill", 10020 },
        { "effect", 10022 },
        { "keepalive", 10006 },
    };
    for (const Member& s : members)
        list.AddTask(new RecordingTask(&journal, s.label, s.id, s.id));
    list.RunFrame();
    journal.events.clear();
    // Deletions in ShutDown's first frame carry this frame number, the next frame's carry base +
    // 1, and so on.
    uint32_t base = list.GetFrameNumber();

    // ShutDown advances frames itself: 10013 to 10022 go in the first frame, 10008 and 10009 in
    // the second, one 10005 task in the third, and 10007 with one 10000 task in the fourth.
    list.ShutDown();

    auto at = [&](int frame) { return " @" + std::to_string(base + frame); };
    std::vector<std::string> expected = {
        "delete boss" + at(0),
        "delete entry" + at(0),
        "delete player1" + at(0),
        "delete player2" + at(0),
        "delete viewer" + at(0),
        "delete skill" + at(0),
        "delete effect" + at(0),
        "delete mother" + at(1),
        "delete ctrl" + at(1),
        "delete lobby" + at(2),
        "delete socket" + at(3),
        "delete areamain" + at(3),
    };
    // Within a frame the reaping walks the list in order-key order.
    EXPECT_EQ(journal.events, expected);
    // The second lobby and socket tasks and the keep-alive stay for DeleteAll.
    EXPECT_NE(list.FindTask(10005), nullptr);
    EXPECT_NE(list.FindTask(10000), nullptr);
    EXPECT_NE(list.FindTask(10006), nullptr);
    journal.events.clear();
    list.DeleteAll();
    EXPECT_EQ(journal.events.size(), 3u);
    EXPECT_EQ(list.Head(), nullptr);
}

TEST(GameTaskList, RegistersItselfWhileItExists)
{
    {
        CGameTaskList list;
        // The constructor registers the new list in g_pGameTaskList, and the destructor resets it
        // to null.
        EXPECT_EQ(g_pGameTaskList, &list);
    }
    EXPECT_EQ(g_pGameTaskList, nullptr);
}

TEST(TaskKeys, EqualsKeyPair)
{
    const uint32_t a[2] = { 1, 2 };
    const uint32_t b[2] = { 1, 2 };
    const uint32_t c[2] = { 1, 3 };
    EXPECT_TRUE(EqualsKeyPair(a, b));
    // The pairs agree in the first value and differ only in the second, so the call compares both
    // values.
    EXPECT_FALSE(EqualsKeyPair(a, c));
}

} // namespace
