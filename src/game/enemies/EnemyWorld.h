#pragma once
// What an enemy asks of the actor manager and of the viewer, declared here where the enemy calls
// it. EnemyActors() answers the installed implementation (tests install their own), else the
// actor manager while it exists, else null: the enemy then counts no other active enemy, drops no
// box and releases no child. The viewer's object mirror is installed by the viewer's task when it
// exists.
#include <cstddef>
#include <cstdint>
#include <vector>

struct ActorSpawnRecord;
class CActor;

class IEnemyActors {
public:
    virtual ~IEnemyActors() = default;
    // Enemies of the manager's list that are active and not distant.
    virtual int32_t CountActiveEnemies() = 0;
    // The manager's spawn of a record (groups by its rules) and of a group of n; the last actor made.
    virtual CActor* SpawnFromRecord(const ActorSpawnRecord& record) = 0;
    virtual CActor* SpawnGroup(const ActorSpawnRecord& record, int32_t n) = 0;
};

inline IEnemyActors* g_pEnemyActors = nullptr;
IEnemyActors* EnemyActors();

inline constexpr size_t kViewerObjectRecordBytes = 76;

class IViewerObjectMirror {
public:
    virtual ~IViewerObjectMirror() = default;
    // One 76-byte viewer object record (kind bits, id, flag, then the spawn block).
    virtual void AppendObjectRecord(const std::vector<uint8_t>& record) = 0;
};

inline IViewerObjectMirror* g_pViewerObjectMirror = nullptr;

// The viewer object record of an actor made from `spawn`: kind bits, id byte, flag 0 (u32 each),
// then the spawn record as a 64-byte block (position, orientation, kind and type as u16, area kind
// and id as u16, floor and room as bytes, the two parameters' low 16 bits, source and ground snap
// as bytes, then mask bit, contents, parameter and group index as u32). Little-endian.
std::vector<uint8_t> BuildViewerObjectRecord(uint32_t kindBits, uint8_t id, const ActorSpawnRecord& spawn);
