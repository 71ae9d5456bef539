#pragma once
// The share roll of the player-control family's item events: a player takes items from enemies
// (397) or from the boss (490) only as often as its loot share allows. The family's handlers read
// the body, check that the key is the sender's own, and hand the rest to RollItemEventShare.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

enum class ItemEventKind : uint8_t {
    kEnemies, // 397; its refusal is 492
    kBoss, // 490; its refusal is 493
};

// A loot roll has this many item slots, so more sources could not be paid out.
constexpr size_t kMaxItemEventSources = 17;

// The sources of an item event: each listed id once, in the order given, when `usable` accepts
// it (the enemy exists, is not retired and stands in state 0; for the boss, its unit with a
// non-zero item-event count), at most kMaxItemEventSources.
std::vector<int16_t> SelectItemEventSources(std::span<const int16_t> ids, const std::function<bool(int16_t)>& usable);

// The item event of the active player `key` (its client id) on the listed ids, up to the loot:
// without such a player nothing happens; otherwise the shares are computed and the runtime rand
// draws once. A failed roll sends 492 / 493 and texts 578 and 579 and starts the share report; a
// passed roll without a usable source sends 492 / 493. Answers the sources the caller takes the
// loot from: empty when everything has been answered here.
std::vector<int16_t> RollItemEventShare(ItemEventKind kind, uint16_t key, std::span<const int16_t> ids,
                                        const std::function<bool(int16_t)>& usable);

// The roll alone: the share in percent against one draw of plat::rand() % 10000. 397 needs more than
// the draw, 490 at least the draw.
bool ShareRollPasses(ItemEventKind kind, float sharePercent, int draw);
