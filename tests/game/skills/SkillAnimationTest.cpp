// Weapon skills timed by their effect animation: the hits, SP losses and the hold of the target
// come at the frames the effect model's notes give, and the skill ends with its animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SkillNotes.h"
#include "game/skills/SkillInstance.h"
#include "game/skills/SkillRules.h"
#include "model/ModelFile.h"
#include "qms/Qms.h"
#include "units/CombatFixture.h"

namespace {

using units_test::CombatTest;

constexpr uint32_t kNoteEvent = 0x8005;

// The notes of every animation in a model description: frame -> note types.
struct Notes {
    std::map<int, std::vector<int>> byFrame;
    int lastFrame = 0;
};

std::map<std::string, Notes> ReadNotes(const std::string& description)
{
    std::map<std::string, Notes> out;
    std::istringstream lines(description);
    std::string line, animation;
    int frame = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "animation") {
            words >> animation;
            frame = 0;
        } else if (word == "frame") {
            words >> frame;
            out[animation].lastFrame = frame;
        } else if (word == "event") {
            std::string object, code;
            int type = 0;
            if ((words >> object >> code >> type) && std::stoul(code, nullptr, 16) == kNoteEvent)
                out[animation].byFrame[frame].push_back(type);
        }
    }
    return out;
}

// What the target took in one step of the skill.
struct Taken {
    int frame;
    int16_t kind;
    int16_t value;
};
std::vector<Taken>* g_taken = nullptr;
int g_frame = 0;

bool RecordEvent(CUnit& unit)
{
    if (g_taken != nullptr)
        g_taken->push_back({ g_frame, unit.lastEvent.kind, unit.lastEvent.values[0] });
    return true;
}

class SkillAnimationTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        member.member.clientId = 1;
        ActivatePlayer();
        description = SkillNoteModelDescription();
        notes = ReadNotes(description);
        std::string named = description;
        named.replace(named.find("$NAME"), 5, "xnote");
        std::string error;
        ASSERT_TRUE(qms::WriteQms(named, bytes, error)) << error;
        model = std::make_unique<CModelFile>();
        model->Stream()->InitOverMemory(bytes.data(), bytes.size());
        model->Parse();
        ASSERT_EQ(FindSkillEffectModel(), model.get());
        enemy.eventHandler = RecordEvent;
        g_taken = &taken;
    }
    void TearDown() override
    {
        g_taken = nullptr;
        DeleteAllSkillInstances();
        model.reset();
        CombatTest::TearDown();
    }
    ActionRecord Action(int32_t id, int32_t mode)
    {
        const uint16_t ids[] = { 7 };
        ActionRecord out;
        BuildActionRecord(kTargetTypeEnemy, 1, ids, kTargetTypePlayer, 1, id, mode, 4321, out);
        FillActionRandomStates(out);
        return out;
    }

    std::string description;
    std::map<std::string, Notes> notes;
    std::vector<uint8_t> bytes;
    std::unique_ptr<CModelFile> model;
    std::vector<Taken> taken;
};

