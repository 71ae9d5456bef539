// The area slot list over save slots written at test time by the program's own code: the demo area
// of the data set and slots that are damaged, missing, not playable, password-protected, open in the
// editor or refused by the slot check. The window manager runs the dialog on the null device.
#include "UiTestEnv.h"
#include "Watchdog.h"
#include "support/TempDir.h"

#include "area/AreaData.h"
#include "area/SaveFiles.h"
#include "platform/ByteReader.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "platform/Time.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/AreaSlotListWindow.h"
#include "ui/console/ControlWindowCalls.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListView.h"
#include "ui/window/WindowManager.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include "support/BuildPaths.h"

namespace {

namespace fs = std::filesystem;

// The template run directory in the build tree; it supplies system.dat, the demo area and the
// optional files copied below.
const std::string kTemplate = std::string(BinaryDir()) + "/run-template";

// Each fixture is a slot number, and row numbers equal slot numbers, so each value also picks the
// list row that shows it.
enum Fixture : int32_t {
    kDemo = 0,
    kBadDigest = 1,
    kMissing = 2,
    kNotPlayable = 3,
    kPassword = 4,
    kInEditor = 5,
    kUnwritable = 6,
};

// Stands in for the control window that owns the list. StartArea records the slot followed by the
// password, or "(none)" when none is given, and reports success.
class Host : public TestWindow, public IControlWindowCalls {
public:
    int32_t StartArea(int32_t slot, const char* password) override
    {
        started.push_back(std::to_string(slot) + (password != nullptr ? password : "(none)"));
        return 1;
    }
    void OpenPlayerInfo(CClientSlot*) override { }
    void Open() override
    {
        TestWindow::Open();
        // Opens at a fixed size and at the origin, so that the client coordinates ClickRow
        // computes come out the same in every test.
        SetSize(628, 564);
        MoveTo(0, 0);
    }

