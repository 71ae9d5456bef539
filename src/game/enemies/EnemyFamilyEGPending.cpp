// Family EG's special variants behave as its plain ids until their own AI is in place.
#include "game/enemies/EnemyFamilyClasses.h"

void CEnemyEG::SetUpSpecial() { }
bool CEnemyEG::SpecialIsDistant() { return CEnemy::IsDistant(); }
void CEnemyEG::SpecialThink() { ThinkShared(); }
void CEnemyEG::SpecialAct() { ActOrdinary(); }
void CEnemyEG::Skirmish(float) { }
