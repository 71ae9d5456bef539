// Sequences of trade messages, acknowledgements, leaves, area changes and the operator's clear from
// three joined players with items (client ids 1-3), a stranger and the ids beyond, over the game's
// client manager and character store. The first byte sets the party step (bit 0). Each record:
//   op (u8 mod 5: 0 trade message, 1 acknowledgement, 2 leave, 3 area change, 4 clear), client id
//   (u8 mod 6); a trade message then has a code (u8, an index into the family's codes, past them a
//   raw code), a body length (u8) and the body; an acknowledgement an i16 value.
// The run stops the process when an item's sum over the characters ever changes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

#include "game/players/CharacterStore.h"
#include "game/trade/TradeTable.h"
#include "messages/fuzz/FamilyFuzzHost.h"
#include "net/messages/MessageFamilies.h"

namespace {

constexpr int16_t kCodes[] = { 354, 355, 356, 357, 358, 359, 361, 387, 515, 516 };

std::map<uint32_t, int> Sums(CCharacterStore& store)
{
    std::map<uint32_t, int> sums;
    for (int n = 0; n < 3; ++n)
        for (int i = 0; i < kItemPageSlots; ++i) {
            const ItemSlot& s = store.GetItemPage(n)[i];
            if (!s.IsEmpty())
                sums[TradeItem(s.category, static_cast<uint16_t>(s.index), 0)] += s.count;
        }
    for (int i = 0; i < CCharacterStore::kKeyItemCount; ++i)
        if (store.KeyItemCounts()[i])
            sums[TradeItem(kKeyItemCategory, i, 0)] += store.KeyItemCounts()[i];
    return sums;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    auto store = std::make_unique<CCharacterStore>();
    g_pCharacterStore = store.get();
    {
        familyfuzz::Host host({ .intactArea = true });
        for (uint16_t key = 1; key <= 3; ++key)
            host.Join(key);
        store->AddItem(0, 10, 5, 3);
        store->AddItem(0, kKeyItemCategory, 2, 1);
        store->AddItem(1, 0, 1, 1);
        store->AddItem(1, 0, 2, 98);
        store->AddItem(2, 0, 2, 5);
        host.clients.partyFamily = data[0] & 1 ? MSG_AD_TOWN : -1;
        const auto sums = Sums(*store);
        size_t at = 1;
        while (at + 2 <= size) {
            uint8_t op = data[at] % 5;
            uint16_t clientId = data[at + 1] % 6;
            at += 2;
            if (op == 0 && at + 2 <= size) {
                size_t pick = data[at];
                size_t length = data[at + 1];
                at += 2;
                if (length > size - at)
                    length = size - at;
                host.Deliver(MSG_AD_TRADE, clientId, familyfuzz::PickCode(kCodes, pick), data + at, length);
                at += length;
            } else if (op == 1 && at + 2 <= size) {
                host.Deliver(MSG_AD_INFO, clientId, 526, data + at, 2);
                at += 2;
            } else if (op == 2 && host.clients.FindActivePlayer(clientId)) {
                host.hub.OnClientClosed(clientId);
            } else if (op == 3) {
                host.modes.ChangeArea(0, 0, -1, -1, -1, -1);
            } else if (op == 4) {
                GetTradeTable().Clear();
            }
            host.DropSent();
            if (Sums(*store) != sums)
                std::abort();
        }
        GetTradeTable().Clear();
    }
    g_pCharacterStore = nullptr;
    return 0;
}
