// The area change's displays as the console shows them: the game's area mode controller changes the
// place, its posts go through the frame and interface queues, and the info panel and the status
// block show the place, with an event world's field text and a stage field's short form.
#include "UiTestEnv.h"

#include "app/CallQueue.h"
#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaKindNames.h"
#include "area/AreaStore.h"
#include "area/AreaWord.h"
#include "area/WorldData.h"
#include "data/TextTable.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "ui/ProgramUiServices.h"
#include "ui/console/InfoPanel.h"

#include <gtest/gtest.h>

#include "support/BuildPaths.h"
#include "support/seams/AreaGameServicesBase.h"
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct OpenedInfoPanel : CInfoPanel {
    OpenedInfoPanel() { Open(); }
    ~OpenedInfoPanel() override { ReleaseControls(); }
};

class InfoPanelPlaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(texts.Load(std::string(BinaryDir()) + "/data/text.bin"), 1);
        g_pClientManager = &clients;
        g_pAreaModeCtrl = &modes;
        previousCheck = CAreaModeCtrl::integrityCheck;
        CAreaModeCtrl::integrityCheck = [] { return true; };
        g_pAreaCtrl = &area;
    }
    void TearDown() override
    {
        g_pAreaCtrl = nullptr;
        // The store goes back to a fresh area, as the tests that follow find it.
        GetAreaStore()->ReleaseAreas();
        GetAreaStore()->Reset();
        CAreaModeCtrl::integrityCheck = previousCheck;
        g_pAreaModeCtrl = nullptr;
        g_pClientManager = nullptr;
    }

    // The hosted area's one world, words 1, 2 and 3 of which the first sets the field type, as the
    // area controller's current world: an event world or not.
    void SetWorld(uint32_t eventFlag, int32_t fieldType)
    {
        GetAreaStore()->ReleaseAreas();
        GetAreaStore()->Reset();
        CAreaData& hosted = *GetAreaStore()->GetArea();
        hosted.Words().Clear();
        for (int32_t id = 1; id <= 3; ++id) {
            auto* word = new AreaWord;
            word->id = id;
            word->sortValue = static_cast<uint32_t>(id);
            word->text = std::string(1, static_cast<char>('a' + id - 1));
            if (id == 1)
                word->fieldType = fieldType;
            hosted.Words().AddWord(id - 1, word);
        }
        CWorldData* world = hosted.AddWorld(1, 2, 3);
        ASSERT_NE(world, nullptr);
        ASSERT_TRUE(world->IsPlayable());
        world->SetEventFlag(eventFlag);
        area.SelectWorld(1, 2, 3, true);
        ASSERT_EQ(area.GetCurrentWorld(), world);
    }
    // One change on the game's side, then the interface's frame: both queues drained.
    void Change(int32_t kind, int32_t field)
    {
        modes.ChangeArea(kind, -2, field, kind == 2 ? 0 : -1, kind == 2 ? 0 : -1, kind == 2 ? 0 : -1);
        frameQueue.Drain();
        uiQueue.Drain();
    }
    std::vector<int32_t> ShownLines() const
    {
        std::vector<int32_t> lines;
        for (int32_t line = 1; line <= 7; ++line)
            if (panel.LineShown(line))
                lines.push_back(line);
        return lines;
    }

    UiTestEnv env;
    CTextTable texts;
    CFrameCallQueue frameQueue;
    CUiCallQueue uiQueue;
    CProgramUiServices ui;
    OpenedInfoPanel panel;
    // Selecting a world asks the game for nothing this test looks at.
    ScopedAreaGameBase game;
    CClientManager clients;
    CAreaModeCtrl modes;
    CAreaCtrl area;
    std::function<bool()> previousCheck;
};

TEST_F(InfoPanelPlaces, AFieldShowsItsEventWorldAndAStageFieldItsShortForm)
{
    const int32_t kType = 2;
    struct Case {
        const char* name;
        uint32_t eventFlag;
        int32_t field; // 1-13 are the stages
        std::vector<int32_t> lines;
        int32_t placeText;
        int32_t stageFlag;
        std::string fieldText;
    };
    char eventText[64];
    std::snprintf(eventText, sizeof eventText, GetText(130), GetFieldTypeName(kType));
    const Case cases[] = {
        { "field", 0, 20, { 1, 3, 4, 5 }, 129, 0, GetFieldTypeName(kType) },
        { "event world's field", 1, 20, { 1, 3, 4, 5 }, 129, 0, eventText },
        { "stage field", 0, 3, { 1, 3 }, 128, 1, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWorld(c.eventFlag, kType);
        ASSERT_FALSE(HasFatalFailure());
        Change(0, -1); // each case comes from a town
        Change(1, c.field);
        EXPECT_EQ(ShownLines(), c.lines);
        EXPECT_STREQ(panel.placeText, GetText(c.placeText));
        if (!c.fieldText.empty()) {
            EXPECT_STREQ(panel.fieldText, c.fieldText.c_str());
        }
        EXPECT_EQ(GetAreaStore()->status.areaKind, 1);
        EXPECT_EQ(GetAreaStore()->status.stageFlag, c.stageFlag);
    }
    // A dungeon is never a stage field, whatever field the party came from.
    Change(2, 3);
    EXPECT_EQ(GetAreaStore()->status.stageFlag, 0);
    EXPECT_EQ(ShownLines(), (std::vector<int32_t> { 1, 3, 5, 6, 7 }));
}

} // namespace
