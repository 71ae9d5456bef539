// The viewer walking the area being edited: the field family's arrival and placement list, the world
// description and the entry-object lists and chests answer from the edited area that a test editor
// service hands out.
#include "EditedAreaFixture.h"
#include "app/services/EditorServices.h"
#include "data/LevelTables.h"
#include "link/Wire.h"
#include "messages/BrowserFixture.h"
#include "net/messages/EntryObjectFamily.h"
#include "net/messages/FieldFamily.h"
#include "net/messages/WorldFamily.h"
#include "platform/CRand.h"

namespace {

// Builds one edited-area entry. cells holds the variant and the grid x and z. params[0] and
// params[1] hold the cell's corner in world units, 1200 per cell; for example x 10 gives 12000.
// subCell and level default to 0.
EditedFieldEntry Cell(uint8_t type, uint8_t variant, uint8_t x, uint8_t z, int32_t subCell = 0, int32_t level = 0)
{
    EditedFieldEntry e;
    e.type = type;
    e.cells[0] = variant;
    e.cells[1] = x;
    e.cells[2] = z;
    e.params[0] = x * 1200.0f;
    e.params[1] = z * 1200.0f;
    e.params[2] = 7.5f;
    e.params[3] = 1.0f;
    e.subCell = subCell;
    e.level = level;
    return e;
}

// Grid order: a spawn point, a chest, another feature, a wall of two parts, a large object.
constexpr int16_t kChestId = 1;
// Indexes into the entry-object records, where the spawn point is 0. The wall and the large object
// get no entry-object record (three in all).
constexpr int16_t kOtherFeatureId = 2;

class EditedAreaPreviewTest : public BrowserTest {
protected:
    // Installs the test editor as the editor service, puts the slot in preview mode 2, and places
    // the viewer in a field (location kind 1). The chest is type 7, variant 40, sub-cell 1, level
    // 2. Word slot 1 gets id 42 but no word, and slots 0 and 2 get "ab" and "xy".
    EditedAreaPreviewTest()
    {
        g_pEditorServices = &editor;
        clients.ViewerSlot().mode = 2;
        viewer.SetLocation(1, 0, -1, -1);
        EditedAreaView& a = editor.area;
        a.hasField = true;
        a.fieldNumber = 0;
        a.fieldKind = 1;
        a.fieldListValue = 1;
        a.areaLevel = 5;
        a.fieldEntries.push_back(Cell(8, 0, 2, 3));
        a.fieldEntries.push_back(Cell(7, 40, 10, 12, 1, 2));
        a.fieldEntries.push_back(Cell(7, 20, 20, 20));
        EditedFieldEntry wall = Cell(4, 3, 5, 6);
        wall.items = { Cell(4, 11, 5, 6), Cell(4, 12, 6, 6) };
        a.fieldEntries.push_back(wall);
        a.fieldEntries.push_back(Cell(1, 2, 30, 31));
        a.world.selected = true;
        a.world.wordIds[0] = 1;
        a.world.wordIds[1] = 42;
        a.world.wordIds[2] = 31;
        a.world.words[0] = { true, 1, "ab" };
        a.world.words[2] = { true, 31, "xy" };
        for (int32_t i = 0; i < 21; ++i)
            a.world.record[i] = 100 + i;
    }
    // Clears the global so no later test reaches an editor that has been destroyed.
    ~EditedAreaPreviewTest() override { g_pEditorServices = nullptr; }

