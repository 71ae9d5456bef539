// The load and save dialogs over a table of slot files: how each kind of file shows, what can be
// selected, loaded, saved over and deleted, and that no refusal or failure costs a saved file.
#include "EditorBench.h"
#include "../ui/Watchdog.h"

#include "data/CheckedFile.h"
#include "data/SystemSettings.h"
#include "editor/AreaSlotDialogs.h"
#include "ui/console/AreaSlotListWindow.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListView.h"
#include "ui/controls/MenuBar.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Kind = CAreaEditorWindow::Kind;

enum Fixture : int32_t { VALID = 1, TAMPERED = 2, READ_ONLY = 3, FOREIGN_DIGEST = 4, HOSTED = 5, MISSING = 6, FOREIGN_MAGIC = 9 };

// A checked file holding `body`, whose digest no slot of the system data records.
void WriteCheckedFile(const std::string& path, const std::string& body)
{
    CCheckedFile file;
    ASSERT_EQ(file.Open(path, 1), 1);
    file.Write(body.data(), static_cast<int32_t>(body.size()));
    ASSERT_EQ(file.Close(), 1);
}

// The load dialog's slot read, held at one slot until the test lets it go: the worker is then known
// to be in the middle of its scan.
struct HeldRead {
    static inline std::atomic<int32_t> holdAt { -1 };
    static inline std::atomic<bool> held { false };
    static inline std::atomic<bool> release { false };
    static inline std::atomic<int32_t> highest { -1 };

