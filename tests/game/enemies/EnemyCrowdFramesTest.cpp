// A crowd of 256 enemies of every family around three players, with walls to bump into, run for 200
// frames through the actor manager. The digest of every enemy's place, headings, speed, states and
// flags after each frame, and the random draw that follows, was recorded from the plain per-unit
// walks (every collider, every registered unit, each call on its own); the shortcuts in the frame
// must leave all of it bit for bit as it was.
#include "EnemyFixture.h"
#include "TestWall.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <random>

#include "game/actors/ActorManager.h"
#include "game/enemies/EnemyCrowd.h"
#include "game/enemies/EnemyFamilies.h"
#include "game/records/GameRecords.h"
#include "game/units/UnitKind.h"
#include "model/Collision.h"
#include "model/CollisionMesh.h"

namespace enemy_test {
namespace {


// Family after family, each family's variants in turn; linked enemies (which live only as a group)
// left out.
std::vector<int32_t> CrowdTypes(size_t n)
{
    std::vector<std::vector<int32_t>> byFamily(kEnemyFamilyCount);
    for (int32_t id = 0; id < CActorManager::kEnemyIdCount; ++id) {
        int32_t family = -1, variant = -1;
        const EnemyRecord* r = GetEnemyRecord(id);
        if (r != nullptr && r->unitKind != kUnitKindLinkedEnemy && IdToFamily(id, &family, &variant))
            byFamily[static_cast<size_t>(family)].push_back(id);
    }
    std::vector<int32_t> types;
    for (size_t k = 0; types.size() < n && k < n * kEnemyFamilyCount; ++k) {
        const auto& ids = byFamily[k % kEnemyFamilyCount];
        if (!ids.empty())
            types.push_back(ids[(k / kEnemyFamilyCount) % ids.size()]);
    }
    return types;
}

CActor* MakeEnemy(const ActorSpawnRecord& record)
{
    return CreateEnemyFromRecord(record);
}

class Digest {
public:
    template <typename T>
    void Add(T value)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) {
            hash ^= b;
            hash *= 0x100000001B3ull;
        }
    }
    uint64_t hash = 0xCBF29CE484222325ull;
};

class EnemyCrowdTest : public EnemyTest {
protected:
    void TearDown() override
    {
        manager.reset();
        EnemyTest::TearDown();
    }
    std::unique_ptr<CActorManager> manager;
};

TEST_F(EnemyCrowdTest, TwoHundredFramesOfAFullCrowdMatchThePlainWalks)
{
    manager = std::make_unique<CActorManager>();
    manager->SetEnemyMaker(&MakeEnemy);
    manager->SetLocation(1, 3, 0, 0);
    const float centre[2] = { 20000.0f, 20000.0f };
    AddPlayer(centre[0], centre[1]);
    AddPlayer(centre[0] + 600.0f, centre[1] - 200.0f);
    AddPlayer(centre[0] - 300.0f, centre[1] + 700.0f);
    TestWall east(centre[0] + 1500.0f, centre[1] - 4000.0f, centre[1] + 4000.0f);
    TestWall west(centre[0] - 1100.0f, centre[1] - 500.0f, centre[1] + 2500.0f);

    const std::vector<int32_t> types = CrowdTypes(256);
    ASSERT_EQ(types.size(), 256u);
    for (size_t k = 0; k < types.size(); ++k) {
        // Rings of 400 to 3000 around the party, a golden angle apart.
        const float radius = 400.0f + static_cast<float>(k % 14) * 200.0f;
        const float angle = static_cast<float>(k) * 2.3999632f;
        ActorSpawnRecord r = SpawnAt(types[k], centre[0] + radius * std::cos(angle),
            centre[1] + radius * std::sin(angle));
        r.groundSnap = 0;
        r.location[0] = 1;
        r.location[1] = 3;
        r.location[2] = 0;
        r.location[3] = 0;
        ASSERT_NE(manager->SpawnEnemy(r), nullptr) << "type " << types[k];
    }

    Digest digest;
    int32_t moved = 0, attacking = 0, blocked = 0, crowded = 0;
    for (int frame = 0; frame < 200; ++frame) {
        entry->ClearFrameBatches();
        manager->UpdateAll();
        ASSERT_EQ(CCollider::CountUnreportedMoves(), 0u) << "frame " << frame;
        for (CActor* a = manager->Enemies().head; a != nullptr; a = a->listNext) {
            auto* e = dynamic_cast<CEnemy*>(a);
            ASSERT_NE(e, nullptr);
            digest.Add(e->idByte);
            for (int i = 0; i < 3; ++i) {
                digest.Add(e->position[i]);
                digest.Add(e->orientation[i]);
            }
            digest.Add(e->MoveHeading());
            digest.Add(e->speed);
            digest.Add(e->speedFactor);
            digest.Add(e->aiState);
            digest.Add(e->state);
            digest.Add(e->hp);
            digest.Add(e->enemyFlags);
            digest.Add(e->blockedFrames);
            moved += e->speed != 0.0f ? 1 : 0;
            attacking += e->aiState == CEnemy::kAiAttack ? 1 : 0;
            blocked += e->blockedFrames > 0 ? 1 : 0;
            crowded += (e->enemyFlags & CEnemy::kCrowded) != 0 ? 1 : 0;
        }
    }
    digest.Add(MtRandom());
    // The scene does what it is for: the crowd moves, bumps and attacks.
    EXPECT_GT(moved, 256 * 50);
    EXPECT_GT(attacking, 0);
    EXPECT_GT(blocked, 256);
    EXPECT_GT(crowded, 256 * 100);
    EXPECT_LT(crowded, 256 * 200) << "some enemies are not crowded";
    EXPECT_EQ(manager->Enemies().count, 256);
    EXPECT_EQ(digest.hash, 0x6F7655F50DCFA005ull);
}

