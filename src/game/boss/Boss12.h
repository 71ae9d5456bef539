#pragma once
// The boss of model set "e6b1", boss index 16 and the only boss the program makes. It fights in two
// forms: the first (boss record 16) is armoured and runs script 0; a player's special skill turns it
// into the second (record 51, 9999 HP, no armour), which runs script 2. Defeat or a second special
// hit ends it. Every attack goes out with an action record (target list and one random state per
// target) so that each client replays the host's damage. Game thread only.
#include <cstdint>
#include <memory>

#include "game/boss/Boss.h"

class CBossEffect;
class CClumpNode;
class CModelInstance;

class CBoss12 : public CBoss {
public:
    static constexpr int16_t kFirstFormRecord = 16;
    static constexpr int16_t kSecondFormRecord = 51;
    static constexpr int16_t kSecondFormHp = 9999;
    static constexpr uint16_t kRevivalFrames = 30;
    static constexpr int16_t kSealFrames = 60;
    static constexpr int32_t kFirstFormScript = 0;
    static constexpr int32_t kSecondFormScript = 2;
    static constexpr float kRemnantHeight = 0.01f;
    static constexpr int16_t kRemnantNoticeFrames = 30;

    CBoss12();
    ~CBoss12() override;

    bool IsInsideArena(const float* /*point*/) override { return true; }
    void Update() override;
    void OnEvent() override;
    void SetAction(int16_t action, int32_t lockLevel, int32_t playMotion) override;
    int32_t ExecScriptCommand(const int32_t* scriptWords, int32_t position) override;
    void AfterActionStep() override { }
    void ActionStep() override;
    // The special-skill result (the player-control family): the first form gives itself back; the
    // second form ends and answers the enemy it leaves behind.
    CUnit* OnSpecialSkillResult() override { return Defeat(); }
    int32_t GetReportedStatus() const override { return defeatCount; }
    bool ReportsOwnRecord(int16_t action) const override;
    bool IsUnreported(int16_t action) const override { return action == kBossActSeal; }

    void SelectScript(int32_t index);
    CUnit* Defeat();
    // Enemy 197 at the boss, in the current area location; null when it cannot be made.
    CUnit* SpawnRemnant();
    // The mode state at `point` in the player frame, moved by `offset` turned by `angles`; mode 5.
    void PlaceModeState(const float* point, const float* angles, const float* offset);
    // A heading near `desired` that the collider can walk along.
    float AvoidWalls(float desired, float current);

    std::unique_ptr<CModelInstance> effects[3]; // the wave and two more made alike
    CBossEffect* deathEffect = nullptr;
    int32_t previousAction = 0;
    int32_t skillId = 0;
    int32_t scriptIndex = 0;
    int32_t effectHandle = -1;
    float arenaCentreCopy[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    uint8_t firstForm = 1;
    uint8_t alive = 1;
    int32_t defeatCount = 0;

private:
    // Target choice of commands 9 and 10: false when the command must wait (the position given
    // back in `next`).
    bool ChooseScriptTarget(int32_t policy, int32_t position, int32_t* next);
    bool TargetLost();
    void ToggleStageFlag();
    void EndHeldAttack();

    void NeutralStep();
    void WaveStep();
    void TurnToPointStep();
    void SealStep();
    void DeadStep();
    void EscapeStep();
    void ChaseStep();
    void BreathStep();
    void SkillStep();
    void MagicStep();
    void AttackStep();
    void SigilStep();
    void RainBombStep();

    std::unique_ptr<CClumpNode> m_clump;
    std::unique_ptr<CModelInstance> m_instance;
};
