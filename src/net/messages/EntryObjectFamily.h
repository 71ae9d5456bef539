#pragma once
// The entry-object family (0x7016): a client entering or re-entering the area fetches its objects
// in chunks and reports its arrival; players touch placed objects, convert items, and take, release
// or use up the area's holdable object. The entry task's flush hands this family the objects placed,
// the object states and the removal notices of each frame for the party.
#include <cstdint>
#include <vector>

#include "area/ActorSpawnRecord.h"
#include "area/AreaGameServices.h"
#include "game/enemies/EnemyWorld.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryBatches.h"
#include "net/messages/FamilyHandler.h"

class CActor;
class CClientPacket;
class CNetOutStream;
class CPlayer;

enum EntryObjectCode : int16_t {
    kEoMagicCircles = 312,
    kEoObjectRecords = 313,
    kEoArrival = 314,
    kEoMagicCircleRequest = 368,
    kEoCode369 = 369,
    kEoEntryRequest = 391,
    kEoEntryCounts = 392,
    kEoEntryObjects = 393,
    kEoEntryObjectList = 394,
    kEoObjectTouch = 395,
    kEoObjectGone = 396,
    kEoObjectStates = 400,
    kEoConvertItem = 434,
    kEoHoldRequest = 435,
    kEoHolder = 436,
    kEoHoldRelease = 437,
    kEoHoldGone = 438,
    kEoCode439 = 439,
    kEoReentryRequest = 449,
    kEoReentryCounts = 450,
    kEoReentryObjects = 451,
    kEoReentryObjectList = 452,
    kEoViewerObjects = 454,
    kEoKeyValues = 455,
    kEoEnemyTypeRequest = 456,
    kEoEnemyTypes = 457,
    kEoCode545 = 545,
    kEoHoldUsed = 548,
};

// One object of a client's object list: its id and its 64-byte state block.
struct EntryObjectEntry {
    int16_t id = 0;
    ActorSpawnRecord state {};
    // False for a listed actor that is gone: it keeps its index but is not sent.
    bool present = true;
};

class CEntryObjectHandler : public CFamilyHandler, public IViewerObjectMirror {
public:
    static constexpr int16_t kPauseSyncCode = 388;
    static constexpr int16_t kViewerWaitSyncCode = 473;
    static constexpr uint8_t kNobody = 255;
    static constexpr size_t kStateBlockBytes = 64;
    // The field of the boss: its enemies and objects are not listed for a re-entry.
    static constexpr int32_t kBossField = 13;

    CEntryObjectHandler();
    ~CEntryObjectHandler() override;

    void Dispatch(CClientPacket& packet, uint16_t clientId) override;
    // Whether the sender (an active player, or the viewer in slot state 2 or 3) may send the code
    // now; the sender is returned through `sender`.
    bool CheckSync(int16_t code, uint16_t clientId, CPlayer** sender = nullptr);

    // The flush's senders, each to the party.
    void SendObjectRecords(const std::vector<EntryObjectRecord>& records); // 313
    void SendObjectStates(const std::vector<ActorReference>& references); // 400
    void SendKeyValues(const std::vector<EntryRemovalNotice>& notices); // 455

    // The viewer's object mirror: while the viewer slot is in state 2, every object state sent to
    // the party is kept for the viewer as a 76-byte record, and the viewer step sends them all.
    void AppendObjectRecord(const std::vector<uint8_t>& record) override;
    // 454 {n, n x {id, kind bits, block64}} to the viewer, and the mirror emptied; nothing while it
    // is empty.
    void SendViewerObjects();
    // 455 to the viewer with the actors that went (or symbols touched) while it only watched, and
    // its list emptied; nothing while it is empty.
    void SendViewerKeyValues();

    // 457: the area's enemy types, to the asker (456 of this family or of the enemy-control one).
    void SendEnemyTypes(uint16_t clientId);
    // The holder of the holdable object leaves: the others hear 438 {its id} and the object goes,
    // so nobody holds it any more.
    void ReleaseHoldOfLeaver(uint16_t clientId);
    // The client went: the next client given its key is not taken for the holdable object's last
    // user.
    void ForgetClient(uint16_t clientId);

