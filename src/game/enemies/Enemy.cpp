/*
 * Builds an enemy from its type record and spawn record. The constructor clears the attack slots,
 * resets the hold bit and the seen table, runs Init, and then sets the idle AI state and the
 * standing motion. Init copies the spawn, places the enemy at its home, finds the model file,
 * makes the model, sets up and registers the collider, builds the attack slots and announces the
 * enemy to the area. The model file comes from the linked record for a linked enemy. The
 * destructor nulls the raw model pointers before releasing the owned clump and instance they point
 * at.
 */
#include "game/enemies/Enemy.h"

#include "app/Random.h"
#include "game/enemies/EnemyFamilies.h"
#include "game/flow/ClientManager.h"
#include "model/ClumpNode.h"
#include "model/ModelFile.h"
#include "model/ModelInstance.h"

namespace {

constexpr uint32_t kEnemyMeshMask = 0x40000002u;
constexpr const char* kClumpName = "CMP_trall";

// The model file an enemy of the record draws from: a linked enemy uses its linked record's.
CModelFile* FindEnemyModel(const EnemyRecord& record)
{
    // A linked enemy whose linked record cannot be found falls back to its own record.
    const EnemyRecord* source = &record;
    if (record.unitKind == kUnitKindLinkedEnemy) {
        if (const EnemyRecord* linked = GetEnemyRecord(record.linkedEnemyId)) {
            source = linked;
        }
    }
    // A record with no model code gives no file, and CreateModel then builds no model.
    return source->modelCode != nullptr ? FindModelFile(source->modelCode) : nullptr;
}

} // namespace

CEnemy::CEnemy(const EnemyRecord& record, const ActorSpawnRecord& spawnRecord)
    : m_record(&record)
{
    ClearAttackSlots();
    ResetHold();
    Init(spawnRecord);
    // These are set after Init, so they override anything Init's calls left in them.
    aiState = kAiIdle;
    framesInState = 0;
    previousMotion = -1;
    currentMotion = kMotionStand;
}

CEnemy::~CEnemy()
{
    // The non-owning views are cleared first, so they never point at the released instance or
    // clump.
    modelInstance = nullptr;
    sceneNode = nullptr;
    m_instance.reset();
    m_clump.reset();
}

void CEnemy::Init(const ActorSpawnRecord& spawnRecord)
{
    previousAiState = 0;
    CopySpawnRecord(spawn, spawnRecord);
    enemyId = spawnRecord.type;
    // The enemy id is split into the family and variant that the rest of the enemy code reads.
    IdToFamily(enemyId, &family, &variant);
    groupIndex = static_cast<int16_t>(spawnRecord.extra[2]);
    modelFile = FindEnemyModel(*m_record);

    // Home and move orientation start equal to the spawn place and facing.
    for (int i = 0; i < 4; ++i) {
        position[i] = spawnRecord.position[i];
        homePosition[i] = spawnRecord.position[i];
        orientation[i] = spawnRecord.orientation[i];
        moveOrientation[i] = spawnRecord.orientation[i];
    }
    GetOffsetFromNearestPlayer(playerOffset, position);
    DropTarget();
    SetEnemyRecord(*m_record, statBlock);
    // The first cooldown falls between 32 and 95, from 6 random bits.
    attackCooldown = static_cast<int16_t>(32 + (MtRandom() & 63));
    // CreateModel needs modelFile and spawn set above, and it sets kArmoured even when no model
    // can be made.
    CreateModel();

    collider.position = { position[0], position[1], position[2], 1.0f };
    collider.radius = m_record->collisionRadius;
    // The collider height is half the record's, e.g. 4.0 gives 2.0.
    collider.height = m_record->collisionHeight * 0.5f;
    collider.meshMask = kEnemyMeshMask;
    collider.groupBits = m_record->unitKind;
    // Its place and radius change only in MoveStep, which reports them.
    collider.Track();
    collider.Register();
    collider.SetEnabled(true);

    eventHandler = &CEnemy::HandleEvent;
    // The slots are rebuilt from the record here, after the constructor cleared them.
    BuildAttackSlots();
    // The 16 random bits are stored in a signed field, so half the values are negative.
    randomBits = static_cast<int16_t>(MtRandom() & 0xFFFF);
    PublishAreaEntry(1);
}

void CEnemy::CreateModel()
{
    // Armoured only for a linked enemy with a linked id of 0 or more and a staggerMax other than
    // -1.
    if (m_record->unitKind == kUnitKindLinkedEnemy && m_record->linkedEnemyId >= 0 && m_record->staggerMax != -1) {
        enemyFlags |= kArmoured;
    }
    if (modelFile == nullptr) {
        return;
    }
    const COwnerTag tag(static_cast<int16_t>(spawn.kind), static_cast<int16_t>(spawn.type), -1, -1);
    auto* clumpRecord = dynamic_cast<ClumpRecord*>(modelFile->FindObject(kClumpName));
    m_clump = std::make_unique<CClumpNode>(tag, clumpRecord);
    m_instance = std::make_unique<CModelInstance>(tag);
    m_instance->AttachClump(m_clump.get());
    // A stand animation is set only when the record names one; an empty or missing name leaves the
    // instance without one.
    const char* stand = m_record->motionNames[kMotionStand];
    if (stand != nullptr && stand[0] != '\0') {
        m_instance->SetAnimationByName(modelFile, stand);
    }
    // Model events are routed to this enemy's DispatchMotionEvent.
    m_instance->eventCallback = [this](const ModelEvent* event) { DispatchMotionEvent(event); };
    // sceneNode and modelInstance are non-owning views of the objects held by m_clump and
    // m_instance.
    sceneNode = m_clump.get();
    modelInstance = m_instance.get();
}

void CEnemy::SetHold(bool held)
{
    // Only bit 0 changes, and other hold bits are kept; the hold frame count restarts on both set
    // and clear.
    holdFlags = held ? static_cast<uint16_t>(holdFlags | 1) : static_cast<uint16_t>(holdFlags & ~1);
    holdFrames = 0;
}

void CEnemy::ResetHold()
{
    SetHold(false);
    const CClientManager& clients = GetClientManager();
    for (int32_t slot = 0; slot < 4; ++slot) {
        // Slots past the client manager's count or without an active player are marked 255, and
        // active ones are marked 0.
        const bool active = slot < CClientManager::kSlots && clients.GetActivePlayerBySlot(slot) != nullptr;
        seen[slot] = active ? 0 : 255;
    }
}
