#pragma once
// One field weather particle: small or large falling ones and slowly rising ones. The host draws no
// weather, but placing a particle draws from the area generator, and every later step of the field's
// generation depends on how many numbers were drawn, so the field build makes and drops each particle
// as the clients do. Game thread only (the thread that builds the field).
#include <cstdint>

#include "area/AreaBuilders.h"

// Where particles are placed: the area's entry position and its ground. The default reads the area
// controller; without one the entry is the origin and the ground height 0.
class IWeatherGround {
public:
    virtual ~IWeatherGround() = default;
    virtual AreaPos EntryPosition() const = 0;
    virtual float TerrainHeight(float x, float y) const = 0;
};
const IWeatherGround& AreaWeatherGround();

class CWeatherParticle {
public:
    // Modes: 0 small falling, 1 large falling, 2 and 3 rising.
    explicit CWeatherParticle(const IWeatherGround& ground = AreaWeatherGround()) : m_ground(&ground) {}

    // Sets the mode and places the particle; answers the particle.
    CWeatherParticle& Reset(int32_t mode);
    void PlaceFalling(float position[4], float velocity[4], float spread, float speed);
    void PlaceRising(float position[4], float velocity[4], float spread, float speed);

    int32_t life = 0;  // modes 2 and 3
    int32_t mode = 0;
    int32_t delay = 0; // modes 2 and 3
    float spread = 0.0f;
    float speed = 0.0f;
    int32_t reserved[4] = {};
    float position[4] = {};
    float velocity[4] = {};

private:
    // x and y around the entry position and the sideways velocity; both placements share them.
    void PlaceAround(float position[4], float velocity[4], float spread);

    const IWeatherGround* m_ground;
};
