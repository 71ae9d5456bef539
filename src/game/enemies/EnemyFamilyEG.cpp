// Family EG: the ordinary rules for its plain ids, the special AI for sixteen of them.
#include <array>

#include "game/enemies/EnemyFamilyAct.h"
#include "game/enemies/EnemyFamilyClasses.h"

namespace {

// Through the record copy, this reach replaces territory, home radius and sight for sub-kinds 3
// and 4.
constexpr float kFarReach = 50000.0f;
constexpr int16_t kMotionDying = 10;
constexpr int32_t kCoarseBits = 21;

// Each run covers ids first to last inclusive, and subKinds is indexed by id minus first. The
// four-id runs leave their last four entries unused.
struct SubKindRun {
    int32_t first;
    int32_t last;
    std::array<int16_t, 8> subKinds; // by id - first
};

// Ids 133-140 take sub-kinds 1, 1, 2, 2, 3, 3, 4, 4; 142-145, 149-152 and 156-159 take 1 to 4.
constexpr std::array<SubKindRun, 4> kSubKinds = { {
    { 133, 140, { 1, 1, 2, 2, 3, 3, 4, 4 } },
    { 142, 145, { 1, 2, 3, 4 } },
    { 149, 152, { 1, 2, 3, 4 } },
    { 156, 159, { 1, 2, 3, 4 } },
} };

// Used for ranks 0 to 4. It sets no keep row and leaves the post step at its default.
EnemyActTable LowRankTable()
{
    EnemyActTable t;
    t.idle = { 0.125f, 0.0f, 0.0f, 0.0f };
    t.wander = { 0.05f, 0.5f, 0.02f, 1.0f };
    t.chase = { 0.0625f, 1.0f, 0.03f, 1.0f };
    t.back = { 0.04f, 0.5f, 0.03f, 1.0f };
    t.brake = { 0.125f, 0.0f, 0.3f, 0.0f };
    t.attack = { 0.125f, 0.0f, 0.08f, 0.0f };
    return t;
}

EnemyActTable HighRankTable(int16_t rank)
{
    EnemyActTable t;
    t.keep.kind = EnemyKeepRow::kCircle;
    t.keep.draw = EnemyKeepRow::kDrawA;
    // Rank 5 takes mode 2 and scale 0.8. Rank 6, including ids 169 and 170 that keep rank 6, takes
    // mode 1 and 0.7.
    t.keep.modeWhenSet = rank == 5 ? 2 : 1;
    t.keep.modeWhenClear = 0;
    t.keep.scale = rank == 5 ? 0.8f : 0.7f;
    t.wander = rank == 5 ? EnemySteerRow { 0.02f, 0.5f, 0.03f, 0.8f } : EnemySteerRow { 0.01f, 0.5f, 0.03f, 0.6f };
    t.chase = { 0.0625f, 1.0f, 0.3f, 1.0f };
    t.back = { 0.04f, 0.6f, 0.3f, 1.0f };
    t.idle = { 0.08f, 0.0f, 0.3f, 0.0f };
    t.brake = { 0.05f, 0.0f, 0.3f, 0.0f };
    t.attack = { 0.05f, 0.0f, 0.3f, 0.0f };
    t.post = EnemyPostStep::kFaceMoveHeading;
    return t;
}

} // namespace

// For plain ids and sub-kinds 1 and 2, copy stays null, so Played hands on the shared record.
EnemyEGRecordCopy::EnemyEGRecordCopy(const EnemyRecord& record, int32_t id)
{
    const int16_t subKind = CEnemyEG::SpecialSubKind(id);
    if (subKind == 3 || subKind == 4) {
        copy = std::make_unique<EnemyRecord>(record);
        copy->ai.territoryRadius = kFarReach;
        copy->ai.homeRadius = kFarReach;
        copy->ai.sightRange = kFarReach;
    }
}

// For example, id 150 lies in 149 to 152 at index 1 and gets sub-kind 2. Id 141 lies between runs
// and gets 0.
int16_t CEnemyEG::SpecialSubKind(int32_t id)
{
    for (const SubKindRun& run : kSubKinds) {
        if (id >= run.first && id <= run.last) {
            return run.subKinds[static_cast<size_t>(id - run.first)];
        }
    }
    return 0;
}

bool CEnemyEG::IsDistant() const
{
    if (!IsSpecial()) {
        return CEnemy::IsDistant();
    }
    return const_cast<CEnemyEG*>(this)->SpecialIsDistant();
}

void CEnemyEG::Think()
{
    if (IsSpecial()) {
        SpecialThink();
    } else {
        ThinkShared();
    }
}

void CEnemyEG::Act()
{
    if (IsSpecial()) {
        SpecialAct();
    } else {
        ActOrdinary();
    }
}

void CEnemyEG::ActOrdinary()
{
    using namespace enemy_act;
    // framesInState is raised to 1 only for the EnterState call and restored to 0 afterwards, so
    // only EnterState sees the raised count.
    const bool dyingEntry = aiState == kAiDying && framesInState == 0;
    if (dyingEntry) {
        // Dying plays its motion without stopping the enemy.
        currentMotion = kMotionDying;
        framesInState = 1;
    }
    EnterState(*this);
    if (dyingEntry) {
        framesInState = 0;
    }
    // The table is rebuilt every frame from the rank, and only ranks up to 4 coarsen the heading
    // before steering.
    const EnemyActTable table = rank <= 4 ? LowRankTable() : HighRankTable(rank);
    if (rank <= 4) {
        headingToTarget = Coarsen(headingToTarget, kCoarseBits);
    }
    SteerState(*this, table);
    SetMotionMode(*this, table.gaitMotions);
    RunPostStep(*this, table.post);
}
