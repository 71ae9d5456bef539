#pragma once
// The server-side object of one connected player client: a game task (id 10016) made frozen when
// the client is admitted, holding the connection's values, the client slot of the operator screens
// it occupies and the party values the message hub reads. The unit half comes with the rules.
#include <cstddef>
#include <cstdint>

#include "app/Task.h"
#include "model/Collision.h"
#include "game/players/PartyMember.h"

class CClientSlot;
class CPlayerUnit;

class CPlayer : public CTask {
public:
    static constexpr size_t kNameSize = 20; // 19 bytes and the terminator
    static constexpr size_t kTitleSize = 32; // 31 bytes and the terminator
    static constexpr int32_t kMaxItems = 40;

    // Takes over a client slot that the caller took under the slot table's lock.
    CPlayer(uint16_t slot, uint32_t address, uint16_t key, CClientSlot* clientSlot);
    ~CPlayer() override;

    void OnCreate() override;
    // The client manager forgets the player and the network closes its connection.
    void OnDelete() override;

    // Returns the connection values to their idle state; `slot` is the party slot index.
    void Reset(uint16_t slot);
    // Under the slot table's lock: key, name without colour codes, position and the in-use mark.
    void SyncClientSlot();
    // The start position of the current area kind and town, offset by the party position.
    void SetSpawnPosition();
    void SetName(const char* text, size_t length);
    void SetTitle(const char* text, size_t length);

    HubMember member;
    uint16_t slotIndex = 0;
    int16_t playerKey = -1;
    uint8_t unitId = 255;
    uint8_t partyPosition = 255;
    int32_t connectArg = -1;
    char playerName[kNameSize] = {};
    char title[kTitleSize] = {};
    uint32_t connectTime = 0;
    uint32_t address = 0;
    uint16_t port = 0;
    uint16_t pendingFlags = 0; // bit 0: a pending disconnect
    uint16_t flagWord = 0;
    uint16_t noticeFlags = 0;
    uint8_t eventKind = 255;
    uint8_t eventState = 255;
    int32_t eventFamily = -1;
    int32_t partySkillMark = 0;
    uint8_t modeBits = 3;
    int32_t itemCount = 0;
    // The character block and item slots as the client reported them (raw, little-endian), until
    // the character store takes them over.
    uint8_t characterBlock[88] = {};
    uint8_t itemSlots[kMaxItems][4] = {};
    uint32_t clientValues[5] = {};
    float position[3] = {}; // ground x, ground z, height
    float heading = 0.0f;
    CClientSlot* clientSlot = nullptr;
    // The player's unit, which the player rules bind to its character record; null until then.
    CPlayerUnit* unit = nullptr;
    CCollider collider;
    uint8_t unitFlags = 0;
    int32_t stateCounter = 0;
    float fadeFactor = 0.0f;
    uint8_t limitedGrowth = 0;
    int32_t lastExpAward = -1;
    // Cleared when the player goes but its client stays connected (a refused admission).
    bool closeOnDelete = true;
};

// Makes the frozen player task for the party slot and the client key over a client slot already
// taken, and appends it to the game task list; null without a game task list.
CPlayer* CreatePlayerTask(uint16_t slot, uint16_t key, CClientSlot* clientSlot);
