#pragma once
// The enemy-control family (0x7017): the clients report enemies they saw defeated or vanish and
// ask whom an enemy chases or which enemy types the area has; once a frame the entry task's flush hands this family the enemies'
// positions, actions, targets, lost targets, removals and changed status for the party.
#include <cstdint>
#include <vector>

#include "game/flow/EntryBatches.h"
#include "net/messages/FamilyHandler.h"

class CClientPacket;
class CEnemy;

enum EnemyControlCode : int16_t {
    kEcPositions = 315,
    kEcActions = 316,
    kEcTargets = 344,
    kEcNoTargets = 345,
    kEcDefeatReport = 346,
    kEcVanishReport = 347,
    kEcTargetQuery = 424,
    kEcActorNotices = 499,
    kEcActorNoticesAll = 500,
    kEcStatusList = 527,
    kEcVanishQuiet = 534,
};

class CEnemyControlHandler : public CFamilyHandler {
public:
    // Action kind whose records carry the attack's targets and seed.
    static constexpr int16_t kAttackAction = 6;

    CEnemyControlHandler();
    ~CEnemyControlHandler() override;

    void Dispatch(CClientPacket& packet, uint16_t clientId) override;

    // The flush's senders, each to the party. Entries whose enemy is gone are left out.
    void SendEnemyPositions(const std::vector<EntryUnitValue>& batch); // 315, nothing when none is left
    void SendEnemyActions(const std::vector<EntryEnemyAction>& batch); // 316, also with n = 0
    // 344: only the targets that differ from the pair the enemy last reported; the pair is kept.
    void SendStateChanges(const std::vector<EntryEnemyState>& batch);
    // 345: enemies without a target whose loss was not reported yet.
    void SendBatch345(const std::vector<uint8_t>& batch);
    void SendBatch346(const std::vector<uint8_t>& batch);
    void SendBatch347(const std::vector<uint8_t>& batch);
    // 527: id, HP, SP and the two client flag words of every listed unit that still exists.
    void SendTargetList(const std::vector<EntryUnit>& batch);
    // 499: the listed units that are registered and not in their normal state; 500 (`all`): every
    // listed unit that is registered. Nothing goes out when none qualifies.
    void SendActorNotices(const std::vector<EntryUnit>& batch, bool all);

private:
    void OnDefeatReport(CClientPacket& packet, uint16_t clientId);
    void OnVanishReport(CClientPacket& packet, uint16_t clientId, bool relay);
    void OnTargetQuery(CClientPacket& packet, uint16_t clientId);
    // 456 asks this family for the area's enemy types: the entry-object family's 457 answers.
    void OnEnemyTypeRequest(uint16_t clientId);
};

extern CEnemyControlHandler* g_pEnemyControlHandler;

// The enemy of the actor manager with the id byte; null when there is none.
CEnemy* FindControlledEnemy(int32_t id);
// An enemy that no longer exists or whose state word says it is gone.
bool IsEnemyGone(int32_t id);
