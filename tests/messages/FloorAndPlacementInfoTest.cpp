// The clients' map data: the played dungeon's floor block and rows (0x7012 317/318, 319/320) and
// the current field's placement list (0x7019 413/414, 415/416), read from fixture places that the
// area controller enters through its makers.
#include <bit>

#include "area/ActorSpawnRecord.h"
#include "area/AreaBuilderTable.h"
#include "client/FieldTownCodec.h"
#include "game/actors/ActorManager.h"
#include "game/flow/GameServices.h"
#include "messages/PartyMoveFixture.h"
#include "net/messages/FieldFamily.h"
#include "net/messages/PartyBody.h"

using namespace peers;

namespace {

// Stands in for the played dungeon: it returns the records it was built with from GetFloorRecords
// and 15 from GetGoalRoom, and that 15 is the fifth word of the expected floor block. Every other
// override does nothing or returns a fixed value.
class FixtureDungeon final : public IAreaPlayDungeon {
public:
    explicit FixtureDungeon(DungeonFloorRecords records) : m_records(records) {}
    void Build() override {}
    std::vector<DungeonEventObject>* EventObjects() override { return nullptr; }
    AreaPos GetEntryPosition() override { return {}; }
    AreaPos GetGoalPosition(int32_t) override { return {}; }
    int32_t GetGoalRoom(int32_t) override { return 15; }
    void ReleaseAllRooms() override {}
    void ShowFloorAtRoom(int32_t, int32_t) override {}
    int32_t StepFloorUp() override { return 0; }
    int32_t GetFloorChange(const AreaPos&, const AreaPos&) override { return -100; }
    void SpawnWorldObjects() override {}
    void SpawnWorldCircles() override {}
    void SpawnWorldIdol() override {}
    void SpawnChests() override {}
    void SpawnMagicCircles() override {}
    void SpawnIdols() override {}
    int32_t ComputeDungeonValue() override { return 0; }
    void SpawnWorldBreakables(CWorldData*) override {}
    void PlaceRoomBreakables() override {}
    // Always reports no client rows, so the rows the test reads come only from the floor records.
    bool GetClientRows(const DungeonRoomSpawnRow**, int32_t*, const DungeonObjectSpawnRow**, int32_t*) override
    {
        return false;
    }
    DungeonFloorRecords GetFloorRecords() const override { return m_records; }

private:
    DungeonFloorRecords m_records;
};

// Stands in for the current field and only hands back the placement list it was built with.
class FixtureField final : public IAreaFieldArea {
public:
    explicit FixtureField(FieldPlacementList list) : m_list(list) {}
    void SetTerrainSelector(int32_t) override {}
    void Build() override {}
    void PopulateFromWorld(CWorldData*) override {}
    void PopulateDefault() override {}
    void SpawnFountainAndFood() override {}
    void SpawnLayoutPortals(CFieldLayout*) override {}
    void SpawnDefaultPortals() override {}
    void SpawnEntrancesAndSymbols() override {}
    float GetHeight(float, float) override { return 0.0f; }
    void ResetObjectStates() override {}
    void SetViewCentre(float, float) override {}
    FieldPlacementList GetPlacementList() const override { return m_list; }

private:
    FieldPlacementList m_list;
};

class FloorAndPlacementTest : public PartyMoveTest {
protected:
    FloorAndPlacementTest()
    {
        // Points the global builder table at this fixture's makers, so area.EnterArea builds the
        // fixture areas. The destructor resets it to null because makers is destroyed along with
        // the fixture.
        g_pAreaBuilders = &makers;
        // Clears actors left by earlier tests, so only the placed objects spawned here are
        // present.
        TheActorManager().ClearAll();
    }
    ~FloorAndPlacementTest() override
    {
        TheActorManager().ClearAll();
        g_pAreaBuilders = nullptr;
    }
    // The party (and the controller) moves to dungeon `index` or field `number`.
    void EnterDungeon(int32_t index)
    {
        // Kind 2 selects a dungeon and kind 1 a field, as in EnterField below; the mode is set
        // before EnterArea reads it.
        modes.kind = 2;
        modes.dungeon = index;
        area.EnterArea(2);
    }
    void EnterField(int32_t number)
    {
        modes.kind = 1;
        modes.field = number;
        area.EnterArea(1);
    }
    // Same as Send, but in the field family that the placement requests and answers use.
    void SendField(uint16_t from, const Bytes& body) { Send(from, body, kFieldFamily); }

