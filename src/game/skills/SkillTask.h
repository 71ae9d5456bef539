#pragma once
// The SKILL task (game list, id 10020): steps every skill instance once a frame, 30 times a
// second, tests a pending party skill until it may start, and owns the state of a running party
// skill. While its running bit is set players take no HP damage and enemies stop.
#include <cstdint>

#include "app/Task.h"
#include "game/skills/ActionRecord.h"

class CTaskSkill : public CTask {
public:
    static constexpr uint32_t kFps = 30;
    static constexpr uint8_t kFlagPartySkillRunning = 0x01;
    static constexpr uint8_t kNoResult = 255;

    CTaskSkill();
    ~CTaskSkill() override;
    void OnCreate() override;
    void OnDelete() override;

    static void Step(CTask* task);

    bool IsPartySkillRunning() const { return (flags & kFlagPartySkillRunning) != 0; }
    void SetPartySkillRunning(bool on)
    {
        flags = on ? static_cast<uint8_t>(flags | kFlagPartySkillRunning)
                   : static_cast<uint8_t>(flags & ~kFlagPartySkillRunning);
    }
    uint8_t PartySkillTarget() const { return partySkillTarget; }
    void SetPartySkillTarget(uint8_t id) { partySkillTarget = id; }
    int16_t PartySkillId() const { return partySkillId; }
    void SetPartySkillId(int16_t id) { partySkillId = id; }
    uint8_t LastResult() const { return lastResult; }
    void SetLastResult(uint8_t value) { lastResult = value; }

    uint8_t flags = 0; // bit 0: a party skill is running
    ActionRecord partyAction; // the action record of the party skill
    uint8_t partySkillTarget = 0; // the chosen target id
    int16_t partySkillId = 0; // the chosen (pending) party skill, 0 none
    uint8_t lastResult = kNoResult; // the last party-skill status byte, 255 none

private:
    // The party-skill conditions, tested while one is pending and none runs; 255 when all hold.
    uint8_t TestPartySkill() const;
};

// The SKILL task while it exists, else null.
extern CTaskSkill* g_pTaskSkill;
inline CTaskSkill* GetSkillTask() { return g_pTaskSkill; }

// Makes the task on the game list unless one exists.
void CreateSkillTask();

// Ends the gathering of a party skill with `reason`: 409 {reason} to the party, every player's
// mark cleared, the first-request time 0, the gauge 50, and the task's result byte = reason and its
// chosen skill 0.
void EndPartySkillGathering(uint8_t reason);
