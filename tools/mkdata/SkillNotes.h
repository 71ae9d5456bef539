#pragma once
// The effect model that times the weapon skills: one animation "ANM_" + name for every animation
// name of the skill table's weapon skills, generated from the table so that none can be missing.
#include <string>

// The model description (with $NAME for its stored name).
std::string SkillNoteModelDescription();
