#include "game/enemies/Enemy.h"

void CEnemy::Steer(float, float, float, float, float, float, float) { }
void CEnemy::SteerToward(float, float, float, float, float) { }
void CEnemy::SteerFacing(float, float, float, float, float) { }
void CEnemy::KeepDistance() { }
void CEnemy::Circle(int32_t, float) { }
void CEnemy::TimidKeepDistance() { }
void CEnemy::TurnInPlace() { }
