// The field weather particles against a replay of the area generator written here: each particle's
// draws in their order, what the draws make of its position and velocity, and the field build that
// makes the particles through the game's services.
#include <gtest/gtest.h>

#include <vector>

#include "area/AreaRandom.h"
#include "area/FieldArea.h"
#include "game/flow/GameServices.h"
#include "game/objects/WeatherParticle.h"

namespace {

// state = state * 109 + 1021 (mod 2^32), then mod 0xFFFFFFFE; a draw is the state mod n.
struct Replay {
    uint32_t state;
    uint32_t Draw(uint32_t n)
    {
        state = static_cast<uint32_t>((static_cast<uint64_t>(state) * 109u + 1021u) & 0xFFFFFFFFu) % 0xFFFFFFFEu;
        return n == 0 ? 0 : state % n;
    }
};

// Ground that falls below zero west of x = 80, so the falling clamp and the rising height both show.
class SlopeGround final : public IWeatherGround {
public:
    AreaPos EntryPosition() const override { return AreaPos { { 300.0f, -500.0f, 7.0f, 1.0f } }; }
    float TerrainHeight(float x, float) const override { return 0.5f * x - 40.0f; }
};

class FlatGround final : public IWeatherGround {
public:
    explicit FlatGround(float h) : height(h) {}
    AreaPos EntryPosition() const override { return {}; }
    float TerrainHeight(float, float) const override { return height; }
    float height;
};

struct Expected {
    int32_t life = 0, delay = 0;
    float position[4] = {}, velocity[4] = {};
};

// What the particle must hold after the draws of its mode, computed from the replayed values.
Expected Model(int32_t mode, Replay& r, const IWeatherGround& ground)
{
    Expected e;
    const AreaPos entry = ground.EntryPosition();
    const bool falling = mode == 0 || mode == 1;
    const float spread = mode == 0 ? 50.0f : (mode == 1 ? 200.0f : 15.0f);
    const float speed = mode == 0 ? 2.0f : (mode == 1 ? 4.0f : 1.0f);
    if (falling) {
        r.Draw(100);
    } else {
        e.delay = static_cast<int32_t>(r.Draw(10)) + 3;
        e.life = static_cast<int32_t>(r.Draw(50)) + 10;
    }
    e.position[0] = static_cast<float>(r.Draw(2600)) - 1300.0f + entry.v[0];
    e.position[1] = static_cast<float>(r.Draw(2600)) - 1300.0f + entry.v[1];
    e.position[3] = 1.0f;
    e.velocity[0] = (static_cast<float>(r.Draw(static_cast<uint32_t>(spread))) - spread / 2) * 0.1f;
    e.velocity[1] = (static_cast<float>(r.Draw(static_cast<uint32_t>(spread))) - spread / 2) * 0.1f;
    e.velocity[3] = 1.0f;
    const float ground_h = ground.TerrainHeight(e.position[0], e.position[1]);
    if (falling) {
        e.velocity[2] = -(static_cast<float>(r.Draw(5)) + 1.0f) * speed;
        e.position[2] = ground_h + static_cast<float>(r.Draw(800));
        if (mode == 1)
            e.velocity[2] = -10.0f - static_cast<float>(r.Draw(40));
    } else {
        e.velocity[2] = (static_cast<float>(r.Draw(3)) + 2.0f) * speed;
        e.position[2] = ground_h;
    }
    return e;
}

TEST(WeatherParticle, EachModeDrawsItsTableInOrderAndPlacesFromTheDraws)
{
    struct Case {
        int32_t mode, particles;
        uint32_t draws;
    } cases[] = { { 0, 100, 700 }, { 1, 200, 1600 }, { 2, 16, 112 }, { 3, 5, 35 } };
    const SlopeGround ground;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SeedAreaRandom(4242u + static_cast<uint32_t>(c.mode));
        Replay replay { GetAreaRandomState() };
        bool belowZero = false;
        for (int32_t i = 0; i < c.particles; ++i) {
            CWeatherParticle particle(ground);
            particle.Reset(c.mode);
            const Expected e = Model(c.mode, replay, ground);
            ASSERT_EQ(GetAreaRandomState(), replay.state) << "particle " << i;
            for (int k = 0; k < 4; ++k) {
                ASSERT_FLOAT_EQ(particle.position[k], e.position[k]) << "particle " << i << " position " << k;
                ASSERT_FLOAT_EQ(particle.velocity[k], e.velocity[k]) << "particle " << i << " velocity " << k;
            }
            EXPECT_EQ(particle.delay, e.delay);
            EXPECT_EQ(particle.life, e.life);
            belowZero = belowZero || particle.position[2] < 0.0f;
        }
        EXPECT_EQ(GetAreaRandomCalls(), c.draws);
        // Falling particles sit on negative ground plus their lift; rising ones on the ground itself.
        EXPECT_TRUE(belowZero || c.mode < 2) << "the slope never put a rising particle below zero";
    }
}

TEST(WeatherParticle, FallingOverGroundBelowZeroStartsAt800ThenTakesTheGroundPlusTheLift)
{
    const FlatGround ground(-30.0f);
    CWeatherParticle placed(ground);
    float position[4] = {}, velocity[4] = {};
    placed.PlaceFalling(position, velocity, 50.0f, 2.0f);
    EXPECT_FLOAT_EQ(position[2], 800.0f);

    SeedAreaRandom(99);
    Replay replay { 99 };
    for (int i = 0; i < 6; ++i)
        replay.Draw(1);
    const uint32_t lift = replay.Draw(800);
    CWeatherParticle particle(ground);
    particle.Reset(0);
    EXPECT_FLOAT_EQ(particle.position[2], -30.0f + static_cast<float>(lift));
}

TEST(WeatherParticle, AFieldBuildMakesItsParticlesThroughTheGame)
{
    // No area controller: world type 0, whose field has the sixteen rising particles and nothing else
    // that draws.
    CGameServices services;
    SeedAreaRandom(31337);
    Replay replay { 31337 };
    for (int i = 0; i < 16 * 7; ++i)
        replay.Draw(1);
    CFieldArea field;
    field.Build();
    EXPECT_EQ(GetAreaRandomState(), replay.state);
    EXPECT_EQ(GetAreaRandomCalls(), 112u);
}

} // namespace
