// The seven seasonal groups that mark one spot, with the state tables of all ten.
#include "game/events/DatedEventClasses.h"

#include <iterator>

namespace {

// Each A list goes out with its last index from TopOf; for example, Setsubun's 8 entries give top
// 7. Ids repeat as often as they are listed, and every id here is at most kLastEventEnemyId.
const int32_t kSetsubunA[] = {163, 160, 163, 160, 162, 164, 162, 164};
// Each B list has three entries, which matches the top index 2 the base expects of list B.
const int32_t kSetsubunB[] = {161, 161, 165};
const int32_t kHanamiA[] = {224, 227, 230, 225, 226};
const int32_t kHanamiB[] = {231, 231, 231};
const int32_t kTanabataA[] = {293, 296, 294, 293, 296, 294, 297, 301, 295, 297, 301};
const int32_t kTanabataB[] = {302, 302, 302};
const int32_t kObonA[] = {251, 289, 258, 251, 289, 288, 254, 258, 288, 254};
const int32_t kObonB[] = {257, 257, 257};

// Returns the last valid index of a fixed array, N - 1, so kHanamiA with 5 entries gives 4; a
// zero-length array cannot be declared, so the result is never negative.
template <size_t N> int32_t TopOf(const int32_t (&)[N]) { return static_cast<int32_t>(N) - 1; }

// Reply codes by state: the start state, then the states after the spot was reached.
const DateEventStateRow kNewYearStates[] = {{0, 2, -1}, {4, 3, 5}, {5, 3, 5}};
// Unlike the other tables, Setsubun's start row carries a hook target, so StateHook moves state 0
// to 3; Step treats 3 like 0.
const DateEventStateRow kSetsubunStates[] = {{0, 4, 3}, {4, 5, 5}, {5, 5, 5}};
const DateEventStateRow kHanamiStates[] = {{0, 9, -1}, {4, 10, 5}, {5, 10, 5}};
const DateEventStateRow kTanabataStates[] = {{0, 11, -1}, {4, 12, 5}, {5, 12, 5}};
const DateEventStateRow kObonStates[] = {{0, 13, -1}, {4, 14, 5}, {5, 14, 5}};
const DateEventStateRow kPcDayStates[] = {{0, 15, -1}, {4, 16, 5}, {5, 16, 5}};
const DateEventStateRow kSportsDayStates[] = {{0, 17, -1}, {4, 18, 5}, {5, 18, 5}};

// Hands back a state table and writes its row count through the out parameter; every table here
// has three rows.
template <size_t N> const DateEventStateRow* Rows(const DateEventStateRow (&rows)[N], int32_t& count)
{
    count = static_cast<int32_t>(N);
    return rows;
}

} // namespace

// Takes the first row whose state matches and whose hook target is not -1, and moves to it once
// without chaining, so New Year's state 4 becomes 5 and a second call leaves 5 at 5.
void CDateEventClass::StateHook()
{
    int32_t count = 0;
    const DateEventStateRow* rows = States(count);
    for (int32_t i = 0; i < count; ++i)
        if (rows[i].state == state && rows[i].hookTo >= 0) {
            state = static_cast<uint8_t>(rows[i].hookTo);
            return;
        }
}

// The first row of the current state gives the reply; states without a row, such as 1 after
// completion or 255 while armed, give -1.
int32_t CDateEventClass::ReplyCode() const
{
    int32_t count = 0;
    const DateEventStateRow* rows = States(count);
    for (int32_t i = 0; i < count; ++i)
        if (rows[i].state == state)
            return rows[i].reply;
    return -1;
}

// On area set-up, states 0 and 3 arm the spot's trigger (state 255 until the trigger's value 4 is
// applied), state 4 advances to 5, and state 5 drops the trigger and settles at 1; confirmations
// count only in state 5.
bool CSpotDateEventGrp::Step(uint32_t code)
{
    const SpotRules rules = Rules();
    if (code == kEventConfirmed) {
        // Confirm accepts players in state confirmFirst (4 or 5 by class) or 5; when it does not
        // succeed the state stays 5, so a later code can try again.
        if (state != 5 || !Confirm(rules.confirmFirst, 5))
            return false;
        state = 1;
        return true;
    }
    // Any code other than confirmation and area set-up is refused here.
    if (code != kEventAreaSetUp)
        return false;
    switch (state) {
    case 0:
    case 3: {
        const DateEventPlace at = CurrentEventPlace();
        // A rules dungeon of -1 accepts any dungeon; Hanami needs dungeon 0 and Obon needs dungeon
        // 1.
        if (!at.InDungeon() || (rules.dungeon >= 0 && at.dungeon != rules.dungeon))
            return false;
        int32_t floor = rules.floor, room = rules.room;
        // A negative floor means the current dungeon's special room; when there is none, nothing
        // is armed and the state stays, to be tried again at the next set-up.
        if (floor < 0 && !FindEventSpecialRoom(at.dungeon, floor, room))
            return false;
        // Arm switches to state 255, so later set-ups fall to the default case until the trigger
        // sets state 4.
        Arm(floor, room, 4);
        return true;
    }
    case 1:
        // After completion the answer depends on the class: true for Hanami, Obon and PC Day,
        // false for the rest.
        return rules.answerStay;
    case 4:
        state = 5;
        return true;
    case 5:
        // A set-up still in state 5 releases the remembered trigger and ends at 1, as a successful
        // confirmation would.
        RemoveRememberedTrigger();
        state = 1;
        return rules.answerDone;
    // This includes 255 while the trigger waits, and 2, which no step here sets.
    default:
        return false;
    }
}