TEST_F(SkillAnimationTest, HitsSpLossAndHoldFollowTheNotes)
{
    struct Case {
        int32_t id;
        int32_t mode;
        bool animated;
    } cases[] = {
        { 6, kSkillModeOwn, true }, // two hits
        { 7, kSkillModeOwn, true }, // three
        { 8, kSkillModeOwn, true }, // four
        { 11, kSkillModeOwn, true }, // four, keeps running when the target falls
        // Replayed for another machine: no animation, so no hits; the skill runs out.
        { 6, kSkillModeRelayed, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "skill " << c.id << " mode " << c.mode);
        taken.clear();
        player.sp = 100;
        enemy.hp = enemy.maxHp;
        const SkillRecord& record = *GetSkillRecord(c.id);
        ASSERT_NE(record.animation, nullptr);
        const Notes& own = notes.at(std::string("ANM_") + record.animation);

        CSkillInstance* instance = StartSkillFromAction(Action(c.id, c.mode));
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->effect != nullptr, c.animated);
        std::vector<bool> held;
        int ended = -1;
        for (g_frame = 0; g_frame < 500 && ended < 0; ++g_frame) {
            enemy.status.mark = 0;
            if (instance->Step() != 0)
                ended = g_frame;
            held.push_back(enemy.status.mark != 0);
        }
        DeleteAllSkillInstances();

        // A note at animation frame n lands in the step that brings the animation to frame n,
        // which is the skill's frame n - 1.
        std::vector<Taken> expected;
        int holdOff = -1;
        for (const auto& [at, types] : own.byFrame)
            for (int type : types) {
                if (type == 1 || type == 3)
                    expected.push_back({ at - 1, kEventDamage, 0 });
                else if (type == 2 || type == 4)
                    expected.push_back({ at - 1, static_cast<int16_t>(type), 1 });
                else if (type == 6)
                    holdOff = at - 1;
            }
        if (!c.animated) {
            EXPECT_TRUE(taken.empty());
            EXPECT_EQ(ended, 450);
            continue;
        }
        ASSERT_EQ(taken.size(), expected.size());
        int hits = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(taken[i].frame, expected[i].frame);
            EXPECT_EQ(taken[i].kind, expected[i].kind);
            // A hit carries its rolled damage (-1 for a miss); an SP loss takes 1.
            if (expected[i].kind == kEventDamage)
                ++hits;
            else
                EXPECT_EQ(taken[i].value, 1);
        }
        EXPECT_EQ(hits, record.hits);
        // The target is held every frame up to the hold-off note and not after it.
        ASSERT_GT(holdOff, 0);
        for (int f = 0; f < static_cast<int>(held.size()); ++f)
            EXPECT_EQ(held[f], f < holdOff) << "frame " << f;
        // The skill ends with the animation's last frame, and frees its user.
        EXPECT_EQ(ended, own.lastFrame - 1);
        EXPECT_EQ(player.actionId, 0);
    }
}

TEST_F(SkillAnimationTest, HoldReachesTheTargetsGroupOrTheUnitsAroundTheAimPoint)
{
    // Two more enemies: one within 500 of the target, one far off; the player stands apart.
    StatBlock nearBlock, farBlock;
    CUnit nearby, faraway;
    nearby.SetEnemyRecord(enemyRecord, nearBlock);
    faraway.SetEnemyRecord(enemyRecord, farBlock);
    nearby.idByte = 8;
    faraway.idByte = 9;
    enemy.position[0] = 10000.0f;
    enemy.position[1] = 10000.0f;
    std::copy_n(enemy.position, 4, nearby.position);
    std::copy_n(enemy.position, 4, faraway.position);
    nearby.position[0] += 300.0f;
    faraway.position[0] += 3000.0f;
    RegisterUnit(&nearby);
    RegisterUnit(&faraway);
    auto heldAfterStep = [&](CSkillInstance* instance) {
        for (CUnit* unit : std::initializer_list<CUnit*>{ &player, &enemy, &nearby, &faraway })
            unit->status.mark = 0;
        instance->Step();
        return std::vector<bool>{ player.status.mark != 0, enemy.status.mark != 0, nearby.status.mark != 0,
                                  faraway.status.mark != 0 };
    };

    // A spell with a radius of 500: the target and its group within reach of it.
    ASSERT_EQ(GetSkillRecord(194)->radius, 500.0f);
    CSkillInstance* spell = StartSkillFromAction(Action(194, kSkillModeRelayed));
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(heldAfterStep(spell), (std::vector<bool>{ false, true, true, false }));
    DeleteAllSkillInstances();

    // A weapon skill whose target is gone holds the units standing at the aim point.
    nearby.position[0] = enemy.position[0];
    CSkillInstance* blow = StartSkillFromAction(Action(6, kSkillModeOwn));
    ASSERT_NE(blow, nullptr);
    ASSERT_NE(blow->effect, nullptr);
    EXPECT_EQ(heldAfterStep(blow), (std::vector<bool>{ false, true, true, false }));
    UnregisterUnit(&enemy);
    EXPECT_EQ(heldAfterStep(blow), (std::vector<bool>{ false, false, true, false }));
    EXPECT_EQ(blow->target, nullptr);
    EXPECT_EQ(blow->Result(), 0) << "the animation goes on";
    DeleteAllSkillInstances();
    RegisterUnit(&enemy);
    UnregisterUnit(&nearby);
    UnregisterUnit(&faraway);
}

} // namespace
