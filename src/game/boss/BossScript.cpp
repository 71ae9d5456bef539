// The boss's script interpreter: a script is an array of words, a command followed by its
// arguments; -1 in command position continues at the start.
#include <cmath>

#include "game/boss/Boss.h"
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "game/skills/SkillInstance.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitRegistry.h"

namespace {

// The wait, in frames, placed after each skill command and each failed target search.
constexpr int32_t kRetryFrames = 30;
constexpr float kHalfPi = 1.5707964f;

} // namespace

// Must be called before NextScriptStep; a null script makes every step a no-op.
void CBoss::SetScript(const int32_t* scriptWords)
{
    script = scriptWords;
    scriptPosition = 0;
}

void CBoss::NextScriptStep()
{
    if (script == nullptr) {
        return;
    }
    // Wrapping is checked before each step, so a -1 sends the script back to its first command.
    if (script[scriptPosition] == kScriptWrap) {
        scriptPosition = 0;
    }
    // Motion is cleared and the idle pose set before the command runs, so a command that sets no
    // action leaves the boss idle.
    speed = 0.0f;
    drift[0] = drift[1] = drift[2] = 0.0f;
    drift[3] = 1.0f;
    if (omenPose) {
        SetAction(kBossActOmen, kBossLockScripted, 4);
    } else {
        SetAction(kBossActNeutral, kBossLockIdle, 4);
    }
    scriptPosition = ExecScriptCommand(script, scriptPosition);
}

// The trailing wrap word makes this a one-command script; the position it returns has no meaning
// in any script.
int32_t CBoss::RunCommand(int32_t command, int32_t a1, int32_t a2, int32_t a3)
{
    const int32_t words[5] = { command, a1, a2, a3, kScriptWrap };
    return ExecScriptCommand(words, 0);
}

int32_t CBoss::ExecScriptCommand(const int32_t* words, int32_t pos)
{
    speed = 0.0f;
    drift[0] = drift[1] = drift[2] = 0.0f;
    drift[3] = 1.0f;
    if (words[pos] == kScriptWrap) {
        pos = 0;
    }
    const int32_t command = words[pos];
    // Recorded even for unknown commands.
    lastCommand = command;
    auto idle = [this](int32_t level) {
        if (omenPose) {
            SetAction(kBossActOmen, kBossLockScripted, 4);
        } else {
            SetAction(kBossActNeutral, level, 4);
        }
    };
    switch (command) {
    case kCmdWait: {
        int32_t frames = words[pos + 1];
        // A wait-until-replaced only holds once every player is down; otherwise it becomes a
        // 30-frame wait.
        if (frames == kWaitUntilReplaced && !GetClientManager().AreAllPlayersDown()) {
            frames = kRetryFrames;
        }
        waitFrames = frames;
        waitCounter = 0;
        idle(kBossLockScripted);
        return pos + 2;
    }
    case kCmdEscape:
        SetAction(kBossActEscape, kBossLockScripted, 4);
        return pos + 1;
    case kCmdChase:
        SetAction(kBossActChase, kBossLockScripted, 4);
        return pos + 1;
    case kCmdReturn:
        SetAction(kBossActReturn, kBossLockScripted, 4);
        return pos + 1;
    case kCmdMoveToArena: {
        // (distance, 0) turned by the heading to the arena and by -pi/2 about the vertical axis.
        const float d = static_cast<float>(words[pos + 1]);
        // A heading of pi/2 gives an angle of 0, so the offset moves d along x only.
        const float angle = headingToArena - kHalfPi;
        float offset[4] = { playerOffset[0] + d * std::cos(angle), playerOffset[1] + d * std::sin(angle),
                            playerOffset[2], 1.0f };
        // The target is converted from the nearest-player frame; moveStart keeps the start point
        // for the motion.
        GetPointFromNearestPlayer(moveTarget, offset);
        for (int i = 0; i < 4; ++i) {
            moveStart[i] = position[i];
        }
        SetAction(kBossActMov0, kBossLockScripted, 1);
        return pos + 2;
    }
    case kCmdMove1:
        SetAction(kBossActMov1, kBossLockScripted, 4);
        return pos + 1;
    case kCmdIdle:
        idle(kBossLockScripted);
        return pos + 1;
    case kCmdSkillOnTarget: {
        CUnit* chosen = SelectTarget(words[pos + 1], kBossNoDistanceLimit);
        // Returning pos makes the next step retry this same command after the wait.
        if (chosen == nullptr || chosen->state != 0) {
            // Nobody to aim at: wait and try the same command again.
            RunCommand(kCmdWait, kRetryFrames);
            return pos;
        }
        target = chosen;
        TrackTarget();
        StartSkill(this, chosen, words[pos + 2], false);
        // The 30-frame wait replaces any wait state left by the skill start.
        RunCommand(kCmdWait, kRetryFrames);
        return pos + 3;
    }
    case kCmdSkillOnSelf:
        StartSkill(this, this, words[pos + 1], false);
        RunCommand(kCmdWait, kRetryFrames);
        return pos + 2;
    case kCmdSkillOnParty: {
        const CClientManager& clients = GetClientManager();
        // Collects the standing unit of each active slot; only the last StartSkill call passes
        // true.
        CUnit* standing[CClientManager::kSlots] = {};
        int32_t count = 0;
        for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
            CPlayer* player = clients.GetActivePlayerBySlot(i);
            if (player != nullptr && IsLiveUnit(player->unit) && player->unit->state == 0) {
                standing[count++] = player->unit;
            }
        }
        for (int32_t i = 0; i < count; ++i) {
            StartSkill(this, standing[i], words[pos + 1], i == count - 1);
        }
        // StepWait ends this wait once actionId returns to 0.
        RunCommand(kCmdWait, kWaitUntilSkillEnds);
        return pos + 2;
    }
    default:
        // An unknown command consumes one word and idles at the lower lock level.
        idle(kBossLockIdle);
        return pos + 1;
    }
}

bool CBoss::StepWait()
{
    // This wait never ends by itself; the next command has to replace it.
    if (waitFrames == kWaitUntilReplaced) {
        return false;
    }
    if (waitFrames == kWaitUntilSkillEnds) {
        return actionId == 0;
    }
    // The count is compared before it grows, so n + 1 frames pass before the wait is over.
    if (waitCounter > waitFrames) {
        return true;
    }
    ++waitCounter;
    return false;
}
