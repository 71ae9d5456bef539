// The operator program in process with two scripted players over loopback: the party is moved to a
// field of the demo area and enemies of several families are placed near Ann. Over the enemy-control
// family the players hear each enemy take Ann as its target (344), its positions (315) as it closes
// in or keeps its family's distance, its attacks on her with a seed (316), and, once Ann walks out
// of their sight, the enemies letting her go (345). Enemies with a keep range placed close to Ann
// circle below it or, as their family's base variant, flee from her for a while.
#include "FieldRoad.h"

#include "client/EnemyControlCodec.h"
#include "client/EnemyItemCodec.h"
#include "client/PlayerControlCodec.h"
#include "game/enemies/EnemyFamilies.h"
#include "game/records/GameRecords.h"
#include "game/units/UnitKind.h"

#include "app/Angle.h"
#include "game/enemies/Enemy.h"

#include <cmath>
#include <map>
#include <set>

namespace operator_e2e {
namespace {

// Enemies of different families that stand alone as their family's base variant, weakest record of
// each family first; at most `n`.
std::vector<int32_t> LoneEnemiesOfFamilies(size_t n)
{
    std::vector<int32_t> ids;
    std::set<int32_t> families;
    for (int32_t id = 0; id < CActorManager::kEnemyIdCount && ids.size() < n; ++id) {
        const EnemyRecord* r = GetEnemyRecord(id);
        int32_t family = -1, variant = -1;
        if (r == nullptr || r->unitKind == kUnitKindLinkedEnemy || !IsFamilyBaseVariant(id) || r->groupSize != 1
            || !IdToFamily(id, &family, &variant) || !families.insert(family).second)
            continue;
        ids.push_back(id);
    }
    return ids;
}

class EnemyRoad : public FieldRoad {
protected:
    // The enemy-control messages are kept.
    void Keep(size_t member, const peers::ClientMessage& message) override
    {
        if (message.family == peers::kEnemyControlFamily)
            control[member].push_back(message.body);
    }
    // Ann and Bob in the field; from here on the test reads their links itself. Their keys.
    std::vector<uint8_t> EnterParty()
    {
        std::vector<uint8_t> keys = EnterField({ "Ann", "Bob" });
        TakeOverClients();
        control.resize(members.size());
        return keys;
    }

    // What member `i` heard of one code since message `from`, decoded.
    std::vector<peers::EnemyTarget> Targets(size_t i, size_t from = 0) const
    {
        std::vector<peers::EnemyTarget> out;
        for (size_t k = from; k < control[i].size(); ++k) {
            std::vector<peers::EnemyTarget> got;
            if (peers::DecodeEnemyTargets(control[i][k], got))
                out.insert(out.end(), got.begin(), got.end());
        }
        return out;
    }
    std::vector<peers::EnemyPosition> Positions(size_t i, size_t from = 0) const
    {
        std::vector<peers::EnemyPosition> out;
        for (size_t k = from; k < control[i].size(); ++k) {
            std::vector<peers::EnemyPosition> got;
            if (peers::DecodeEnemyPositions(control[i][k], got))
                out.insert(out.end(), got.begin(), got.end());
        }
        return out;
    }
    std::vector<peers::EnemyAction> Actions(size_t i, size_t from = 0) const
    {
        std::vector<peers::EnemyAction> out;
        for (size_t k = from; k < control[i].size(); ++k) {
            std::vector<peers::EnemyAction> got;
            if (peers::DecodeEnemyActions(control[i][k], got))
                out.insert(out.end(), got.begin(), got.end());
        }
        return out;
    }
    std::set<uint8_t> Released(size_t i, size_t from = 0) const
    {
        std::set<uint8_t> out;
        for (size_t k = from; k < control[i].size(); ++k) {
            std::vector<uint8_t> ids;
            if (peers::DecodeEnemyIdList(control[i][k], peers::kEcCodeNoTargets, ids))
                out.insert(ids.begin(), ids.end());
        }
        return out;
    }

    // For a failure: how many messages of each code member `i` heard, and the targets reported.
    std::string Summary(size_t i) const
    {
        std::map<int16_t, int> codes;
        for (const peers::Bytes& body : control[i])
            ++codes[BodyCode(body)];
        std::string s = "codes:";
        for (const auto& [code, n] : codes)
            s += " " + std::to_string(code) + "x" + std::to_string(n);
        s += "; targets:";
        for (const peers::EnemyTarget& t : Targets(i))
            s += " " + std::to_string(t.id) + ">" + std::to_string(t.targetType) + "/" + std::to_string(t.targetId);
        return s;
    }

