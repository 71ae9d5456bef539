/*
 * Carries out the item-taking action for one active player. Each listed enemy that is found, not
 * retired and in state 0 takes the event, is marked taken and joins the roll as a source. The roll
 * then generates its event loot, and each taken enemy's released child id is written into the
 * matching roll entry.
 */
#include "game/flow/EnemyItemTaking.h"

#include <algorithm>
#include <vector>

#include "game/actors/ActorManager.h"
#include "game/actors/LootRoll.h"
#include "game/enemies/Enemy.h"
#include "game/flow/ClientManager.h"
#include "game/players/CharacterStore.h"
#include "game/players/Player.h"

bool TakeEnemyItems(uint16_t key, uint16_t lootKind, uint16_t lootLevel, std::span<const int16_t> ids, CLootRoll& roll)
{
    CPlayer* player = GetClientManager().FindActivePlayer(key);
    if (player == nullptr || player->unit == nullptr)
        return false;
    roll.player = player;
    roll.slot = static_cast<uint8_t>(player->slotIndex);
    roll.kind = static_cast<int16_t>(lootKind);
    std::vector<CEnemy*> taken;
    for (int16_t id : ids) {
        auto* enemy = g_pActorManager ? dynamic_cast<CEnemy*>(g_pActorManager->FindEnemyById(id)) : nullptr;
        if (enemy == nullptr || enemy->IsRetired() || enemy->state != 0)
            continue;
        // An enemy is one source however often it is listed; the roll has 17 item slots.
        if (taken.size() >= kLootItemSlots || std::find(taken.begin(), taken.end(), enemy) != taken.end())
            continue;
        enemy->ApplyEvent(player->unit, kEventTakeItem);
        enemy->SetTaken();
        roll.AddSource(static_cast<uint16_t>(id), enemy);
        taken.push_back(enemy);
    }
    if (taken.empty())
        return false;
    if (g_pCharacterStore != nullptr)
        g_pCharacterStore->SetLootLevel(player->slotIndex, lootLevel);
    roll.RollEventLoot();
    // Taken enemies and roll entries are paired by index; any surplus on either side is left
    // alone, and an enemy without a child writes -1.
    for (size_t i = 0; i < taken.size() && i < roll.entries.size(); ++i) {
        CEnemy* child = taken[i]->ReleaseChild();
        roll.entries[i].child = child ? static_cast<int16_t>(child->idByte) : -1;
    }
    return true;
}
