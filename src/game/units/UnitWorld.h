#pragma once
// The ground-plane rectangle the units' geometry wraps in: the area controller's world rectangle,
// or a rectangle installed in its place (tests).
struct WorldRect;

// A rectangle used instead of the area controller's; null for the controller's.
extern const WorldRect* g_pUnitWorldRect;
// The installed rectangle, else the area controller's, else an empty one (nothing wraps).
const WorldRect& CurrentUnitWorldRect();
