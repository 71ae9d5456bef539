#pragma once
// A running skill: made when a skill starts, stepped once a frame by the SKILL task until its
// result is settled, then deleted. Instances form one list in start order.
#include <cstdint>
#include <memory>

#include "game/skills/ActionRecord.h"
#include "game/skills/ActionTimeline.h"

class CUnit;
class CModelFile;
class CModelInstance;
struct SkillRecord;
struct ModelEvent;

// Results of a step: any non-zero result ends the instance.
enum : int32_t {
    kSkillRunning = 0,
    kSkillDone = 1,
    kSkillCancelled = 3,
};

// Modes of an action record.
enum : int32_t {
    kSkillModeOwn = 0, // used by its own user: costs are paid
    kSkillModeRelayed = 1, // replayed for another machine: no cost, effects at once
    kSkillModePhase9 = 2, // the user enters phase 9
};

class CSkillInstance final : public ITimelinePlayer {
public:
    // Instance flag bits.
    static constexpr uint8_t kFlagStatusPath = 0x01;
    static constexpr uint8_t kFlagHoldTick = 0x04; // the targets get event 5 every frame
    static constexpr uint8_t kFlagForced = 0x08; // no resistance roll
    static constexpr uint8_t kFlagStarted = 0x10;

    // Appends itself to the list; the destructor unlinks it.
    CSkillInstance();
    ~CSkillInstance() override;
    CSkillInstance(const CSkillInstance&) = delete;
    CSkillInstance& operator=(const CSkillInstance&) = delete;

    // One frame of the skill; non-zero ends it.
    int32_t Step();
    // A 0x8005 event of the effect animation carrying `type`.
    void OnAnimEvent(int32_t type);
    // Makes the effect animation "ANM_" + the record's animation name from `model`; false (and no
    // animation) when the model lacks it.
    bool MakeEffect(CModelFile* model);
    // Moves the effect animation on one frame and hands its events to OnAnimEvent; true once it
    // has played to its end.
    bool AdvanceEffect();

    int32_t Mode() const { return stateWord & 0x0F; }
    void SetMode(int32_t mode) { stateWord = static_cast<uint16_t>((stateWord & ~0x0F) | (mode & 0x0F)); }
    int32_t Result() const { return (stateWord >> 4) & 0x03; }
    void SetResult(int32_t result) { stateWord = static_cast<uint16_t>((stateWord & ~0x30) | ((result & 0x03) << 4)); }
    bool HoldTick() const { return (flags & kFlagHoldTick) != 0; }
    void SetHoldTick(bool on) { flags = on ? (flags | kFlagHoldTick) : (flags & ~kFlagHoldTick); }
    // The user's skill id and phase cleared (modes 0 and 2 only).
    void FreeUser();
    // Done, hold tick off, user freed.
    void End();

    // The action timeline plays a party skill through these.
    int32_t TimelineSkillId() const override { return skillId; }
    int32_t TimelineFrame() const override { return frame; }
    ActionRecord& TimelineAction() override { return action; }
    void FinishTimeline() override;
    void ApplyTimelineHit(CUnit& initiator, const SkillRecord& working) override;

    int32_t skillId = 0;
    CSkillInstance* next = nullptr;
    const SkillRecord* record = nullptr;
    uint16_t stateWord = 0; // bits 0-3 the mode, bits 4-5 the result
    uint8_t flags = 0;
    int32_t level = 0; // the skill's position within its family, 1..4
    int16_t frame = 0;
    uint32_t recordFlags = 0;
    uint32_t targetKind = 0;
    float userPosition[4] = {};
    float userMotion[4] = {};
    float userSize = 0.0f;
    int16_t bonus = 0; // 1: the next hit on the main target counts double; -1 after it
    float aimPoint[4] = {};
    float targetStart[4] = {};
    CUnit* user = nullptr;
    CUnit* target = nullptr;
    CModelFile* effectModel = nullptr; // the model the effect animation plays from
    std::unique_ptr<CModelInstance> effect; // the effect animation of a weapon skill, else null
    ActionRecord action;
    int32_t delay = 0; // frames every hit frame is brought forward by
};

// The list of instances in start order.
CSkillInstance* FirstSkillInstance();
int32_t SkillInstanceCount();
// Deletes every instance.
void DeleteAllSkillInstances();

// Starting a skill; each answers the new instance or null.
// From an action record (a skill-use message or a party skill): the user by its user type and id,
// the target by the target type and the first target id. The record becomes the user's.
CSkillInstance* StartSkillFromAction(const ActionRecord& record);
CSkillInstance* StartSkill(CUnit* user, CUnit* target, int32_t id, bool forced);
CSkillInstance* StartSkillPlain(CUnit* user, CUnit* target, int32_t id);
CSkillInstance* StartSkillForced(CUnit* user, CUnit* target, int32_t id, bool flag);
CSkillInstance* StartSkillWithRecord(CUnit* user, CUnit* target, int32_t id, bool flag);
CSkillInstance* StartSkillInstance(CUnit* user, CUnit* target, int32_t id, int32_t mode, const ActionRecord& record);

// The first unsettled instance of the user (for players only its current skill); 0 when none.
int32_t FindActiveSkill(const CUnit* unit);

// The effect model whose animations time the weapon skills ("xnote"); null while it is not loaded.
CModelFile* FindSkillEffectModel();
// The instance whose effect animation is being stepped (its events reach that instance); else null.
CSkillInstance* AnimatingSkillInstance();

// The half of the smallest round trip of the active players in SKILL task frames.
int32_t ComputeSkillDelay();
