/*
 * Keeps one process-wide set of area preparation lists and drives the load of their models in
 * three steps. ResetAreaPools empties the lists; AddEnemyToAreaPool, MarkModelNeeded and
 * AddObjectTypeToArea then fill the spawn pool, the model list, the object-type list and the
 * in-use flags. QueueAreaModels queues a load entry for each flagged enemy record and object type,
 * and after loading ResolveAreaModels looks the same files up and stores their models. Linked
 * enemy records use their linked record's file and also its X variant.
 */
#include "game/actors/AreaPools.h"

#include <cctype>
#include <cstring>
#include <string>

#include "game/enemies/EnemyFamilies.h"
#include "game/flow/EntryTask.h"
#include "game/objects/ObjectTypes.h"
#include "game/records/GameRecords.h"
#include "loader/LoadList.h"
#include "model/ModelFile.h"

namespace {

bool IsLinked(const EnemyRecord* record)
{
    return record != nullptr && (record->unitKind & kUnitKindLinkedEnemy) != 0;
}

// The record whose model file a record loads: a linked record takes its linked record's.
const EnemyRecord* ModelSource(const EnemyRecord* record)
{
    // A linked record whose linked id has no record falls back to its own model.
    if (IsLinked(record)) {
        if (const EnemyRecord* linked = GetEnemyRecord(record->linkedEnemyId)) {
            return linked;
        }
    }
    return record;
}

// The model code in lower case without its extension.
std::string ModelName(const char* code)
{
    // Null gives an empty name, and a code without a dot is kept whole; for example "Ab1.bin"
    // becomes "ab1".
    std::string name = code != nullptr ? code : "";
    name = name.substr(0, name.find('.'));
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

// The same file with its fourth character an "X".
std::string XName(const char* code)
{
    // Case and extension are kept; ResolveAreaModels passes the result through ModelName. Codes
    // shorter than four characters come back unchanged.
    std::string name = code != nullptr ? code : "";
    if (name.size() >= 4) {
        name[3] = 'X';
    }
    return name;
}

} // namespace

AreaPools& TheAreaPools()
{
    // Built on first call: the three id lists start at -1, while in-use flags and model pointers
    // are value-initialised to 0 and null.
    static AreaPools pools = [] {
        AreaPools p {};
        p.spawnPool.fill(-1);
        p.modelList.fill(-1);
        p.objectTypes.fill(-1);
        return p;
    }();
    return pools;
}

// Model pointers are left as they are.
void ResetAreaPools()
{
    AreaPools& p = TheAreaPools();
    p.spawnPool.fill(-1);
    p.modelList.fill(-1);
    p.objectTypes.fill(-1);
    p.enemyInUse.fill(0);
    p.objectInUse.fill(0);
}

int32_t SpawnPoolCount()
{
    int32_t n = 0;
    for (int32_t id : TheAreaPools().spawnPool) {
        n += id != -1;
    }
    return n;
}

// Ids outside 0..306 are ignored. The in-use flag is set even when all 16 list slots hold other
// ids and the id is not listed; an id already listed is not added again.
void MarkModelNeeded(int32_t id)
{
    if (id < 0 || id >= 307) {
        return;
    }
    AreaPools& p = TheAreaPools();
    p.enemyInUse[static_cast<size_t>(id)] = 1;
    for (int32_t& slot : p.modelList) {
        if (slot == id) {
            return;
        }
        if (slot == -1) {
            slot = id;
            return;
        }
    }
}

// An id with no record changes nothing, not even the entry task. The pool takes the id once and
// only while one of its 8 slots is free; flags and models are marked regardless, a linked record
// marking its linked record's base model before its own.
void AddEnemyToAreaPool(int32_t enemyId)
{
    const EnemyRecord* record = GetEnemyRecord(enemyId);
    if (record == nullptr) {
        return;
    }
    if (g_pTaskEntry != nullptr) {
        g_pTaskEntry->AddEnemyToAreaPool(enemyId);
    }
    AreaPools& p = TheAreaPools();
    p.enemyInUse[static_cast<size_t>(enemyId)] = 1;
    for (int32_t& slot : p.spawnPool) {
        if (slot == enemyId) {
            break;
        }
        if (slot == -1) {
            slot = enemyId;
            break;
        }
    }
    if (IsLinked(record)) {
        const int32_t linked = record->linkedEnemyId;
        MarkModelNeeded(GetModelBaseId(linked));
        MarkModelNeeded(GetModelBaseId(enemyId));
    } else {
        MarkModelNeeded(GetModelBaseId(enemyId));
    }
}

// objectInUse is set even when the list has no room and -1 comes back.
int32_t AddObjectTypeToArea(int32_t type)
{
    if (type < 0 || type >= kObjectTypeCount) {
        return -1;
    }
    AreaPools& p = TheAreaPools();
    p.objectInUse[static_cast<size_t>(type)] = 1;
    for (size_t i = 0; i < p.objectTypes.size(); ++i) {
        if (p.objectTypes[i] == type) {
            return static_cast<int32_t>(i);
        }
        if (p.objectTypes[i] == -1) {
            p.objectTypes[i] = type;
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void QueueAreaModels()
{
    AreaPools& p = TheAreaPools();
    for (int32_t id = 0; id < 307; ++id) {
        const EnemyRecord* record = GetEnemyRecord(id);
        if (p.enemyInUse[static_cast<size_t>(id)] == 0 || record == nullptr) {
            continue;
        }
        const EnemyRecord* source = ModelSource(record);
        AddLoadEntryByName(static_cast<int32_t>(source->loadKind), source->modelCode);
        if (IsLinked(record)) {
            AddLoadEntryByName(static_cast<int32_t>(source->loadKind), XName(source->modelCode).c_str());
        }
    }
    for (int32_t type = 0; type < kObjectTypeCount; ++type) {
        const ObjectTypeRecord* row = GetObjectTypeRecord(type);
        if (p.objectInUse[static_cast<size_t>(type)] != 0 && row != nullptr && row->modelFile != nullptr) {
            AddLoadEntryByName(static_cast<int32_t>(row->loadKind), row->modelFile);
        }
    }
}

void ResolveAreaModels()
{
    AreaPools& p = TheAreaPools();
    for (int32_t id = 0; id < 307; ++id) {
        const EnemyRecord* record = GetEnemyRecord(id);
        const size_t i = static_cast<size_t>(id);
        if (p.enemyInUse[i] == 0 || record == nullptr) {
            continue;
        }
        const EnemyRecord* source = ModelSource(record);
        // Lookups use the lower-case name without extension, while QueueAreaModels queued the raw
        // codes; only linked records set enemyXModels.
        p.enemyModels[i] = FindModelFile(ModelName(source->modelCode).c_str());
        if (IsLinked(record)) {
            p.enemyXModels[i] = FindModelFile(ModelName(XName(source->modelCode).c_str()).c_str());
        }
    }
    for (int32_t type = 0; type < kObjectTypeCount; ++type) {
        const ObjectTypeRecord* row = GetObjectTypeRecord(type);
        CModelFile*& model = p.objectModels[static_cast<size_t>(type)];
        // A type this area did not load keeps no model: an earlier area's may have been unloaded.
        model = nullptr;
        if (p.objectInUse[static_cast<size_t>(type)] != 0 && row != nullptr && row->modelFile != nullptr) {
            model = FindModelFile(ModelName(row->modelFile).c_str());
        }
    }
}
