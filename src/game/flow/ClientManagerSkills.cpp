/*
 * Works out which party skills all three active players' worn equipment grants and stores them in
 * the manager's partySkills list. WornPieces turns a character record into its five equipment
 * records. UpdatePartySkills marks, for each counted player, the ids in the party-skill range that
 * any of those pieces lists, and keeps only the ids held by every player. When no skill is left,
 * the party gauge drops to 0.
 */
#include <array>

#include "game/flow/ClientManager.h"
#include "game/players/CharacterRecord.h"
#include "game/players/Player.h"
#include "game/records/GameRecords.h"
#include "game/skills/SkillRules.h"

namespace {

constexpr int32_t kHeadCategory = 6;
// The number of ids from the first to the last party skill inclusive; has and counts are indexed
// by id minus kFirstPartySkill.
constexpr int32_t kPartySkillCount = kLastPartySkill - kFirstPartySkill + 1;

// The equipment records of the five worn pieces: head, body, arm, leg and the class's weapon.
std::array<const EquipmentRecord*, 5> WornPieces(const CharacterRecord& record)
{
    std::array<const EquipmentRecord*, 5> pieces{};
    // The four armour pieces use consecutive categories from 6 and consecutive equipment slots
    // from kEquipHead, so piece i reads category 6+i; for example, the arm (i=2) uses category 8.
    for (int32_t i = 0; i < 4; ++i)
        pieces[i] = GetEquipmentRecord(kHeadCategory + i, record.equipment[kEquipHead + i]);
    // The weapon's category is the character's weapon class, not a fixed number.
    pieces[4] = GetEquipmentRecord(record.weaponClass, record.equipment[kEquipWeapon]);
    return pieces;
}

} // namespace

void CClientManager::UpdatePartySkills()
{
    // counts[s]: how many players in slot order, without a gap, have party skill s.
    std::array<int32_t, kPartySkillCount> counts{};
    // Counts only the slots that pass the checks below; a slot without a player, unit or record is
    // not counted, so the list stays empty.
    int32_t players = 0;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        CPlayer* player = GetActivePlayerBySlot(slot);
        if (player == nullptr || player->unit == nullptr || player->unit->PlayerRecord() == nullptr)
            continue;
        // A skill granted by two pieces of the same player still counts once for that player.
        std::array<bool, kPartySkillCount> has{};
        for (const EquipmentRecord* piece : WornPieces(*player->unit->PlayerRecord())) {
            if (piece == nullptr)
                continue;
            for (int16_t id : piece->skills)
                if (IsPartySkill(id))
                    has[id - kFirstPartySkill] = true;
        }
        // counts[s] grows only while every earlier counted player had s. If A and B have skill 310
        // and C lacks it, counts goes 1, 2, 2 and 310 is dropped.
        for (int32_t s = 0; s < kPartySkillCount; ++s)
            if (has[s] && counts[s] == players)
                ++counts[s];
        ++players;
    }
    partySkills.clear();
    // Needs three counted players; the ids come out ascending because s ascends.
    for (int32_t s = 0; s < kPartySkillCount; ++s)
        if (players == kSlots && counts[s] == kSlots)
            partySkills.push_back(static_cast<int16_t>(kFirstPartySkill + s));
    if (partySkills.empty())
        partyGauge = 0;
}
