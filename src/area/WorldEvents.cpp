/*
 * Rolls, fills, moves and names the events on an area's worlds. RollWorldEvent is held back by the
 * shared WorldEventState and the replaceable clock. It then picks one world by index and, on a
 * hit, sets its event flag and fills its 32-byte block through FillWorldEventBlock, which draws
 * four (id, value) pairs from weight tables. MigrateType11Events and MoveRandomWorldEvent copy a
 * block from a world holding an event (flag 1) to a candidate whose three words resolve, then post
 * a notice naming both worlds through FormatEventWorldName. Every random draw here goes through
 * Rand, so the order of calls fixes the outcome for a given plat::rand sequence.
 */
#include "area/WorldEvents.h"

#include <vector>

#include "app/NoticeCalls.h"
#include "area/AreaData.h"
#include "area/AreaSpawnLayout.h"
#include "area/WorldData.h"
#include "data/TextTable.h"
#include "platform/ByteOrder.h"
#include "platform/CRand.h"
#include "platform/Cp932.h"
#include "platform/Time.h"

namespace {

// A roll is refused while no more than this many milliseconds have passed since the last one, so a
// gap of 120000 ms or more lets the next roll run.
constexpr uint32_t kRollPauseMs = 119999;
// After a hit, rolls stay off until this many milliseconds have passed since that hit.
constexpr uint32_t kHitPauseMs = 3600000;
constexpr int32_t kLowTopLevel = 47;
constexpr int32_t kTimeWordId = 131;
constexpr int32_t kFieldType11 = 11;
constexpr int32_t kWorldNameText = 615;
constexpr size_t kWorldNameBytes = 255;
constexpr size_t kMaxEventWorlds = 100;

// A function-local static, so the clock exists on first use; an empty function stands for the
// system clock.
std::function<uint32_t()>& Clock()
{
    static std::function<uint32_t()> clock;
    return clock;
}

uint32_t Now()
{
    // Each call reads the clock anew, from the injected function when one is set and from
    // plat::timeGetTime otherwise.
    return Clock() ? Clock()() : plat::timeGetTime();
}

int32_t Rand(int32_t n)
{
    // The remainder of plat::rand by n; n must not be zero.
    return plat::rand() % n;
}

int32_t FieldTypeOf(const CWorldData& world)
{
    return world.Settings().fieldType;
}

struct Weight {
    int32_t value, count;
};

// A fresh table filled in the order given, then one draw from it.
int32_t DrawWeighted(std::initializer_list<Weight> weights)
{
    // The table is rebuilt for each draw, so the weights of one call never carry into the next.
    WeightTable table;
    ClearWeightTable(table);
    for (const Weight& w : weights)
        AddWeightedValue(table, w.value, w.count);
    // The slot is picked uniformly, and a slot no weight filled returns -1. With {{4,75},{3,25}}
    // all 100 slots are filled, so 4 comes out with chance 75/100.
    return table.slot[Rand(kWeightSlots)];
}

const int32_t kGroupA[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const int32_t kGroupB[] = {12, 13, 14, 16};
const int32_t kGroupC[] = {15, 17, 18, 19, 20};
const int32_t kGroupD[] = {21, 22, 23, 24, 25};

// Draws again until the id differs from differentFrom, so two pairs taken from the same group
// never share an id; the default -1 matches no entry.
template <size_t N> int32_t DrawId(const int32_t (&group)[N], int32_t differentFrom = -1)
{
    int32_t id;
    do
        id = group[Rand(static_cast<int32_t>(N))];
    while (id == differentFrom);
    return id;
}

void StorePair(uint8_t* block, int32_t pair, int32_t id, int32_t value)
{
    // Pair n occupies bytes 8n to 8n+7, id then value, each little-endian; pair 3 ends at byte 31,
    // the last byte of the block.
    plat::StoreLe32(block + 8 * pair, static_cast<uint32_t>(id));
    plat::StoreLe32(block + 8 * pair + 4, static_cast<uint32_t>(value));
}

void FillLowLevel(uint8_t* block)
{
    // Pairs 0 and 1 take distinct ids from group A. Pair 2 comes from B or C as an 80/20 draw
    // decides, and pair 3 from B or C by a 10/90 draw. Pair 3 avoids pair 2's id, which only
    // matters when both come from the same group.
    int32_t v = DrawWeighted({{4, 75}, {3, 25}});
    const int32_t id0 = DrawId(kGroupA);
    StorePair(block, 0, id0, v);
    v = DrawWeighted({{4, 50}, {3, 50}});
    StorePair(block, 1, DrawId(kGroupA, id0), v);
    int32_t id2;
    // This draw returns 2 or 3 as a selector; the value is not stored.
    if (DrawWeighted({{2, 80}, {3, 20}}) == 2) {
        v = DrawWeighted({{4, 40}, {3, 30}, {2, 20}, {1, 10}});
        id2 = DrawId(kGroupB);
    } else {
        v = DrawWeighted({{4, 10}, {3, 10}, {2, 50}, {1, 30}});
        id2 = DrawId(kGroupC);
    }
    StorePair(block, 2, id2, v);
    if (DrawWeighted({{2, 10}, {3, 90}}) == 2) {
        v = DrawWeighted({{4, 90}, {3, 10}});
        StorePair(block, 3, DrawId(kGroupB, id2), v);
    } else {
        v = DrawWeighted({{4, 25}, {3, 25}, {3, 50}});
        StorePair(block, 3, DrawId(kGroupC, id2), v);
    }
}

void FillHighLevel(uint8_t* block)
{
    // Pairs come from groups A, B, then C or D, then D; pair 3 avoids pair 2's id, which only
    // matters when pair 2 came from D.
    int32_t v = DrawWeighted({{4, 90}, {3, 10}});
    StorePair(block, 0, DrawId(kGroupA), v);
    v = DrawWeighted({{4, 40}, {3, 50}, {2, 10}});
    StorePair(block, 1, DrawId(kGroupB), v);
    int32_t id2;
    if (DrawWeighted({{3, 80}, {4, 20}}) == 3) {
        v = DrawWeighted({{4, 30}, {3, 30}, {2, 20}, {1, 20}});
        id2 = DrawId(kGroupC);
    } else {
        v = DrawWeighted({{4, 5}, {3, 15}, {2, 45}, {1, 35}});
        id2 = DrawId(kGroupD);
    }
    StorePair(block, 2, id2, v);
    v = DrawWeighted({{4, 70}, {3, 30}});
    StorePair(block, 3, DrawId(kGroupD, id2), v);
}

bool WordsExist(const CAreaData& area, const CWorldData& world)
{
    const CAreaWordData& w = area.Words();
    // All three lookups must succeed; a world naming a missing word is left out of every event
    // list and candidate list.
    return w.FindFirstWord(world.Id1()) && w.FindSecondWord(world.Id2()) && w.FindThirdWord(world.Id3());
}

// Appends the text, cut on a character boundary where it would pass the limit.
void AppendBounded(std::string& out, std::string_view text)
{
    // FormatEventWorldName stops once out reaches kWorldNameBytes and appends once per step, so
    // out never exceeds the limit and room does not wrap.
    const size_t room = kWorldNameBytes - out.size();
    out.append(text.substr(0, plat::FitOnCharBoundary(text, room)));
}

void PostWorldNotice(const CAreaData& area, const CWorldData& from, const CWorldData* to)
{
    const std::string fromName = FormatEventWorldName(area, from);
    // The target name is built only when there is a target; PostNotice gets a null pointer, not an
    // empty string, for none.
    const std::string toName = to ? FormatEventWorldName(area, *to) : std::string();
    PostNotice(area.GetName().c_str(), fromName.c_str(), to ? toName.c_str() : nullptr);
}

struct EventLists {
    // Holders carry an event (flag 1), and targets are candidates without one; a world that passes
    // both level tests goes to the low list, which is checked first.
    std::vector<CWorldData*> lowHolders, highHolders, lowTargets, highTargets;
};

void Keep(std::vector<CWorldData*>& list, CWorldData* world)
{
    // Each list stops at kMaxEventWorlds entries, and later worlds in area.Worlds() order are left
    // out.
    if (list.size() < kMaxEventWorlds)
        list.push_back(world);
}

EventLists CollectEventLists(const CAreaData& area)
{
    EventLists lists;
    for (CWorldData* world : area.Worlds()) {
        if (!WordsExist(area, *world))
            continue;
        const bool low = IsLowLevelEventWorld(*world);
        const bool high = IsHighLevelEventWorld(*world);
        // Flag 1 makes a holder. Other worlds are targets only if IsEventCandidate holds, which
        // excludes unplayable worlds and those whose first word is kTimeWordId.
        if (world->EventFlag() == 1) {
            if (low)
                Keep(lists.lowHolders, world);
            else if (high)
                Keep(lists.highHolders, world);
        } else if (IsEventCandidate(*world)) {
            if (low)
                Keep(lists.lowTargets, world);
            else if (high)
                Keep(lists.highTargets, world);
        }
    }
    return lists;
}

} // namespace

WorldEventState& TheWorldEventState()
{
    static WorldEventState state;
    return state;
}

void SetWorldEventClock(std::function<uint32_t()> clock)
{
    // lastRoll and lastHit are kept, so times taken from the old clock are compared with readings
    // of the new one.
    Clock() = std::move(clock);
}

void ClearWeightTable(WeightTable& table)
{
    // -1 marks a free slot; AddWeightedValue and DrawWeighted both rely on it.
    for (int32_t& s : table.slot)
        s = -1;
}

void AddWeightedValue(WeightTable& table, int32_t value, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        // A random slot is tried first. If it is taken, the lowest free slot is used instead. Once
        // all kWeightSlots are taken, the rest of the count is dropped.
        int32_t r = Rand(kWeightSlots);
        if (table.slot[r] != -1) {
            r = -1;
            for (int32_t k = 0; k < kWeightSlots && r < 0; ++k)
                if (table.slot[k] == -1)
                    r = k;
            if (r < 0)
                return; // a full table takes nothing more
        }
        table.slot[r] = value;
    }
}

