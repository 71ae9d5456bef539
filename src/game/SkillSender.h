#pragma once
// What the skill rules send through the skill family: the party's skill list (406). The message
// hub's skill family implements it and installs it while the hub runs; a null pointer means no
// client can hear, and nothing is sent.
class ISkillSender {
public:
    virtual ~ISkillSender() = default;
    // 406 to the party: the client manager's party-skill list.
    virtual void SendPartySkillList() = 0;
};

inline ISkillSender* g_pSkillSender = nullptr;