    // Bob walks far off, so that Ann (standing at `at`) is the only player the enemies see.
    bool BobStandsFarOff(uint8_t bob, const float at[3])
    {
        if (!members[1]->client.Send(peers::kPlayerControlFamily,
                                     peers::EncodeMove(at[0] - 20000.0f, at[1], at[2], 0.0f, 0, 100, 10)))
            return false;
        float where[3] = {};
        return Heed([&] { return PlayerPosition(bob, where) && where[0] < at[0] - 10000.0f; });
    }

    std::string ActionSummary(size_t i) const
    {
        std::string s = "; actions:";
        for (const peers::EnemyAction& a : Actions(i)) {
            s += " " + std::to_string(a.id) + "k" + std::to_string(a.kind) + "[";
            for (uint8_t t : a.targets)
                s += std::to_string(t) + ",";
            s += "]";
        }
        return s;
    }

    std::vector<std::vector<peers::Bytes>> control;
};

TEST_F(EnemyRoad, PlacedEnemiesTargetChaseAndAttackAPlayerAndLetHerGoOutOfSight)
{
    const std::vector<uint8_t> keys = EnterParty();
    ASSERT_EQ(keys.size(), 2u);
    const uint8_t ann = keys[0];

    float at[3] = {};
    ASSERT_TRUE(PlayerPosition(ann, at));
    ASSERT_TRUE(BobStandsFarOff(keys[1], at));

    // Each enemy on its own side of Ann, well inside its sight and outside its reach.
    const std::vector<int32_t> types = LoneEnemiesOfFamilies(4);
    ASSERT_GE(types.size(), 3u);
    struct Placed {
        int32_t type;
        uint8_t id;
        float distance;
        float sight;
    };
    std::vector<Placed> placed;
    ASSERT_TRUE(OnGame([&] {
        for (size_t k = 0; k < types.size(); ++k) {
            const EnemyAiBlock& ai = GetEnemyRecord(types[k])->ai;
            const float distance = std::min(700.0f, ai.sightRange / 2);
            const float angle = static_cast<float>(k) * 6.2831853f / static_cast<float>(types.size());
            const float where[3] = { at[0] + distance * std::cos(angle), at[1] + distance * std::sin(angle), at[2] };
            if (CActor* enemy = SpawnFieldEnemy(types[k], where))
                placed.push_back({ types[k], enemy->idByte, distance, ai.sightRange });
        }
    }));
    ASSERT_EQ(placed.size(), types.size());

    // Every enemy reports Ann as its target to both players.
    auto targetsAnn = [&](size_t member, uint8_t id) {
        for (const peers::EnemyTarget& t : Targets(member))
            if (t.id == id && t.targetId == ann)
                return true;
        return false;
    };
    ASSERT_TRUE(Heed([&] {
        for (const Placed& p : placed)
            if (!targetsAnn(0, p.id) || !targetsAnn(1, p.id))
                return false;
        return true;
    })) << "not every enemy took Ann (" << int(ann) << ") as its target; " << Summary(0);

    // They move (315) and, within a few seconds, attack with Ann among the targets and a seed.
    auto attackedAnn = [&](uint8_t id) {
        for (const peers::EnemyAction& a : Actions(1))
            if (a.id == id && a.kind == 6 && std::count(a.targets.begin(), a.targets.end(), ann) == 1)
                return true;
        return false;
    };
    Heed([&] {
        return std::all_of(placed.begin(), placed.end(), [&](const Placed& p) { return attackedAnn(p.id); });
    }, 20000);
    size_t attackers = 0;
    std::set<uint32_t> seeds;
    for (const peers::EnemyAction& a : Actions(1))
        if (a.kind == 6 && std::count(a.targets.begin(), a.targets.end(), ann) == 1)
            seeds.insert(a.seed);
    for (const Placed& p : placed)
        attackers += attackedAnn(p.id) ? 1 : 0;
    EXPECT_GE(attackers, 1u) << "no enemy attacked Ann; " << Summary(1) << ActionSummary(1);
    EXPECT_GE(seeds.size(), std::min<size_t>(attackers, 2)) << "the attacks carry one seed each";
    // Both players hear every action, in the same order. One drain can find a message already in
    // Bob's link and not yet in Ann's, so Ann's side is awaited up to what Bob heard.
    const std::vector<peers::EnemyAction> heardByBob = Actions(1);
    Heed([&] { return Actions(0).size() >= heardByBob.size(); });
    const std::vector<peers::EnemyAction> heardByAnn = Actions(0);
    ASSERT_GE(heardByAnn.size(), heardByBob.size()) << "Ann missed actions Bob heard";
    EXPECT_TRUE(std::equal(heardByBob.begin(), heardByBob.end(), heardByAnn.begin()))
        << "both players hear every action in the same order";

    // Each enemy's reported distance to Ann: the nearest it came against where it stood.
    const std::vector<peers::EnemyPosition> moves = Positions(0);
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.type);
        float nearest = 1e9f;
        size_t reports = 0;
        for (const peers::EnemyPosition& m : moves)
            if (m.id == p.id) {
                ++reports;
                nearest = std::min(nearest, std::hypot(m.x - at[0], m.y - at[1]));
            }
        EXPECT_GT(reports, 0u) << "no position of enemy " << int(p.id);
        EXPECT_LT(nearest, p.distance - 100.0f) << "enemy " << int(p.id) << " never closed in";
    }

