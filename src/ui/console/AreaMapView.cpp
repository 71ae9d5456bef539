/*
 * Holds what the area map views share. A table of one maker per map kind is filled through
 * SetAreaMapViewMaker and read by the container. The marker pulse turns ticks into a wrapped phase
 * and the phase into the arrows' alpha. ReadPlayerMarkers copies player positions and headings out
 * of the client slot table under its lock. DrawMapNoise draws the system noise texture at a random
 * offset over a screen rectangle.
 */
#include "ui/console/AreaMapView.h"

#include "app/DisplayDevice.h"
#include "app/SystemTextures.h"
#include "area/AreaStore.h"
#include "platform/gfx/Device.h"
#include "ui/window/TextureCache.h"
#include "ui/window/UiFrame.h"
#include "ui/window/UiRandom.h"

#include <cmath>
#include <cstring>

using namespace plat::gfx;

namespace {

// One entry per kind, null until registered. Out-of-range kinds are ignored on set and read as
// null.
AreaMapViewMaker g_makers[AREA_MAP_KIND_COUNT] = {};

constexpr float kPi = 3.14159265f;
constexpr float kPulseStep = 0.10471976f; // pi / 30 per tick

struct NoiseVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};

} // namespace

void SetAreaMapViewMaker(int32_t kind, AreaMapViewMaker maker)
{
    if (kind >= 0 && kind < AREA_MAP_KIND_COUNT)
        g_makers[kind] = maker;
}

AreaMapViewMaker GetAreaMapViewMaker(int32_t kind)
{
    return kind >= 0 && kind < AREA_MAP_KIND_COUNT ? g_makers[kind] : nullptr;
}

float AdvanceMarkerPhase(float phase, int32_t ticks)
{
    phase += static_cast<float>(ticks) * kPulseStep;
    // A long frame may step more than one turn.
    phase = std::remainder(phase, 2.0f * kPi);
    return phase;
}

uint32_t MarkerPulseAlpha(float phase)
{
    // At phase 0, cos is 1 and gives 2 x (80 + 64) = 288, clamped to 255. At phase pi it gives 2 x
    // (80 - 64) = 32.
    const int32_t alpha = 2 * (80 - ui::Trunc(-64.0f * std::cos(phase)));
    return static_cast<uint32_t>(alpha > 255 ? 255 : alpha);
}

int32_t ReadPlayerMarkers(PlayerMarker out[3])
{
    CAreaStore* store = GetAreaStore();
    if (store == nullptr)
        return 0;
    CClientSlotTable& table = store->clientSlots;
    int32_t n = 0;
    table.Lock();
    for (int i = 0; i < CClientSlotTable::kPlayerSlots; ++i) {
        const CClientSlot& slot = table.Player(i);
        // Slots that are unused, or that have a zero data word, are skipped, so n counts only the
        // written entries.
        if (slot.inUse == 0 || slot.dataWord == 0)
            continue;
        // The heading travels in the state word as the bits of a float.
        float heading = 0.0f;
        std::memcpy(&heading, &slot.stateWord, sizeof heading);
        out[n++] = { slot.position[0], slot.position[2], heading };
    }
    table.Unlock();
    return n;
}

void DrawMapNoise(float x, float y, float w, float h, uint32_t alphaByte)
{
    Device* device = g_pD3DDevice;
    if (device == nullptr)
        return;
    // Offsets in 0..0.999 make the grain move from frame to frame.
    const float a = static_cast<float>(ui::Rand() % 1000) * 0.001f;
    const float b = static_cast<float>(ui::Rand() % 1000) * 0.001f;
    const uint32_t colour = ui::WithAlpha(0xFFFFFF, alphaByte);
    const NoiseVertex strip[4] = {
        { x, y, 0, 1, colour, 0, a, b },
        { x + w, y, 0, 1, colour, 0, a + 3.0f, b },
        { x, y + h, 0, 1, colour, 0, a, b + 3.0f },
        { x + w, y + h, 0, 1, colour, 0, a + 3.0f, b + 3.0f },
    };
    CTexture* noise = GetSystemTextures().noise;
    // A missing noise texture draws the rectangle untextured in the given colour.
    device->SetTexture(0, noise != nullptr ? noise->texture : nullptr);
    device->SetFVF(kFvfScreenVertex);
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, strip, sizeof(NoiseVertex));
}
