#pragma once
// The area's special events: a group is bound to one world (its three word ids), listens to a set of
// update codes sent by the flow, the area builder, the object code and the message hub, keeps a
// small state number that the event family reports to the clients, and may hand the area builder
// the parameter block of its world. The manager (EventManager.h) owns and routes them. Game thread
// only.
#include <cstdint>
#include <vector>

#include "area/AreaDefinition.h"

// Update codes (bit values); a group's code mask selects those it receives.
enum EventCode : uint32_t {
    kEventWorldEntered = 0x1,     // area controller: a world has been entered
    kEventAreaSetUp = 0x4,        // game flow: an area change finished setting up the area
    kEventAreaBuildStep = 0x8,    // field and dungeon builders: a step of setting up the area
    kEventCtrlFlagCheck = 0x10,   // area checks: the game-control task's event bit 0x02
    kEventCtrlFlagPlayer = 0x20,  // area checks: the game-control task's event bit 0x01, a player on
    kEventFrame = 0x40,           // area checks: every frame while a dated group lives
    kEventPlayerJoined = 0x80,    // game-packet family: a player joins
    kEventObjectTouched = 0x100,  // object touch
    kEventAreaChange = 0x200,     // game flow: an area change starts
    kEventWorldSelected = 0x400,  // area controller: a world is being selected
    kEventConfirmed = 0x1000,     // message hub: once per player whose event request is 495
    kEventDungeonSpawn = 0x2000,  // dungeon builder: a step of the dungeon set-up
    kEventModeChangeArea = 0x4000 // area mode controller: ChangeArea
};

// The event request code of a player who confirmed the event (family 0x7021).
constexpr int32_t kEventConfirmCode = 495;

// Code masks of the group classes.
constexpr uint32_t kEventMaskDated = 0x137D;
constexpr uint32_t kEventMaskValentine = 0x337D;
constexpr uint32_t kEventMaskTower = 0x523D;
constexpr uint32_t kEventMaskHighField = 0x1235;

// Group kinds: 0 tower, 1 high field, 2-11 the dated kinds.
constexpr uint8_t kEventKindTower = 0;
constexpr uint8_t kEventKindHighField = 1;
constexpr uint8_t kEventKindNone = 255;

// Group flags.
enum EventGroupFlag : uint8_t {
    kEventFinished = 0x01,     // the manager removes the group
    kEventInProgress = 0x02,   // special groups
    kEventParamsValid = 0x08,  // the parameter block describes the group's world
    kEventDated = 0x10,        // still in its date phase
    kEventClosed = 0x20,
};

// Three word ids naming a world; (-1, -1, -1) is none.
struct EventWorldKey {
    int32_t id[3] = {-1, -1, -1};
    bool Is(int32_t x, int32_t y, int32_t z) const { return id[0] == x && id[1] == y && id[2] == z; }
    bool operator==(const EventWorldKey&) const = default;
};

class CEventGrp {
public:
    CEventGrp();
    // Removes every trigger of the group from the manager.
    virtual ~CEventGrp();
    CEventGrp(const CEventGrp&) = delete;
    CEventGrp& operator=(const CEventGrp&) = delete;

    // Code page 932 bytes.
    virtual const char* Name() const;
    // True when the group acted on the code.
    virtual bool Update(uint32_t code);
    virtual void StateHook();
    // The code the event family reports with the group's state; -1 none.
    virtual int32_t ReplyCode() const;
    virtual bool Accepts(uint32_t code);

    bool Has(uint8_t flag) const { return (flags & flag) != 0; }
    bool IsOpen() const { return (flags & kEventClosed) == 0; }

    EventWorldKey key;
    // Handed to the area builder to build the group's world.
    AreaDefinition params;
    uint8_t kind = kEventKindNone;
    uint8_t state = 255;
    uint32_t codeMask = 0;
    uint8_t flags = 0;
    // The two area values of the last trigger the group registered.
    int32_t triggerKey[2] = {-1, -1};
};

// A group that the players are keyed to (the dated groups).
class CKeyedEventGrp : public CEventGrp {
public:
    CKeyedEventGrp() = default;
    // The world key words of the group's class; -1 in the base.
    virtual int32_t KeyWord1() const { return -1; }
    virtual int32_t KeyWord2() const { return -1; }
    virtual int32_t KeyWord3() const { return -1; }

    bool HasPlayerKey(uint16_t playerKey) const;
    void AddPlayerKey(uint16_t playerKey);
    void RemovePlayerKey(uint16_t playerKey);

    int32_t row = -1;
    std::vector<uint16_t> playerKeys;
};

// A spot that does something when the party reaches it. It belongs to the group of the same kind and
// world key.
struct EventTrigger {
    int32_t areaA = -1;
    // Floor (low half) and room (high half) in the triggers that groups register.
    int32_t areaB = -1;
    int32_t kind = -1;
    EventWorldKey key;
    // The state the event family applies to the group when the trigger is found; 255 or -1 none.
    int32_t value = -1;

    bool HasValue() const { return value != -1 && value != 255; }
};

// The hosted area's option byte (byte 32 of its record); 0 without an area.
uint8_t AreaOptionByte();

// The area values of a floor and room pair as triggers hold them.
inline int32_t EventAreaPair(int32_t low, int32_t high)
{
    return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFFu));
}