    // Ann walks beyond every enemy's sight: they let her go, and Bob hears it too.
    float sight = 0.0f;
    for (const Placed& p : placed)
        sight = std::max(sight, p.sight);
    const size_t mark0 = control[0].size(), mark1 = control[1].size();
    const float away[3] = { at[0] + sight + 3000.0f, at[1], at[2] };
    ASSERT_TRUE(members[0]->client.Send(peers::kPlayerControlFamily, peers::EncodeMove(away[0], away[1], away[2], 0.0f, 0, 100, 10)));
    EXPECT_TRUE(Heed([&] {
        const std::set<uint8_t> heard0 = Released(0, mark0), heard1 = Released(1, mark1);
        for (const Placed& p : placed)
            if (!heard0.contains(p.id) || !heard1.contains(p.id))
                return false;
        return true;
    })) << "not every enemy let Ann go";
}

// How a placed enemy keeps its distance once it has Ann as its target, and where it stands: 500
// from Ann at that bearing (degrees from the +x axis towards +y).
enum class Keeps { kCircles, kFlees };
struct KeepCase {
    int32_t type;
    Keeps keeps;
    float bearing;
};
// Ranks above 0 of E3 (through the standard keep-distance) and E4 (through its own circling table)
// circle at their keep range of 900; the base variant of EW (keep range 1200) flees for 60 frames
// and then decides. All are level 1 or 2, walk, and start with an attack cooldown of 32 frames or
// more, so each keeps its distance before its first attack. A new enemy faces heading 0 (towards
// -y): they all stand below Ann, so that none first walks through her while it turns.
constexpr KeepCase kKeepCases[] = {
    { 26, Keeps::kCircles, -40.0f },
    { 40, Keeps::kCircles, -140.0f },
    { 283, Keeps::kFlees, -90.0f },
};

// One game frame of a placed enemy as the game thread saw it.
struct KeepFrame {
    int16_t aiState = 0;
    int16_t framesInState = 0;
    bool targetsAnn = false;
    float distance = 0; // to Ann, as the enemy measures it (bodies' radii off)
    float facing = 0;
    float bearing = 0; // of the enemy seen from Ann
};

// The frames of the enemy's first keep-distance stretch with Ann as its target; `ended` tells
// whether the enemy left the state after it. Frames between the samples may go unseen (a loaded
// machine): a frame count that starts again marks a new stretch.
std::vector<KeepFrame> FirstKeeping(const std::vector<KeepFrame>& frames, bool* ended = nullptr)
{
    std::vector<KeepFrame> out;
    bool over = false;
    for (const KeepFrame& f : frames) {
        const bool keeping = f.aiState == CEnemy::kAiKeepDistance && f.targetsAnn;
        if (keeping && (out.empty() || f.framesInState >= out.back().framesInState)) {
            out.push_back(f);
        } else if (!out.empty()) {
            over = true;
            break;
        }
    }
    if (ended != nullptr)
        *ended = over;
    return out;
}

// The largest turn of an angle away from its first value, in radians.
float Swing(const std::vector<KeepFrame>& frames, float KeepFrame::*angle)
{
    float most = 0.0f;
    for (const KeepFrame& f : frames)
        most = std::max(most, std::fabs(AngleDifference(f.*angle, frames.front().*angle)));
    return most;
}

// For a failure: each frame as state/frames in it:distance@facing/bearing.
std::string Trace(const std::vector<KeepFrame>& frames)
{
    std::string s;
    for (const KeepFrame& f : frames) {
        char entry[64];
        std::snprintf(entry, sizeof entry, " %d/%d:%.0f@%.2f/%.2f", f.aiState, f.framesInState, f.distance, f.facing,
                      f.bearing);
        s += entry;
    }
    return s;
}

