#pragma once
// The trade family (0x701D) and the direct messages of the player-control family (467, 468) as a
// player client writes and reads them, from the wire rules alone: a key is one byte, an item its 4
// raw little-endian bytes (index, category, count) inside the big-endian body, money a big-endian
// u32.
#include <cstdint>
#include <string>
#include <vector>

#include "link/Wire.h"

namespace peers {

constexpr uint16_t kTradeFamily = 0x701D;

enum TradeWireCode : int16_t {
    kTrRequest = 354,
    kTrAccept = 355,
    kTrDecline = 356,
    kTrCancel = 357,
    kTrReady = 358,
    kTrUnready = 359,
    kTrResult = 360,
    kTrOfferItems = 361,
    kTrAccepted = 386,
    kTrOfferMoney = 387,
    kTrConfirmPhase = 514,
    kTrConfirm = 515,
    kTrBackOut = 516,
    kTrUnreadyAnswer = 536,
    kPcCodeDirectMessage = 467,
    kPcCodeDirectReply = 468,
};

// The host's probe value that a trade's acknowledgement carries (info 526).
constexpr int16_t kTradeProbeValue = 360;

struct TradeItem {
    uint16_t index = 0;
    uint8_t category = 0;
    uint8_t count = 0;
    bool operator==(const TradeItem&) const = default;
};

// Client bodies, code included.
Bytes EncodeTradeKey(int16_t code, uint8_t key); // 354, 355, 357, 358, 515, 516
Bytes EncodeTradeDecline(uint8_t partner, uint8_t reason);
Bytes EncodeTradeUnready(uint8_t partner, uint8_t value);
Bytes EncodeTradeItems(uint8_t partner, const std::vector<TradeItem>& items);
Bytes EncodeTradeMoney(uint8_t partner, uint32_t money);

// A host message of the family as one record: the key after the code, the byte after it (356,
// 359), the items (361, 360), the money (387, 360) and, for 360, the count of zero entries.
struct TradeMessage {
    int16_t code = 0;
    uint8_t key = 0;
    uint8_t value = 0;
    std::vector<TradeItem> items;
    uint32_t money = 0;
    size_t zeroEntries = 0;
};
// False when the body is short or its code unknown.
bool DecodeTradeMessage(const Bytes& body, TradeMessage& message);

struct DirectMessage {
    uint8_t sender = 0;
    uint8_t receiver = 0;
    uint32_t value = 0;
    Bytes block = Bytes(10, 0);
    std::string text1, text2;
    uint8_t a = 0, b = 0, c = 0, d = 0;
    uint16_t e = 0;
};
Bytes EncodeDirectMessage(const DirectMessage& message);
bool DecodeDirectMessage(const Bytes& body, DirectMessage& message);
// 468: the first sender's key, the result.
Bytes EncodeDirectReply(uint8_t firstSender, uint8_t result);
bool DecodeDirectReply(const Bytes& body, uint8_t& key, uint8_t& result);

} // namespace peers
