// Saving the edited area to its slot: the refusals in their order with the slot's files untouched,
// a failing write that leaves the old file, the ranking boards and the event roll as they were,
// and the result box of a save that started an event.
#include "EditorBench.h"

#include "../areactl/AreaCtrlDoubles.h"

#include "area/AreaStore.h"
#include "area/RankingList.h"
#include "area/WorldEvents.h"
#include "data/CheckedFile.h"
#include "editor/AreaSlotDialogs.h"
#include "platform/CRand.h"
#include "ui/console/AreaSlotListWindow.h"
#include "ui/controls/ListView.h"
#include "ui/controls/MenuBar.h"
#include "ui/console/ServerControlWindow.h"

#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Enemies of level 40: a low-level world, whose event chance is 2 x 40 in 1000 per roll.
class LevelledGame : public areactl_test::FakeGame {
public:
    int32_t GetEnemyLevel(int32_t) override { return 40; }
};

class SaveBench : public EditorBench {
protected:
    void SetUp() override
    {
        EditorBench::SetUp();
        if (HasFatalFailure())
            return;
        editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        LoadSlot(editor);
        g_pAreaGameServices = &levels;
        SetWorldEventClock([] { return 1000000u; });
        ResetEventRoll();
    }
    void TearDown() override
    {
        SetSaveFaultHook(nullptr);
        SetWorldEventClock(nullptr);
        EditorBench::TearDown();
        g_pAreaGameServices = nullptr;
    }
    static void ResetEventRoll()
    {
        TheWorldEventState() = {};
    }
    // The bytes and modification times of the slot's files.
    std::string Snapshot(const std::string& folder = "save")
    {
        std::string out;
        for (const auto& entry : fs::directory_iterator(dir.File(folder))) {
            struct stat st {};
            ::stat(entry.path().c_str(), &st);
            const std::vector<char> bytes = ReadFile(entry.path().string());
            out += entry.path().filename().string() + ":" + std::to_string(st.st_mtim.tv_sec) + "."
                + std::to_string(st.st_mtim.tv_nsec) + ":" + std::string(bytes.begin(), bytes.end()) + "\n";
        }
        return out;
    }
    // A seed under which the next event roll over this slot's area (plus the extra world) hits.
    static uint32_t FindEventSeed(int32_t extraId2, int32_t extraId3)
    {
        CAreaData probe;
        probe.Reset();
        if (probe.LoadAreaData(0) != 1)
            return 0;
        if (extraId2 >= 0)
            probe.AddWorld(131, extraId2, extraId3);
        for (uint32_t seed = 1; seed < 200000; ++seed) {
            ResetEventRoll();
            plat::srand(seed);
            if (RollWorldEvent(probe) >= 0) {
                ResetEventRoll();
                return seed;
            }
        }
        return 0;
    }

    CAreaEditorWindow* editor = nullptr;
    LevelledGame levels;
};

TEST_F(SaveBench, RefusalsComeInOrderAndTouchNothing)
{
    const size_t worlds = editor->area->Worlds().size();
    g_pAreaSelectPanel->SelectWorld(editor->area->Worlds()[0]);
    editor->DeleteSelectedWorld();
    // Every refusal at once, then taken away one by one.
    CServerControlWindow* control = CreateServerControlWindow();
    control->areaSlot = 0;
    fs::permissions(dir.File("save/AreaData00.dat"), fs::perms::owner_read | fs::perms::group_read);
    {
        std::fstream system(dir.File("system.dat"), std::ios::in | std::ios::out | std::ios::binary);
        system.seekp(20);
        system.put('\x5A');
    }
    const std::string before = Snapshot();
    for (int32_t text : { 257, 259, 260 }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(editor->SaveToSlot(0), 0);
        EXPECT_EQ(Describe(), Expect(113, text, 0));
        Answer(0);
        if (text == 257)
            control->areaSlot = -1;
        if (text == 259)
            fs::permissions(dir.File("save/AreaData00.dat"), fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(editor->saveSlot, 0);
    EXPECT_EQ(editor->area->Worlds().size(), worlds - 1);

    // A save folder that is a plain file comes before the file checks.
    fs::rename(dir.File("save"), dir.File("kept"));
    std::ofstream(dir.File("save")) << "x";
    EXPECT_EQ(editor->SaveToSlot(0), 0);
    EXPECT_EQ(Describe(), Expect(113, 258, 0));
    Answer(0);
    EXPECT_EQ(Snapshot("kept"), before);
    control->Close();
}

// The console's slot list, when it is open, reads the saved slot again; without it saving still works.
TEST_F(SaveBench, SavedSlotIsReadAgainByAnOpenSlotList)
{
    ASSERT_EQ(g_pAreaSlotListWindow, nullptr);
    editor->area->SetName("Before");
    ASSERT_EQ(editor->SaveToSlot(0), 1);
    EXPECT_STREQ(Box()->caption, GetText(235));
    Answer(0);

    CServerControlWindow* control = CreateServerControlWindow();
    control->OnControl(control->openAreaItem);
    RunFrames(2);
    CAreaSlotListWindow* list = g_pAreaSlotListWindow;
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !list->IsWorkerRunning(); }));
    ASSERT_STREQ(list->GetEntry(0).name, "Before");

    editor->area->SetName("After");
    ASSERT_EQ(editor->SaveToSlot(0), 1);
    Answer(0);
    EXPECT_STREQ(list->GetEntry(0).name, "After");
    control->Close();
}

