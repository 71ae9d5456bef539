#pragma once
// The server-side object of one connected player client: a game task (id 10016) made frozen when
// the client is admitted, holding the connection's values, the client slot of the operator screens
// it occupies and the party values the message hub reads, and the combat unit enemies, skills and
// items act on.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/Task.h"
#include "model/Collision.h"
#include "game/players/PartyMember.h"
#include "game/units/PlayerUnit.h"

class CClientSlot;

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

    // Once per game frame: status and level rules, the knock-down countdown, the revive ramp, the
    // ready bit, then the client slot.
    void Step();
    // Binds the player's own unit to its character record; `unit` points at it from then on.
    void BindUnit(CharacterRecord& record);
    // The client reported its full state: the down states settle, the collider takes the record's
    // shape, and the unit joins the registry with OnUnitEvent as its handler.
    void InitCombatState();
    // The unit's event handler: HP and SP change only while the unit stands (state 0).
    static bool OnUnitEvent(CUnit& unit);
    // Applies the unit's recorded event; answers the new SP.
    int16_t ApplyUnitEvent();
    // Hit hard enough to fall: state 2 for 90 frames, then dead unless revived.
    void BeginKnockDown();
    // The client-reported HP / SP, with the values before them kept.
    void SetHp(int16_t value);
    void SetSp(int16_t value);
    // All four plain ailment countdowns are 0.
    bool HasNoAilment() const;

    // Items of the player's own character; the code holds the index in bits 0-15, the category in
    // bits 16-23 and the count in bits 24-31. False when the store refuses the item.
    bool AddItem(uint32_t code);
    bool RemoveItem(uint32_t code);
    bool GiveItem(uint32_t code) { return AddItem(code); }
    bool TakeItem(uint32_t code) { return RemoveItem(code); }
    // One of the item (category in bits 16-31, index in bits 0-15) leaves the page; answers the new
    // count, or -1 when the page holds no such item.
    int32_t ConsumeItem(uint32_t id);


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
    uint16_t noticeFlags = 0; // bit 0: the down notice was sent
    uint8_t eventKind = 255;
    uint8_t eventState = 255;
    int32_t eventFamily = -1;
    int32_t partySkillMark = 0;
    int32_t roundTrip = 0; // the client's last measured round trip in ms, 0 none
    // What the client last told of itself; each goes with the player, so the next client given
    // its id starts without them.
    int32_t motion = 0; // the motion of its last move or action report
    uint8_t pauseByte = 255; // the byte it paused the party with; 255 while not paused
    uint8_t heldByte = 255; // the id of the holdable object it holds; 255 nothing
    uint8_t unitByte = 0; // the byte its client set on its own unit
    bool busy = false; // it marked itself busy: no newcomer joins meanwhile
    uint8_t modeBits = 3;
    int32_t itemCount = 0;
    // The character block and item slots as the client reported them (raw, little-endian), until
    // the character store takes them over.
    uint8_t characterBlock[88] = {};
    uint8_t itemSlots[kMaxItems][4] = {};
    uint32_t clientValues[5] = {};
    // HP and SP of the unit before the last SetHp / SetSp, the values those set and the reported
    // values before them; -10000 until something is reported.
    int16_t hpBefore = -10000, spBefore = -10000;
    int16_t hpReported = -10000, spReported = -10000;
    int16_t hpPrevious = -10000, spPrevious = -10000;
    uint8_t limitedGrowth = 0; // 1: experience only below level 20
    int32_t lastExpAward = -1; // the EXP of the last award, -1 none
    int32_t combatWords[4] = {}; // zeroed by InitCombatState
    // Loot shares: items taken by the others since this player last took some, and the share.
    int32_t shareCount = 0;
    float sharePercent = 100.0f;
    CClientSlot* clientSlot = nullptr;
    // The player's own combat unit; its position is the player's (ground x, ground z, height) and
    // its heading. `unit` points at it once it is bound to the character record of the party slot
    // (the client reported its character); null before.
    CPlayerUnit combatUnit;
    CPlayerUnit* unit = nullptr;
    // The items this player puts on the table of its trade, in the order received (item codes as
    // above).
    std::vector<uint32_t> offers;
    // Cleared when the player goes but its client stays connected (a refused admission).
    bool closeOnDelete = true;

protected:
    // The viewer's own: no client slot, and no event-group key, since it plays no event's part.
    struct ViewerPart { };
    CPlayer(uint16_t slot, uint32_t address, ViewerPart);

private:
    // Whether the event groups hold this player's key, given back when it goes.
    bool m_holdsEventKey = false;

    void Init(uint16_t slot, uint32_t address, uint16_t key, CClientSlot* slotTaken);
    void HandleDamage(int16_t kind, int16_t& hp);
    void PlaceCollider();
    void StepKnockDown();
    void StepRevive();
    void UpdateReadyBit();
    void SetFieldSpawn(float side);
};

// Makes the frozen player task for the party slot and the client key over a client slot already
// taken, and appends it to the game task list; null without a game task list.
CPlayer* CreatePlayerTask(uint16_t slot, uint16_t key, CClientSlot* clientSlot);
