// The seasonal groups with more than one spot: Valentine's (a second trigger in the special room) and
// Christmas and Year End, whose spot follows the touch of their gift object; and the row's class.
#include "game/events/DatedEventClasses.h"

#include "area/AreaCtrl.h"
#include "area/AreaGameServices.h"
#include "game/events/DatedEventTable.h"
#include "game/events/EventCreators.h"
#include "game/events/EventManager.h"
#include "game/flow/ClientManager.h"
#include "game/objects/Actor.h"
#include "game/players/Player.h"

namespace {

// Lists() gives list A its last index as top. AddEventEnemies then takes three consecutive entries
// from the depth and clamps indices past the end to the last entry.
const int32_t kValentineA[] = {21, 41, 70, 15, 42, 236, 16, 42, 236, 16};
const int32_t kValentineB[] = {17, 43, 17};
const int32_t kChristmasA[] = {97, 70, 174, 92, 97, 247, 93, 97};
const int32_t kChristmasB[] = {100, 100, 100};
const int32_t kYearEndA[] = {251, 29, 161, 16, 30, 16, 279, 57, 252};
const int32_t kYearEndB[] = {101, 101, 101};

// Each row holds a state, the reply code reported in it and the state StateHook moves to; for
// example, Valentine's {0, 6, 3} replies 6 in state 0 and moves to 3.
const DateEventStateRow kValentineStates[] = {{0, 6, 3}, {4, 7, 5}, {5, 7, 5}, {7, 8, 8}, {8, 8, 8}};
const DateEventStateRow kChristmasStates[] = {{0, 19, 3}, {5, 20, 6}, {6, 20, 6}};
const DateEventStateRow kYearEndStates[] = {{0, 21, 3}, {4, 22, 5}, {5, 22, 5}, {7, 23, 8}, {8, 23, 8}};

// The placed objects that hold a seasonal gift.
constexpr uint32_t kGiftObjectKind = 0x200000u;
// A touched gift's first extra parameter is set to its class's value.
constexpr int32_t kChristmasGift = 0xE003D;
constexpr int32_t kYearEndGift = 0xE003B;

// Index of an array's last element: 9 for the ten-entry Valentine list A.
template <size_t N> int32_t TopOf(const int32_t (&)[N]) { return static_cast<int32_t>(N) - 1; }

// The row count comes from the array size, so adding a row needs no other change.
template <size_t N> const DateEventStateRow* Rows(const DateEventStateRow (&rows)[N], int32_t& count)
{
    count = static_cast<int32_t>(N);
    return rows;
}

// Every player's event request (family and code) back to none, so that no one confirms the state
// the group has just left.
void ClearAllEventRequests()
{
    CClientManager& clients = GetClientManager();
    for (int32_t slot = 0; slot < CClientManager::kSlots; ++slot) {
        if (CPlayer* player = clients.GetActivePlayerBySlot(slot)) {
            player->eventFamily = -1;
            player->member.eventRequestCode = -1;
        }
    }
}

// The gift object of the area, or null.
CActor* FindGiftObject()
{
    int16_t location[4] = {};
    return AreaGame().FindPlacedObjectByKind(kGiftObjectKind, location);
}

} // namespace

CValentineEventGrp::CValentineEventGrp(int32_t dateRow)
    : CDateEventClass(dateRow)
{
    // Replaces the dated mask that the base constructor set.
    codeMask = kEventMaskValentine;
}

CDateEventGrp::EnemyLists CValentineEventGrp::Lists() const
{
    return {kValentineA, TopOf(kValentineA), kValentineB, 4, 8};
}

// At these spots AddEventEnemies queues only the special enemy; floor 0 room 14 is also the spot
// that Step arms.
bool CValentineEventGrp::IsSpecialSpot(const DateEventPlace& to) const { return to.At(0, 14) || to.At(3, 0); }

const DateEventStateRow* CValentineEventGrp::States(int32_t& n) const { return Rows(kValentineStates, n); }

bool CValentineEventGrp::Step(uint32_t code)
{
    // A dungeon spawn is accepted without a change of state.
    if (code == kEventDungeonSpawn)
        return true;
    if (code == kEventConfirmed) {
        // Requests are cleared even when Confirm fails because the replies are not complete.
        if (state == 5) {
            const bool done = Confirm(5, 5);
            ClearAllEventRequests();
            return done;
        }
        return state == 8 && Confirm(8, 8);
    }
    if (code != kEventAreaSetUp)
        return false;
    const DateEventPlace at = CurrentEventPlace();
    switch (state) {
    case 0:
    case 3: {
        if (!at.InDungeon())
            return false;
        // Arm stores the floor 0 room 14 trigger in triggerKey and sets state 255. The statue
        // room's trigger is kept in secondKey, so each can be removed on its own.
        Arm(0, 14, 4);
        int32_t floor = -1, room = -1;
        if (FindEventSpecialRoom(at.dungeon, floor, room)) {
            secondKey[1] = AddTriggerAt(floor, room, 7);
            secondKey[0] = CurrentEventAreaA();
        }
        return true;
    }
    case 4:
        state = 5;
        return true;
    case 5:
        // State 5 ends only on a set-up of dungeon floor 1; anywhere else the code is refused.
        if (!at.InDungeon() || !g_pAreaCtrl || g_pAreaCtrl->GetLocation().floor != 1)
            return false;
        RemoveRememberedTrigger();
        state = 255;
        return true;
    case 7:
        state = 8;
        return true;
    case 8:
        // Removing the second trigger leaves the group in state 1, the finished state: in town,
        // Accepts refuses it and OnAreaChange moves it to 2.
        g_pEventGrpManager->RemoveTrigger(this, secondKey[0], secondKey[1]);
        state = 1;
        return true;
    default:
        return false;
    }
}

