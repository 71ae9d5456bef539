#pragma once
// The classes of the 22 enemy families. Each gives its ids their rank in the constructor and has
// its own Act: the motion and steering of each AI state (EnemyFamilyActs*.cpp). The decisions and
// the movement step are the shared ones of CEnemy; family EG also runs its special variants' own
// AI (EnemyEGVariant*.cpp).
#include <cstdint>
#include <memory>

#include "game/enemies/Enemy.h"

// The rank an enemy id takes in its family (the family's first id has rank 0); -1 outside 0..306.
int16_t EnemyRankOf(int32_t id);

#define VELDRAN_ENEMY_FAMILY(Name)                                                      \
    class Name final : public CEnemy {                                                   \
    public:                                                                              \
        Name(const EnemyRecord& record, const ActorSpawnRecord& spawnRecord);            \
        void Act() override;                                                             \
    }

VELDRAN_ENEMY_FAMILY(CEnemyE1);
VELDRAN_ENEMY_FAMILY(CEnemyE2);
VELDRAN_ENEMY_FAMILY(CEnemyE3);
VELDRAN_ENEMY_FAMILY(CEnemyE4);
VELDRAN_ENEMY_FAMILY(CEnemyEA);
VELDRAN_ENEMY_FAMILY(CEnemyEB);
VELDRAN_ENEMY_FAMILY(CEnemyEE);
VELDRAN_ENEMY_FAMILY(CEnemyEH);
VELDRAN_ENEMY_FAMILY(CEnemyEI);
VELDRAN_ENEMY_FAMILY(CEnemyEK);
VELDRAN_ENEMY_FAMILY(CEnemyEL);
VELDRAN_ENEMY_FAMILY(CEnemyEP);
VELDRAN_ENEMY_FAMILY(CEnemyES);
VELDRAN_ENEMY_FAMILY(CEnemyET);
VELDRAN_ENEMY_FAMILY(CEnemyEV);
VELDRAN_ENEMY_FAMILY(CEnemyEW);
VELDRAN_ENEMY_FAMILY(CEnemyEZ);

#undef VELDRAN_ENEMY_FAMILY

class CEnemyEU final : public CEnemy {
public:
    CEnemyEU(const EnemyRecord& record, const ActorSpawnRecord& spawnRecord);
    void Act() override;

private:
    void KeepWithSideStep();
};

class CEnemyEC final : public CEnemy {
public:
    CEnemyEC(const EnemyRecord& record, const ActorSpawnRecord& spawnRecord);
    void Act() override;

    // Rank 3's braking swing: the facing it turns to while it slows, in radians.
    float brakeTurnTarget = 0.0f;

private:
    void ActFacingFirst();
};

class CEnemyED final : public CEnemy {
public:
    CEnemyED(const EnemyRecord& record, const ActorSpawnRecord& spawnRecord);
    void Act() override;
    // Rank 3 sinks into the ground while dying.
    void AfterUpdate() override;
};

class CEnemyEF final : public CEnemy {
public:
    CEnemyEF(const EnemyRecord& record, const ActorSpawnRecord& spawnRecord);
    void Act() override;
    // Rank 2 dives under the ground while it casts.
    void AfterUpdate() override;
};

// Family EG's own AI block: sub-kinds 3 and 4 of the special variants reach further than their
// record says, so they play from a copy of the record with territory, home radius and sight set to
// 50000; the shared record stays untouched. Built before the CEnemy part, which keeps a reference.
struct EnemyEGRecordCopy {
    EnemyEGRecordCopy(const EnemyRecord& record, int32_t id);
    // The record the enemy plays from: the copy when there is one, else the shared record.
    const EnemyRecord& Played(const EnemyRecord& record) const { return copy ? *copy : record; }

    std::unique_ptr<EnemyRecord> copy;
};

class CEnemyEG final : private EnemyEGRecordCopy, public CEnemy {
public:
    // Special flag bits.
    enum : uint16_t { kSpecial = 0x1, kMarkSetLastFrame = 0x2, kVanishPhaseMask = 0xC };
    static constexpr int32_t kVanishPhaseShift = 2;

    CEnemyEG(const EnemyRecord& record, const ActorSpawnRecord& spawnRecord);

    // The ordinary rules for every id that is not special, the special AI for the rest.
    bool IsDistant() const override;
    void Think() override;
    void Act() override;

    bool IsSpecial() const { return (specialFlags & kSpecial) != 0; }
    // The special variants' set-up (run by the constructor after the rank; the record copy above
    // already holds the 50000s), distance rule (IsDistant casts constness away for it, as it may
    // retire or wake the enemy), AI step, steering and skirmish (EnemyEGVariant*.cpp).
    void SetUpSpecial();
    bool SpecialIsDistant();
    void SpecialThink();
    void SpecialAct();
    void Skirmish(float x);

    // The sub-kind (1..4) of a special id; 0 for the others.
    static int16_t SpecialSubKind(int32_t id);

    uint16_t specialFlags = 0;
    int16_t subKind = 0;
    int16_t tier = 0;
    int16_t pattern = 0;
    int16_t jitter = 0;
    int16_t speedPercentA = 0;
    int16_t speedPercentB = 0;
    float moveTargetHeading = 0.0f;
    float moveRate = 0.0f;
    float targetSpeed = 0.0f;
    float acceleration = 0.0f;
    float rememberedPoint[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    int32_t markCounter = 0;

private:
    void ActOrdinary();
};
