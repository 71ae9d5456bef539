/*
 * Writes and reads the trade family's bodies and the two direct messages; each body starts with
 * its code written by Start. An item takes four bytes, with its index low byte first inside the
 * otherwise big-endian body. Text is one length byte followed by the raw characters. The decoders
 * fill the caller's record as they read and report success by the reader's state, so bytes left
 * after the expected fields do not fail a decode.
 */
#include "client/TradeCodec.h"

namespace peers {

namespace {

WireWriter Start(int16_t code)
{
    WireWriter w;
    w.U16(static_cast<uint16_t>(code));
    return w;
}

void WriteItem(WireWriter& w, const TradeItem& item)
{
    // The index is split low byte first; index 0x0102 is written as 02 01, then the category and
    // the count.
    w.U8(static_cast<uint8_t>(item.index)).U8(static_cast<uint8_t>(item.index >> 8)).U8(item.category).U8(item.count);
}

TradeItem ReadItem(WireReader& r)
{
    TradeItem item;
    uint8_t lo = r.U8();
    uint8_t hi = r.U8();
    // ReadItem reverses WriteItem, so the bytes 02 01 read back as index 0x0102.
    item.index = static_cast<uint16_t>(lo | hi << 8);
    item.category = r.U8();
    item.count = r.U8();
    return item;
}

void WriteText(WireWriter& w, const std::string& text)
{
    // Only one length byte is written before the characters, and no terminator follows.
    w.U8(static_cast<uint8_t>(text.size())).Raw(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string ReadText(WireReader& r)
{
    // The length byte is read first and then that many bytes; a short body leaves the reader
    // failed.
    Bytes bytes = r.Raw(r.U8());
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

Bytes EncodeTradeKey(int16_t code, uint8_t key)
{
    return Start(code).U8(key).Take();
}

Bytes EncodeTradeDecline(uint8_t partner, uint8_t reason)
{
    return Start(kTrDecline).U8(partner).U8(reason).Take();
}

Bytes EncodeTradeUnready(uint8_t partner, uint8_t value)
{
    return Start(kTrUnready).U8(partner).U8(value).Take();
}

Bytes EncodeTradeItems(uint8_t partner, const std::vector<TradeItem>& items)
{
    WireWriter w = Start(kTrOfferItems);
    w.U8(partner).U8(static_cast<uint8_t>(items.size()));
    for (const TradeItem& item : items)
        WriteItem(w, item);
    return w.Take();
}

Bytes EncodeTradeMoney(uint8_t partner, uint32_t money)
{
    return Start(kTrOfferMoney).U8(partner).U32(money).Take();
}

bool DecodeTradeMessage(const Bytes& body, TradeMessage& message)
{
    WireReader r(body);
    // The record is reset first, so no fields from an earlier message survive. On a false return
    // it may hold fields read before the failure.
    message = TradeMessage {};
    message.code = static_cast<int16_t>(r.U16());
    switch (message.code) {
    case kTrRequest:
    case kTrCancel:
    case kTrReady:
    case kTrAccepted:
    case kTrConfirmPhase:
    case kTrBackOut:
    case kTrUnreadyAnswer:
        message.key = r.U8();
        break;
    case kTrDecline:
    case kTrUnready:
        message.key = r.U8();
        message.value = r.U8();
        break;
    case kTrOfferMoney:
        message.key = r.U8();
        message.money = r.U32();
        break;
    case kTrOfferItems: {
        message.key = r.U8();
        uint8_t count = r.U8();
        // The loop stops once the reader fails, so a short body cannot add zero-filled items
        // without failing the decode.
        for (uint8_t i = 0; i < count && r.ok(); ++i)
            message.items.push_back(ReadItem(r));
        break;
    }
    case kTrResult: {
        message.key = r.U8();
        uint8_t count = r.U8();
        // The receiver's own entries come first, all zero; the partner's items follow.
        for (uint8_t i = 0; i < count && r.ok(); ++i) {
            TradeItem item = ReadItem(r);
            // Zero entries are counted only until the first non-zero item. For example, entries
            // zero, zero, {5,1,1}, zero give zeroEntries 2 and two items, the later all-zero entry
            // being kept as an item.
            if (item == TradeItem {} && message.items.empty())
                ++message.zeroEntries;
            else
                message.items.push_back(item);
        }
        // The money comes after every entry, so its position depends on the count byte.
        message.money = r.U32();
        break;
    }
    default:
        return false;
    }
    // A false return here covers a body shorter than its code's fields; unknown codes already
    // returned above.
    return r.ok();
}

Bytes EncodeDirectMessage(const DirectMessage& m)
{
    WireWriter w = Start(kPcCodeDirectMessage);
    // The block is written as it stands, while DecodeDirectMessage always reads exactly 10 bytes
    // back.
    w.U8(m.sender).U8(m.receiver).U32(m.value).Raw(m.block);
    WriteText(w, m.text1);
    WriteText(w, m.text2);
    w.U8(m.a).U8(m.b).U8(m.c).U8(m.d).U16(m.e);
    return w.Take();
}

bool DecodeDirectMessage(const Bytes& body, DirectMessage& m)
{
    WireReader r(body);
    if (static_cast<int16_t>(r.U16()) != kPcCodeDirectMessage)
        return false;
    m.sender = r.U8();
    m.receiver = r.U8();
    m.value = r.U32();
    // The block's size is fixed at 10 bytes whatever the encoder wrote, so both texts start after
    // it.
    m.block = r.Raw(10);
    m.text1 = ReadText(r);
    m.text2 = ReadText(r);
    m.a = r.U8();
    m.b = r.U8();
    m.c = r.U8();
    m.d = r.U8();
    m.e = r.U16();
    return r.ok();
}

Bytes EncodeDirectReply(uint8_t firstSender, uint8_t result)
{
    // The reply carries the first sender's key and the result; DecodeDirectReply returns them as
    // key and result.
    return Start(kPcCodeDirectReply).U8(firstSender).U8(result).Take();
}

bool DecodeDirectReply(const Bytes& body, uint8_t& key, uint8_t& result)
{
    WireReader r(body);
    if (static_cast<int16_t>(r.U16()) != kPcCodeDirectReply)
        return false;
    key = r.U8();
    result = r.U8();
    return r.ok();
}

} // namespace peers
