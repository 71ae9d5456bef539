#pragma once
// What a player gets: the items of the item-taking action on standing enemies or the boss, the
// touch of a placed object and the conversion of an item share one result object. The message
// handlers fill in the acting player and the sources, call one operation and send the result
// fields. The item-taking action may also bring a side effect on the player or the party, drawn
// by the acting character's gauge. Random numbers come from the program's shared generator
// (plat::rand, which the network hub seeds from the system at start-up, so every run draws its own
// loot) unless MtRandom is named. Game thread only.
#include <cstdint>
#include <vector>

class CPlayer;
class CUnit;
class CWorldData;

inline constexpr int32_t kLootItemSlots = 17;
inline constexpr uint8_t kNoSideEffect = 0xFF;
inline constexpr uint8_t kNoItemCategory = 0xFF;

struct LootResultHeader {
    uint8_t slot = 0;
    uint8_t sideEffect = kNoSideEffect;
    int32_t sideEffectRoll = 0; // 0..1000
};

struct LootResultEntry {
    int16_t sourceId = 0;
    int16_t child = -1; // the child released in the source's place, filled by the caller
    uint8_t category = kNoItemCategory;
    int16_t index = -1;
};

class CLootRoll {
public:
    virtual ~CLootRoll() = default;

    // After a successful item-taking action: gauge gain, one item per source, share counts and the
    // side effect. Nothing happens without an active acting player. Always true.
    bool RollEventLoot();
    // The touch of a placed object by the active player of `key`: events, counters and, for idols,
    // three items; the time-attack goal ranks the clear and gives its rewards. Nothing happens for a key naming no active player. Always true.
    bool OnObjectTouched(uint16_t key, CUnit* object);
    // Kind 0 converts `item` by the area's level band; 1 and 2 give fixed items.
    void ConvertItem(uint8_t kind, uint32_t item);

    // A source of the item-taking action.
    void AddSource(uint16_t id, CUnit* unit);
    // Applies side effect `effect` with roll `roll` (0..1000) to the acting player.
    void ApplySideEffect(int32_t effect, int32_t roll);

    uint8_t slot = 0;
    int16_t kind = 0;
    CPlayer* player = nullptr;
    uint8_t levelLost = 0;
    std::vector<uint16_t> sourceIds;
    std::vector<CUnit*> sources;
    LootResultHeader header;
    std::vector<LootResultEntry> entries;
    int32_t itemCount = 0;
    uint32_t items[kLootItemSlots] = {};

private:
    bool HasActivePlayer() const;
    void RollItems();
    void RollSideEffect();
    void LoseOneItem();
    void PutItem(uint32_t item);
};

// The five rows of side effects, by gauge / 25, sixteen columns each.
int32_t SideEffectFromTable(int32_t gauge, int32_t column);

// The touch counter of a touch kind (23..48), raised by one up to 10000; other kinds are ignored.
void RaiseTouchCounter(int32_t touchKind);
inline constexpr int16_t kTouchCounterCap = 10000;

// What the random item pick reads from a world.
struct ItemPickWorld {
    int32_t tableKind = 0;  // 0..5
    int32_t levelByte = 0;
    int32_t levelValue = 1; // 1..32
    int32_t offset2 = 0;    // -9..10
};
ItemPickWorld DescribeItemPickWorld(const CWorldData& world);
// An item of the wanted group (0 weapons, 1 head, 2 body, 3 arm, 4 leg) by level: MtRandom decides
// whether any item of the level will do, else up to 80 tries look for the group near the level.
int32_t RandomItemPick(int32_t wanted, const ItemPickWorld* world, int32_t bonus, int32_t floor, int32_t level);
int32_t RandomItemPick(int32_t wanted, const CWorldData* world, int32_t bonus, int32_t floor, int32_t level);
int32_t RandomItemForLevel(int32_t wanted, const CWorldData* world, int32_t floor);
// With the open area's world, its one-shot item bonus (then reset) and floor.
int32_t RandomItemForArea(int32_t wanted, int32_t level);
// The level item level a random item pick aims at; exposed for its callers' tests.
int32_t ItemPickLevel(const ItemPickWorld& world, int32_t bonus, int32_t floor);
