/*
 * Checks the entry and object codec. Request encoders are matched against exact bytes, and the
 * record, count, object, touch and other answer decoders against hand tables. Five decoders are
 * also tried with every truncation and with one extra byte. State blocks are kObjectStateBytes
 * long and built with State(), and Join concatenates parts so that fixed headers and blocks read
 * in order. Multi-byte fields are big-endian.
 */
#include <gtest/gtest.h>

#include <functional>

#include "client/EntryObjectCodec.h"

namespace peers {
namespace {

Bytes State(uint8_t fill) { return Bytes(kObjectStateBytes, fill); }

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(EntryObjectCodecTest, RequestsBytes)
{
    EXPECT_EQ(EncodeEntryCode(kEoArrival), (Bytes { 0x01, 0x3A }));
    EXPECT_EQ(EncodeObjectRange(kEoEntryObjectsRequest, 8, 15), (Bytes { 0x01, 0x89, 0x00, 0x08, 0x00, 0x0F }));
    // -1 is written as 0xFFFF.
    EXPECT_EQ(EncodeObjectRange(kEoReentryObjectsRequest, -1, 0), (Bytes { 0x01, 0xC3, 0xFF, 0xFF, 0x00, 0x00 }));
    EXPECT_EQ(EncodeTouch(2, 0x0105), (Bytes { 0x01, 0x8B, 0x02, 0x01, 0x05 }));
    EXPECT_EQ(EncodeConvert(9, 0x00030004), (Bytes { 0x01, 0xB2, 0x09, 0x00, 0x03, 0x00, 0x04 }));
    EXPECT_EQ(EncodeEntryCode(kEoRelay439, { 7 }), (Bytes { 0x01, 0xB7, 0x07 }));
}

// 313 with a placed enemy (kind 2), an object's state (kind 6) and a record of another kind whose
// count carries no entries.
Bytes HandRecords()
{
    // Each record opens with a byte, an entry count and a kind. A kind 2 entry carries an id byte,
    // a 16-bit 42, four singles (1.0, 2.0, 0 and -1.0) and a byte 5. A kind 6 entry carries a
    // 16-bit id and a state block. The last record has count 2 and kind 3.
    return Join({ { 0x01, 0x39, 0x03 },
                  { 0x04, 0x01, 0x02, 0x11, 0x00, 0x2A, 0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0xBF, 0x80, 0, 0, 0x05 },
                  { 0x05, 0x01, 0x06, 0x00, 0x21 },
                  State(0xAB),
                  { 0x06, 0x02, 0x03 } });
}

TEST(EntryObjectCodecTest, FlushAndAnswerMessagesDecode)
{
    std::vector<ObjectRecord> records;
    ASSERT_TRUE(DecodeObjectRecords(HandRecords(), records));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], (ObjectRecord { 4, 2, { { 0x11, 42, 1.0f, 2.0f, 0.0f, -1.0f, 5, {} } } }));
    EXPECT_EQ(records[1], (ObjectRecord { 5, 6, { { 0x21, 0, 0, 0, 0, 0, 0, State(0xAB) } } }));
    EXPECT_EQ(records[2], (ObjectRecord { 6, 3, {} }));

    EntryCounts counts;
    // The body is 9, a count of 2, then 0x0010 and 0x0102.
    ASSERT_TRUE(DecodeEntryCounts({ 0x01, 0x88, 0x09, 0x02, 0x00, 0x10, 0x01, 0x02 }, kEoEntryCounts, counts));
    EXPECT_EQ(counts, (EntryCounts { 9, { 0x10, 0x102 } }));

    std::vector<EntryObject> objects;
    // A 16-bit count of 2, then each 16-bit id followed by its state block.
    ASSERT_TRUE(DecodeEntryObjects(Join({ { 0x01, 0x8A, 0x00, 0x02, 0x00, 0x07 }, State(1), { 0x00, 0x08 }, State(2) }),
                                   kEoEntryObjects, objects));
    EXPECT_EQ(objects, (std::vector<EntryObject> { { 7, State(1) }, { 8, State(2) } }));
    // A zero count decodes to an empty list, which replaces the two objects left by the call
    // above.
    EXPECT_TRUE(DecodeEntryObjects({ 0x01, 0xC4, 0x00, 0x00 }, kEoReentryObjects, objects));
    EXPECT_TRUE(objects.empty());