TEST_F(EnemyRoad, KeepRangeEnemiesCircleOrFleeAsTheirFamiliesDo)
{
    const std::vector<uint8_t> keys = EnterParty();
    ASSERT_EQ(keys.size(), 2u);
    const uint8_t ann = keys[0];
    float at[3] = {};
    ASSERT_TRUE(PlayerPosition(ann, at));
    ASSERT_TRUE(BobStandsFarOff(keys[1], at));

    // Each well inside its keep range, where the table puts it.
    struct Placed {
        KeepCase what;
        uint8_t id;
        float keep;
        std::vector<KeepFrame> frames;
    };
    std::vector<Placed> placed;
    ASSERT_TRUE(OnGame([&] {
        for (const KeepCase& c : kKeepCases) {
            int32_t family = -1, variant = -1;
            const EnemyRecord* r = GetEnemyRecord(c.type);
            if (r == nullptr || !IdToFamily(c.type, &family, &variant) || r->ai.keepRange <= 0.0f
                || (variant == 0) != (c.keeps == Keeps::kFlees))
                continue;
            const float angle = c.bearing * kAnglePi / 180.0f;
            const float where[3] = { at[0] + 500.0f * std::cos(angle), at[1] + 500.0f * std::sin(angle), at[2] };
            if (CActor* enemy = SpawnFieldEnemy(c.type, where))
                placed.push_back({ c, enemy->idByte, r->ai.keepRange, {} });
        }
    }));
    ASSERT_EQ(placed.size(), std::size(kKeepCases)) << "an enemy of the table could not be placed as it says";

    // Frame after frame on the game thread until every enemy ended its first stretch of keeping
    // its distance.
    auto enough = [&] {
        return std::all_of(placed.begin(), placed.end(), [](const Placed& p) {
            bool ended = false;
            FirstKeeping(p.frames, &ended);
            return ended;
        });
    };
    for (int n = 0; n < 1000 && !enough(); ++n) {
        ASSERT_TRUE(OnGame([&] {
            CPlayer* player = GetClientManager().FindActivePlayer(ann);
            for (Placed& p : placed) {
                auto* enemy = dynamic_cast<CEnemy*>(TheActorManager().FindEnemyById(p.id));
                if (enemy == nullptr)
                    continue;
                KeepFrame f;
                f.aiState = enemy->aiState;
                f.framesInState = enemy->framesInState;
                f.targetsAnn = player != nullptr && enemy->HasTarget() && enemy->target == player->unit;
                f.distance = enemy->distanceToTarget;
                f.facing = enemy->Facing();
                f.bearing = std::atan2(enemy->position[1] - at[1], enemy->position[0] - at[0]);
                p.frames.push_back(f);
            }
        }));
        Drain();
    }

    for (const Placed& p : placed) {
        SCOPED_TRACE("enemy type " + std::to_string(p.what.type) + Trace(p.frames));
        bool ended = false;
        const std::vector<KeepFrame> keeping = FirstKeeping(p.frames, &ended);
        ASSERT_TRUE(ended) << "it never kept its distance, or never stopped";
        ASSERT_GE(keeping.size(), 2u);
        if (p.what.keeps == Keeps::kCircles) {
            // It circles until its cooldown lets it attack: for 20 frames and more it stays
            // within a band below its keep range, neither closing in nor running off, and it
            // does not back straight off: its heading turns, or it goes round Ann, or both.
            EXPECT_GE(keeping.back().framesInState, 20);
            for (const KeepFrame& f : keeping) {
                EXPECT_GE(f.distance, 0.3f * p.keep) << "frame " << f.framesInState;
                EXPECT_LE(f.distance, p.keep) << "frame " << f.framesInState;
            }
            EXPECT_GT(std::max(Swing(keeping, &KeepFrame::facing), Swing(keeping, &KeepFrame::bearing)), 0.1f)
                << "it backed straight off";
        } else {
            // It flees: its distance grows frame by frame until, 60 frames on at the most, it
            // stops fleeing.
            for (size_t k = 1; k < keeping.size(); ++k)
                EXPECT_GE(keeping[k].distance, keeping[k - 1].distance - 5.0f) << "frame " << keeping[k].framesInState;
            EXPECT_GT(keeping.back().distance - keeping.front().distance, 0.2f * p.keep) << "it did not get away";
            EXPECT_LE(keeping.back().framesInState, 62);
        }
    }
    // The players heard them move.
    std::set<uint8_t> moved;
    for (const peers::EnemyPosition& m : Positions(0))
        moved.insert(m.id);
    for (const Placed& p : placed)
        EXPECT_TRUE(moved.contains(p.id)) << "no position of enemy " << int(p.id);
}

} // namespace
} // namespace operator_e2e
