// The scripted player in the boss battle: its ready declaration and what it hears of the boss.
#include "client/KeepDecoded.h"
#include "client/ScriptedGamePlayer.h"

namespace peers {

// The boss is marked pending before anything is sent; only an end message in TakeBoss clears it.
// With answerSteps off, nothing is sent and the result is true.
bool ScriptedGamePlayer::EnterBossStage()
{
    m_bossPending = true;
    return !answerSteps || m_client.Send(kBossFamily, EncodeBossReady());
}

// Each known code is decoded into its list, and a body that fails its check counts in m_badBodies.
// Unknown codes are ignored without being counted.
void ScriptedGamePlayer::TakeBoss(int16_t code, const Bytes& body)
{
    bool ok = true;
    switch (code) {
    case kBsCodePosition:
        ok = KeepDecoded(m_bossPositions, DecodeBossPosition, body);
        break;
    case kBsCodeAction:
        ok = KeepDecoded(m_bossActions, DecodeBossAction, body);
        break;
    case kBsCodeEnd: {
        uint8_t id = 0;
        ok = DecodeBossEnd(body, id);
        if (ok) {
            // The ended id is recorded only when the body decodes.
            m_bossEnds.push_back(id);
            m_bossPending = false;
        }
        break;
    }
    case kBsCodeFormChange:
        ok = KeepDecoded(m_bossFormChanges, DecodeBossFormChange, body);
        break;
    case kBsCodeInfo:
        ok = KeepDecoded(m_bossInfos, DecodeBossInfo, body);
        break;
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
