#pragma once
// Small fixed tables looked up by number: the enemy level tables from which a world takes its three
// enemies, and the steps and hit frames of the stepped skills (ids 304-339).
#include <cstddef>
#include <cstdint>

constexpr int32_t kEnemyLevelTableKinds = 7;
constexpr int32_t kEnemyLevelEntries = 650;

// Kind 0-6 from the loaded set (the start-up's "Enemy.lst", 111 everywhere before it is read) when
// `loaded` is non-zero, else from the built-in set; null for any other kind. Kind 6 is the built-in
// table in both sets.
const int32_t* GetEnemyLevelTable(int32_t kind, int32_t loaded);
// Entry `index` of that table, or null for an unknown kind or an index outside 0-649.
const int32_t* GetEnemyLevelEntry(int32_t kind, int32_t index, int32_t loaded);

// One step of a stepped skill.
struct SkillStep {
    uint16_t kind;         // 2, 12, 13, 14 or 15
    uint16_t index;        // 2-7
    uint16_t value;
    int16_t frameOffset;   // may be negative
};

bool IsStepSkill(int32_t id);
// The step list of a stepped skill (null for other ids); fills the count and the total length in
// frames when the pointers are given.
const SkillStep* GetSkillStepTable(int32_t id, uint16_t* count, uint16_t* length);
// The n-th hit-frame offset of the row (index, variant) of step kind 12-15, or -1.
int32_t GetStepHitFrame(int32_t kind, int32_t index, int32_t variant, int32_t n);

// A record's kind byte and id, as the network side matches them.
struct KindIdKey {
    uint8_t kind;
    uint32_t id;
    bool Matches(uint8_t otherKind, uint32_t otherId) const { return kind == otherKind && id == otherId; }
};
