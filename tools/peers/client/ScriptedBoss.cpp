// The scripted player in the boss battle: its ready declaration and what it hears of the boss.
#include "client/ScriptedGamePlayer.h"

namespace peers {

bool ScriptedGamePlayer::EnterBossStage()
{
    m_bossPending = true;
    return !answerSteps || m_client.Send(kBossFamily, EncodeBossReady());
}

void ScriptedGamePlayer::TakeBoss(int16_t code, const Bytes& body)
{
    bool ok = true;
    switch (code) {
    case kBsCodePosition: {
        BossPosition at;
        ok = DecodeBossPosition(body, at);
        if (ok)
            m_bossPositions.push_back(at);
        break;
    }
    case kBsCodeAction: {
        BossAction action;
        ok = DecodeBossAction(body, action);
        if (ok)
            m_bossActions.push_back(std::move(action));
        break;
    }
    case kBsCodeEnd: {
        uint8_t id = 0;
        ok = DecodeBossEnd(body, id);
        if (ok) {
            m_bossEnds.push_back(id);
            m_bossPending = false;
        }
        break;
    }
    case kBsCodeFormChange: {
        uint8_t value = 0;
        ok = DecodeBossFormChange(body, value);
        if (ok)
            m_bossFormChanges.push_back(value);
        break;
    }
    case kBsCodeInfo: {
        BossInfo info;
        ok = DecodeBossInfo(body, info);
        if (ok)
            m_bossInfos.push_back(info);
        break;
    }
    case kBsCodeEventEnd:
        ok = IsBossEventEnd(body);
        m_bossEventEnds += ok ? 1 : 0;
        break;
    default:
        break;
    }
    if (!ok)
        ++m_badBodies;
}

} // namespace peers
