// The field build's weather particles, made by the game and dropped at once.
#include "game/flow/GameServices.h"
#include "game/objects/WeatherParticle.h"

void CGameServices::PlaceAndDropWeatherParticle(int32_t kind)
{
    CWeatherParticle particle;
    particle.Reset(kind);
}
