#include "game/players/CharacterStore.h"

#include <algorithm>

namespace {

// The built-in characters' names and titles: data the clients show, never read by the host.
const char* const kDefaultNames[kCharacterCount] = {
    "Wanderer", "Brann", "Ilse", "Corvin", "Maela", "Tobin", "Sefa", "Orrin", "Lirra", "Dace", "Hessa",
    "Pell", "Rowan", "Yska", "Garet", "Neve", "Oslo", "Keeper", "Ashe", "Merrow", "Quill",
};
const char* const kDefaultTitles[kCharacterCount] = {
    "Traveller", "Smith", "Healer", "Scout", "Archer", "Guard", "Mystic", "Sailor", "Singer", "Hunter",
    "Scholar", "Miner", "Ranger", "Seer", "Knight", "Monk", "Trader", "Warden of All", nullptr, nullptr,
    nullptr,
};

constexpr int kCapCharacter = 17;

} // namespace

DefaultCharacter GetDefaultCharacter(int n)
{
    DefaultCharacter d {};
    if (n < 0 || n >= kCharacterCount)
        return d;
    CharacterRecord& r = d.record;
    r.unitKind = 7;
    r.number = static_cast<uint16_t>(n);
    r.size = 160.0f;
    r.collisionRadius = 45.0f;
    r.equipment[kEquipHead] = r.equipment[kEquipBody] = r.equipment[kEquipArm] = r.equipment[kEquipLeg] = -1;
    r.equipment[kEquipWeapon] = 0;
    r.weaponClass = static_cast<int16_t>(n % 6);
    r.equipmentFloat = n % 2 == 0 ? 27.5f : 24.75f;
    if (n == kCapCharacter) {
        // The character that carries every cap.
        r.level = 99;
        r.carriedValue = 9'999'999;
        r.maxHp = 9999;
        r.maxSp = 999;
        std::fill(std::begin(r.baseStats), std::end(r.baseStats), int16_t { 990 });
    } else {
        r.level = static_cast<uint16_t>(1 + n * 3);
        r.carriedValue = n == 0 ? 6000 : 1000 * n;
        r.maxHp = static_cast<int16_t>(100 + 40 * r.level);
        r.maxSp = static_cast<int16_t>(20 + 5 * r.level);
        for (int i = 0; i < kStatCount; ++i)
            r.baseStats[i] = static_cast<int16_t>(10 + r.level + i);
    }
    d.name = kDefaultNames[n];
    d.title = kDefaultTitles[n];
    return d;
}