    void Field(int16_t code, const peers::Bytes& body = {}) { ReceiveIn(MSG_AD_FIELD, kViewer, code, body); }
    void Objects(int16_t code, const peers::Bytes& body = {}, uint16_t from = kViewer)
    {
        ReceiveIn(MSG_AD_ENTRY_OBJECT, from, code, body);
    }
    void SetParty(int32_t family, int32_t code)
    {
        clients.partyFamily = family;
        clients.partyCode = code;
    }
    // Encodes an inclusive row range as two 16-bit values, first then last.
    static peers::Bytes Range(int16_t first, int16_t last)
    {
        return peers::WireWriter().U16(static_cast<uint16_t>(first)).U16(static_cast<uint16_t>(last)).Take();
    }
    // {type, variant} of each row of a 416 body.
    static std::vector<std::pair<int16_t, int16_t>> Rows(const SentPacket& p, int16_t& first, int16_t& last)
    {
        // Skips the leading 16-bit value, then reads first and last. Each row takes 12 bytes:
        // type, variant, then 8 bytes that are skipped. Reading stops when fewer than 12 bytes
        // remain.
        peers::WireReader in(p.body);
        in.U16();
        first = static_cast<int16_t>(in.U16());
        last = static_cast<int16_t>(in.U16());
        std::vector<std::pair<int16_t, int16_t>> rows;
        while (in.Left() >= 12) {
            const int16_t type = static_cast<int16_t>(in.U16());
            const int16_t variant = static_cast<int16_t>(in.U16());
            in.Raw(8);
            rows.emplace_back(type, variant);
        }
        return rows;
    }

    TestAreaEditor editor;
};

// Kind 1 lists the wall by its two parts, (4,11) and (4,12), giving five rows. Kind 0 lists it as
// one row (4,3), giving four rows. The spawn point (type 8) is missing from both.
TEST_F(EditedAreaPreviewTest, PlacementListLeavesSpawnPointsOutAndShowsARuinsWallByItsParts)
{
    struct Case {
        int32_t kind;
        std::vector<std::pair<int16_t, int16_t>> rows;
    };
    const Case cases[] = {
        { 1, { { 7, 40 }, { 7, 20 }, { 4, 11 }, { 4, 12 }, { 1, 2 } } },
        { 0, { { 7, 40 }, { 7, 20 }, { 4, 3 }, { 1, 2 } } },
    };
    for (const Case& c : cases) {
        net.sent.clear();
        editor.area.fieldKind = c.kind;
        // A list value that differs for each kind shows the count message echoes the current value
        // as a 32-bit field.
        editor.area.fieldListValue = 60 + c.kind;
        Field(kFieldPlacementInfo);
        const auto info = SentIn(MSG_AD_FIELD, kFieldPlacementCount);
        ASSERT_EQ(info.size(), 1u);
        EXPECT_EQ(info[0].ids, Ids { kViewer });
        peers::WireReader in(info[0].body);
        in.U16();
        EXPECT_EQ(in.U16(), c.rows.size()) << "kind " << c.kind;
        EXPECT_EQ(in.U32(), static_cast<uint32_t>(60 + c.kind));

        // A range past the end sends the records that exist.
        Field(kFieldPlacementRows, Range(1, 40));
        const auto rows = SentIn(MSG_AD_FIELD, kFieldPlacementAnswer);
        ASSERT_EQ(rows.size(), 1u);
        int16_t first = 0;
        int16_t last = 0;
        // Asking for rows 1 to 40 returns rows 1 to the end, so the first expected row is dropped.
        // last is cut to count − 1: 4 for kind 1 and 3 for kind 0.
        EXPECT_EQ(Rows(rows[0], first, last), std::vector(c.rows.begin() + 1, c.rows.end()));
        EXPECT_EQ(first, 1);
        EXPECT_EQ(last, static_cast<int16_t>(c.rows.size() - 1));
    }
}

// For a viewer in preview, the field arrival ends the step at once. It clears the party family and
// code, the sync code and the preview records, and sets the arrival countdown to 10.
TEST_F(EditedAreaPreviewTest, FieldArrivalOfThePreviewingViewerEndsItsStepAtOnce)
{
    SetParty(MSG_AD_FIELD, kFieldReady);
    clients.ViewerSlot().state = 3;
    clients.ViewerSlot().previewRecords.push_back({});
    viewer.member.syncCode = kFieldReady;
    Field(kFieldArrived);
    const auto ends = SentIn(MSG_AD_FIELD, kFieldStepEnd);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].ids, Ids { kViewer });
    EXPECT_EQ(clients.partyFamily, -1);
    EXPECT_EQ(clients.partyCode, -1);
    EXPECT_EQ(viewer.member.syncCode, -1);
    EXPECT_TRUE(clients.ViewerSlot().previewRecords.empty());
    EXPECT_EQ(viewer.combatUnit.arrivalCountdown, 10);

    // Without the preview the viewer's arrival waits for the party like a player's.
    net.sent.clear();
    clients.ViewerSlot().mode = 0;
    SetParty(MSG_AD_FIELD, kFieldReady);
    Field(kFieldArrived);
    EXPECT_TRUE(SentIn(MSG_AD_FIELD, kFieldStepEnd).empty());
    EXPECT_EQ(clients.partyFamily, MSG_AD_FIELD);
}