bool IsEventCandidate(const CWorldData& world)
{
    return world.IsPlayable() && world.Id1() != kTimeWordId && world.EventFlag() == 0;
}

bool IsLowLevelEventWorld(const CWorldData& world)
{
    // Field type 11 never counts as low level, whatever its top enemy level.
    return GetWorldTopEnemyLevel(&world) <= kLowTopLevel && FieldTypeOf(world) != kFieldType11;
}

bool IsHighLevelEventWorld(const CWorldData& world)
{
    const int32_t type = FieldTypeOf(world);
    // Above kLowTopLevel only volcano (5) and glacier (6) count as high level; the other types
    // count as neither.
    return GetWorldTopEnemyLevel(&world) > kLowTopLevel && (type == 5 || type == 6);
}

bool HasType11Event(const CWorldData& world)
{
    return world.EventFlag() == 1 && FieldTypeOf(world) == kFieldType11;
}

int32_t RollWorldEvent(CAreaData& area)
{
    const std::vector<CWorldData*>& worlds = area.Worlds();
    if (worlds.empty())
        return -1;
    WorldEventState& state = TheWorldEventState();
    // After a hit nothing happens until kHitPauseMs has passed. A reading below lastHit, as when
    // the millisecond count wraps, restarts the pause from now.
    if (state.paused) {
        const uint32_t now = Now();
        if (now < state.lastHit) {
            state.lastHit = now;
            return -1;
        }
        if (now - state.lastHit < kHitPauseMs)
            return -1;
        state.paused = false;
    }
    const uint32_t now = Now();
    // The same wrap rule applies to the roll gap: a reading below lastRoll restarts the gap.
    if (now < state.lastRoll) {
        state.lastRoll = now;
        return -1;
    }
    if (now - state.lastRoll <= kRollPauseMs)
        return -1;
    // Every roll that gets this far updates lastRoll, hit or miss, so the two-minute gap counts
    // from the last attempt.
    state.lastRoll = Now();

    // Draws an index from 0 to 99. With 30 worlds, draws of 30 to 99 miss, and worlds past index
    // 99 are never picked.
    const int32_t index = Rand(100);
    if (index >= static_cast<int32_t>(worlds.size()))
        return -1;
    CWorldData& world = *worlds[static_cast<size_t>(index)];
    if (!IsEventCandidate(world))
        return -1;
    const int32_t top = GetWorldTopEnemyLevel(&world);
    const int32_t type = FieldTypeOf(world);
    int32_t chance;
    if (top > kLowTopLevel) {
        if (type != 5 && type != 6)
            return -1;
        // The chance is in per mille. Top 50 gives 8*50-392 = 8, and top 60 gives 88. At 49 or
        // below it is 0 or less, so Rand(1000) >= chance refuses every time.
        chance = 8 * top - 392;
    } else {
        if (type == kFieldType11)
            return -1;
        // Top 47 gives 94 per mille, and top 10 gives 20.
        chance = 2 * top;
    }
    if (Rand(1000) >= chance)
        return -1;
    world.SetEventFlag(1);
    state.lastHit = Now();
    // The hour-long pause starts from this hit.
    state.paused = true;
    FillWorldEventBlock(world);
    return index;
}