    static void Arm(int32_t slot)
    {
        held.store(false);
        release.store(false);
        highest.store(-1);
        holdAt.store(slot);
    }
    static int32_t Check(int32_t slot)
    {
        for (int32_t seen = highest.load(); slot > seen && !highest.compare_exchange_weak(seen, slot);) {
        }
        if (holdAt.load() == slot) {
            holdAt.store(-1);
            held.store(true);
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return CheckAreaSlotWritable(slot);
    }
};

class SlotDialogBench : public EditorBench {
protected:
    void SetUp() override
    {
        EditorBench::SetUp();
        if (HasFatalFailure())
            return;
        editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        LoadSlot(editor);
        // Eleven levels of 1 and one of 13: the mean shown is 2.
        std::fill(std::begin(editor->area->level), std::end(editor->area->level), 1);
        editor->area->level[4] = 13;
        editor->area->flags |= 1;
        for (int32_t slot : { VALID, TAMPERED, READ_ONLY, HOSTED })
            ASSERT_EQ(editor->area->SaveAreaData(slot), 1);
        fs::copy_file(GetAreaDataPath(VALID), GetAreaDataPath(FOREIGN_DIGEST), fs::copy_options::overwrite_existing);
        std::vector<char> bytes = ReadFile(GetAreaDataPath(TAMPERED));
        bytes.back() ^= 0x5A;
        std::ofstream(GetAreaDataPath(TAMPERED), std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ::chmod(GetAreaDataPath(READ_ONLY).c_str(), 0444);
        fs::remove(GetAreaDataPath(MISSING));
        WriteCheckedFile(GetAreaDataPath(FOREIGN_MAGIC), "AERAbody");
        SetHostedAreaSlot(-1);
        RefreshEditorSlotDialogs(-1, HOSTED);
    }
    void TearDown() override
    {
        HeldRead::release.store(true);
        SetAreaSlotCheck(nullptr);
        SetSaveFaultHook(nullptr);
        ::chmod(GetAreaDataPath(READ_ONLY).c_str(), 0644);
        SetHostedAreaSlot(-1);
        EditorBench::TearDown();
    }

    template <typename T>
    T* ScannedDialog()
    {
        RunFrames(30);
        auto* dialog = dynamic_cast<T*>(editor->dialogChild);
        if (dialog != nullptr)
            FramesUntil([&] { return !dialog->IsScanRunning(); });
        RunFrames(2);
        return dialog;
    }
    CAreaLoadDialog* OpenLoad()
    {
        editor->CloseArea();
        editor->OnControl(editor->openItem);
        return ScannedDialog<CAreaLoadDialog>();
    }
    CAreaSaveDialog* OpenSave()
    {
        editor->SetSlot(-1);
        editor->OnControl(editor->saveItem);
        return ScannedDialog<CAreaSaveDialog>();
    }
    void Select(CAreaSlotDialog* dialog, int32_t row)
    {
        dialog->slotList->selectedRow = row;
        dialog->OnControl(dialog->slotList);
    }
    // The dialog's box as "title|text|value" (answered with button `answer`), or "none".
    std::string DialogBox(CWindowBase* dialog, int32_t answer = -1)
    {
        RunFrames(3);
        auto* box = dynamic_cast<CMessageBox*>(dialog->messageBoxChild);
        if (box == nullptr)
            return "none";
        const std::string out = std::string(box->caption) + "|" + box->Text() + "|" + std::to_string(box->resultValue);
        if (answer >= 0) {
            box->OnControl(box->slots[answer]);
            RunFrames(20);
        }
        return out;
    }
    static std::string Date(const std::string& path)
    {
        struct stat st {};
        ::stat(path.c_str(), &st);
        struct tm local {};
        localtime_r(&st.st_mtime, &local);
        char text[64];
        std::snprintf(text, sizeof text, GetText(373), local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour, local.tm_min);
        return text;
    }

    // A new load dialog whose worker waits at `slot`.
    CAreaLoadDialog* LoadDialogHeldAt(int32_t slot)
    {
        HeldRead::Arm(slot);
        SetAreaSlotCheck(HeldRead::Check);
        editor->CloseArea();
        editor->OnControl(editor->openItem);
        FramesUntil([] { return HeldRead::held.load(); });
        RunFrames(2);
        return HeldRead::held.load() ? dynamic_cast<CAreaLoadDialog*>(editor->dialogChild) : nullptr;
    }
    void WaitForScanEnd(CAreaSlotDialog* dialog)
    {
        FramesUntil([&] { return !dialog->IsScanRunning(); });
        RunFrames(3);
    }

    CAreaEditorWindow* editor = nullptr;
};

TEST_F(SlotDialogBench, RowsShowEachKindOfSlotFileInBothDialogs)
{
    const std::string name = editor->area->GetName();
    struct Row {
        int32_t slot;
        std::string loadName;
        bool loadSelectable;
        int32_t loadState;
        std::string saveName;
        bool saveSelectable;
        int32_t saveState;
    };
    const Row rows[] = {
        { VALID, name, true, 2, name, true, 1 },
        { TAMPERED, GetText(371), false, 1, GetText(108), true, 1 },
        { FOREIGN_DIGEST, GetText(371), false, 1, GetText(108), true, 1 },
        { FOREIGN_MAGIC, GetText(371), false, 1, GetText(108), true, 1 },
        { READ_ONLY, GetText(372), false, 2, name, true, 1 },
        { HOSTED, GetText(172), false, 2, GetText(172), false, 1 },
        { MISSING, GetText(375), false, 0, GetText(375), true, 0 },
    };
    CAreaSaveDialog* save = OpenSave();
    ASSERT_NE(save, nullptr);
    for (const Row& r : rows) {
        EXPECT_EQ(save->names[r.slot], r.saveName) << r.slot;
        EXPECT_EQ(save->slotList->IsRowSelectable(r.slot) != 0, r.saveSelectable) << r.slot;
        EXPECT_EQ(save->slotStates[r.slot], r.saveState) << r.slot;
    }
    EXPECT_STREQ(save->dates[TAMPERED], Date(GetAreaDataPath(TAMPERED)).c_str()) << "an unreadable file keeps its date";
    // A read-only file is selectable for saving, and the save is refused before anything is written.
    const std::vector<char> before = ReadFile(GetAreaDataPath(READ_ONLY));
    Select(save, READ_ONLY);
    save->SaveSelected();
    EXPECT_EQ(DialogBox(save, 0), "" + std::string(GetText(113)) + "|" + GetText(259) + "|0");
    EXPECT_EQ(ReadFile(GetAreaDataPath(READ_ONLY)), before);
    save->OnControl(save->closeButton);
    RunFrames(30);

    CAreaLoadDialog* load = OpenLoad();
    ASSERT_NE(load, nullptr);
    for (const Row& r : rows) {
        EXPECT_EQ(load->names[r.slot], r.loadName) << r.slot;
        EXPECT_EQ(load->slotList->IsRowSelectable(r.slot) != 0, r.loadSelectable) << r.slot;
        EXPECT_EQ(load->slotStates[r.slot], r.loadState) << r.slot;
    }
    EXPECT_STREQ(load->levels[VALID], "2");
    EXPECT_STREQ(load->dates[VALID], Date(GetAreaDataPath(VALID)).c_str());
    EXPECT_STREQ(load->levels[TAMPERED], "");
    // Buttons: a selectable read row loads and deletes; no selection does neither.
    EXPECT_EQ(load->firstButton->enabled, 0);
    Select(load, VALID);
    EXPECT_EQ(load->firstButton->enabled, 1);
    EXPECT_EQ(load->deleteButton->enabled, 1);

    // The hosted slot moves: both rows are read again and the selected one loses its selection.
    RefreshEditorSlotDialogs(HOSTED, VALID);
    RunFrames(2);
    EXPECT_EQ(load->slotList->selectedRow, -1);
    EXPECT_EQ(load->firstButton->enabled, 0);
    EXPECT_STREQ(load->names[VALID], GetText(172));
    EXPECT_EQ(load->names[HOSTED], name);
}

TEST_F(SlotDialogBench, SaveIntoAnEmptySlotThenOverwriteAndAFailingWriteKeepsTheFile)
{
    editor->CloseArea();
    ASSERT_EQ(editor->NewAreaRecord(), 1);
    editor->area->SetName("Fresh");
    editor->area->SetComment("note");
    editor->area->SetOptionByte(3);
    CAreaSaveDialog* save = OpenSave();
    ASSERT_NE(save, nullptr);
    Select(save, 7);
    EXPECT_EQ(save->firstButton->enabled, 1);
    EXPECT_EQ(save->deleteButton->enabled, 0);
    save->OnControl(save->firstButton);
    EXPECT_EQ(DialogBox(save, 0), std::string(GetText(235)) + "|" + GetText(262) + "|3");
    RunFrames(30);
    EXPECT_EQ(editor->dialogChild, nullptr) << "closed on the acknowledgement";
    EXPECT_EQ(editor->saveSlot, 7);
    const std::vector<std::string> dump = DumpLines(GetAreaDataPath(7));
    auto has = [&](const std::string& part) {
        return std::any_of(dump.begin(), dump.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has("Fresh"));
    EXPECT_TRUE(has("note"));

    // Over an existing file: 419 first (the double click too); a failing write gives 246 and the
    // old file and its row stay.
    save = OpenSave();
    ASSERT_NE(save, nullptr);
    Select(save, 7);
    save->OnControlDoubleClick(save->slotList);
    EXPECT_EQ(DialogBox(save), std::string(GetText(247)) + "|" + GetText(419) + "|1");
    const std::vector<char> before = ReadFile(GetAreaDataPath(7));
    const std::string rowBefore = save->names[7];
    SetSaveFaultHook([](const std::string&) { return false; });
    DialogBox(save, 2);
    EXPECT_EQ(DialogBox(save, 0), std::string(GetText(113)) + "|" + GetText(246) + "|0");
    EXPECT_EQ(ReadFile(GetAreaDataPath(7)), before);
    EXPECT_EQ(save->names[7], rowBefore);
    ASSERT_NE(g_pAreaSaveDialog, nullptr) << "the dialog stays";
}

TEST_F(SlotDialogBench, DeleteRemovesOnlyTheAreaDataFileAndItsDigestsButNeverTheHostedSlot)
{
    ASSERT_EQ(editor->area->SaveAreakif(VALID), 1);
    CAreaLoadDialog* load = OpenLoad();
    ASSERT_NE(load, nullptr);
    Select(load, VALID);
    load->OnControl(load->deleteButton);
    EXPECT_EQ(DialogBox(load, 2), std::string(GetText(307)) + "|" + GetText(368) + "|0");
    EXPECT_FALSE(fs::exists(GetAreaDataPath(VALID)));
    EXPECT_TRUE(fs::exists(GetAreakifPath(VALID)));
    const uint8_t zero[16] = {};
    EXPECT_NE(GetSystemSettings().MatchAreaDataDigest(VALID, zero), 0);
    EXPECT_STREQ(load->names[VALID], GetText(375));

    // The hosted slot is refused.
    load->slotList->selectedRow = HOSTED;
    load->DeleteSelected();
    EXPECT_EQ(DialogBox(load, 0), std::string(GetText(113)) + "|" + GetText(369) + "|-1");
    EXPECT_TRUE(fs::exists(GetAreaDataPath(HOSTED)));
}

TEST_F(SlotDialogBench, LoadedSlotReachesTheEditorAndABodyThatDoesNotReadLeavesNoArea)
{
    CAreaLoadDialog* load = OpenLoad();
    ASSERT_NE(load, nullptr);
    Select(load, VALID);
    load->OnControlDoubleClick(load->slotList);
    RunFrames(30);
    ASSERT_NE(editor->area, nullptr);
    EXPECT_EQ(editor->saveSlot, VALID);
    EXPECT_EQ(editor->area->level[4], 13);
    EXPECT_EQ(editor->saveItem->enabled, 1);
    EXPECT_EQ(editor->dialogChild, nullptr);

    // A body that passes the file check but does not read: 249, no area to save.
    WriteCheckedFile(GetAreaDataPath(8), "AREAjunk");
    ASSERT_TRUE(IsAreaDataFileValid(8));
    load = OpenLoad();
    ASSERT_NE(load, nullptr);
    load->slotList->selectedRow = 8;
    load->LoadSelected();
    EXPECT_EQ(DialogBox(load, 0), std::string(GetText(113)) + "|" + GetText(249) + "|0");
    EXPECT_EQ(editor->area, nullptr);
    EXPECT_EQ(editor->saveItem->enabled, 0);
}

// Run under ThreadSanitizer: the worker reads while the interface draws, selects and opens boxes.
TEST_F(SlotDialogBench, SlowScanThreadsRescanTheHostedSlotAndStopWithinOneSlotOnClose)
{
    Watchdog watchdog(std::chrono::seconds(300), "the slot dialogs and their worker");
    CAreaLoadDialog* load = LoadDialogHeldAt(10);
    ASSERT_NE(load, nullptr);
    ASSERT_TRUE(load->IsScanRunning());
    Select(load, VALID);
    ASSERT_EQ(load->firstButton->enabled, 1);
    load->OnControl(load->deleteButton);
    RunFrames(3);
    ASSERT_NE(load->messageBoxChild, nullptr);

    // The server control window starts the selected slot while the worker is past it: the slot is
    // queued, and nothing changes on the interface until the worker has read it again.
    RefreshEditorSlotDialogs(-1, VALID);
    EXPECT_EQ(load->slotList->selectedRow, VALID);
    HeldRead::release.store(true);
    WaitForScanEnd(load);
    ASSERT_FALSE(load->IsScanRunning());
    RunFrames(30);
    EXPECT_STREQ(load->names[VALID], GetText(172));
    EXPECT_EQ(load->slotList->IsRowSelectable(VALID), 0);
    EXPECT_EQ(load->slotList->selectedRow, -1);
    EXPECT_EQ(load->firstButton->enabled, 0);
    EXPECT_EQ(load->messageBoxChild, nullptr) << "the delete question went with the selection";
    EXPECT_TRUE(fs::exists(GetAreaDataPath(VALID)));
    load->OnControl(load->closeButton);
    RunFrames(30);
    ASSERT_EQ(editor->dialogChild, nullptr);

    // Closed while the worker reads slot 20: it finishes that slot and reads no other.
    SetHostedAreaSlot(-1);
    load = LoadDialogHeldAt(20);
    ASSERT_NE(load, nullptr);
    // The read is let go once the dialog has asked its worker to stop (the dialog lives until the
    // worker is joined); the test gives up, with no frame run after that, if it never asks.
    std::atomic<bool> giveUp { false };
    std::thread releaser([load, &giveUp] {
        while (!load->rescan.StopRequested() && !giveUp.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        HeldRead::release.store(true);
    });
    load->OnControl(load->closeButton);
    FramesUntil([] { return g_pAreaLoadDialog == nullptr; });
    giveUp.store(true);
    releaser.join();
    EXPECT_EQ(g_pAreaLoadDialog, nullptr) << "the dialog went while its worker was mid-scan";
    EXPECT_EQ(HeldRead::highest.load(), 20) << "no slot read after the stop";
}

TEST_F(SlotDialogBench, CloseOfANeverSavedAreaWaitsOnTheSaveDialogAndClosesOnlyAfterASave)
{
    editor->CloseArea();
    ASSERT_EQ(editor->NewAreaRecord(), 1);
    editor->area->SetName("Unsaved");
    editor->OnCloseBox();
    EXPECT_EQ(Describe(), Expect(254, 248, Kind::KIND_CLOSE_NEVER_SAVED));
    Answer(2);
    CAreaSaveDialog* save = ScannedDialog<CAreaSaveDialog>();
    ASSERT_NE(save, nullptr);
    save->OnControl(save->closeButton);
    RunFrames(30);
    EXPECT_EQ(g_pAreaSaveDialog, nullptr);
    EXPECT_FALSE(EditorClosing()) << "the close button saves nothing";
    ASSERT_NE(editor->area, nullptr);
    EXPECT_EQ(editor->area->GetName(), "Unsaved");

    editor->OnCloseBox();
    EXPECT_EQ(Describe(), Expect(254, 248, Kind::KIND_CLOSE_NEVER_SAVED));
    Answer(2);
    save = ScannedDialog<CAreaSaveDialog>();
    ASSERT_NE(save, nullptr);
    Select(save, 7);
    save->OnControl(save->firstButton);
    RunFrames(5);
    EXPECT_FALSE(EditorClosing()) << "the result box comes first";
    EXPECT_EQ(DialogBox(save, 0), std::string(GetText(235)) + "|" + GetText(262) + "|3");
    RunFrames(30);
    EXPECT_TRUE(EditorClosing());
}

TEST_F(SlotDialogBench, DeleteFailuresAreReportedAndTheRowShowsTheSlotAsItIs)
{
    // The system data cannot be written: the file is gone, and 260 says its digests were not kept.
    CAreaSaveDialog* save = OpenSave();
    ASSERT_NE(save, nullptr);
    Select(save, TAMPERED);
    save->OnControl(save->deleteButton);
    SetSaveFaultHook([](const std::string&) { return false; });
    EXPECT_EQ(DialogBox(save, 2), std::string(GetText(307)) + "|" + GetText(368) + "|2");
    EXPECT_EQ(DialogBox(save, 0), std::string(GetText(113)) + "|" + GetText(260) + "|-1");
    SetSaveFaultHook(nullptr);
    EXPECT_FALSE(fs::exists(GetAreaDataPath(TAMPERED)));
    EXPECT_STREQ(save->names[TAMPERED], GetText(375));
    save->OnControl(save->closeButton);
    RunFrames(30);

    // The file cannot be removed (here a folder with something in it, which even the superuser
    // cannot remove that way): 259, and the row no longer offers an area there.
    CAreaLoadDialog* load = OpenLoad();
    ASSERT_NE(load, nullptr);
    Select(load, VALID);
    ASSERT_EQ(load->deleteButton->enabled, 1);
    fs::remove(GetAreaDataPath(VALID));
    fs::create_directory(GetAreaDataPath(VALID));
    std::ofstream(GetAreaDataPath(VALID) + "/inside") << "x";
    load->OnControl(load->deleteButton);
    EXPECT_EQ(DialogBox(load, 2), std::string(GetText(307)) + "|" + GetText(368) + "|0");
    EXPECT_EQ(DialogBox(load, 0), std::string(GetText(113)) + "|" + GetText(259) + "|-1");
    EXPECT_TRUE(fs::exists(GetAreaDataPath(VALID) + "/inside"));
    EXPECT_STREQ(load->names[VALID], GetText(375)) << "no area file there now";
    EXPECT_EQ(load->slotList->IsRowSelectable(VALID), 0);
    fs::remove_all(GetAreaDataPath(VALID));
}

} // namespace