    CGameServices services;
    CAreaBuilderTable makers;
};

// Three rooms whose words are 100 x room + word, so every word of a sent row tells where it came from.
std::vector<DungeonRoomRow> FixtureRooms()
{
    // With 18 words per room, room 1's word 5 is 105 and room 2's word 17 is 217.
    std::vector<DungeonRoomRow> rooms(3);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t w = 0; w < kRoomRowWords; ++w)
            rooms[static_cast<size_t>(r)].w[w] = 100 * r + w;
    return rooms;
}

} // namespace

TEST_F(FloorAndPlacementTest, FloorInfoDescribesThePlayedDungeon)
{
    // Outside a dungeon the block keeps its last values (zeros) and the step is not taken.
    Send(1, EncodePartyMoveCode(kPmFloorInfo));
    // Fourteen zero bytes are seven two-byte words that have not been filled yet.
    EXPECT_EQ(Bodies(0x7012, kPmFloorBlock), (std::vector<std::vector<uint8_t>> { std::vector<uint8_t>(14, 0) }));
    EXPECT_EQ(players[0]->member.syncCode, -1);

    const std::vector<DungeonRoomRow> rooms = FixtureRooms();
    area.SelectWorld(1, 2, 3, true); // three floors, world type 4
    // Spawns two placed objects at location (2, 1) before any dungeon is entered.
    for (int i = 0; i < 2; ++i) {
        ActorSpawnRecord record;
        InitSpawnRecord(record);
        record.kind = kSpawnKindPlacedObject;
        record.location[0] = 2;
        record.location[1] = 1;
        ASSERT_NE(TheActorManager().SpawnPlacedObject(record), nullptr);
    }
    // Each block is seven words, high byte first. The second word is the number of rows given: 3
    // for all rooms and 2 for first(2). The fourth and sixth words, 3 and 4, are the floors and
    // world type from SelectWorld. The fifth is the fixture's goal room 15. In the tables case the
    // last word is 0xFFFF, which is -1.
    const struct {
        const char* name;
        int32_t index;
        DungeonFloorRecords records;
        std::vector<uint8_t> block;
    } cases[] = {
        // Built from its world's tables: their dungeon index first, their marker last.
        { "tables", 1, { true, -1, 1, rooms }, { 0, 1, 0, 3, 0, 2, 0, 3, 0, 15, 0, 4, 0xFF, 0xFF } },
        // Its own rows: the dungeon number first, 0 last.
        { "own rows", 2, { false, 0, 0, std::span(rooms).first(2) }, { 0, 2, 0, 2, 0, 2, 0, 3, 0, 15, 0, 4, 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The maker captures c by reference and builds a new FixtureDungeon with this case's
        // records each time an area is entered.
        makers.SetDungeonMaker([&](int32_t, const AreaLocation&) { return new FixtureDungeon(c.records); });
        EnterDungeon(c.index);
        // The sent log and the sync code are reset so each case sees only its own answer and its
        // own step to 317.
        net.sent.clear();
        players[0]->member.syncCode = -1;
        Send(1, EncodePartyMoveCode(kPmFloorInfo));
        EXPECT_EQ(Bodies(0x7012, kPmFloorBlock), (std::vector<std::vector<uint8_t>> { c.block }));
        EXPECT_EQ(Receivers(kPmFloorBlock), Ids { 1 });
        EXPECT_EQ(players[0]->member.syncCode, 317);
    }

    // The rows rebuilt from the last dungeon serve 319.
    net.sent.clear();
    // Rows 0 to 5 are asked for, but only two come back because the last dungeon entered was given
    // two rooms.
    Send(1, EncodeFloorRows(0, 5));
    auto got = Received(kPmFloorRowsAnswer);
    ASSERT_EQ(got.size(), 1u);
    // Each row is 16 words: words 0 to 5, then 9, 10, 11, 13, 12, 14, 15, 16, 17, then a 0. Words
    // 6 to 8 are left out and 12 and 13 change places. Room 1's row is the same plus 100.
    const std::vector<std::vector<int16_t>> expected = {
        { 0, 1, 2, 3, 4, 5, 9, 10, 11, 13, 12, 14, 15, 16, 17, 0 },
        { 100, 101, 102, 103, 104, 105, 109, 110, 111, 113, 112, 114, 115, 116, 117, 0 },
    };
    EXPECT_EQ(got[0].m.rows, expected);
    EXPECT_EQ(players[0]->member.syncCode, 319);
}

TEST_F(FloorAndPlacementTest, PlacementInfoFollowsTheCurrentFieldNumber)
{
    std::vector<FieldPlacementRecord> records(4);
    // The list holds four default records and the value 6, which makes the expected answer (4, 6).
    makers.SetFieldMaker([&](const AreaLocation&) { return new FixtureField({ records, 6 }); });
    auto answers = [&] {
        std::vector<std::pair<int16_t, int32_t>> out;
        for (const auto& body : Bodies(kFieldFamily, kFdPlacementCount)) {
            // Puts 0x01 0x9E ahead of the body so the decoder gets the whole message it expects.
            Bytes whole { 0x01, 0x9E };
            whole.insert(whole.end(), body.begin(), body.end());
            // Starts at -1, so a decode that leaves a value unset shows up in the comparison.
            int16_t count = -1;
            int32_t value = -1;
            EXPECT_TRUE(DecodeFieldPlacementCount(whole, count, value));
            out.emplace_back(count, value);
        }
        return out;
    };
    // No field yet: nothing is answered.
    SendField(2, EncodeCode(kFdPlacementInfo));
    EXPECT_TRUE(net.sent.empty());

    // Only field 0 reports the fixture list's count 4 and value 6; the numbered fields 5 and 50
    // answer with zeros.
    const struct {
        const char* name;
        int32_t field;
        std::pair<int16_t, int32_t> answer;
    } cases[] = {
        { "the world's field", 0, { 4, 6 } },
        { "a numbered field shown as a stage", 5, { 0, 0 } },
        { "a numbered field without a record", 50, { 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnterField(c.field);
        net.sent.clear();
        SendField(2, EncodeCode(kFdPlacementInfo));
        EXPECT_EQ(answers(), (std::vector<std::pair<int16_t, int32_t>> { c.answer }));
        // Answering the placement count request does not step the sender's sync code.
        EXPECT_EQ(players[1]->member.syncCode, -1);
    }
}

TEST_F(FloorAndPlacementTest, PlacementRowsAreClampedToTheListAndOneMessage)
{
    // Each record's type equals its index, so a returned row's type tells which record it came
    // from.
    std::vector<FieldPlacementRecord> records(200);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].type = static_cast<int32_t>(i);
        records[i].variant = 1;
        records[i].anchorI = 2;
        records[i].anchorJ = 3;
        records[i].height = 12.5f;
    }
    makers.SetFieldMaker([&](const AreaLocation&) { return new FixtureField({ records, 1 }); });
    EnterField(0);
    // Each answer has a 6-byte head and 12 bytes per row. For example, a 1206-byte limit gives
    // (1206 - 6) / 12 = 100 rows, numbered 0 to 99.
    const int16_t fit = static_cast<int16_t>((MaxClientBody() - 6) / 12);
    ASSERT_LT(fit, 200) << "the list must be longer than one message";
    // A first below 0 becomes 0, and a last past 199 becomes 199, capped by fit. A reversed or
    // out-of-list range keeps first and sends last = first - 1, so no rows: 4..2 becomes 4..3, and
    // 300..310 becomes 300..299.
    const struct {
        int16_t first, last;
        int16_t sentFirst, sentLast;
    } cases[] = {
        { 2, 4, 2, 4 },
        { 197, 250, 197, 199 },
        { -5, 1, 0, 1 },
        { 4, 2, 4, 3 },
        { 300, 310, 300, 299 },
        { 0, 199, 0, static_cast<int16_t>(fit - 1) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        net.sent.clear();
        SendField(3, EncodeFieldPlacementRows(c.first, c.last));
        const auto bodies = Bodies(kFieldFamily, kFdPlacementAnswer);
        ASSERT_EQ(bodies.size(), 1u);
        // Same two-byte prefix as in the count test, placed ahead of the body for the decoder.
        Bytes body { 0x01, 0xA0 };
        body.insert(body.end(), bodies[0].begin(), bodies[0].end());
        FieldPlacementRows rows;
        ASSERT_TRUE(DecodeFieldPlacementRows(body, rows));
        EXPECT_EQ(rows.first, c.sentFirst);
        EXPECT_EQ(rows.last, c.sentLast);
        ASSERT_EQ(rows.rows.size(), static_cast<size_t>(std::max(c.sentLast - c.sentFirst + 1, 0)));
        // A total of exactly 6 + 12 × rows shows the answer carries only its head and records.
        EXPECT_EQ(body.size(), 6 + 12 * rows.rows.size()) << "nothing follows the records";
        for (size_t i = 0; i < rows.rows.size(); ++i)
            EXPECT_EQ(rows.rows[i].type, c.sentFirst + static_cast<int16_t>(i));
        if (!rows.rows.empty()) {
            const FieldPlacementRow& row = rows.rows[0];
            // The three cells carry variant, anchorI and anchorJ (1, 2, 3). The parameter is the
            // bit pattern of height 12.5 read as an integer, not a rounded value.
            EXPECT_EQ((std::vector<int16_t> { row.cell[0], row.cell[1], row.cell[2] }), (std::vector<int16_t> { 1, 2, 3 }));
            EXPECT_EQ(row.parameter, std::bit_cast<int32_t>(12.5f));
        }
    }
}