// The word texts are each word's id as four hex digits followed by its text: id 1 gives "0001ab"
// and id 31 gives "001fxy". Slot 1 has an id but no word, so its text is empty. Record entries 4
// to 20 follow in order.
TEST_F(EditedAreaPreviewTest, WorldDescriptionIsTheSelectedWorldsAndNothingWithoutASelection)
{
    ReceiveIn(MSG_AD_WORLD, kViewer, kWorldDescribe);
    const auto described = SentIn(MSG_AD_WORLD, kWorldChoose);
    ASSERT_EQ(described.size(), 1u);
    EXPECT_EQ(described[0].ids, Ids { kViewer });
    peers::WireReader in(described[0].body);
    in.U16();
    EXPECT_EQ(in.U16(), kWorldKindWords);
    EXPECT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.U32(), 42u);
    EXPECT_EQ(in.U32(), 31u);
    EXPECT_EQ(in.U32(), 19u);
    const std::string expected[3] = { "0001ab", "", "001fxy" };
    for (const std::string& text : expected) {
        const size_t n = in.U8();
        const peers::Bytes bytes = in.Raw(n);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
    }
    for (uint32_t i = 4; i < 21; ++i)
        EXPECT_EQ(in.U32(), 100 + i);
    EXPECT_TRUE(in.ok());

    net.sent.clear();
    // With no selection, the describe request gets no answer.
    editor.selected = false;
    ReceiveIn(MSG_AD_WORLD, kViewer, kWorldDescribe);
    EXPECT_TRUE(SentIn(MSG_AD_WORLD, kWorldChoose).empty());
}

TEST_F(EditedAreaPreviewTest, EntryAndReentryListTheEditedFieldsSpawnPointsAndFeaturesWhereTheViewerStands)
{
    // Both the entry request and the re-entry request answer with the same count body, listing
    // three records. Each sets the viewer's sync code to the request it answered.
    for (int16_t request : { kEoEntryRequest, kEoReentryRequest }) {
        net.sent.clear();
        Objects(request);
        const auto counts = SentIn(MSG_AD_ENTRY_OBJECT, kEoEntryCounts);
        ASSERT_EQ(counts.size(), 1u) << request;
        EXPECT_EQ(counts[0].body, (std::vector<uint8_t> { 0x01, 0x88, 3, 0 }));
        EXPECT_EQ(viewer.member.syncCode, request);
    }
    Objects(kEoReentryObjects, Range(0, 5));
    const auto list = SentIn(MSG_AD_ENTRY_OBJECT, kEoReentryObjectList);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(peers::WireReader(list[0].body).Raw(4), (peers::Bytes { 0x01, 0xC4, 0, 3 }));

    const std::vector<EntryObjectEntry>& shown = g_pEntryObjectHandler->ReentryRecords();
    ASSERT_EQ(shown.size(), 3u);
    // The spawn point is the magic circle at its cell's centre; a feature stands at its cell plus
    // the sub-cell offset.
    EXPECT_EQ(shown[0].state.type, 15);
    // The spawn point sits at its cell's centre, +600 on each axis. The chest's sub-cell 1 adds
    // the same 600, giving 10*1200+600 = 12600. The other feature has sub-cell 0 and stays at its
    // corner, 24000.
    EXPECT_EQ(shown[0].state.position[0], 2 * 1200.0f + 600.0f);
    EXPECT_EQ(shown[0].state.position[1], 3 * 1200.0f + 600.0f);
    EXPECT_EQ(shown[kChestId].state.type, 40);
    EXPECT_EQ(shown[kChestId].state.position[0], 10 * 1200.0f + 600.0f);
    EXPECT_EQ(shown[kChestId].state.position[1], 12 * 1200.0f + 600.0f);
    EXPECT_EQ(shown[kOtherFeatureId].state.position[0], 20 * 1200.0f);
    // The three records shown to the viewer are also kept in the slot's preview records.
    EXPECT_EQ(clients.ViewerSlot().previewRecords.size(), 3u);

    // In a town or a dungeon the field's records are not shown.
    for (int16_t kind : { int16_t(0), int16_t(2) }) {
        net.sent.clear();
        // The location's kind is what is checked: as a town or a dungeon, the count byte at index
        // 2 drops to 0.
        viewer.SetLocation(kind, 0, 1, 0);
        viewer.member.syncCode = -1;
        Objects(kEoEntryRequest);
        const auto none = SentIn(MSG_AD_ENTRY_OBJECT, kEoEntryCounts);
        ASSERT_EQ(none.size(), 1u);
        EXPECT_EQ(none[0].body[2], 0) << "location kind " << kind;
    }
}

