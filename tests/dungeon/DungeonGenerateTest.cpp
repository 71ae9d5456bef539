// Floor generation: determinism (golden digests), the rules for start, goal, statue and boss rooms,
// matching exits, and the model choice by exit pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "DungeonTestSupport.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/FloorMapRedraw.h"
#include "area/RoomAttrMap.h"
#include "area/RoomAnimation.h"
#include "platform/CRand.h"

namespace {

// Builds with no room files and no srand call, so the rooms depend only on the world's seed and
// the arguments.
std::unique_ptr<CDungeonLayout> Build(TestWorld& world, int32_t kind, uint8_t floors, uint8_t budget)
{
    auto layout = std::make_unique<CDungeonLayout>(&world);
    layout->SetKind(kind);
    layout->SetFloorCount(floors);
    layout->SetRoomBudget(budget);
    layout->Build();
    return layout;
}

// Full digest, which includes room names, unlike the content digest used in the file tests.
uint64_t Digest(const CDungeonLayout& layout)
{
    FnvSink sink;
    layout.FeedFullDigest(sink);
    return sink.hash;
}

// Exits of a model turned by a record's rotation: a quarter turn carries exit 8 to 2, 2 to 4, 4 to
// 1 and 1 to 8.
uint8_t TurnExits(uint8_t exits, float rotation)
{
    // The rotation is compared exactly against the three constants; any other value counts as no
    // turn. For example, exits 3 (1|2) after one quarter turn become 8|4 = 12.
    int quarters = rotation == kRotationHalfPi ? 1 : rotation == kRotationPi ? 2 : rotation == -kRotationHalfPi ? 3 : 0;
    for (; quarters > 0; --quarters) {
        uint8_t t = 0;
        if (exits & 8) t |= 2;
        if (exits & 2) t |= 4;
        if (exits & 4) t |= 1;
        if (exits & 1) t |= 8;
        exits = t;
    }
    return exits;
}

// True only when exactly one of the four exit bits is set, which marks a dead end.
bool IsSingleExit(uint8_t e) { return e == 1 || e == 2 || e == 4 || e == 8; }

// The rules every generated floor keeps.
void CheckFloor(const CDungeonLayout& layout, const CDungeonFloor& floor, bool boss = false)
{
    const auto& rooms = floor.Rooms();
    // The last floor has no goal and is the only floor that may carry a statue room.
    const bool last = floor.GetIndex() + 1 == layout.FloorCount();
    const int32_t kind = layout.Kind();
    ASSERT_FALSE(rooms.empty());
    EXPECT_EQ(floor.AllExitsLinked(), 1);
    EXPECT_EQ(floor.GetRoomCount(), rooms.size());
    // Start: the first room, in the middle of the grid, with exit 2.
    EXPECT_EQ(floor.StartRoom(), rooms.front());
    EXPECT_EQ(rooms.front()->start, 1);
    EXPECT_EQ(rooms.front()->exits, 2);
    // The start room is centred on cell 40 of the 80-cell grid: its x plus half its span is 40.
    EXPECT_EQ(rooms.front()->x + rooms.front()->GetSpan() / 2, 40);
    // Goal: on every floor but the last (always in kind 8), a dead end other than the start.
    if (boss || (last && kind != 8)) {
        EXPECT_EQ(floor.GoalRoom(), nullptr);
    } else {
        ASSERT_NE(floor.GoalRoom(), nullptr);
        EXPECT_NE(floor.GoalRoom(), floor.StartRoom());
        EXPECT_TRUE(IsSingleExit(floor.GoalRoom()->exits));
    }
    int starts = 0, goals = 0;
    for (size_t i = 0; i < rooms.size(); ++i) {
        const CDungeonRoom* r = rooms[i];
        // Room numbers must match positions in the list, with no gaps after deletions.
        EXPECT_EQ(r->number, i);
        starts += r->start;
        goals += r->goal;
        // Every exit leads to a room whose opposite exit leads back.
        for (uint8_t e : {1, 2, 4, 8}) {
            if (!(r->exits & e))
                continue;
            const CDungeonRoom* n = r->GetNeighbour(e);
            ASSERT_NE(n, nullptr);
            EXPECT_TRUE(n->exits & OppositeExit(e));
            EXPECT_EQ(n->GetNeighbour(OppositeExit(e)), r);
        }
        // x + span below 81 means the footprint's last cell is at most 79, the grid's last cell.
        EXPECT_LT(r->x + r->GetSpan(), 81);
        EXPECT_LT(r->y + r->GetSpan(), 81);
        // Rooms grown on a last floor are medium, but for the first room's neighbour.
        if (last && kind != 8 && i >= 2) {
            EXPECT_EQ(r->sizeClass, 1);
        }
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(goals, floor.GoalRoom() ? 1 : 0);
    // Statue room (pond in kind 8): only on the last floor, the first medium dead end that is
    // neither start nor goal, and only one.
    const CDungeonRoom* firstCandidate = nullptr;
    // The statue room, if any, must be the first room in list order that meets the rules, not just
    // any room that does.
    for (const CDungeonRoom* r : rooms)
        if (!firstCandidate && IsSingleExit(r->exits) && !r->start && !r->goal && r->sizeClass == 1)
            firstCandidate = r;
    int marked = 0;
    for (const CDungeonRoom* r : rooms) {
        if (r->mark == 0)
            continue;
        ++marked;
        EXPECT_TRUE(last);
        EXPECT_EQ(r, firstCandidate);
        EXPECT_EQ(r->variant, 14);
        EXPECT_EQ(r->mark, kind == 8 ? 5 : GetStatueMark(kind));
    }
    // Exactly one marked room exists when the floor is last and has a candidate; otherwise there
    // is none.
    EXPECT_EQ(marked, last && firstCandidate ? 1 : 0);
}

} // namespace

TEST(DungeonGenerate, EveryKindKeepsTheFloorRules)
{
    // Forty seeds per kind. Floors range over 2 to 5 through seed % 4 (kind 8 stays at one), and
    // budgets over 5 to 11 through seed % 7.
    for (int32_t kind : {0, 1, 2, 3, 8, 10}) {
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            TestWorld world(seed * 2654435761u);
            const uint8_t floors = kind == 8 ? 1 : static_cast<uint8_t>(2 + seed % 4);
            const uint8_t budget = static_cast<uint8_t>(5 + seed % 7);
            auto layout = Build(world, kind, floors, budget);
            for (int32_t i = 0; i < floors; ++i) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " seed " << seed << " floor " << i);
                const CDungeonFloor* f = layout->Floor(i);
                ASSERT_NE(f, nullptr);
                CheckFloor(*layout, *f);
                // The lower bound is the budget capped at 12. The upper bound is budget + 4 capped
                // at 14: budget 10 allows 14, budget 11 would give 15 and is cut to 14.
                EXPECT_GE(f->GetRoomCount(), std::min<int>(budget, 12));
                EXPECT_LE(f->GetRoomCount(), budget + 4 >= 15 ? 14 : budget + 4);
            }
            // Asking for one floor past the count must give null, not a stale or empty floor.
            EXPECT_EQ(layout->Floor(floors), nullptr);
            EXPECT_TRUE(layout->IsPlayable());
            // Only kind 8 may have a mark-five room, and it has one exactly when floor 0 has a
            // pond room.
            EXPECT_EQ(layout->HasRoomMarkFive(), kind == 8 && layout->Floor(0)->FindPondRoom(nullptr));
        }
    }
}

