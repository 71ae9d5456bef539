#pragma once
// What the party step sends of the party skill: the end of a gathering that timed out, and the
// gauge when it changed. The message hub's skill family implements it and installs it while the hub
// runs; a null pointer means no client can hear, and the step then only changes the state.
#include <cstdint>

class IPartySkillSender {
public:
    virtual ~IPartySkillSender() = default;
    // 409 {reason} to the party; the gathering's marks, first-request time and the SKILL task's
    // pending skill are cleared, the gauge set to 50 and the reason kept as the last result.
    virtual void StartPartySkill(uint8_t reason) = 0;
    // 410 with the gauge when it differs from the last value sent.
    virtual void BroadcastPartySkillValue() = 0;
};

inline IPartySkillSender* g_pPartySkillSender = nullptr;
