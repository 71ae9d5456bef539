// Family EG's special variants: how each is set up at construction and why they never go to
// sleep.
#include "app/Random.h"
#include "game/enemies/EnemyFamilyClasses.h"

namespace {

// The special ids by sub-kind; the column is the tier less one (ranks 1, 1, 2, 3, 4: of the two
// rank-1 ids the odd one is the weaker).
constexpr int32_t kSpecialIds[4][5] = {
    { 133, 134, 142, 149, 156 },
    { 135, 136, 143, 150, 157 },
    { 137, 138, 144, 151, 158 },
    { 139, 140, 145, 152, 159 },
};

// The generator's next value as a signed 16-bit number, so r % 30 lies in -29..29.
int32_t Draw16()
{
    return static_cast<int16_t>(NextRandom16());
}

struct SpeedBase {
    int16_t a;
    int16_t b;
};

// Sub-kinds 3 and 4 by tier 1..5: the speed percents that the draws scatter around.
constexpr SpeedBase kRoamingSpeeds[2][5] = {
    { { 180, 180 }, { 200, 200 }, { 160, 160 }, { 170, 170 }, { 170, 170 } },
    { { 200, 210 }, { 220, 230 }, { 180, 190 }, { 190, 200 }, { 190, 200 } },
};

// The sub-kind (1..4) and tier (1..5) of a special id; false for the others.
bool FindSpecial(int32_t id, int16_t* subKind, int16_t* tier)
{
    for (int16_t kind = 0; kind < 4; ++kind) {
        for (int16_t column = 0; column < 5; ++column) {
            if (kSpecialIds[kind][column] == id) {
                *subKind = static_cast<int16_t>(kind + 1);
                *tier = static_cast<int16_t>(column + 1);
                return true;
            }
        }
    }
    return false;
}

} // namespace

void CEnemyEG::SetUpSpecial()
{
    if (!FindSpecial(enemyId, &subKind, &tier)) {
        return;
    }

    const int32_t g = groupIndex;
    switch (subKind) {
    case 1:
        pattern = 0;
        jitter = 0;
        speedPercentA = speedPercentB = 80;
        return;
    case 2:
        pattern = tier == 1 ? 1 : 2;
        jitter = 1;
        speedPercentA = speedPercentB = tier == 1 ? 120 : tier == 4 ? 160 : tier == 5 ? 140 : 150;
        return;
    default:
        break;
    }
    switch (tier) {
    case 1:
        pattern = static_cast<int16_t>(g & 1);
        break;
    case 2:
        pattern = static_cast<int16_t>(g % 3);
        break;
    case 4:
        pattern = static_cast<int16_t>(Draw16() % 3);
        break;
    default:
        pattern = static_cast<int16_t>((Draw16() & 1) + 1);
        break;
    }
    jitter = static_cast<int16_t>(tier <= 2 ? (g & 1) : (g & 1) + 1);
    const SpeedBase base = kRoamingSpeeds[subKind - 3][tier - 1];
    speedPercentA = static_cast<int16_t>(base.a + Draw16() % 30);
    speedPercentB = static_cast<int16_t>(base.b + Draw16() % 20);
}

bool CEnemyEG::SpecialIsDistant()
{
    if (!CActor::IsDistant()) {
        return false;
    }
    if (spawn.source == -1) {
        Retire(1);
        return true;
    }
    // Any other special variant stays awake wherever the party goes.
    SetDistant(false);
    Rejoin();
    return false;
}