TEST_F(SaveBench, FailedWriteKeepsTheFileTheBoardsAndNoEvent)
{
    CAreaData* area = editor->area;
    // A timed world the editor just made, with its ranking board: a save would drop the board.
    const int32_t id2 = area->Worlds()[0]->Id2(), id3 = area->Worlds()[0]->Id3();
    ASSERT_NE(area->AddWorld(131, id2, id3), nullptr);
    area->Rankings().Add(new CRankingBoard(id2, id3));
    const uint32_t seed = FindEventSeed(id2, id3);
    ASSERT_NE(seed, 0u) << "no seed rolls an event over the fixture area";
    const std::string before = Snapshot();

    SetSaveFaultHook([](const std::string&) { return false; }); // the disk is full
    plat::srand(seed);
    EXPECT_EQ(editor->SaveToSlot(0), 0);
    EXPECT_EQ(Describe(), Expect(113, 246, 0));
    Answer(0);
    EXPECT_EQ(Snapshot(), before) << "the old file stays byte for byte";
    EXPECT_NE(area->Rankings().Find(id2, id3), nullptr) << "the board is back";
    for (CWorldData* world : area->Worlds())
        EXPECT_EQ(world->EventFlag(), 0u) << "the rolled event is withdrawn";
    EXPECT_FALSE(EditorClosing());

    // The same save on a working disk drops the board and reports the event with its words.
    SetSaveFaultHook(nullptr);
    ResetEventRoll();
    plat::srand(seed);
    EXPECT_EQ(editor->SaveToSlot(0), 1);
    EXPECT_EQ(area->Rankings().Find(id2, id3), nullptr);
    CWorldData* eventWorld = nullptr;
    for (CWorldData* world : area->Worlds())
        if (world->EventFlag() != 0)
            eventWorld = world;
    ASSERT_NE(eventWorld, nullptr);
    const std::string words = area->FindWorldWord(0, eventWorld->Id1())->text
        + area->FindWorldWord(1, eventWorld->Id2())->text + area->FindWorldWord(2, eventWorld->Id3())->text;
    const std::string text = Box()->Text();
    EXPECT_EQ(std::string(Box()->caption), GetText(235));
    EXPECT_NE(text.find(words), std::string::npos) << text;
    Answer(0);
}

TEST_F(SaveBench, UnwritableSaveFolderFailsWithTheOldFileKept)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into a read-only folder";
    const std::string before = Snapshot();
    g_pAreaSelectPanel->SelectWorld(editor->area->Worlds()[0]);
    editor->DeleteSelectedWorld();
    fs::permissions(dir.File("save"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
                                          | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(editor->SaveToSlot(0), 0);
    EXPECT_EQ(Describe(), Expect(113, 246, 0));
    Answer(0);
    fs::permissions(dir.File("save"), fs::perms::owner_all);
    EXPECT_EQ(Snapshot(), before);
}

// The save dialog's save reports an event it started with the world's words, then closes.
TEST_F(SaveBench, SaveDialogReportsTheEventItsSaveStarted)
{
    const uint32_t seed = FindEventSeed(-1, -1);
    ASSERT_NE(seed, 0u) << "no seed rolls an event over the fixture area";
    editor->SetSlot(-1);
    editor->OnControl(editor->saveItem);
    RunFrames(30);
    auto* save = dynamic_cast<CAreaSaveDialog*>(editor->dialogChild);
    ASSERT_NE(save, nullptr);
    WaitUntil([&] { return !save->IsScanRunning(); });
    RunFrames(2);
    save->slotList->selectedRow = 7;
    save->OnControl(save->slotList);
    plat::srand(seed);
    save->OnControl(save->firstButton);
    RunFrames(3);
    CWorldData* eventWorld = nullptr;
    for (CWorldData* world : editor->area->Worlds())
        if (world->EventFlag() != 0)
            eventWorld = world;
    ASSERT_NE(eventWorld, nullptr);
    auto* box = dynamic_cast<CMessageBox*>(save->messageBoxChild);
    ASSERT_NE(box, nullptr);
    CAreaData* area = editor->area;
    const std::string words = area->FindWorldWord(0, eventWorld->Id1())->text
        + area->FindWorldWord(1, eventWorld->Id2())->text + area->FindWorldWord(2, eventWorld->Id3())->text;
    EXPECT_STREQ(box->caption, GetText(235));
    EXPECT_NE(box->Text().find(words), std::string::npos) << box->Text();
    EXPECT_NE(box->Text(), GetText(262));
    EXPECT_EQ(editor->saveSlot, 7);
    box->OnControl(box->slots[0]);
    RunFrames(30);
    EXPECT_EQ(editor->dialogChild, nullptr) << "closed on the acknowledgement";
}

} // namespace
