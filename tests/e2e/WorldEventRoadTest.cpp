// The operator program in process with the real area editor on the demo area: saving the area rolls
// the timed world event, whose chance follows the strongest of the world's three enemies (2 per
// mille a level up to 47). A draw one below that chance puts the event on the world and into the
// save file; a draw at the chance leaves the world as it was.
#include "EditorViewerRoad.h"

#include "area/WorldEvents.h"
#include "game/records/GameRecords.h"
#include "platform/CRand.h"

#include <algorithm>

namespace operator_e2e {
namespace {

constexpr int32_t kSaveQuestionText = 248;
constexpr int32_t kSavedText = 262;
constexpr int32_t kYes = 2;
constexpr uint32_t kRollTime = 10000000;

// The per-mille chance of a timed event on the world, from its enemies' records; 0 where no event
// may come.
int32_t EventChance(const CWorldData& world)
{
    if (!world.IsPlayable() || world.Id1() == 131 || world.EventFlag() != 0)
        return 0;
    int32_t ids[3] = { -1, -1, -1 };
    world.GetEnemyIds(ids, 0, 0);
    int32_t top = 0;
    for (int32_t id : ids)
        if (const EnemyRecord* r = GetEnemyRecord(id))
            top = std::max<int32_t>(top, r->level);
    const int32_t type = world.Settings().fieldType;
    if (top >= 48)
        return type == 5 || type == 6 ? 8 * top - 392 : 0;
    return type != 11 ? 2 * top : 0;
}

// A seed under which the roll picks world `index` and then draws `draw` out of 1000.
uint32_t SeedFor(int32_t index, int32_t draw)
{
    for (uint32_t seed = 1; seed < 50000000u; ++seed) {
        plat::srand(seed);
        if (plat::rand() % 100 == index && plat::rand() % 1000 == draw)
            return seed;
    }
    return 0;
}

class WorldEventRoad : public EditorViewerRoad {
protected:
    // The operator saves the area into its slot; the roll draws from `seed`. The saved box's text.
    std::string SaveWith(uint32_t seed)
    {
        // The rolls read a clock of their own, well past the first two minutes, so the fixture's
        // stepped clock may pass its wrap without a roll being refused.
        TheWorldEventState() = {};
        SetWorldEventClock([] { return kRollTime; });
        editor->OnControl(editor->saveItem);
        Frames(2);
        EXPECT_EQ(EditorBox(), BoxOf(247, kSaveQuestionText, CAreaEditorWindow::KIND_SAVE));
        plat::srand(seed);
        AnswerEditorBox(kYes);
        auto* box = dynamic_cast<CMessageBox*>(editor->messageBoxChild);
        const std::string text = box != nullptr ? box->Text() : "";
        if (box != nullptr)
            AnswerEditorBox(0);
        SetWorldEventClock(nullptr);
        return text;
    }

    static uint32_t SavedEventFlag(size_t index)
    {
        CAreaData saved;
        EXPECT_EQ(saved.LoadAreaData(0), 1) << saved.GetLoadFailure();
        return index < saved.Worlds().size() ? saved.Worlds()[index]->EventFlag() : 99;
    }
};

TEST_F(WorldEventRoad, TheSaveRollsAnEventAtTheChanceOfTheWorldsStrongestEnemy)
{
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());
    LoadAndSelect([](CWorldData&) { return true; }, 0);
    ASSERT_FALSE(HasFatalFailure());

    // The first world a roll can reach whose enemies give it a chance.
    const std::vector<CWorldData*>& worlds = editor->area->Worlds();
    int32_t index = -1, chance = 0;
    for (size_t i = 0; i < worlds.size() && i < 100 && index < 0; ++i)
        if ((chance = EventChance(*worlds[i])) > 0)
            index = static_cast<int32_t>(i);
    ASSERT_GE(index, 0) << "no world of the demo area can take an event";
    const uint32_t hit = SeedFor(index, chance - 1), miss = SeedFor(index, chance);
    ASSERT_NE(hit, 0u);
    ASSERT_NE(miss, 0u);

    // A draw at the chance misses: the world and its saved copy stay without an event.
    EXPECT_EQ(SaveWith(miss), GetText(kSavedText));
    EXPECT_EQ(worlds[static_cast<size_t>(index)]->EventFlag(), 0u);
    EXPECT_EQ(SavedEventFlag(static_cast<size_t>(index)), 0u);

    // One below it hits: the saved box names the world, whose event is in force in the file.
    EXPECT_NE(SaveWith(hit), GetText(kSavedText));
    EXPECT_EQ(worlds[static_cast<size_t>(index)]->EventFlag(), 1u);
    EXPECT_EQ(SavedEventFlag(static_cast<size_t>(index)), 1u);
}

} // namespace
} // namespace operator_e2e