void FillWorldEventBlock(CWorldData& world)
{
    uint8_t* block = world.EventBlock();
    // Clears the block and marks all four pairs as id -1 with value 0 before the layout writes
    // them.
    for (int32_t i = 0; i < 32; ++i)
        block[i] = 0;
    for (int32_t pair = 0; pair < 4; ++pair)
        StorePair(block, pair, -1, 0);
    // Only the level class picks the layout; the field type plays no part here.
    if (GetWorldTopEnemyLevel(&world) > kLowTopLevel)
        FillHighLevel(block);
    else
        FillLowLevel(block);
}

bool MigrateType11Events(CAreaData& area)
{
    bool found = false;
    for (CWorldData* world : area.Worlds()) {
        if (!HasType11Event(*world))
            continue;
        // The block is copied out before the flag is cleared, so it can be handed on whole.
        uint8_t saved[32];
        for (int32_t i = 0; i < 32; ++i)
            saved[i] = world->EventBlock()[i];
        world->SetEventFlag(0);
        found = true;
        if (!WordsExist(area, *world))
            return found;
        // Candidates must be low level, so a moved event never lands on a field type 11 world or a
        // high-level one.
        std::vector<CWorldData*> candidates;
        for (CWorldData* other : area.Worlds())
            if (other != world && WordsExist(area, *other) && IsEventCandidate(*other) &&
                IsLowLevelEventWorld(*other))
                Keep(candidates, other);
        // With no candidate the event is dropped, and the notice names only the source world.
        if (candidates.empty()) {
            PostWorldNotice(area, *world, nullptr);
            continue;
        }
        CWorldData* target = candidates[static_cast<size_t>(Rand(static_cast<int32_t>(candidates.size())))];
        target->SetEventFlag(1);
        for (int32_t i = 0; i < 32; ++i)
            target->EventBlock()[i] = saved[i];
        PostWorldNotice(area, *world, target);
    }
    return found;
}