CDateEventGrp::EnemyLists CChristmasEventGrp::Lists() const
{
    return {kChristmasA, TopOf(kChristmasA), kChristmasB, 3, 9};
}

bool CChristmasEventGrp::IsSpecialSpot(const DateEventPlace& to) const { return to.At(3, 10); }

const DateEventStateRow* CChristmasEventGrp::States(int32_t& n) const { return Rows(kChristmasStates, n); }

bool CChristmasEventGrp::Step(uint32_t code)
{
    if (code == kEventObjectTouched) {
        // Only the first touch counts: bit 0 of giftFlags is set afterwards, and an area without
        // the gift refuses the code. The touch jumps to state 4 and adds a trigger with value 5 at
        // floor 3 room 10, the class's special spot.
        CActor* gift = (giftFlags & 1) ? nullptr : FindGiftObject();
        if (!gift)
            return false;
        state = 4;
        giftFlags |= 1;
        triggerKey[1] = AddTriggerAt(3, 10, 5);
        triggerKey[0] = CurrentEventAreaA();
        gift->spawn.extra[0] = kChristmasGift;
        return true;
    }
    if (code == kEventConfirmed) {
        // Only state 6 confirms, and a successful confirmation returns the group to state 1.
        if (state != 6 || !Confirm(6, 6))
            return false;
        state = 1;
        return true;
    }
    if (code != kEventAreaSetUp)
        return false;
    switch (state) {
    // Once finished, set-ups are accepted with no change.
    case 1:
        return true;
    case 5:
        state = 6;
        return true;
    case 6:
        RemoveRememberedTrigger();
        state = 1;
        return true;
    default:
        return false;
    }
}

CDateEventGrp::EnemyLists CYearEndEventGrp::Lists() const { return {kYearEndA, TopOf(kYearEndA), kYearEndB, 3, 11}; }

bool CYearEndEventGrp::IsSpecialSpot(const DateEventPlace& to) const { return to.At(0, 10); }

const DateEventStateRow* CYearEndEventGrp::States(int32_t& n) const { return Rows(kYearEndStates, n); }

bool CYearEndEventGrp::Step(uint32_t code)
{
    // The floor 0 room 10 pair is where both rounds' triggers sit.
    const int32_t spot = EventAreaPair(0, 10);
    if (code == kEventObjectTouched) {
        CActor* gift = (giftFlags & 1) ? nullptr : FindGiftObject();
        if (!gift)
            return false;
        giftFlags |= 1;
        // The touch removes the first-round trigger and arms the spot again with value 7, so the
        // second round runs through states 7 and 8.
        g_pEventGrpManager->RemoveTrigger(this, CurrentEventAreaA(), spot);
        Arm(0, 10, 7);
        gift->spawn.extra[0] = kYearEndGift;
        return true;
    }
    if (code == kEventConfirmed)
        return (state == 5 && Confirm(5, 5)) || (state == 8 && Confirm(8, 8));
    if (code != kEventAreaSetUp)
        return false;
    switch (state) {
    case 0:
    case 3:
        if (!CurrentEventPlace().InDungeon())
            return false;
        Arm(0, 10, 4);
        return true;
    case 4:
        state = 5;
        return true;
    case 5:
        // Like Valentine's: the first trigger is removed and the group waits in 255 for the second
        // round.
        RemoveRememberedTrigger();
        state = 255;
        return true;
    case 7:
        state = 8;
        return true;
    case 8:
        g_pEventGrpManager->RemoveTrigger(this, CurrentEventAreaA(), spot);
        state = 1;
        return true;
    default:
        return false;
    }
}

// Row kinds 2 to 11 map to the ten classes, and a missing row or any other kind gives null. The
// caller receives the new allocation.
CDateEventGrp* MakeDateEventGroup(int32_t row)
{
    const DateEventRow* r = GetDateEventRow(row);
    switch (r ? r->kind : -1) {
    case 2: return new CNewYearEventGrp(row);
    case 3: return new CSetsubunEventGrp(row);
    case 4: return new CValentineEventGrp(row);
    case 5: return new CHanamiEventGrp(row);
    case 6: return new CTanabataEventGrp(row);
    case 7: return new CObonEventGrp(row);
    case 8: return new CPcDayEventGrp(row);
    case 9: return new CSportsDayEventGrp(row);
    case 10: return new CChristmasEventGrp(row);
    case 11: return new CYearEndEventGrp(row);
    default: return nullptr;
    }
}

CEventGrp* CreateDateGroup(int32_t row, uint32_t code)
{
    // A group is made only on a player-joined code, and only for a row whose date is due.
    if (code != kEventPlayerJoined || !IsDateEventDue(row))
        return nullptr;
    return MakeDateEventGroup(row);
}