// New Year: the world's own enemies, deeper at (3, 10); the special room.
CDateEventGrp::EnemyLists CNewYearEventGrp::Lists() const { return {nullptr, 0, nullptr, 3, 10}; }
bool CNewYearEventGrp::IsSpecialSpot(const DateEventPlace& to) const { return IsSpecialRoom(to); }
// Any dungeon, a special-room trigger, confirmation from state 4 and both answers false; Setsubun,
// Tanabata and Sports Day use the same rules.
CSpotDateEventGrp::SpotRules CNewYearEventGrp::Rules() const { return {-1, -1, -1, 4, false, false}; }
const DateEventStateRow* CNewYearEventGrp::States(int32_t& n) const { return Rows(kNewYearStates, n); }

// Setsubun's spot for enemy 223 is (4, 7) in any dungeon, while its trigger still goes to the
// special room because its rules carry no floor.
CDateEventGrp::EnemyLists CSetsubunEventGrp::Lists() const
{
    return {kSetsubunA, TopOf(kSetsubunA), kSetsubunB, 3, 13};
}
bool CSetsubunEventGrp::IsSpecialSpot(const DateEventPlace& to) const { return to.At(4, 7); }
CSpotDateEventGrp::SpotRules CSetsubunEventGrp::Rules() const { return {-1, -1, -1, 4, false, false}; }
const DateEventStateRow* CSetsubunEventGrp::States(int32_t& n) const { return Rows(kSetsubunStates, n); }

CDateEventGrp::EnemyLists CHanamiEventGrp::Lists() const { return {kHanamiA, TopOf(kHanamiA), kHanamiB, 3, 11}; }
// Hanami's special spot and its trigger share dungeon 0, floor 0, room 10, and its confirmation
// starts from state 5.
bool CHanamiEventGrp::IsSpecialSpot(const DateEventPlace& to) const { return to.AtIn(0, 0, 10); }
CSpotDateEventGrp::SpotRules CHanamiEventGrp::Rules() const { return {0, 0, 10, 5, true, true}; }
const DateEventStateRow* CHanamiEventGrp::States(int32_t& n) const { return Rows(kHanamiStates, n); }

CDateEventGrp::EnemyLists CTanabataEventGrp::Lists() const
{
    return {kTanabataA, TopOf(kTanabataA), kTanabataB, 4, 13};
}
bool CTanabataEventGrp::IsSpecialSpot(const DateEventPlace& to) const { return IsSpecialRoom(to); }
CSpotDateEventGrp::SpotRules CTanabataEventGrp::Rules() const { return {-1, -1, -1, 4, false, false}; }
const DateEventStateRow* CTanabataEventGrp::States(int32_t& n) const { return Rows(kTanabataStates, n); }

// Obon, like Hanami, triggers and brings enemy 223 at one fixed spot, here dungeon 1, floor 3,
// room 9.
CDateEventGrp::EnemyLists CObonEventGrp::Lists() const { return {kObonA, TopOf(kObonA), kObonB, 3, 10}; }
bool CObonEventGrp::IsSpecialSpot(const DateEventPlace& to) const { return to.AtIn(1, 3, 9); }
CSpotDateEventGrp::SpotRules CObonEventGrp::Rules() const { return {1, 3, 9, 5, true, true}; }
const DateEventStateRow* CObonEventGrp::States(int32_t& n) const { return Rows(kObonStates, n); }

// With no lists, the world's own enemies are used and the level base changes at (4, 5);
// confirmation starts from state 5.
CDateEventGrp::EnemyLists CPcDayEventGrp::Lists() const { return {nullptr, 0, nullptr, 4, 5}; }
bool CPcDayEventGrp::IsSpecialSpot(const DateEventPlace& to) const { return IsSpecialRoom(to); }
CSpotDateEventGrp::SpotRules CPcDayEventGrp::Rules() const { return {-1, -1, -1, 5, true, true}; }
const DateEventStateRow* CPcDayEventGrp::States(int32_t& n) const { return Rows(kPcDayStates, n); }

CDateEventGrp::EnemyLists CSportsDayEventGrp::Lists() const { return {nullptr, 0, nullptr, 3, 7}; }
bool CSportsDayEventGrp::IsSpecialSpot(const DateEventPlace& to) const { return IsSpecialRoom(to); }
CSpotDateEventGrp::SpotRules CSportsDayEventGrp::Rules() const { return {-1, -1, -1, 4, false, false}; }
const DateEventStateRow* CSportsDayEventGrp::States(int32_t& n) const { return Rows(kSportsDayStates, n); }