bool MoveRandomWorldEvent(CAreaData& area)
{
    EventLists lists = CollectEventLists(area);
    // A class can move an event only when it has both a holder and a target.
    const bool lowOk = !lists.lowHolders.empty() && !lists.lowTargets.empty();
    const bool highOk = !lists.highHolders.empty() && !lists.highTargets.empty();
    if (!lowOk && !highOk)
        return false;
    bool low = lowOk;
    if (lowOk && highOk) {
        const size_t lowCount = lists.lowTargets.size() + lists.lowHolders.size();
        const size_t all = lowCount + lists.highTargets.size() + lists.highHolders.size();
        // When both classes can move, low is chosen in proportion to its world count: 3 low worlds
        // and 1 high world give Rand(400) < 300, a 3 in 4 chance.
        low = static_cast<size_t>(Rand(static_cast<int32_t>(all * 100))) < lowCount * 100;
    }
    std::vector<CWorldData*>& holders = low ? lists.lowHolders : lists.highHolders;
    std::vector<CWorldData*>& targets = low ? lists.lowTargets : lists.highTargets;
    CWorldData* source = holders[static_cast<size_t>(Rand(static_cast<int32_t>(holders.size())))];
    CWorldData* target = targets[static_cast<size_t>(Rand(static_cast<int32_t>(targets.size())))];
    // The source block is zeroed as it is copied, so after the move the event exists only on the
    // target.
    for (int32_t i = 0; i < 32; ++i) {
        target->EventBlock()[i] = source->EventBlock()[i];
        source->EventBlock()[i] = 0;
    }
    source->SetEventFlag(0);
    target->SetEventFlag(1);
    PostWorldNotice(area, *source, target);
    return true;
}

std::string FormatEventWorldName(const CAreaData& area, const CWorldData& world)
{
    const CAreaWordData& w = area.Words();
    const AreaWord* words[3] = {w.FindFirstWord(world.Id1()), w.FindSecondWord(world.Id2()),
                                w.FindThirdWord(world.Id3())};
    // A missing word gives an empty name, which PostWorldNotice passes on as it is.
    if (!words[0] || !words[1] || !words[2])
        return {};
    // The format's %s markers take the first, second and third word texts in order.
    std::string_view format = GetText(kWorldNameText);
    if (format.empty())
        format = "%s%s%s"; // without a text table the three words stand joined
    std::string out;
    int32_t next = 0;
    size_t i = 0;
    while (i < format.size() && out.size() < kWorldNameBytes) {
        // The format is stepped by plat::CharLength, so a '%' byte inside a multi-byte character
        // is never read as a marker.
        const size_t n = plat::CharLength(format.data() + i, format.size() - i);
        if (n == 1 && format[i] == '%' && i + 1 < format.size()) {
            const char c = format[i + 1];
            if (c == 's') {
                // A fourth or later %s appends nothing but still consumes its marker.
                AppendBounded(out, next < 3 ? std::string_view(words[next]->text) : std::string_view());
                ++next;
                i += 2;
                continue;
            }
            if (c == '%') {
                AppendBounded(out, "%");
                i += 2;
                continue;
            }
        }
        // Any other character is copied as text, including a '%' at the very end or one followed
        // by another letter.
        AppendBounded(out, format.substr(i, n));
        i += n;
    }
    return out;
}
