/*
 * Places weather particles by drawing from the area random generator in a fixed order. Reset picks
 * the mode's spread and speed, then PlaceFalling or PlaceRising, both built on PlaceAround, set
 * position and velocity from an IWeatherGround's entry position and ground height. Each step keeps
 * its draws even when its value is later replaced, since the count and order of draws are what
 * matter.
 */
#include "game/objects/WeatherParticle.h"

#include "area/AreaCtrl.h"
#include "area/AreaRandom.h"

namespace {

class ControllerGround final : public IWeatherGround {
public:
    AreaPos EntryPosition() const override { return g_pAreaCtrl ? g_pAreaCtrl->GetEntryPosition() : AreaPos {}; }
    float TerrainHeight(float x, float y) const override
    {
        return g_pAreaCtrl ? g_pAreaCtrl->GetTerrainHeight(x, y) : 0.0f;
    }
};

// A draw converted to a float, as the placement does before subtracting.
float Draw(uint32_t n)
{
    return static_cast<float>(AreaRandom(n));
}

} // namespace

const IWeatherGround& AreaWeatherGround()
{
    // One shared instance, built on the first call.
    static const ControllerGround ground;
    return ground;
}

CWeatherParticle& CWeatherParticle::Reset(int32_t newMode)
{
    mode = newMode;
    if (mode == 0) {
        spread = 50.0f;
        speed = 2.0f;
    } else if (mode == 1) {
        spread = 200.0f;
        speed = 4.0f;
    } else if (mode == 2 || mode == 3) {
        spread = 15.0f;
        speed = 1.0f;
        // Delay is drawn before life, and both before the placement draws.
        delay = static_cast<int32_t>(AreaRandom(10)) + 3;
        life = static_cast<int32_t>(AreaRandom(50)) + 10;
    }
    // Draw order in modes 0 and 1: 100, then PlaceAround's 2600, 2600 and two spread draws,
    // PlaceFalling's 5, then 800, and 40 more for mode 1.
    if (mode == 0 || mode == 1) {
        AreaRandom(100); // drawn and not used, as the clients do
        PlaceFalling(position, velocity, spread, speed);
        const float lift = Draw(800);
        // This replaces the height PlaceFalling set, using the unclamped ground height; the
        // earlier draws still count.
        position[2] = m_ground->TerrainHeight(position[0], position[1]) + lift;
        if (mode == 1)
            velocity[2] = -10.0f - Draw(40);
    } else {
        // Modes 2 and 3, and any mode outside 0..3, which also keeps its previous spread and
        // speed.
        PlaceRising(position, velocity, spread, speed);
    }
    return *this;
}

void CWeatherParticle::PlaceAround(float pos[4], float vel[4], float s)
{
    const AreaPos entry = m_ground->EntryPosition();
    pos[0] = Draw(2600) - 1300.0f + entry.v[0];
    pos[1] = Draw(2600) - 1300.0f + entry.v[1];
    pos[3] = 1.0f;
    // A negative spread has no meaning; it draws from modulus 0 like a spread below 1.
    const uint32_t modulus = s >= 1.0f ? static_cast<uint32_t>(s) : 0u;
    // With spread 50 the sideways speed is (Draw(50) - 25) * 0.1, centred on zero.
    vel[0] = (Draw(modulus) - s / 2.0f) * 0.1f;
    vel[1] = (Draw(modulus) - s / 2.0f) * 0.1f;
    vel[3] = 1.0f;
}

void CWeatherParticle::PlaceFalling(float pos[4], float vel[4], float s, float v)
{
    PlaceAround(pos, vel, s);
    float h = m_ground->TerrainHeight(pos[0], pos[1]);
    // Ground below 0 counts as 0 here, so falling particles start 800 above the higher of ground
    // and zero.
    if (h < 0.0f)
        h = 0.0f;
    pos[2] = h + 800.0f;
    vel[2] = -(Draw(5) + 1.0f) * v;
}

void CWeatherParticle::PlaceRising(float pos[4], float vel[4], float s, float v)
{
    PlaceAround(pos, vel, s);
    // Rising particles start on the ground itself, unclamped, with an upward speed of (Draw(3) +
    // 2) times speed.
    pos[2] = m_ground->TerrainHeight(pos[0], pos[1]);
    vel[2] = (Draw(3) + 2.0f) * v;
}
