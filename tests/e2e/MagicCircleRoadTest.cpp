// The operator program in process with a scripted player over loopback in a field of the demo area
// whose spawn points carry enemy choices the author gave them. Every spawn point becomes a magic
// circle holding its choices, the info panel's count line totals the circles, and the circle the
// player walks up to releases exactly its chosen world enemies, member by member, as the party
// hears it in the release record.
#include "FieldRoad.h"
#include "PartyMoveSteps.h"

#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/FieldLayout.h"
#include "area/FieldObject.h"
#include "area/WorldData.h"
#include "client/EntryObjectCodec.h"
#include "client/PlayerControlCodec.h"
#include "data/TextTable.h"
#include "game/objects/PlacedPortal.h"
#include "game/records/GameRecords.h"
#include "ui/console/InfoPanel.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

namespace operator_e2e {
namespace {

// The author's choices, by the spawn point's place in the layout's scan (indices into the world's
// three enemies).
const std::vector<std::vector<int32_t>> kAuthored = { { 2, 0 }, { 1 }, { 0, 1, 2 }, { 2, 2, 1, 0 } };

using Cell = std::pair<int32_t, int32_t>;

// A circle as the actor manager holds it.
struct HeldCircle {
    uint8_t id = 0;
    float x = 0, y = 0;
    std::vector<int32_t> choices;
};

class MagicCircleRoad : public FieldRoad {
protected:
    // The first world's spawn points get the author's choices, saved in slot 0 before the area
    // opens; the choices by cell.
    std::map<Cell, std::vector<int32_t>> AuthorChoices()
    {
        std::map<Cell, std::vector<int32_t>> points;
        CAreaData area;
        EXPECT_EQ(area.LoadAreaData(0), 1) << area.GetLoadFailure();
        CFieldLayout* field = area.Worlds().empty() ? nullptr : area.Worlds().front()->Field();
        if (field == nullptr)
            return points;
        for (int32_t i = 0; i < kLayoutCells; ++i)
            for (int32_t j = 0; j < kLayoutCells; ++j)
                if (auto* point = dynamic_cast<CFieldSpawnPoint*>(field->AnchorAt(i, j))) {
                    point->choices = kAuthored[points.size() % kAuthored.size()];
                    points[{ i, j }] = point->choices;
                }
        EXPECT_EQ(area.SaveAreaData(0), 1);
        return points;
    }

    // The party of one player goes from the town into the first world's field by its own script.
    void GoToFirstWorld(Member& member)
    {
        CAreaData area;
        ASSERT_EQ(area.LoadAreaData(0), 1);
        peers::WorldWords words;
        ASSERT_TRUE(party_move::WordsOfWorld(area, *area.Worlds().front(), *member.game, words));
        ASSERT_TRUE(member.game->ChooseWorld(words));
        const size_t mark = member.game->Mark();
        ASSERT_TRUE(member.game->GoToWorld());
        ASSERT_TRUE(Until([&] {
            return member.game->Received(peers::kFieldFamily, peers::kFdStepEnd, mark);
        })) << "the party did not arrive in the field";
    }
};

TEST_F(MagicCircleRoad, EachCircleHoldsItsAuthoredChoicesAndReleasesThoseEnemies)
{
    const std::map<Cell, std::vector<int32_t>> authored = AuthorChoices();
    ASSERT_GE(authored.size(), 2u) << "the demo field has too few spawn points to tell circles apart";
    OpenDemoArea();
    ASSERT_FALSE(HasFatalFailure());
    Member& ann = Join("Ann");
    const uint8_t key = static_cast<uint8_t>(ann.game->Join().clientId);
    GoToFirstWorld(ann);
    ASSERT_FALSE(HasFatalFailure());

    // The world's three enemies and the circles the field made.
    int32_t enemies[3] = { -1, -1, -1 };
    int32_t topLevel = -1;
    std::vector<HeldCircle> circles;
    ASSERT_TRUE(OnGame([&] {
        const CWorldData* world = g_pAreaCtrl->GetCurrentWorld();
        if (world == nullptr)
            return;
        world->GetEnemyIds(enemies, 0, 0);
        topLevel = g_pAreaCtrl->GetTopEnemyLevel();
        for (CActor* a = TheActorManager().Portals().head; a != nullptr; a = a->listNext) {
            const auto* circle = dynamic_cast<const CPlacedPortal*>(a);
            if (circle == nullptr)
                continue;
            HeldCircle held { a->idByte, a->position[0], a->position[1], {} };
            for (int32_t k = 0; k < circle->ChoiceCount(); ++k)
                held.choices.push_back(circle->Choice(k));
            circles.push_back(held);
        }
    }));
    int32_t strongest = 0;
    for (int32_t e : enemies) {
        ASSERT_NE(GetEnemyRecord(e), nullptr) << "the world has no enemy " << e;
        strongest = std::max<int32_t>(strongest, GetEnemyRecord(e)->level);
    }
    EXPECT_EQ(topLevel, strongest) << "the area's top enemy level is its strongest enemy's";

    // One circle on every spawn point's cell, holding that point's choices.
    ASSERT_EQ(circles.size(), authored.size());
    for (const HeldCircle& c : circles) {
        const Cell cell { static_cast<int32_t>(c.x / 1200.0f), static_cast<int32_t>(c.y / 1200.0f) };
        auto it = authored.find(cell);
        ASSERT_NE(it, authored.end()) << "a circle at " << c.x << ", " << c.y << " stands on no spawn point";
        EXPECT_EQ(c.choices, it->second) << "circle " << int(c.id);
    }

    // The info panel totals the circles; none has opened, so all of them are still listed.
    const int32_t total = static_cast<int32_t>(circles.size());
    char expected[32];
    std::snprintf(expected, sizeof expected, GetText(132), total, total);
    EXPECT_TRUE(Until([&] {
        return g_pInfoPanel != nullptr && g_pInfoPanel->total == total
            && std::string(g_pInfoPanel->countText) == expected;
    })) << "total "
        << (g_pInfoPanel ? g_pInfoPanel->total : -2) << ", count line \""
        << (g_pInfoPanel ? g_pInfoPanel->countText : "") << "\"";

    // Ann walks up to the circle with the most choices.
    const HeldCircle* target = &circles[0];
    for (const HeldCircle& c : circles)
        if (c.choices.size() > target->choices.size())
            target = &c;
    float at[3] = {};
    ASSERT_TRUE(PlayerPosition(key, at));
    ASSERT_TRUE(
        ann.game->SendControl(peers::EncodeMove(target->x + 1000.0f, target->y, at[2], 0.0f, 0, 100, 10)));

    peers::ObjectRecord release;
    bool heard = false;
    ASSERT_TRUE(Until([&] {
        for (const peers::ObjectRecord& r : ann.game->ObjectRecords())
            if (r.source == target->id) {
                release = r;
                heard = true;
            }
        return heard;
    })) << "circle "
        << int(target->id) << " released nothing Ann heard";

    // Member i is the world enemy of choice i.
    EXPECT_EQ(release.kind, 2) << "the circle released enemies";
    std::vector<int32_t> released, chosen;
    for (const peers::ObjectRecordItem& item : release.items)
        released.push_back(item.word);
    for (int32_t choice : target->choices)
        chosen.push_back(enemies[choice]);
    EXPECT_EQ(released, chosen);
}

} // namespace
} // namespace operator_e2e
