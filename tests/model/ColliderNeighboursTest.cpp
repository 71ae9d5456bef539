// Probing from gathered neighbours gives the answer of the walk over every collider, bit for bit,
// whatever the colliders' places (tracked on the grid or not, far out, not finite) and whether the
// probe stays inside the gathered region or not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "model/ColliderList.h"
#include "model/Collision.h"

namespace {

struct Answer {
    uint32_t result;
    plat::Vec4 push;
    uint32_t mask;
};

bool SameBits(const Answer& a, const Answer& b)
{
    return a.result == b.result && a.mask == b.mask && std::memcmp(&a.push, &b.push, sizeof a.push) == 0;
}

class ColliderNeighboursTest : public ::testing::Test {
protected:
    // A crowd around the origin, with a few colliders far out, on the grid's edge or not finite.
    void MakeCrowd(size_t n)
    {
        std::uniform_real_distribution<float> place(-3000.0f, 3000.0f), height(-200.0f, 200.0f), size(0.0f, 250.0f);
        const float odd[] = { 1.0e12f, -2.0e9f, std::numeric_limits<float>::quiet_NaN(),
            std::numeric_limits<float>::infinity(), 255.999f, -256.0f };
        for (size_t i = 0; i < n; ++i) {
            auto c = std::make_unique<CCollider>();
            c->meshMask = 0;
            c->groupBits = 1u << (i % 3);
            c->collideWith = i % 7 == 0 ? 0x3u : 0xFFFFFFFFu;
            c->radius = size(random);
            c->position = { place(random), place(random), height(random), 1.0f };
            if (i % 23 == 5)
                c->position.x = odd[(i / 23) % std::size(odd)];
            if (i % 2 == 0)
                c->Track();
            c->Register();
            crowd.push_back(std::move(c));
        }
    }

    static Answer Full(CCollider& c)
    {
        const uint32_t r = c.Resolve();
        return { r, c.pushOut, ColliderHitMask() };
    }
    static Answer Near(CCollider& c, const CColliderNeighbours& near)
    {
        const uint32_t r = c.Resolve(near);
        return { r, c.pushOut, ColliderHitMask() };
    }