TEST(DungeonGenerate, SameSeedKindFloorsAndBudgetGiveTheSameRooms)
{
    // Golden digests of the rooms (no room files: geometry, exits, models and marks only).
    const struct {
        uint32_t seed;
        int32_t kind;
        uint8_t floors;
        uint8_t budget;
        uint64_t digest;
    } cases[] = {
        {1002003u, 0, 2, 5, 14935507874835772186ull},   {12345u, 1, 3, 7, 14069712055941727410ull},    {987654321u, 2, 4, 9, 2144552756895913968ull},
        {424242u, 3, 5, 11, 12153690187430298845ull},   {7u, 8, 1, 7, 17893451357765691979ull},        {31337u, 10, 5, 7, 10718494017836611108ull},
        {0u, 2, 2, 11, 17318595650313319212ull},
    };
    // Two fresh worlds with the same seed must build identical layouts with the same number of
    // draws. The digest must also equal the recorded value, so any change to the generator's draw
    // order shows up here.
    for (const auto& c : cases) {
        TestWorld a(c.seed), b(c.seed);
        auto first = Build(a, c.kind, c.floors, c.budget);
        auto second = Build(b, c.kind, c.floors, c.budget);
        EXPECT_EQ(Digest(*first), Digest(*second));
        EXPECT_EQ(a.draws, b.draws);
        EXPECT_EQ(Digest(*first), c.digest) << "seed " << c.seed << " kind " << c.kind;
    }
}