TEST_F(EditedAreaPreviewTest, APlayersEntryRequestGetsNoAnswerDuringThePreview)
{
    // Client 1 is a player, not the viewer; while the preview runs, its entry request gets no
    // counts at all.
    Objects(kEoEntryRequest, {}, 1);
    EXPECT_TRUE(SentIn(MSG_AD_ENTRY_OBJECT, kEoEntryCounts).empty());
}

TEST_F(EditedAreaPreviewTest, ATouchedChestGivesThreeItemsAtTheAreasLevelAndOtherTouchesComeBack)
{
    clients.ViewerSlot().state = 3;
    // Element 2 makes the kind-4 item read row idol[2] of the table.
    editor.area.itemElement = 2;
    // Kind 5 reads the sub table (0x000D0000 | level), kind 4 the element's (0x00070000 | element
    // * 1000 + level).
    const LoadedLevelTables saved = GetLoadedLevelTables();
    LoadedLevelTables& tables = GetLoadedLevelTables();
    for (int32_t l = 0; l < 650; ++l) {
        tables.idolSub[l] = 0x000D0000 | l;
        for (int32_t e = 0; e < 6; ++e)
            tables.idol[e][l] = 0x00070000 | (e * 1000 + l);
    }
    // The first draw after seed 11 is 74: the level is the area's 5 + the chest's 2 + 1 + 74 % 5.
    plat::srand(11);
    const peers::Bytes touch = peers::WireWriter().U8(kViewer).U16(kChestId).Take();
    Objects(kEoObjectTouch, touch);
    // The tables are restored before any assertion, so a failing ASSERT cannot leave the filled
    // tables behind for later tests.
    GetLoadedLevelTables() = saved;
    const auto given = SentIn(MSG_AD_ENTRY_OBJECT, kEoObjectTouch);
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].ids, (Ids { 1, 2, 3, kViewer }));
    peers::WireReader in(given[0].body);
    in.U16();
    EXPECT_EQ(in.U8(), kViewer);
    EXPECT_EQ(in.U16(), kChestId);
    ASSERT_EQ(in.U8(), 3);
    // Level 12 gives 0x000D000C from the sub table twice, then 2*1000+12 = 2012 from element 2's
    // table. The message goes to all three players and the viewer.
    EXPECT_EQ(in.U32(), 0x000D0000u | 12);
    EXPECT_EQ(in.U32(), 0x000D0000u | 12);
    EXPECT_EQ(in.U32(), 0x00070000u | 2012);

    net.sent.clear();
    const peers::Bytes other = peers::WireWriter().U8(kViewer).U16(kOtherFeatureId).Take();
    // Touching a feature that is not a chest gives no items. The viewer alone gets back its own
    // request body, after the two leading bytes.
    Objects(kEoObjectTouch, other);
    const auto back = SentIn(MSG_AD_ENTRY_OBJECT, kEoObjectTouch);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].ids, Ids { kViewer });
    std::vector<uint8_t> echoed = { 0x01, 0x8B };
    echoed.insert(echoed.end(), other.begin(), other.end());
    EXPECT_EQ(back[0].body, echoed);
}

} // namespace
