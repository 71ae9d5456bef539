// The fixed tables of the e6b1 boss: its scripts and the motion of each action.
#include "game/boss/Boss12Tables.h"

namespace boss12 {

namespace {

// Script 0, the first form: waits, chases, waves, rains of bombs, breaths and magic in a loop.
const int32_t kScript0[] = {
    2, 60, 4, 2, 15, 18, 2, 15, 1, 2, 60, 19, 2, 15, 4, 2, 15, 18, 3, 2, 60, 10, -1, 2, 15, 4, 2, 15, 16, 2, 60,
    4, 2, 15, 17, 2, 60, 14, 2, 60, 4, 2, 15, 18, 1, 2, 60, 19, 2, 15, 4, 15, 3, 2, 60, 10, -1, 2, 15, 4, 2, 15,
    16, 2, 60, 4, 2, 15, 17, 2, 60, 14, 2, 60, -1,
};
const int32_t kScript1[] = {-1};
// Script 2, the second form: shorter waits.
const int32_t kScript2[] = {
    2, 45, 4, 2, 15, 18, 2, 15, 1, 2, 45, 19, 2, 15, 4, 18, 3, 2, 45, 10, -1, 2, 45, 14, 2, 15, 4, 2, 15, 16, 2,
    45, 4, 15, 2, 15, 4, 2, 15, 17, 2, 45, 14, 3, 19, 2, 45, 14, 2, 45, -1,
};
const int32_t kScript3[] = {2, 90, 4, 1, 3, 2, 60, 16, 1, 2, 60, 10, -1, 2, 60, 11, 151, -1};

const int32_t* const kScripts[kScriptCount] = {kScript0, kScript1, kScript2, kScript3};

const char* const kMotions[kActionCount] = {
    "ANM_e6b1nut0", "ANM_e6b1dmg0", "ANM_e6b1dmg1", nullptr,        "ANM_e6b1mag0", nullptr,        nullptr,
    "ANM_e6b1mov0", nullptr,        nullptr,        nullptr,        nullptr,        nullptr,        nullptr,
    "ANM_e6b1dwn0", nullptr,        "ANM_e6b1mov0", nullptr,        "ANM_e6b1mov0", nullptr,        "ANM_e6b1ski0",
    "ANM_e6b1ski1", "ANM_e6b1mag0", "ANM_e6b1mag0", "ANM_e6b1atc0", "ANM_e6b1mag0", "ANM_e6b1mag0",
};

} // namespace

const int32_t* Script(int32_t index)
{
    return index >= 0 && index < kScriptCount ? kScripts[index] : nullptr;
}

const char* const* MotionTable()
{
    return kMotions;
}

} // namespace boss12