TEST(DungeonGenerate, RoomFilesAddObjectsWithoutChangingTheRooms)
{
    // Room files stay installed for the whole test, and the preload of kind 1 must succeed for the
    // attribute maps to exist later.
    ScopedRoomFiles files(&DataSetRoomFiles());
    ASSERT_EQ(GetRoomAttrCache().PreloadKind(1), 1);
    TestWorld a(555), b(555);
    plat::srand(1);
    auto with = Build(a, 1, 3, 9);
    // The source is cleared before the second build, so that layout gets no objects and no gimmick
    // counts.
    SetRoomFileSource(nullptr);
    auto without = Build(b, 1, 3, 9);
    // Object placement draws from plat::rand, not from the world, so both worlds end in the same
    // state and the rooms match one for one.
    EXPECT_EQ(a.state, b.state);  // objects draw from the runtime's rand, not the world
    // Generated rooms get their attribute maps when the models are applied after the preload.
    with->AssignRoomModels();
    int objects = 0;
    for (int32_t i = 0; i < 3; ++i) {
        const auto& ra = with->Floor(i)->Rooms();
        const auto& rb = without->Floor(i)->Rooms();
        ASSERT_EQ(ra.size(), rb.size());
        for (size_t k = 0; k < ra.size(); ++k) {
            EXPECT_EQ(ra[k]->x, rb[k]->x);
            EXPECT_EQ(ra[k]->exits, rb[k]->exits);
            EXPECT_EQ(ra[k]->variant, rb[k]->variant);
            EXPECT_GE(ra[k]->gimmickCount, 2);
            EXPECT_EQ(rb[k]->gimmickCount, 0);     // no gimmick file
            EXPECT_TRUE(rb[k]->objects.empty());
            EXPECT_NE(ra[k]->GetAttrMap(), nullptr);
            objects += static_cast<int>(ra[k]->objects.size());
            for (const CRoomObject* o : ra[k]->objects)
                EXPECT_TRUE(o->stateFlags & kStateGenerated);
        }
    }
    EXPECT_GT(objects, 0);
    // The same rand seed places the same objects.
    ScopedRoomFiles again(&DataSetRoomFiles());
    TestWorld c(555);
    plat::srand(1);
    auto repeat = Build(c, 1, 3, 9);
    // With the same world seed and the same rand seed, the full digest, objects included, must
    // equal the first build's.
    EXPECT_EQ(Digest(*repeat), Digest(*with));
}

TEST(DungeonGenerate, BossFloorsFollowTheBossRules)
{
    ScopedRoomFiles files(&DataSetRoomFiles());
    // Each mode is tried with 15 seeds; the kind cycles through 0 to 3 via seed % 4.
    for (int32_t mode : {0, 1, 2}) {
        for (uint32_t seed = 1; seed <= 15; ++seed) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " seed " << seed);
            TestWorld world(seed * 7919u);
            CDungeonLayout layout(&world);
            layout.SetKind(static_cast<int32_t>(seed % 4));
            layout.SetFloorCount(3);
            layout.SetRoomBudget(5);
            CDungeonFloor floor(&layout);
            floor.GenerateBossFloor(2, mode);
            // Passing true makes CheckFloor require that no goal room exists.
            CheckFloor(layout, floor, true);
            EXPECT_GE(floor.GetRoomCount(), 8);
            const auto& rooms = floor.Rooms();
            auto boss = std::find_if(rooms.begin(), rooms.end(), [](const CDungeonRoom* r) { return r->bossRole == 1; });
            auto aisle = std::find_if(rooms.begin(), rooms.end(), [](const CDungeonRoom* r) { return r->bossRole == 2; });
            ASSERT_NE(boss, rooms.end());
            ASSERT_NE(aisle, rooms.end());
            // The boss room has a single exit, so its exits value serves as the direction, and
            // that exit must lead to the aisle.
            EXPECT_EQ((*boss)->GetNeighbour((*boss)->exits), *aisle);
            // The aisle must be a straight: 3 is exits 1|2 and 12 is exits 4|8.
            EXPECT_TRUE((*aisle)->exits == 3 || (*aisle)->exits == 12);
            EXPECT_EQ((*boss)->sizeClass, 1);
            EXPECT_EQ((*aisle)->variant, 0);
            EXPECT_TRUE((*boss)->objects.empty());
            ASSERT_EQ((*aisle)->objects.size(), 1u);
            const CRoomObject* sign = (*aisle)->objects[0];
            EXPECT_EQ(sign->type, 19);
            // The sign's z depends on the boss room's exit: +2500 when that exit is 1 or 4, -2500
            // otherwise. The sign faces along +z.
            EXPECT_EQ(sign->z, ((*boss)->exits == 1 || (*boss)->exits == 4) ? 2500.0f : -2500.0f);
            EXPECT_EQ(sign->facing[2], 1.0f);
            if (mode == 0) {
                EXPECT_EQ((*boss)->variant, 5);
            }
            if (mode == 1) {
                EXPECT_EQ((*boss)->variant, 16);
                // Variant 16 lies past the six medium dead-end names: the boss model is named.
                if ((*boss)->mark == 0) {
                    const std::string name = (*boss)->GetModelName();
                    EXPECT_EQ(name.substr(name.size() - 4), "0n99");
                }
            }
        }
    }
}

