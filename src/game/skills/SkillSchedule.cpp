/*
 * Computes the frames at which attack spells 193-294 hit, free their user and end, and the frames
 * at which heals and basic attacks act. FamilyOf maps a spell id to one of five families and to a
 * level 1..4 from its place in a run of four ids. GetSpellSchedule resets the schedule and lets
 * that family's builder fill it. Each builder subtracts the delay from a fixed lead that Floor1
 * keeps at 1 or more, so a larger delay brings frames forward but never drops that lead below 1.
 */
#include "game/skills/SkillSchedule.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The first id of each element's run of a family; a spell's level is its distance from it + 1.
int32_t LevelFrom(int32_t id, std::initializer_list<int32_t> bases)
{
    // A run holds base+1 to base+4, so 195 with base 192 is level 3, and a base id itself matches
    // no run.
    for (int32_t base : bases)
        if (id > base && id <= base + 4)
            return id - base;
    return 0;
}

int32_t Floor1(int32_t value)
{
    return std::max(value, 1);
}

void Volley(SkillSchedule& out, int32_t id, int32_t level, int32_t a)
{
    static constexpr int32_t kSpacing[4] = { 0, 20, 17, 15 };
    (void)id;
    // With delay 0, a level 3 volley hits at 45, 62 and 79; with delay 25 the lead floors to 1, so
    // the first hit comes at 26.
    const int32_t base = Floor1(20 - a) + 25;
    for (int32_t i = 0; i < level; ++i)
        out.hits.push_back(base + i * kSpacing[level - 1]);
    out.freeFrame = 0;
    out.endFrame = 100;
}

void Stream(SkillSchedule& out, int32_t level, int32_t a)
{
    static constexpr int32_t kExtra[5] = { 0, 0, 0, 10, 25 };
    // Every level gives nine hits five frames apart, and the level only delays the first: level 3
    // with delay 0 hits from 45 to 85 and ends at 85.
    const int32_t first = kExtra[level] + Floor1(30 - a) + 5;
    for (int32_t i = 0; i < 9; ++i)
        out.hits.push_back(first + i * 5);
    out.endFrame = out.hits.back();
}

void Burst(SkillSchedule& out, int32_t id, int32_t level, int32_t a)
{
    static constexpr int32_t kHit[4] = { 29, 49, 69, 89 };
    static constexpr int32_t kEnd[4] = { 51, 71, 91, 111 };
    const int32_t b = Floor1(23 - a) + (id == 283 ? 9 : 0);
    const bool short4 = id == 220;
    const int32_t hit = b + (short4 ? 68 : kHit[level - 1]);
    // All entries share one frame, so a level 2 burst with delay 3 lands two hits together at 69
    // and ends at 91.
    out.hits.assign(static_cast<size_t>(level), hit);
    out.endFrame = b + (short4 ? 90 : kEnd[level - 1]);
}

void Blast(SkillSchedule& out, int32_t id, int32_t level, int32_t a)
{
    const int32_t c = Floor1(30 - a);
    if (id == 289 || id == 290) {
        out.hits = { c + (id == 289 ? 120 : 85) };
        out.freeFrame = c + 70;
        out.endFrame = c + (id == 289 ? 160 : 95);
        return;
    }
    if (level < 3) {
        out.hits = { c + 22 };
        out.freeFrame = c + 30;
        out.endFrame = c + 32;
        return;
    }
    // Levels 3 and 4 default to c+105 and c+125, and the listed ids override that. The user is
    // freed at c+70, before the hit: 288 with delay 0 frees at 100, hits at 280 and ends at 290.
    int32_t hit = c + 105 + (level == 4 ? 20 : 0);
    switch (id) {
    case 224:
        hit = c + 100;
        break;
    case 255:
    case 256:
        hit = c + 185;
        break;
    case 272:
        hit = c + 165 + 20;
        break;
    case 287:
        hit = c + 120;
        break;
    case 288:
        hit = c + 250;
        break;
    default:
        break;
    }
    out.hits = { hit };
    out.freeFrame = c + 70;
    out.endFrame = hit + 10;
}

void Strike(SkillSchedule& out, int32_t level, int32_t a)
{
    static constexpr int32_t kHit[5] = { 25, 35, 45, 50, 100 };
    const int32_t d = Floor1(20 - a);
    out.aimFrame = d;
    // Level 2 with delay 5 aims at frame 15, hits at 60 and ends at 62.
    out.hits = { kHit[level] + d };
    out.endFrame = out.hits.back() + 2;
}

enum class Family { kNone, kVolley, kStream, kBurst, kBlast, kStrike };

Family FamilyOf(int32_t id, int32_t& level)
{
    if ((level = LevelFrom(id, { 192, 224, 256, 272 })) != 0)
        return Family::kVolley;
    if ((level = LevelFrom(id, { 196, 208, 228, 240, 260 })) != 0)
        return Family::kStream;
    if ((level = LevelFrom(id, { 200, 216, 248, 280 })) != 0)
        return Family::kBurst;
    if ((level = LevelFrom(id, { 212, 232, 244, 264, 276 })) != 0)
        return Family::kStrike;
    if (id >= 285 && id <= 294) {
        // Ids 285-288 and 291-294 take levels 1-4; 289 and 290 are level 1, but Blast gives them
        // their own frames.
        level = id <= 288 ? id - 284 : (id >= 291 ? id - 290 : 1);
        return Family::kBlast;
    }
    if ((level = LevelFrom(id, { 204, 220, 236, 252, 268 })) != 0)
        return Family::kBlast;
    return Family::kNone;
}

} // namespace

int32_t GetSpellLevel(int32_t id)
{
    int32_t level = 0;
    return FamilyOf(id, level) == Family::kNone ? 0 : level;
}

bool GetSpellSchedule(int32_t id, int32_t delay, SkillSchedule& out)
{
    out = SkillSchedule{};
    int32_t level = 0;
    switch (FamilyOf(id, level)) {
    case Family::kVolley:
        Volley(out, id, level, delay);
        return true;
    case Family::kStream:
        Stream(out, level, delay);
        return true;
    case Family::kBurst:
        Burst(out, id, level, delay);
        return true;
    case Family::kBlast:
        Blast(out, id, level, delay);
        return true;
    case Family::kStrike:
        Strike(out, level, delay);
        return true;
    case Family::kNone:
        break;
    }
    return false;
}

int32_t GetHealFrame(int32_t delay)
{
    return Floor1(75 - delay);
}

int32_t GetBasicAttackFrame(int32_t weaponClass, int32_t variant, int32_t delay)
{
    // Rows are weapon classes, clamped to 0..5, and any variant other than 1 reads column 0. Class
    // 2, variant 1 and delay 4 hit at frame 21.
    static constexpr int32_t kFrames[6][2] = { { 7, 8 }, { 13, 16 }, { 22, 25 }, { 18, 22 }, { 12, 14 }, { 13, 27 } };
    const int32_t row = std::clamp(weaponClass, 0, 5);
    const int32_t column = variant == 1 ? 1 : 0;
    return Floor1(kFrames[row][column] - delay);
}