    TouchResult touch;
    ASSERT_TRUE(DecodeTouchResult({ 0x01, 0x8B, 0x01, 0x00, 0x30, 0x02, 0, 0, 0, 9, 0, 1, 0, 2 }, touch));
    EXPECT_EQ(touch, (TouchResult { 1, 0x30, { 9, 0x00010002 } }));

    std::vector<uint16_t> types;
    ASSERT_TRUE(DecodeEnemyTypes({ 0x01, 0xC9, 0x01, 0x00, 0x33, 0xFF, 0x00 }, types));
    EXPECT_EQ(types, std::vector<uint16_t> { 0x33 });
    // Only 0xFF in that last-but-one byte decodes; 0xFE is refused.
    EXPECT_FALSE(DecodeEnemyTypes({ 0x01, 0xC9, 0x01, 0x00, 0x33, 0xFE, 0x00 }, types));

    std::vector<MagicCircle> circles;
    // Count 1, id 3, then singles 1.0, 0.0 and 2.0.
    ASSERT_TRUE(DecodeMagicCircles({ 0x01, 0x38, 0x01, 0x03, 0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0 }, circles));
    EXPECT_EQ(circles, (std::vector<MagicCircle> { { 3, 1.0f, 0.0f, 2.0f } }));

    uint8_t holder = 0;
    uint16_t used = 0;
    int16_t gone = 0;
    // 0xFF decodes as kNobody.
    EXPECT_TRUE(DecodeHolder({ 0x01, 0xB4, 0xFF }, holder) && holder == kNobody);
    EXPECT_TRUE(DecodeHoldGone({ 0x01, 0xB6, 0x00, 0x2C }, used) && used == 0x2C);
    EXPECT_TRUE(DecodeObjectGone({ 0x01, 0x8C, 0x00, 0x05 }, gone) && gone == 5);
    EXPECT_TRUE(IsBareCode({ 0x01, 0xB5 }, kEoHoldRelease));
}

TEST(EntryObjectCodecTest, EveryCutOrPaddedBodyIsRefused)
{
    using Decode = std::function<bool(const Bytes&)>;
    std::vector<ObjectRecord> records;
    std::vector<EntryObject> objects;
    std::vector<KeyValue> keyed;
    std::vector<ViewerObject> viewer;
    uint8_t mode = 0;
    std::vector<uint32_t> items;
    // Each case pairs a whole body with a decoder that writes into the outputs above. The
    // key-value body is count 1, key 2 and value 0x100. The viewer body is count 1, id 2, 0x4000
    // as 32 bits and a state block, and the convert body is mode 3, count 1 and item 5.
    const std::vector<std::pair<Bytes, Decode>> cases = {
        { HandRecords(), [&](const Bytes& b) { return DecodeObjectRecords(b, records); } },
        { Join({ { 0x01, 0x90, 0x00, 0x01, 0x00, 0x07 }, State(3) }),
          [&](const Bytes& b) { return DecodeEntryObjects(b, kEoObjectStates, objects); } },
        { { 0x01, 0xC7, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x01, 0x00 }, [&](const Bytes& b) { return DecodeKeyValues(b, keyed); } },
        { Join({ { 0x01, 0xC6, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x40, 0x00 }, State(4) }),
          [&](const Bytes& b) { return DecodeViewerObjects(b, viewer); } },
        { { 0x01, 0xB2, 0x03, 0x01, 0x00, 0x00, 0x00, 0x05 }, [&](const Bytes& b) { return DecodeConvertResult(b, mode, items); } },
    };
    for (const auto& [whole, decode] : cases) {
        ASSERT_TRUE(decode(whole)) << whole.size();
        for (size_t cut = 0; cut < whole.size(); ++cut)
            EXPECT_FALSE(decode(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)))) << cut;
        Bytes padded = whole;
        padded.push_back(0);
        EXPECT_FALSE(decode(padded));
    }
    // These checks hold only if the refused cut and padded bodies left each output as the whole
    // body set it.
    EXPECT_EQ(keyed, (std::vector<KeyValue> { { 2, 0x100 } }));
    EXPECT_EQ(viewer, (std::vector<ViewerObject> { { 2, 0x4000, State(4) } }));
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(items, std::vector<uint32_t> { 5 });
}

} // namespace
} // namespace peers