TEST(DungeonGenerate, ModelChoiceByExitPatternForEveryPattern)
{
    // Each of the 64 patterns is tried for every kind and size. The low four bits are the exits,
    // 0x10 is the start flag and 0x20 the goal flag.
    for (int32_t kind : {0, 1, 2, 3, 8, 10}) {
        for (uint8_t size = 0; size < 3; ++size) {
            const RoomAnimationRecord* table = GetRoomSetsBySize(kind, size);
            for (int p = 0; p < 64; ++p) {
                TestWorld world(static_cast<uint32_t>(p * 31 + size));
                CDungeonLayout layout(&world);
                layout.SetKind(kind);
                layout.SetFloorCount(3);  // floor 0 is not the last: no statue rule
                CDungeonFloor floor(&layout);
                CDungeonRoom room(&floor, &layout.Grid());
                room.PlaceAt(10, 10, static_cast<uint8_t>(p & 15), size);
                room.start = (p & 0x10) ? 1 : 0;
                room.goal = (p & 0x20) ? 1 : 0;
                // Variant 99 marks the room as untouched, so a pattern with no record can be
                // recognised afterwards.
                room.variant = 99;
                floor.ChooseRoomModel(&room, table, 23);
                const RoomAnimationRecord* record = FindRoomRecord(table, 23, static_cast<uint8_t>(p));
                // With no record for the pattern, ChooseRoomModel must leave the room alone and no
                // model name may resolve.
                if (!record) {
                    EXPECT_EQ(room.variant, 99) << p;
                    EXPECT_EQ(room.GetModelName(kind), nullptr);
                    continue;
                }
                ASSERT_LT(room.variant, record->nameCount);
                room.ApplyModel(kind);
                EXPECT_STREQ(room.GetModelName(kind), record->names[room.variant]);
                EXPECT_EQ(room.modelRotation, record->rotation);
                // The model's own frame, turned by the record, gives back the room's exits.
                uint8_t base = 0, baseSize = 0;
                // The model's name gives back its own exit pattern and size in its unturned frame.
                ASSERT_TRUE(GetRoomModelShape(record->names[room.variant], &base, &baseSize));
                EXPECT_EQ(baseSize, size);
                // The flag bits of the model must match the room's; in kind 8 only the goal bit is
                // compared.
                EXPECT_EQ(base & 0x30, p & 0x30 & (kind == 8 ? 0x20 : 0x30));
                // Turning the model's exits by the record's rotation must reproduce the room's
                // exits, as in the quarter-turn example in TurnExits.
                EXPECT_EQ(TurnExits(base & 15, record->rotation), p & 15) << p;
            }
        }
    }
}

TEST(DungeonGenerate, RelinkAsksTheFloorMapsToRedraw)
{
    // View 0 is present and view 1 absent; the first take clears any state left by earlier tests.
    SetFloorMapViewPresent(0, true);
    SetFloorMapViewPresent(1, false);
    TakeFloorMapViewState(0);
    TestWorld world(9);
    auto layout = Build(world, 0, 2, 5);
    // The build must have set the redraw bit for the present view.
    EXPECT_EQ(TakeFloorMapViewState(0) & kFloorMapRedrawBit, kFloorMapRedrawBit);
    // Taking the state clears it, so a second take returns 0.
    EXPECT_EQ(TakeFloorMapViewState(0), 0);
    EXPECT_EQ(TakeFloorMapViewState(1), 0);
    // The view is marked absent again so later tests start clean.
    SetFloorMapViewPresent(0, false);
}
