// The family constructors: every id of a family takes its rank, and a few families set extras.
#include <array>
#include <cstddef>

#include "area/ActorSpawnRecord.h"
#include "game/enemies/EnemyFamilies.h"
#include "game/enemies/EnemyFamilyClasses.h"

namespace {

// The first id of each rank after rank 0, family by family; a family's first id has rank 0.
struct RankSteps {
    int32_t first; // the family's first id
    std::array<int16_t, 6> starts; // first id of ranks 1, 2, ...; 0 ends the list
};

constexpr std::array<RankSteps, kEnemyFamilyCount> kRanks = { {
    { 0, { 1, 3, 5, 7, 10, 0 } }, // E1
    { 13, { 14, 16, 19, 0 } }, // E2
    { 22, { 23, 29, 0 } }, // E3
    { 35, { 36, 42, 0 } }, // E4
    { 48, { 49, 52, 56, 61, 0 } }, // EA
    { 66, { 67, 70, 73, 0 } }, // EB
    { 79, { 80, 83, 86, 0 } }, // EC
    { 89, { 90, 93, 97, 100, 0 } }, // ED
    { 104, { 105, 108, 113, 0 } }, // EE
    { 118, { 119, 122, 124, 126, 0 } }, // EF
    // 169 and 170 carry no rank of their own; they keep the last one, 6.
    { 131, { 132, 141, 146, 153, 160, 163 } }, // EG
    { 171, { 172, 175, 178, 0 } }, // EH (180 below)
    { 182, { 183, 0 } }, // EI
    { 188, { 189, 191, 194, 0 } }, // EK
    { 197, { 198, 201, 207, 211, 0 } }, // EL
    { 222, { 223, 226, 230, 0 } }, // EP
    { 233, { 234, 237, 240, 0 } }, // ES
    { 243, { 244, 0 } }, // ET
    { 249, { 250, 253, 256, 262, 266, 267 } }, // EU
    { 271, { 272, 275, 278, 280, 0 } }, // EV
    { 283, { 284, 286, 289, 0 } }, // EW
    { 292, { 293, 296, 301, 0 } }, // EZ
} };

// The one id that breaks its family's runs: EH's 180 has rank 4 between ids of rank 3.
constexpr int32_t kLoneRankId = 180;
constexpr int16_t kLoneRank = 4;

// E3 and E4 (ranks 1 and 2) and EG rank 4 favour their skills: slots 0 and 1 weigh 0.1, slots 2
// and 3 weigh 0.4. The choice divides by the sum, so they are left unnormalised.
void FavourSkills(CEnemy& e)
{
    constexpr std::array<float, 4> kWeights = { 0.1f, 0.1f, 0.4f, 0.4f };
    for (size_t i = 0; i < kWeights.size(); ++i) {
        e.attackSlots[i].weight = kWeights[i];
    }
}

// What every family constructor does after the CEnemy part.
void InitFamily(CEnemy& e)
{
    e.aiState = CEnemy::kAiIdle;
    e.framesInState = 0;
    e.previousMotion = -1;
    e.currentMotion = CEnemy::kMotionStand;
    e.rank = EnemyRankOf(e.enemyId);
}

} // namespace

int16_t EnemyRankOf(int32_t id)
{
    int32_t family = 0;
    int32_t variant = 0;
    if (!IdToFamily(id, &family, &variant)) {
        return -1;
    }
    if (id == kLoneRankId) {
        return kLoneRank;
    }
    int16_t rank = 0;
    for (int16_t start : kRanks[static_cast<size_t>(family)].starts) {
        if (start == 0 || id < start) {
            break;
        }
        ++rank;
    }
    return rank;
}

#define VELDRAN_PLAIN_FAMILY_CONSTRUCTOR(Name)                                                          \
    Name::Name(const EnemyRecord& record, const ActorSpawnRecord& spawnRecord) : CEnemy(record, spawnRecord) \
    {                                                                                                   \
        InitFamily(*this);                                                                              \
    }

VELDRAN_PLAIN_FAMILY_CONSTRUCTOR(CEnemyE2)
VELDRAN_PLAIN_FAMILY_CONSTRUCTOR(CEnemyEB)
VELDRAN_PLAIN_FAMILY_CONSTRUCTOR(CEnemyEC)
VELDRAN_PLAIN_FAMILY_CONSTRUCTOR(CEnemyED)
VELDRAN_PLAIN_FAMILY_CONSTRUCTOR(CEnemyEE)
VELDRAN_PLAIN_FAMILY_CONSTRUCTOR(CEnemyEF)
VELDRAN_PLAIN_FAMILY_CONSTRUCTOR(CEnemyEH)
VELDRAN_PLAIN_FAMILY_CONSTRUCTOR(CEnemyEI)
VELDRAN_PLAIN_FAMILY_CONSTRUCTOR(CEnemyEK)
VELDRAN_PLAIN_FAMILY_CONSTRUCTOR(CEnemyEL)
VELDRAN_PLAIN_FAMILY_CONSTRUCTOR(CEnemyEP)
VELDRAN_PLAIN_FAMILY_CONSTRUCTOR(CEnemyES)
VELDRAN_PLAIN_FAMILY_CONSTRUCTOR(CEnemyET)
VELDRAN_PLAIN_FAMILY_CONSTRUCTOR(CEnemyEU)
VELDRAN_PLAIN_FAMILY_CONSTRUCTOR(CEnemyEV)
VELDRAN_PLAIN_FAMILY_CONSTRUCTOR(CEnemyEW)
VELDRAN_PLAIN_FAMILY_CONSTRUCTOR(CEnemyEZ)

#undef VELDRAN_PLAIN_FAMILY_CONSTRUCTOR

CEnemyE1::CEnemyE1(const EnemyRecord& record, const ActorSpawnRecord& spawnRecord)
    : CEnemy(record, spawnRecord)
{
    InitFamily(*this);
    motionEnded = 1;
}

CEnemyE3::CEnemyE3(const EnemyRecord& record, const ActorSpawnRecord& spawnRecord)
    : CEnemy(record, spawnRecord)
{
    InitFamily(*this);
    if (rank == 1 || rank == 2) {
        FavourSkills(*this);
    }
}

CEnemyE4::CEnemyE4(const EnemyRecord& record, const ActorSpawnRecord& spawnRecord)
    : CEnemy(record, spawnRecord)
{
    InitFamily(*this);
    if (rank == 1 || rank == 2) {
        FavourSkills(*this);
    }
}

CEnemyEA::CEnemyEA(const EnemyRecord& record, const ActorSpawnRecord& spawnRecord)
    : CEnemy(record, spawnRecord)
{
    InitFamily(*this);
    motionEnded = 1;
    motionFrame = -1;
}

CEnemyEG::CEnemyEG(const EnemyRecord& record, const ActorSpawnRecord& spawnRecord)
    : EnemyEGRecordCopy(record, spawnRecord.type)
    , CEnemy(Played(record), spawnRecord)
{
    InitFamily(*this);
    motionEnded = 1;
    motionFrame = 0;
    if (rank == 4) {
        FavourSkills(*this);
    }
    if (SpecialSubKind(enemyId) != 0) {
        specialFlags |= kSpecial;
        SetUpSpecial();
    }
}