TEST_F(EnemyTest, TheCrowdTestAnswersAsTheFullCount)
{
    // Players and enemies over the whole wrapping world, some across its edges from each other.
    std::mt19937 random(77u);
    std::uniform_real_distribution<float> place(0.0f, 48000.0f), near(-2500.0f, 2500.0f);
    CPlayerUnit& a = AddPlayer(100.0f, 200.0f);
    CPlayerUnit& b = AddPlayer(47900.0f, 24000.0f);
    std::vector<CEnemy*> enemies;
    for (int i = 0; i < 120; ++i) {
        const float x = i % 3 == 0 ? place(random) : std::fmod(100.0f + near(random) + 48000.0f, 48000.0f);
        const float y = i % 3 == 0 ? place(random) : std::fmod(200.0f + near(random) + 48000.0f, 48000.0f);
        CEnemy& e = Spawn(1 + i % 40, x, y);
        e.state = static_cast<int16_t>(i % 4);
        enemies.push_back(&e);
    }
    std::uniform_real_distribution<float> reach(0.0f, 4000.0f);
    int32_t yes = 0, no = 0;
    for (int k = 0; k < 400; ++k) {
        CPlayerUnit& p = k % 2 == 0 ? a : b;
        float r = reach(random);
        if (k % 4 == 1) {
            // Exactly some enemy's distance, or one step either side of it: the strict bound.
            r = enemies[static_cast<size_t>(k) % enemies.size()]->GetWrappedDistance(p.position);
            r = k % 12 == 1 ? r : std::nextafter(r, k % 12 == 5 ? 0.0f : 1.0e9f);
        }
        const int32_t limit = k % 12;
        const bool expected = CountUnitsNear(&p, kUnitKindEnemiesAndBoss, r, kSearchAnyState) > limit;
        ASSERT_EQ(MoreEnemiesNear(p, r, limit), expected) << "reach " << r << " limit " << limit;
        (expected ? yes : no) += 1;
    }
    EXPECT_GT(yes, 50);
    EXPECT_GT(no, 50);
}

TEST_F(EnemyTest, TheCrowdBoundIsStrictAtEveryDistance)
{
    // One enemy and limit 0: the answer is whether its own distance is below the reach, taken at
    // that distance and one step either side, where a squared bound would round the wrong way.
    std::mt19937 random(5u);
    std::uniform_real_distribution<float> offset(-6000.0f, 6000.0f);
    CPlayerUnit& p = AddPlayer(24000.0f, 24000.0f);
    CEnemy& e = Spawn(1, 24000.0f, 24000.0f);
    int32_t differs = 0;
    for (int k = 0; k < 3000; ++k) {
        e.position[0] = 24000.0f + offset(random);
        e.position[1] = 24000.0f + offset(random);
        const float d = e.GetWrappedDistance(p.position);
        for (const float r : { d, std::nextafter(d, 0.0f), std::nextafter(d, 1.0e9f) }) {
            const bool near = d < r;
            ASSERT_EQ(MoreEnemiesNear(p, r, 0), near) << "distance " << d << " reach " << r;
            const float dx = e.position[0] - 24000.0f, dy = e.position[1] - 24000.0f;
            differs += near != (dx * dx + dy * dy < r * r) ? 1 : 0;
        }
    }
    // The places do reach the cases where the plain squared test would answer otherwise.
    EXPECT_GT(differs, 0);
}

} // namespace
} // namespace enemy_test