    // The id of the holdable object last used up (548); -1 before any.
    int16_t LastRemovedId() const { return m_lastRemovedId; }
    // The records the viewer was last shown (449, or 391 in the preview).
    const std::vector<EntryObjectEntry>& ReentryRecords() const { return m_reentryRecords; }
    // A player's held byte (kept by the player): the id of the holdable object it holds, 255
    // nothing.
    uint8_t HeldByte(uint16_t clientId) const;

private:
    // Handlers; those that set the sender's sync code answer whether it succeeded.
    void OnArrival(uint16_t clientId);
    void OnMagicCircleRequest(uint16_t clientId);
    bool OnEntryRequest(uint16_t clientId);
    bool OnEntryObjects(int16_t first, int16_t last, uint16_t clientId);
    void OnObjectTouch(uint8_t key, int16_t objectId, uint16_t clientId);
    void OnConvertItem(uint8_t kind, uint32_t item, CPlayer& sender, uint16_t clientId);
    bool OnHoldRequest(uint16_t clientId);
    void OnHoldRelease(CPlayer& sender, uint16_t clientId);
    void OnHoldGone(CClientPacket& packet, CPlayer& sender, uint16_t clientId);
    void OnHoldUsed(CPlayer& sender, uint16_t clientId);
    bool OnReentryRequest(uint16_t clientId);
    bool OnReentryObjects(int16_t first, int16_t last, uint16_t clientId);

    // Senders to one client.
    void SendMagicCircles(uint16_t clientId); // 312
    void SendEntryCounts(uint16_t clientId); // 392
    void SendRecordRange(int16_t code, const std::vector<EntryObjectEntry>& list, int16_t first, int16_t last,
                         uint16_t clientId); // 394, 452
    void SendReentryCounts(uint16_t clientId); // 450
    void SendObjectGone(int16_t id, uint16_t clientId); // 396
    void SendConvertResult(const uint32_t* items, int32_t count, uint16_t clientId); // 434
    // 395 {key, object id, n, items} to the listed clients.
    void SendIdValues(uint8_t key, int16_t objectId, const uint32_t* items, int32_t count,
                      const std::vector<uint16_t>& ids);
    void BroadcastHolder(uint8_t key); // 436
    void BroadcastReleased(); // 437
    void SendHoldGone(uint16_t excluded); // 438 to the others

    // The entry task's spawned actors that still exist, in list order.
    static std::vector<EntryObjectEntry> SpawnedEntries();
    void RebuildReentryRecords();
    // The viewer previews the edited area from slot state 2 or 3.
    static bool PreviewRuns();
    // The viewer slot's record list from the edited field, and the records of it the viewer is
    // shown where it stands.
    void RebuildPreviewRecords();
    void SelectViewerRecords(const std::vector<ViewerRecord>& records);
    void SendPreviewCounts(uint16_t clientId); // 392 {count, 0}
    void OnPreviewTouch(CClientPacket& packet, uint8_t key, int16_t objectId, uint16_t clientId);
    // The holdable object leaves the actor manager, the entry task's list and the area controller.
    static void RemoveHoldable(CActor& object);
    void SetHeldByte(uint16_t clientId, uint8_t id);

    int16_t m_lastRemovedId = -1;
    // The key of the player that used the holdable object up; its release is answered with 438.
    int32_t m_lastUser = -1;
    std::vector<EntryObjectEntry> m_reentryRecords;
};

extern CEntryObjectHandler* g_pEntryObjectHandler;

// The actor an entry-task reference names (kind 0 an enemy; kind 1 a magic circle for type 15, else
// a placed object); null when it is gone.
CActor* FindActorByRef(const ActorReference& reference);
// The 64 bytes of an object's state block as the clients keep them (little-endian).
void WriteStateBlock(CNetOutStream& out, const ActorSpawnRecord& state);