    std::mt19937 random { 20240607u };
    std::vector<std::unique_ptr<CCollider>> crowd;
};

TEST_F(ColliderNeighboursTest, ProbesNearAndFarMatchTheFullWalk)
{
    MakeCrowd(300);
    std::uniform_real_distribution<float> step(-300.0f, 300.0f), unit(0.0f, 1.0f);
    std::uniform_int_distribution<size_t> pick(0, crowd.size() - 1);
    CColliderNeighbours near;
    int32_t pushed = 0, covered = 0, outside = 0;
    for (int round = 0; round < 400; ++round) {
        CCollider& self = *crowd[pick(random)];
        const plat::Vec4 home = self.position;
        const float homeRadius = self.radius;
        const float reach = homeRadius + 400.0f * unit(random);
        near.Gather(self, home, reach);
        for (int probe = 0; probe < 6; ++probe) {
            self.position = { home.x + step(random), home.y + step(random), home.z + step(random) * 0.2f, 1.0f };
            self.radius = homeRadius * (0.5f + unit(random));
            covered += near.Covers(self) ? 1 : 0;
            outside += near.Covers(self) ? 0 : 1;
            const Answer fast = Near(self, near);
            const Answer full = Full(self);
            ASSERT_TRUE(SameBits(fast, full)) << "round " << round << " probe " << probe;
            pushed += (full.result & 1u) != 0 ? 1 : 0;
        }
        // The owner reports where it ends; a tracked one moves on the grid.
        self.position = { home.x + step(random), home.y + step(random), home.z, 1.0f };
        self.radius = homeRadius;
        self.Moved();
    }
    EXPECT_EQ(CCollider::CountUnreportedMoves(), 0u);
    // Both ways of probing were taken, and the crowd pushed.
    EXPECT_GT(covered, 200);
    EXPECT_GT(outside, 200);
    EXPECT_GT(pushed, 100);
}

TEST_F(ColliderNeighboursTest, ChangesOfTheListVoidTheGatherAndUnreportedMovesShow)
{
    MakeCrowd(40);
    CCollider& self = *crowd[0];
    self.position = { 0.0f, 0.0f, 0.0f, 1.0f };
    self.radius = 50.0f;
    self.collideWith = 0xFFFFFFFFu;
    self.Moved();
    CColliderNeighbours near;
    near.Gather(self, self.position, 400.0f);
    EXPECT_TRUE(near.Covers(self));
    EXPECT_FALSE(near.Covers(*crowd[1])) << "neighbours serve only their owner";

    // A collider that joins right on top of the owner after the gather still pushes it.
    CCollider joiner;
    joiner.radius = 40.0f;
    joiner.groupBits = 0x80u;
    joiner.Track();
    joiner.Register();
    EXPECT_FALSE(near.Covers(self));
    Answer fast = Near(self, near);
    EXPECT_TRUE(SameBits(fast, Full(self)));
    EXPECT_NE(fast.mask & 0x80u, 0u);

    // A tracked collider moved without a report is counted until it reports.
    crowd[2]->Track();
    crowd[2]->position.x += 5000.0f;
    EXPECT_EQ(CCollider::CountUnreportedMoves(), 1u);
    crowd[2]->Moved();
    EXPECT_EQ(CCollider::CountUnreportedMoves(), 0u);
    // Gathered after the report, it is found at its new place.
    self.position = crowd[2]->position;
    self.Moved();
    near.Gather(self, self.position, 300.0f);
    fast = Near(self, near);
    EXPECT_TRUE(SameBits(fast, Full(self)));
    EXPECT_NE(fast.result & 1u, 0u);
    joiner.Unregister();
}

TEST(ColliderNeighbours, AColliderJustTouchingTheRegionsEdgeIsKept)
{
    // The probe's sphere reaches the edge of the region; the other one touches it from outside.
    CCollider self, edge;
    self.meshMask = edge.meshMask = 0;
    edge.groupBits = 1u;
    edge.radius = 50.0f;
    edge.position = { 350.0f, 0.0f, 0.0f, 1.0f };
    edge.Track();
    edge.Register();
    self.radius = 100.0f;
    self.Register();
    CColliderNeighbours near;
    near.Gather(self, self.position, 300.0f);
    self.position = { 200.0f, 0.0f, 0.0f, 1.0f };
    ASSERT_TRUE(near.Covers(self));
    EXPECT_EQ(self.Resolve(near), 1u);
    EXPECT_EQ(self.Resolve(), 1u);
}

// Each step changes the list or a place the way an owner does; afterwards every collider probing
// from its gathered neighbours answers as the walk over every collider, and the gather keeps list
// order. Tracked movers report, untracked ones do not.
TEST(ColliderNeighbours, JoinsLeavesMovesAndEdgesKeepTheGatherExact)
{
    constexpr size_t kCount = 12;
    std::vector<std::unique_ptr<CCollider>> all;
    for (size_t i = 0; i < kCount; ++i) {
        auto c = std::make_unique<CCollider>();
        c->meshMask = 0;
        c->groupBits = 1u;
        c->radius = 40.0f + float(i) * 5.0f;
        c->position = { float(i % 4) * 70.0f, float(i / 4) * 70.0f, 0.0f, 1.0f };
        if (i % 3 != 2)
            c->Track();
        c->Register();
        all.push_back(std::move(c));
    }
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Step {
        const char* what;
        size_t who;
        int op; // 0 move to (x, y, z), 1 radius x, 2 leave, 3 join, 4 track
        float x, y, z;
    };
    const Step steps[] = {
        { "tracked moves within its cell", 0, 0, 10.0f, 5.0f, 0.0f },
        { "tracked moves up only", 1, 0, 70.0f, 0.0f, 90.0f },
        { "tracked moves far off and back next to another", 4, 0, 9000.0f, -9000.0f, 0.0f },
        { "", 4, 0, 150.0f, 80.0f, 0.0f },
        { "untracked moves without a report", 2, 0, 20.0f, 20.0f, 0.0f },
        { "a collider in the middle leaves", 5, 2, 0, 0, 0 },
        { "the first leaves", 0, 2, 0, 0, 0 },
        { "it joins again, last in the list", 0, 3, 0, 0, 0 },
        { "a tracked one grows", 3, 1, 4.0f, 0, 0 },
        { "and shrinks below its old size", 3, 1, 0.1f, 0, 0 },
        { "a radius of zero", 6, 1, 0.0f, 0, 0 },
        { "an infinite radius", 7, 1, inf, 0, 0 },
        { "back to finite", 7, 1, 0.0f, 0, 0 },
        { "a place that is not a number", 9, 0, nan, 0.0f, 0.0f },
        { "a height that is not a number", 10, 0, 100.0f, 100.0f, nan },
        { "and finite again", 9, 0, 60.0f, 60.0f, 0.0f },
        { "an untracked one becomes tracked while registered", 8, 4, 0, 0, 0 },
        { "then moves with reports", 8, 0, -30.0f, 130.0f, 0.0f },
        { "a far and negative place", 11, 0, -1.0e12f, -3.0e9f, 0.0f },
        { "right on top of another", 11, 0, 60.0f, 60.0f, 0.0f },
    };
    CColliderNeighbours near;
    for (const Step& s : steps) {
        CCollider& c = *all[s.who];
        switch (s.op) {
        case 0:
            c.position = { s.x, s.y, s.z, 1.0f };
            break;
        case 1:
            c.radius = s.x == 0.0f ? 0.0f : (std::isinf(s.x) ? s.x : c.radius * s.x);
            break;
        case 2:
            c.Unregister();
            break;
        case 3:
            c.Register();
            break;
        case 4:
            c.Track();
            break;
        }
        c.Moved();
        ASSERT_EQ(CCollider::CountUnreportedMoves(), 0u) << s.what;
        for (auto& owner : all) {
            CCollider& self = *owner;
            if (!self.registered)
                continue;
            const plat::Vec4 home = self.position;
            const float homeRadius = self.radius;
            near.Gather(self, home, std::isfinite(homeRadius) ? homeRadius + 150.0f : 150.0f);
            // In list order, without the owner.
            size_t k = 0;
            for (const CCollider* o : collider_list::Order())
                k += k < near.List().size() && near.List()[k] == o ? 1 : 0;
            EXPECT_EQ(k, near.List().size()) << s.what;
            for (const CCollider* o : near.List())
                EXPECT_NE(o, &self) << s.what;
            const float offsets[][2] = { { 0.0f, 0.0f }, { 60.0f, 0.0f }, { -45.0f, 90.0f }, { 140.0f, -10.0f } };
            for (const auto& d : offsets) {
                self.position = { home.x + d[0], home.y + d[1], home.z, 1.0f };
                const uint32_t fast = self.Resolve(near);
                const plat::Vec4 fastPush = self.pushOut;
                const uint32_t fastMask = ColliderHitMask();
                const uint32_t full = self.Resolve();
                EXPECT_EQ(fast, full) << s.what;
                EXPECT_EQ(fastMask, ColliderHitMask()) << s.what;
                EXPECT_EQ(std::memcmp(&fastPush, &self.pushOut, sizeof fastPush), 0) << s.what;
            }
            self.position = home;
            self.radius = homeRadius;
        }
    }
    // The pushes were real: the crowd overlaps at its start and after the last step.
    CCollider& last = *all[11];
    EXPECT_NE(last.Resolve() & 1u, 0u);
}

} // namespace
