#pragma once
// The base of the ten seasonal event groups. A group lives from the join that started it until the
// area stops: it offers its world's words, chooses the enemies of the areas the party enters, marks
// a spot of its world with a trigger and walks a few states the clients are told about. Each class
// gives its enemy lists, its spots and its state machine.
#include <cstdint>

#include "game/events/EventGroup.h"

// Where the party is (or, during an area change, is going) and the spot values the groups compare.
struct DateEventPlace {
    int32_t kind = -1;     // 0 town, 1 field, 2 dungeon
    int32_t dungeon = -1;
    int32_t floor = -1;
    int32_t room = -1;

    bool InDungeon() const { return kind == 2; }
    bool At(int32_t f, int32_t r) const { return kind == 2 && floor == f && room == r; }
    bool AtIn(int32_t d, int32_t f, int32_t r) const { return At(f, r) && dungeon == d; }
};

// The area mode controller's location.
DateEventPlace CurrentEventPlace();
// The special room (floor and room number) of the current world's dungeon of that index; false when
// the dungeon has none.
bool FindEventSpecialRoom(int32_t dungeon, int32_t& floor, int32_t& room);
// The area controller's area values as triggers hold them: A the kind and number, B floor and room.
int32_t CurrentEventAreaA();
int32_t CurrentEventAreaB();

// Ids an enemy record can have; others are never pushed.
constexpr int32_t kLastEventEnemyId = 306;
// The enemy of a class's special spot, which comes alone.
constexpr int32_t kSpecialSpotEnemy = 223;

class CDateEventGrp : public CKeyedEventGrp {
public:
    explicit CDateEventGrp(int32_t dateRow);
    ~CDateEventGrp() override;

    const char* Name() const override;
    bool Update(uint32_t code) final;
    int32_t ReplyCode() const override { return 0; }
    bool Accepts(uint32_t code) override;
    int32_t KeyWord1() const override { return key.id[0]; }
    int32_t KeyWord2() const override { return key.id[1]; }
    int32_t KeyWord3() const override { return key.id[2]; }

    bool IsToday() const;
    // Pushes the enemies of the next area to the pending list (223 alone when `special`).
    void AddEventEnemies(bool special);

    const int32_t* enemyList = nullptr;
    int32_t listTop = 0;
    int32_t levelBase = 0;
    uint32_t giftFlags = 0;
    int32_t rowIndex = -1;

protected:
    // The enemy lists of a class: list A with its top index (none: the world's own enemies), list B
    // (top index 2) at its spot, and where the level base 10 replaces 1 for classes without a list.
    struct EnemyLists {
        const int32_t* listA = nullptr;
        int32_t topA = 0;
        const int32_t* listB = nullptr;
        int32_t floorB = -1, roomB = -1;
    };
    virtual EnemyLists Lists() const = 0;
    // True when the destination is the class's special spot (enemy 223 alone).
    virtual bool IsSpecialSpot(const DateEventPlace& to) const = 0;
    // Codes 4, 0x1000 and the class's own; true when the state machine acted.
    virtual bool Step(uint32_t code) = 0;
    // The class keeps list A once its placed object has been prepared (Christmas).
    virtual bool KeepsListA() const { return false; }

    // Registers a trigger at floor and room of the current area with the value, remembers it and
    // sets the state 255.
    void Arm(int32_t floor, int32_t room, int32_t value);
    // Registers (or re-registers) a trigger without touching the state; returns its B value.
    int32_t AddTriggerAt(int32_t floor, int32_t room, int32_t value);
    void RemoveRememberedTrigger();
    // StateHook, then when every player confirmed one of the states: the state goes to the clients
    // and the trigger of the current area is removed. True on success.
    bool Confirm(int32_t state1, int32_t state2);
    bool IsSpecialRoom(const DateEventPlace& at) const;

private:
    bool OnAreaChange();
};

// Puts the group's three event words into the area's offered words (not while the viewer slot is in
// state 2, nor for a group that does not listen to code 0x40).
void ApplyEventWords(CEventGrp* group);
// Refills the offered words from the hosted area's own words (not while the viewer slot is in
// state 2).
void RestoreAreaWords();
