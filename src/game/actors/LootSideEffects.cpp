// The side effects of the item-taking action on the acting player or the whole party.
#include <algorithm>

#include "game/actors/LootRoll.h"
#include "game/flow/ClientManager.h"
#include "game/players/CharacterStore.h"
#include "game/players/Player.h"
#include "game/records/GameConstants.h"
#include "game/units/Unit.h"
#include "platform/CRand.h"

namespace {

// Rows are chosen by gauge / 25, clamped to 0..4, and columns by column & 15. For example, gauge
// 60 and column 3 give row 2, column 3, which is effect 9.
constexpr int32_t kSideEffectTable[5][16] = {
    { 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 23 },
    { 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 21, 22, 24 },
    { 0, 7, 8, 9, 10, 11, 12, 14, 15, 16, 15, 20, 19, 21, 22, 25 },
    { 0, 8, 12, 15, 19, 14, 15, 16, 17, 18, 19, 20, 21, 22, 26, 28 },
    { 0, 14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 27, 28, 28, 29, 29 },
};

// Maps effects 1..6 to the stat each one lowers. For example, effect 3 lowers stat 2 and effect 4
// lowers stat 4.
constexpr int kLoweredStats[6] = { 0, 1, 2, 4, 5, 6 };
constexpr int16_t kLoweredBy = -20;
constexpr int kResistanceA = 14;
constexpr int kResistanceB = 15;

int16_t Resistance(const CUnit& unit, int stat)
{
    // A unit without a player record resists with 0, so any roll of 0 or more gets through.
    const CharacterRecord* record = unit.PlayerRecord();
    return record ? record->effectiveStats[stat] : 0;
}

// Effects 7..13 on one unit; the resistance is tested against the one roll.
void ApplyAilment(CUnit& unit, int32_t effect, int32_t roll)
{
    using namespace gameconst;
    StatusBlock& s = unit.status;
    // Effects 7..9 test resistance B (stat 15) and 10..13 test resistance A (stat 14). The effect
    // is resisted only when the resistance is strictly above the roll, so an equal value still
    // lands.
    const bool byB = effect <= 9;
    if (Resistance(unit, byB ? kResistanceB : kResistanceA) > roll)
        return;
    switch (effect) {
    case 7:
        s.poisonTimer = kPoisonFrames;
        break;
    case 8:
        s.ailmentD = kPlayerAilmentDFrames;
        break;
    case 9:
        s.speedTimer = kPlayerSlowFrames;
        s.speedFactor = kSlowSpeedFactor;
        break;
    case 10:
        s.ailmentC = kPlayerAilmentCFrames;
        break;
    case 11:
        s.ailmentB = kPlayerAilmentBFrames;
        break;
    case 12:
        s.ailmentA = kPlayerAilmentAFrames;
        break;
    case 13:
        s.spDecayTimer = kSpDecayFrames;
        break;
    default:
        // An effect outside 7..13 sets no timer and leaves the icon as it was.
        return;
    }
    // Effects 7..13 give icons 0..6. The stat-lowering effects use icons 7..12.
    unit.statusIcon = effect - 7;
}

// The active players of keys 0..2 whose unit stands.
template <typename F>
void ForEachPartyUnit(F&& apply)
{
    CClientManager& clients = GetClientManager();
    for (uint16_t key = 0; key < 3; ++key) {
        CPlayer* p = clients.FindActivePlayer(key);
        // Only keys 0..2 are looked at, and a unit counts as standing when its state is 0.
        if (p != nullptr && p->unit != nullptr && p->unit->state == 0)
            apply(*p->unit);
    }
}

bool IsOccupied(const ItemSlot& slot)
{
    // The category is read as a signed byte, so 0xFF reads as -1 and marks the slot empty, just as
    // a negative index does.
    return slot.index >= 0 && static_cast<int8_t>(slot.category) >= 0;
}

} // namespace

int32_t SideEffectFromTable(int32_t gauge, int32_t column)
{
    return kSideEffectTable[std::clamp(gauge / 25, 0, 4)][column & 15];
}

void CLootRoll::ApplySideEffect(int32_t effect, int32_t roll)
{
    if (player == nullptr || player->unit == nullptr)
        return;
    CUnit& unit = *player->unit;
    // Effects 1..13 act on the acting unit only while it stands. Effect 0 and the party effects go
    // ahead even when the actor is down.
    if (effect >= 1 && effect <= 13 && unit.state != 0)
        return;
    if (effect == 0) {
        ForEachPartyUnit([](CUnit& u) {
            u.hp = u.maxHp;
            u.sp = u.maxSp;
        });
    } else if (effect <= 6) {
        int16_t* modifiers = unit.GetStatModifiers();
        int16_t* timers = unit.GetStatModifierTimers();
        // Without the modifier or timer array, nothing changes and no icon is set.
        if (modifiers == nullptr || timers == nullptr)
            return;
        int stat = kLoweredStats[effect - 1];
        modifiers[stat] = kLoweredBy;
        timers[stat] = gameconst::kPlayerStatLowerFrames;
        unit.statusIcon = effect + 6;
    } else if (effect <= 13) {
        ApplyAilment(unit, effect, roll);
    } else if (effect <= 20) {
        // Effects 14..20 apply ailments 7..13 to each standing party unit. Each unit tests its own
        // resistance against the one shared roll.
        ForEachPartyUnit([&](CUnit& u) { ApplyAilment(u, effect - 7, roll); });
    } else if (effect == 21) {
        // Halves HP rounding up: 7 becomes 4, and 1 stays 1.
        ForEachPartyUnit([](CUnit& u) { u.hp = static_cast<int16_t>((u.hp + 1) / 2); });
    } else if (effect == 22) {
        ForEachPartyUnit([](CUnit& u) { u.sp = static_cast<int16_t>((u.sp + 1) / 2); });
    } else if (effect <= 27) {
        // Effects 23..27 take (effect - 22) * 200 experience, so 23 takes 200 and 27 takes 1000.
        // LoseExp's result is kept as a byte in levelLost.
        levelLost = static_cast<uint8_t>(unit.LoseExp((effect - 22) * 200));
    } else if (effect == 28) {
        ForEachPartyUnit([](CUnit& u) {
            u.hp = 1;
            u.sp = 1;
        });
    } else if (effect == 29) {
        // player was already checked for null above, before LoseOneItem reads player->slotIndex.
        LoseOneItem();
    }
}

void CLootRoll::LoseOneItem()
{
    ItemSlot* page = g_pCharacterStore ? g_pCharacterStore->GetItemPage(player->slotIndex) : nullptr;
    if (page == nullptr)
        return;
    // Picks a start slot from 0 to 19 and stops at the first occupied slot from there. If that
    // slot holds a key item, nothing is taken in this pass. For example, with start 5, slots 5..7
    // empty and slot 8 a key item, the scan stops at 8 and the fallback below picks the first
    // non-key item from slot 0.
    int start = plat::rand() % 20;
    ItemSlot* lost = nullptr;
    for (int i = start; i < kItemPageSlots; ++i) {
        if (IsOccupied(page[i])) {
            if (page[i].category != kKeyItemCategory)
                lost = &page[i];
            break;
        }
    }
    // Key items are never lost: fall back to the page's first other item.
    for (int i = 0; lost == nullptr && i < kItemPageSlots; ++i)
        if (IsOccupied(page[i]) && page[i].category != kKeyItemCategory)
            lost = &page[i];
    // When the page holds only key items, nothing is lost. A cleared slot (index -1, category
    // 0xFF) reads as empty in IsOccupied.
    if (lost != nullptr)
        *lost = ItemSlot { -1, 0xFF, 0 };
}
