#pragma once
// The tables authored as data in data-src/area, compiled from the generated AreaTablesGen.cpp.
#include <cstdint>

#include "area/FieldObjectDef.h"
#include "area/StaticTables.h"
#include "area/WorldSettings.h"

namespace areatables {

// The 24 built-in word texts (code page 932) with the list (1-3) and id each was authored for, in
// the order of the built-in word table.
struct WordText {
    int32_t list;
    int32_t id;
    const char* text;
};
extern const WordText kBuiltInWordTexts[24];

// The seven built-in enemy level tables, kinds 0-6.
extern const int32_t kBuiltInEnemyLevels[7][650];

// The step lists of the 36 stepped skills, one after another in skill order.
extern const SkillStep kSkillSteps[];
extern const uint16_t kSkillStepFirst[36];
extern const uint16_t kSkillStepCount[36];
extern const uint16_t kSkillLength[36];

// Field object definitions by object-type slot (0 main structure, 1 large object, 2 sub-object,
// 3 base object, 4 tree, 5 feature) and field type.
struct FieldObjectDefList {
    const FieldObjectDef* records;
    int32_t count;
};
extern const FieldObjectDefList kFieldObjectDefs[6][kFieldTypeCount];

} // namespace areatables
