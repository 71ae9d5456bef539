// The exchange at the end of a trade. It runs the item moves on the two characters and then checks
// that every item came out exactly as offered; when one did not (a giver short of what it offered,
// a full page, a count cut at 99, a key item the page does not keep), both pages and the key-item
// counts go back to the copies taken before, so an item is never made or lost.
#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "game/players/CharacterStore.h"
#include "game/players/Player.h"
#include "game/trade/TradeTable.h"

namespace {

using Totals = std::map<uint32_t, int>; // item id (category << 16 | index) -> count

uint32_t ItemKey(uint32_t item)
{
    return item & 0x00FFFFFFu;
}

// Everything the character holds: its page and, for character 0, the key-item counts.
Totals Holdings(CCharacterStore& store, int n)
{
    Totals totals;
    if (const ItemSlot* page = store.GetItemPage(n))
        for (int i = 0; i < kItemPageSlots; ++i)
            if (!page[i].IsEmpty())
                totals[TradeItem(page[i].category, static_cast<uint16_t>(page[i].index), 0)] += page[i].count;
    if (n == 0) {
        const uint8_t* keys = store.KeyItemCounts();
        for (int i = 0; i < CCharacterStore::kKeyItemCount; ++i)
            if (keys[i] != 0)
                totals[TradeItem(kKeyItemCategory, i, 0)] += keys[i];
    }
    return totals;
}

Totals Offered(const std::vector<uint32_t>& offers)
{
    Totals totals;
    for (uint32_t item : offers)
        totals[ItemKey(item)] += static_cast<int>(item >> 24);
    return totals;
}

int CountOf(const Totals& totals, uint32_t key)
{
    auto at = totals.find(key);
    return at == totals.end() ? 0 : at->second;
}

bool HoldsAll(const Totals& held, const Totals& offered)
{
    return std::all_of(offered.begin(), offered.end(),
        [&](const auto& entry) { return CountOf(held, entry.first) >= entry.second; });
}

// After the moves the character holds what it held, less what it gave, plus what it got.
bool CameOutExactly(const Totals& before, const Totals& after, const Totals& given, const Totals& received)
{
    std::map<uint32_t, bool> keys;
    for (const Totals* t : { &before, &after, &given, &received })
        for (const auto& entry : *t)
            keys[entry.first] = true;
    return std::all_of(keys.begin(), keys.end(), [&](const auto& entry) {
        uint32_t key = entry.first;
        return CountOf(after, key) == CountOf(before, key) - CountOf(given, key) + CountOf(received, key);
    });
}

struct PageCopy {
    int n;
    ItemPage page;
};

PageCopy CopyPage(CCharacterStore& store, int n)
{
    PageCopy copy { n, {} };
    const ItemSlot* page = store.GetItemPage(n);
    std::copy(page, page + kItemPageSlots, copy.page.begin());
    return copy;
}

void RestorePage(CCharacterStore& store, const PageCopy& copy)
{
    std::copy(copy.page.begin(), copy.page.end(), store.GetItemPage(copy.n));
}

} // namespace

bool CTradeSession::Exchange()
{
    CPlayer* a = LivePlayerA();
    CPlayer* b = LivePlayerB();
    CCharacterStore* store = g_pCharacterStore;
    if (!a || !b || a == b || !store || a->slotIndex == b->slotIndex)
        return false;
    const int na = a->slotIndex;
    const int nb = b->slotIndex;
    if (!store->GetItemPage(na) || !store->GetItemPage(nb))
        return false;
    auto tradeable = [](const std::vector<uint32_t>& offers) {
        return std::all_of(offers.begin(), offers.end(), IsTradeableItem);
    };
    if (!tradeable(a->offers) || !tradeable(b->offers))
        return false;
    const Totals beforeA = Holdings(*store, na);
    const Totals beforeB = Holdings(*store, nb);
    const Totals givenA = Offered(a->offers);
    const Totals givenB = Offered(b->offers);
    if (!HoldsAll(beforeA, givenA) || !HoldsAll(beforeB, givenB))
        return false;

    const PageCopy copyA = CopyPage(*store, na);
    const PageCopy copyB = CopyPage(*store, nb);
    std::array<uint8_t, CCharacterStore::kKeyItemCount> keyCopy;
    std::copy_n(store->KeyItemCounts(), keyCopy.size(), keyCopy.begin());

    bool applied = true;
    for (uint32_t item : a->offers)
        applied = a->RemoveItem(item) && applied;
    for (uint32_t item : b->offers)
        applied = a->AddItem(item) && applied;
    for (uint32_t item : b->offers)
        applied = b->RemoveItem(item) && applied;
    for (uint32_t item : a->offers)
        applied = b->AddItem(item) && applied;

    if (applied && CameOutExactly(beforeA, Holdings(*store, na), givenA, givenB)
        && CameOutExactly(beforeB, Holdings(*store, nb), givenB, givenA))
        return true;
    RestorePage(*store, copyA);
    RestorePage(*store, copyB);
    std::copy(keyCopy.begin(), keyCopy.end(), store->KeyItemCounts());
    return false;
}
