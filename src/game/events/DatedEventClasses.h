#pragma once
// The ten seasonal event groups. Most mark one spot when the party sets up an area of the event
// world and ask the players to confirm once they have been there; Christmas and Year End mark theirs
// when a gift object is touched, and Valentine's has two spots.
#include "game/events/DatedEventGroup.h"

// One row of a class's state table: the reply code reported in a state and the state StateHook
// moves it to (-1 keeps it).
struct DateEventStateRow {
    uint8_t state;
    int32_t reply;
    int32_t hookTo;
};

// The common part of the ten: state table and list data per class.
class CDateEventClass : public CDateEventGrp {
public:
    using CDateEventGrp::CDateEventGrp;
    void StateHook() override;
    int32_t ReplyCode() const override;

protected:
    virtual const DateEventStateRow* States(int32_t& count) const = 0;
};

// The classes that mark one spot on the set-up of an area and end with one confirmation.
class CSpotDateEventGrp : public CDateEventClass {
public:
    using CDateEventClass::CDateEventClass;

protected:
    struct SpotRules {
        int32_t dungeon;   // -1: any dungeon
        int32_t floor;     // -1: the dungeon's special room
        int32_t room;
        int32_t confirmFirst;   // confirmation accepted from this state or 5
        bool answerStay;        // what code 4 answers in state 1
        bool answerDone;        // and in state 5
    };
    virtual SpotRules Rules() const = 0;
    bool Step(uint32_t code) override;
};

#define DATED_SPOT_CLASS(Name)                                                       \
    class Name : public CSpotDateEventGrp {                                          \
    public:                                                                          \
        using CSpotDateEventGrp::CSpotDateEventGrp;                                  \
                                                                                     \
    protected:                                                                       \
        EnemyLists Lists() const override;                                           \
        bool IsSpecialSpot(const DateEventPlace& to) const override;                 \
        SpotRules Rules() const override;                                            \
        const DateEventStateRow* States(int32_t& count) const override;              \
    }

DATED_SPOT_CLASS(CNewYearEventGrp);
DATED_SPOT_CLASS(CSetsubunEventGrp);
DATED_SPOT_CLASS(CHanamiEventGrp);
DATED_SPOT_CLASS(CTanabataEventGrp);
DATED_SPOT_CLASS(CObonEventGrp);
DATED_SPOT_CLASS(CPcDayEventGrp);
DATED_SPOT_CLASS(CSportsDayEventGrp);
#undef DATED_SPOT_CLASS

class CValentineEventGrp : public CDateEventClass {
public:
    explicit CValentineEventGrp(int32_t dateRow);
    // The trigger of the special room.
    int32_t secondKey[2] = {-1, -1};

protected:
    EnemyLists Lists() const override;
    bool IsSpecialSpot(const DateEventPlace& to) const override;
    bool Step(uint32_t code) override;
    const DateEventStateRow* States(int32_t& count) const override;
};

class CChristmasEventGrp : public CDateEventClass {
public:
    using CDateEventClass::CDateEventClass;

protected:
    EnemyLists Lists() const override;
    bool IsSpecialSpot(const DateEventPlace& to) const override;
    bool KeepsListA() const override { return true; }
    bool Step(uint32_t code) override;
    const DateEventStateRow* States(int32_t& count) const override;
};

class CYearEndEventGrp : public CDateEventClass {
public:
    using CDateEventClass::CDateEventClass;

protected:
    EnemyLists Lists() const override;
    bool IsSpecialSpot(const DateEventPlace& to) const override;
    bool Step(uint32_t code) override;
    const DateEventStateRow* States(int32_t& count) const override;
};

// The group of a date row's class, or null for a row outside the table.
CDateEventGrp* MakeDateEventGroup(int32_t row);
