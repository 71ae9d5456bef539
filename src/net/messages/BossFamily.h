#pragma once
// The boss family (0x7022): the party declares itself ready for the boss battle (486) and reports
// the boss's defeat (556); the server runs the battle's start handshake (final-status request, then
// the end of the step with 487) and sends the boss's position (488), its actions (489) and its info
// (505); the boss itself sends 555 and the event groups 504 through the hub. It is also the BOSS
// task's sender while the hub runs.
#include <cstdint>

#include "game/BossSender.h"
#include "net/messages/FamilyHandler.h"

class CClientPacket;

enum BossCode : int16_t {
    kBossReady = 486,
    kBossBattleEnd = 487,
    kBossPosition = 488,
    kBossActionCode = 489,
    kBossEventEnd = 504,
    kBossInfo = 505,
    kBossFormChange = 555,
    kBossDefeatReport = 556,
};

class CBossHandler : public CFamilyHandler, public IBossSender {
public:
    // The field that holds the boss stage.
    static constexpr int32_t kBossField = 13;
    // The count 505 carries when there is no boss.
    static constexpr uint8_t kNoBossCount = 2;

    CBossHandler();
    ~CBossHandler() override;

    void Dispatch(CClientPacket& packet, uint16_t clientId) override;
    // The battle's per-frame step while the party's sync point names this family.
    void PartyStep() override { UpdateSession(); }
    void UpdateSession();

    // 487 with the boss's id to the party, then the party back to play and the boss state to 0.
    void EndBossBattle();

    // IBossSender: 527 (through the enemy-control family), 488 and 489 to the party; nothing
    // without the BOSS task or its boss.
    void SendTargetList(const std::vector<EntryUnit>& units) override;
    void SendBossPosition(const CTaskBoss& task, const BossMoveEntry& first) override;
    void SendBossAction(const CTaskBoss& task, const BossActionEntry& first) override;
    // 505 to one client, only while the party stands in the boss field: {boss id, item-event count},
    // or {last event unit id, 2} without a boss.
    void SendBossInfo(uint16_t clientId);

    // The id the boss gave for the last successful item event on it.
    uint8_t LastEventUnitId() const { return m_lastEventUnitId; }
    void SetLastEventUnitId(uint8_t id) { m_lastEventUnitId = id; }

private:
    void OnReady(uint16_t clientId);
    void OnBossDefeatReport(uint16_t clientId);
    // The end shared by EndBossBattle and the close of an emptied battle.
    void CloseBattle();

    uint8_t m_lastEventUnitId = 0;
};

extern CBossHandler* g_pBossHandler;
