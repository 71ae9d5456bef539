#pragma once
// Timing and size values shared by the status rules, the skills, the loot side effects, the actors,
// the boss and the field. Durations are authored as frames at the default speed and divided by it in
// double precision of the single-precision operands: the truncation is what makes them one short of
// the round number (4499, not 4500), and the players' clients count with the same values.
#include <cstdint>

namespace gameconst {

inline constexpr float kDefaultSpeed = 1.2f;
inline constexpr float kCellSize = 1200.0f;

// Frames at the default speed: truncate(frames / 1.2) with 1.2 as the float widened to double.
constexpr int16_t FramesAtDefaultSpeed(double frames)
{
    return static_cast<int16_t>(frames / static_cast<double>(kDefaultSpeed));
}

// In the order the status code has always listed them.
inline constexpr int16_t kSpRegenFrames = FramesAtDefaultSpeed(5400);           // icon 21
inline constexpr int16_t kHpRegenFrames = FramesAtDefaultSpeed(5400);           // icon 20
inline constexpr int16_t kHasteFrames = FramesAtDefaultSpeed(9000);             // icon 22
inline constexpr int16_t kStatRaiseFrames = FramesAtDefaultSpeed(9000);         // stats 0-6, icons 23-28
inline constexpr int16_t kElementRaiseFrames = FramesAtDefaultSpeed(9000);      // stats 8-13, icons 29-34
inline constexpr int16_t kSpDecayFrames = FramesAtDefaultSpeed(5400);           // icon 6
inline constexpr int16_t kPlayerAilmentAFrames = FramesAtDefaultSpeed(450);     // icon 5
inline constexpr int16_t kPlayerAilmentBFrames = FramesAtDefaultSpeed(300);     // icon 4
inline constexpr int16_t kPlayerAilmentCFrames = FramesAtDefaultSpeed(300);     // icon 3
inline constexpr int16_t kPoisonFrames = FramesAtDefaultSpeed(5400);            // any unit, icon 0
inline constexpr int16_t kPlayerAilmentDFrames = FramesAtDefaultSpeed(450);     // icon 1
inline constexpr int16_t kPlayerSlowFrames = FramesAtDefaultSpeed(900);         // icon 2
inline constexpr int16_t kPlayerElementLowerFrames = FramesAtDefaultSpeed(900); // icons 13-18
inline constexpr int16_t kPlayerStatLowerFrames = FramesAtDefaultSpeed(900);    // icons 7-12
inline constexpr int16_t kEnemyAilmentAFrames = FramesAtDefaultSpeed(900);
inline constexpr int16_t kEnemyAilmentBFrames = FramesAtDefaultSpeed(600);
inline constexpr int16_t kEnemyAilmentCFrames = FramesAtDefaultSpeed(600);
inline constexpr int16_t kEnemyAilmentDFrames = FramesAtDefaultSpeed(900);
inline constexpr int16_t kEnemySlowFrames = FramesAtDefaultSpeed(1800);
inline constexpr int16_t kEnemyElementLowerFrames = FramesAtDefaultSpeed(1800);
inline constexpr int16_t kEnemyStatLowerFrames = FramesAtDefaultSpeed(1800);

// Single-precision products: the status icon compares the speed factor with 1.2 as floats.
inline constexpr float kHasteSpeedFactor = kDefaultSpeed * 1.75f;
inline constexpr float kSlowSpeedFactor = kDefaultSpeed * 0.5f;

// An actor whose nearest player is within this distance counts as near.
inline constexpr float kActorNearDistance = 7000.0f;
// A field is 40 by 40 cells.
inline constexpr float kFieldSideX = kCellSize * 40;
inline constexpr float kFieldSideZ = kCellSize * 40;
// Kept with the others; nothing reads them.
inline constexpr float kSpanMinorNegative = kCellSize * -7;
inline constexpr float kSpanMinorPositive = kCellSize * 7;
inline constexpr float kSpanInnerNegative = kCellSize * -6;
inline constexpr float kSpanInnerPositive = kCellSize * 6;

// The boss scales its timings by the reciprocal of the default speed.
inline constexpr float kInverseDefaultSpeed = 1.0f / kDefaultSpeed;

} // namespace gameconst