    std::vector<std::string> started;
};

// These are atomics because the slot check reads them and may be called from the list's scan
// worker while the test thread sets them.
std::atomic<int32_t> g_refusedSlot { -1 };
std::atomic<int32_t> g_checkResult { 0 };

// One counter per slot. The list has 100 rows, the last showing 100.
int32_t g_checks[100] = {};

// Counts how often each slot is checked and always returns 0, the value the last OpenSelected call
// below proceeds on.
int32_t CountingSlotCheck(int32_t slot)
{
    ++g_checks[slot];
    return 0;
}

// Refuses only the chosen slot, with the chosen result. Every other slot goes to the real
// writability check.
int32_t TestSlotCheck(int32_t slot)
{
    if (slot == g_refusedSlot.load())
        return g_checkResult.load();
    return CheckAreaSlotWritable(slot);
}

class SlotList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixtures are written before any window opens, so the list's first scan reads them.
        ASSERT_EQ(texts.Load(std::string(BinaryDir()) + "/data/text.bin"), 1);
        WriteFixtures();
        manager = CreateWindowManagerTask();
        ASSERT_NE(manager, nullptr);
        host = new Host();
        manager->OpenWindow(host, 1);
    }
    void TearDown() override
    {
        // The windows are deleted before the global hooks, the editor slot, the save directory and
        // the settings are put back, so that the next test starts from defaults.
        env.tasks.DeleteAll();
        SetAreaSlotCheck(nullptr);
        SetEditorOpenSlot(-1);
        g_refusedSlot.store(-1);
        SetSaveDirectory("save");
        GetSystemSettings().Reset();
        GetSystemSettings().SetDirectory("");
    }

    // The demo area and settings of the data set, copied; the other slots made from the demo area.
    void WriteFixtures()
    {
        fs::create_directory(dir.File("save"));
        fs::copy_file(kTemplate + "/system.dat", dir.File("system.dat"));
        // The optional files are copied only when the template has them.
        for (const char* name : { "gamekif.dat" })
            if (fs::exists(kTemplate + "/" + name))
                fs::copy_file(kTemplate + "/" + name, dir.File(name));
        for (const char* name : { "AreaData00.dat", "Areakif00.dat" })
            if (fs::exists(kTemplate + "/save/" + name))
                fs::copy_file(kTemplate + "/save/" + name, dir.File(std::string("save/") + name));
        SetSaveDirectory(dir.File("save"));
        CSystemSettings& settings = GetSystemSettings();
        settings.Reset();
        settings.SetDirectory(dir.Path());
        ASSERT_EQ(settings.Load(), 1);
        // A copy whose digest the settings do not keep for its slot.
        fs::copy_file(GetAreaDataPath(kDemo), GetAreaDataPath(kBadDigest));
        // The demo area is loaded once and saved again into three slots. Only the password slot
        // gets flag 1 and password "tag", and all three get level 37 everywhere, so their level
        // cell reads 37.
        CAreaData area;
        ASSERT_EQ(area.LoadAreaData(kDemo), 1) << area.GetLoadFailure();
        for (int32_t slot : { kPassword, kInEditor, kUnwritable }) {
            area.flags = slot == kPassword ? 1 : 0;
            area.SetEntryPassword(slot == kPassword ? "tag" : "");
            std::fill(std::begin(area.level), std::end(area.level), uint8_t { 37 });
            ASSERT_EQ(area.SaveAreaData(slot), 1);
        }
        WriteNotPlayable(area);
        // 2026-04-01 10:20 UTC.
        SetModified(GetAreaDataPath(kDemo), 1775038800);
    }
    // The file as the save code writes it, with flag bit 1 (every world playable) cleared.
    static void WriteNotPlayable(CAreaData& area)
    {
        ByteWriter out;
        ASSERT_EQ(area.WriteAreaDataBody(out), 1);
        std::vector<uint8_t> body = out.Bytes();
        // Offset of the flag byte in the body. With a 5-byte name it is 4 + 8 + 1 + 5 + 12 + 48 =
        // 78.
        const size_t flagAt = 4 + 8 + 1 + area.GetName().size() + 12 + 48;
        body[flagAt] = static_cast<uint8_t>(body[flagAt] & ~2);
        uint8_t digest[16];
        // The digest of the patched body is stored in the settings. The slot therefore passes the
        // digest check and shows text 110 rather than the bad-digest text 108.
        ASSERT_EQ(WriteCheckedFileAtomic(GetAreaDataPath(kNotPlayable), body, digest), 1);
        GetSystemSettings().SetAreaDataDigest(kNotPlayable, digest);
    }
    static void SetModified(const std::string& path, time_t when)
    {
        // The access and modification times are both set to the same moment.
        const struct timespec times[2] = { { when, 0 }, { when, 0 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    CAreaSlotListWindow* OpenList()
    {
        // Steps the manager 30 frames after opening before handing the list back.
        CAreaSlotListWindow* list = CreateAreaSlotListWindow(host);
        manager->OpenWindow(list, 1);
        Frames(30);
        return list;
    }
    static void WaitForScan(CAreaSlotListWindow* list)
    {
        // Polls once a millisecond for up to 30000 tries, then fails if the worker is still
        // running.
        for (int i = 0; i < 30000 && list->IsWorkerRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(list->IsWorkerRunning());
    }
    void Frames(int n, int32_t mx = 0, int32_t my = 0, bool left = false)
    {
        for (int i = 0; i < n; ++i) {
            // Each frame moves the test clock 17 ms, sets the mouse, then steps the manager.
            clock.Advance(17);
            env.Mouse(mx, my, left);
            manager->Step();
        }
    }
    // Presses and releases the left button on the list row.
    void ClickRow(CAreaSlotListWindow* list, int32_t row)
    {
        // The row is scrolled to the top, so the point 60 across and 24 down from the list's
        // corner lands on it.
        list->slotList->SetFirstVisible(row);
        const int32_t x = static_cast<int32_t>(list->clientX + list->slotList->x) + 60;
        const int32_t y = static_cast<int32_t>(list->clientY + list->slotList->y) + 20 + 4;
        // Press in one frame and release in the next, so the list sees a full click.
        Frames(1, x, y, true);
        Frames(1, x, y, false);
    }
    std::string Cell(CAreaSlotListWindow* list, int32_t row, int32_t column)
    {
        // The lock keeps the worker from changing the rows while a cell is read. A null cell is
        // returned as an empty string.
        plat::LockGuard guard(list->slotList->lock);
        const char* text = list->slotList->rows[static_cast<size_t>(row)]->texts[column];
        return text != nullptr ? text : "";
    }
    std::string BoxText() const
    {
        // The box may belong to the host itself or to the host's dialog child.
        auto* box = dynamic_cast<CMessageBox*>(host->messageBoxChild);
        if (box == nullptr && host->dialogChild != nullptr)
            box = dynamic_cast<CMessageBox*>(host->dialogChild->messageBoxChild);
        return box != nullptr ? box->Text() : "";
    }

    TempDir dir;
    UiTestEnv env;
    // The clock starts 4096 ms before the 32-bit tick count wraps, about 241 frames of 17 ms.
    plat::TestClock clock { 0xFFFFF000u };
    plat::ScopedClock clockGuard { &clock };
    CTextTable texts;
    CWindowManager* manager = nullptr;
    Host* host = nullptr;
};

std::string DemoLevel(const CAreaData& demo)
{
    char cell[8];
    // The level cell is a space followed by the average level in two places, as in " 37".
    std::snprintf(cell, sizeof cell, " %2d", demo.GetAverageLevel());
    return cell;
}

TEST_F(SlotList, RowsShowEachKindOfSlot)
{
    // Slot 5 is marked as open in the editor, and slot 6 is refused with check result 1.
    SetEditorOpenSlot(kInEditor);
    g_refusedSlot.store(kUnwritable);
    g_checkResult.store(1);
    SetAreaSlotCheck(TestSlotCheck);
    CAreaSlotListWindow* list = OpenList();
    WaitForScan(list);
    CAreaData demo;
    ASSERT_EQ(demo.LoadAreaData(kDemo), 1);
    // Per slot: the expected name, level and date cells, whether the row can be chosen, and
    // whether the lock image is shown. The date is checked only where one is given.
    const struct {
        int32_t slot;
        std::string name, level, date;
        uint8_t selectable, lockShown;
    } cases[] = {
        { kDemo, demo.GetName(), DemoLevel(demo), "2026/04/01 10:20", 1, 0 },
        { kBadDigest, GetText(108), "", "", 0, 0 },
        { kMissing, GetText(112), "", "", 0, 0 },
        { kNotPlayable, GetText(110), "", "", 0, 0 },
        { kPassword, demo.GetName(), " 37", "", 1, 1 },
        { kInEditor, GetText(109), "", "", 0, 0 },
        { kUnwritable, GetText(111), "", "", 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(Cell(list, c.slot, 0), std::to_string(c.slot + 1));
        EXPECT_EQ(Cell(list, c.slot, 1), c.name);
        EXPECT_EQ(Cell(list, c.slot, 2), c.level);
        if (!c.date.empty()) {
            EXPECT_EQ(Cell(list, c.slot, 3), c.date);
        }
        EXPECT_EQ(list->slotList->IsRowSelectable(c.slot), c.selectable);
        const ListViewRow& row = *list->slotList->rows[static_cast<size_t>(c.slot)];
        EXPECT_EQ(row.kinds[1] == LISTVIEW_CELL_IMAGE && row.imageShown[1] != 0, c.lockShown != 0);
    }
    EXPECT_EQ(Cell(list, 99, 0), "100");
    // A row that is not read cannot be chosen, so nothing is open until a row is.
    ClickRow(list, kBadDigest);
    EXPECT_EQ(list->slotList->selectedRow, -1);
    EXPECT_EQ(list->openButton->enabled, 0);
    ClickRow(list, kDemo);
    EXPECT_EQ(list->slotList->selectedRow, kDemo);
    EXPECT_EQ(list->openButton->enabled, 1);
}

TEST_F(SlotList, RefreshesBelowTheScanAreReadAgainAndClearTheSelection)
{
    CAreaSlotListWindow* list = OpenList();
    WaitForScan(list);
    ClickRow(list, kDemo);
    ASSERT_EQ(list->openButton->enabled, 1);
    // The slot is removed and refreshed: read again at once once the worker has ended.
    fs::remove(GetAreaDataPath(kDemo));
    list->QueueSlotRefresh(kDemo);
    // The removed slot now shows the missing-file text 112 at once, and the selection and the open
    // button are cleared.
    EXPECT_EQ(Cell(list, kDemo, 1), GetText(112));
    EXPECT_EQ(list->slotList->selectedRow, -1);
    EXPECT_EQ(list->openButton->enabled, 0);
    // Slots -1 and 100 lie outside the list; the calls only have to return.
    list->QueueSlotRefresh(-1);
    list->QueueSlotRefresh(100);
}

TEST_F(SlotList, TheWorkerReadsAQueuedSlotBelowItsPositionOnceAndDropsTheRest)
{
    CAreaSlotListWindow* list = OpenList();
    WaitForScan(list);
    ClickRow(list, kPassword);
    ASSERT_EQ(list->slotList->selectedRow, kPassword);
    // The counts are zeroed so that only the checks made by ServeQueue are seen.
    for (int32_t& n : g_checks)
        n = 0;
    SetAreaSlotCheck(CountingSlotCheck);
    {
        std::lock_guard<std::mutex> hold(list->rescan.queueLock);
        // The queue holds slot 4 twice, plus slots at and above the worker's position.
        list->rescan.refreshQueue = { kPassword, 50, kPassword, 10 };
    }
    // The worker at position 10: slot 4 was read already, 10 and 50 are still to come.
    list->ServeQueue(10);
    // Slot 4 is read once despite the duplicate. Slots 10 and 50 are not checked, and the whole
    // queue is emptied.
    EXPECT_EQ(g_checks[kPassword], 1);
    EXPECT_EQ(g_checks[10], 0);
    EXPECT_EQ(g_checks[50], 0);
    EXPECT_TRUE(list->rescan.refreshQueue.empty());
    // The selection goes on the interface thread's next frame.
    EXPECT_EQ(list->slotList->selectedRow, kPassword);
    Frames(1);
    EXPECT_EQ(list->slotList->selectedRow, -1);
    EXPECT_EQ(list->openButton->enabled, 0);
}

TEST_F(SlotList, OpenSelectedRefusesOrStartsWithTheFlagCleared)
{
    CAreaSlotListWindow* list = OpenList();
    WaitForScan(list);
    struct {
        int32_t editorSlot, checkResult;
        int32_t text;
    } refusals[] = { { kPassword, 0, 114 }, { -1, 1, 116 }, { -1, 2, 117 }, { -1, 3, 118 } };
    SetAreaSlotCheck(TestSlotCheck);
    g_refusedSlot.store(kPassword);
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.text);
        ClickRow(list, kPassword);
        ASSERT_EQ(list->slotList->selectedRow, kPassword);
        SetEditorOpenSlot(r.editorSlot);
        g_checkResult.store(r.checkResult);
        list->OpenSelected();
        EXPECT_EQ(BoxText(), GetText(r.text));
        EXPECT_TRUE(host->started.empty());
        // The box is closed and 30 frames pass before the next attempt.
        list->messageBoxChild->Close();
        Frames(30);
    }
    SetEditorOpenSlot(-1);
    g_checkResult.store(0);
    list->OpenSelected();
    // The password was never passed, so the start is recorded as "4(none)". The list also leaves
    // its running phase.
    ASSERT_EQ(host->started, std::vector<std::string> { "4(none)" });
    EXPECT_NE(list->currentPhase, list->runningPhase);
    CAreaData after;
    ASSERT_EQ(after.LoadAreaData(kPassword), 1);
    // Flag bit 0 is cleared in the file on disk.
    EXPECT_EQ(after.flags & 1, 0);
}

TEST_F(SlotList, AFailedRewriteShowsABoxAndDoesNotStart)
{
    CAreaSlotListWindow* list = OpenList();
    WaitForScan(list);
    ClickRow(list, kDemo);
    // The fault hook returns false, so the rewrite before the start fails.
    SetSaveFaultHook([](const std::string&) { return false; });
    list->OpenSelected();
    SetSaveFaultHook(nullptr);
    EXPECT_TRUE(host->started.empty());
    EXPECT_FALSE(BoxText().empty());
    // After the failure the list stays in its running phase.
    EXPECT_EQ(list->currentPhase, list->runningPhase);
}

TEST_F(SlotList, ClicksAndRefreshesHammeredDoNotDeadlock)
{
    // The watchdog allows 300 seconds before it fails the test.
    Watchdog watchdog(std::chrono::seconds(300), "the slot list and its worker");
    for (int round = 0; round < 3; ++round) {
        CAreaSlotListWindow* list = OpenList();
        int frame = 0;
        // While the worker reads, the interface clicks rows, opens nothing and queues refreshes
        // on both sides of the worker's position.
        while (list->IsWorkerRunning() || frame < 40) {
            // Clicks rows 0 to 7 and queues refreshes for rows 0 to 7 and 92 to 99, so the
            // requests fall on both sides of wherever the worker is.
            ClickRow(list, frame % 8);
            list->QueueSlotRefresh(frame % 8);
            list->QueueSlotRefresh(99 - frame % 8);
            list->UpdateButtons();
            ++frame;
        }
        EXPECT_EQ(list->IsWorkerRunning(), false);
        list->Close();
        Frames(60);
        // Once the list has closed, the global pointer to it reads null.
        EXPECT_EQ(g_pAreaSlotListWindow, nullptr);
    }
}

} // namespace
