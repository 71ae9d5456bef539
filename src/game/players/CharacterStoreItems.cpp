// The item, equipment and skill rules of the character store.
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "game/players/CharacterStore.h"
#include "game/records/GameRecords.h"

namespace {

constexpr int kMaxCount = 99;
constexpr int kSkillIdLimit = 340;

// The order of a rebuilt page: each category with the bound of its indices. The last pair puts
// back what is left of category 1 below index 2 (nothing, after the pass over category 1).
constexpr std::pair<int, int> kPageOrder[] = {
    { 10, 24 }, { 12, 3 }, { 11, 72 }, { 13, 14 }, { 0, 82 }, { 1, 76 }, { 2, 97 }, { 3, 76 },
    { 4, 74 }, { 5, 77 }, { 6, 64 }, { 7, 63 }, { 8, 62 }, { 9, 63 }, { 1, 2 },
};

// Records of a category as the page rules bound it; the key items of character 0 are counted for
// 320 indices.
int IndexBound(int n, int category)
{
    if (n == 0 && category == kKeyItemCategory)
        return CCharacterStore::kKeyItemCount;
    return GetItemRecordCount(category);
}

bool IsItemKnown(int n, int category, int index)
{
    return category >= 0 && category < kItemCategoryCount && index >= 0 && index < IndexBound(n, category);
}

// Moves the copied slots of one category, smallest index first, into the page's first empty slots.
void PutBack(ItemPage& copy, ItemSlot* page, int category, int bound)
{
    for (int pass = 0; pass < kItemPageSlots; ++pass) {
        ItemSlot* best = nullptr;
        for (ItemSlot& s : copy)
            if (s.category == category && s.index >= 0 && s.index < bound && (!best || s.index < best->index))
                best = &s;
        if (!best)
            return;
        ItemSlot* empty = std::find_if(page, page + kItemPageSlots, [](const ItemSlot& s) { return s.IsEmpty(); });
        if (empty == page + kItemPageSlots)
            return;
        *empty = *best;
        *best = ItemSlot {};
    }
}

// The equipment word of an equipment category (0..9), and the category of the item it holds.
int EquipmentWordOf(int category)
{
    switch (category) {
    case 6:
        return kEquipHead;
    case 7:
        return kEquipBody;
    case 8:
        return kEquipArm;
    case 9:
        return kEquipLeg;
    default:
        return kEquipWeapon;
    }
}

const EquipmentRecord* EquippedRecord(const CharacterRecord& record, int word)
{
    int category = word == kEquipWeapon ? record.weaponClass : word + 6;
    return GetEquipmentRecord(category, record.equipment[word]);
}

// Skill ids 2..5 are one skill, held in the list as 2.
int SkillOf(int id)
{
    return id >= 2 && id <= 5 ? 2 : id;
}

// The five equipped items that grant the skill of `id` (an item granting 3 and 4 holds skill 2
// once).
int CountGrants(const CharacterRecord& record, int id)
{
    int count = 0;
    for (int word : { kEquipHead, kEquipBody, kEquipArm, kEquipLeg, kEquipWeapon })
        if (const EquipmentRecord* item = EquippedRecord(record, word))
            count += std::any_of(std::begin(item->skills), std::end(item->skills),
                [id](int16_t granted) { return granted != -1 && SkillOf(granted) == SkillOf(id); });
    return count;
}

} // namespace

bool CCharacterStore::AddItem(int n, int category, int index, int count)
{
    ItemSlot* page = GetItemPage(n);
    if (!page || !IsItemKnown(n, category, index))
        return false;
    if (n == 0 && category == kKeyItemCategory) {
        m_keyItemCounts[index] = static_cast<uint8_t>(std::clamp(m_keyItemCounts[index] + count, 0, kMaxCount));
        return true;
    }
    ItemPage copy;
    std::copy(page, page + kItemPageSlots, copy.begin());
    std::fill(page, page + kItemPageSlots, ItemSlot {});
    auto same = [&](const ItemSlot& s) { return s.index == index && s.category == category; };
    auto target = std::find_if(copy.begin(), copy.end(), same);
    if (target == copy.end())
        target = std::find_if(copy.begin(), copy.end(), [](const ItemSlot& s) { return s.IsEmpty(); });
    if (target != copy.end()) {
        int old = target->IsEmpty() ? 0 : target->count;
        target->index = static_cast<int16_t>(index);
        target->category = static_cast<uint8_t>(category);
        target->count = static_cast<uint8_t>(std::clamp(count + old, 0, kMaxCount));
    }
    for (auto [cat, bound] : kPageOrder)
        PutBack(copy, page, cat, bound);
    return true;
}

bool CCharacterStore::RemoveItem(int n, int category, int index, int count)
{
    ItemSlot* page = GetItemPage(n);
    if (!page || !IsItemKnown(n, category, index))
        return false;
    if (n == 0 && category == kKeyItemCategory) {
        m_keyItemCounts[index] = static_cast<uint8_t>(std::max(m_keyItemCounts[index] - count, 0));
        return true;
    }
    ItemSlot* end = page + kItemPageSlots;
    ItemSlot* slot = std::find_if(page, end, [&](const ItemSlot& s) { return s.index == index && s.category == category; });
    if (slot == end)
        return true;
    if (count < slot->count)
        slot->count = static_cast<uint8_t>(slot->count - count);
    else
        *slot = ItemSlot {};
    return true;
}

bool CCharacterStore::Equip(int n, int category, int index)
{
    CharacterRecord* record = GetCharacterRecord(n);
    int16_t* skills = GetSkillList(n);
    if (!record || !skills || category < 0 || category >= kEquipmentCategories)
        return false;
    if (index != -1 && (index < 0 || index >= GetItemRecordCount(category)))
        return false;
    int word = EquipmentWordOf(category);
    if (index != -1) {
        if (const EquipmentRecord* current = EquippedRecord(*record, word)) {
            for (int16_t id : current->skills) {
                if (id == -1 || CountGrants(*record, id) >= 2)
                    continue;
                // Looked up as the list holds it, so a skill of 2..5 leaves with its last item.
                int16_t* at = std::find(skills, skills + kSkillListSize, SkillOf(id));
                if (at != skills + kSkillListSize)
                    *at = -1;
            }
        }
        record->equipment[word] = static_cast<int16_t>(index);
    }
    // A weapon just put in is looked up in its own category; the one kept, in the character's class.
    int itemCategory = word == kEquipWeapon && index == -1 ? record->weaponClass : category;
    if (const EquipmentRecord* now = GetEquipmentRecord(itemCategory, record->equipment[word]))
        for (int16_t id : now->skills)
            if (id != -1)
                AddSkill(skills, id);
    return true;
}

void CCharacterStore::AddSkill(int16_t* list, int id)
{
    id = SkillOf(id);
    int16_t* end = list + kSkillListSize;
    if (std::find(list, end, id) != end)
        return;
    int16_t* free = std::find(list, end, int16_t { -1 });
    if (free != end)
        *free = static_cast<int16_t>(id);
    for (int16_t* p = list; p != end; ++p)
        if (*p < 0 || *p >= kSkillIdLimit)
            *p = -1;
    // Ascending, with the -1 entries last.
    std::sort(list, end, [](int16_t a, int16_t b) {
        if (a == -1 || b == -1)
            return b == -1 && a != -1;
        return a < b;
    });
}

uint32_t ItemIdFromCode(uint32_t code)
{
    static constexpr char kLetters[kItemCategoryCount] = { '1', '2', '3', '4', '5', '6', 'H', 'A', 'G', 'B', 'R', 'D', 'X', 'T', 'E' };
    char letter = static_cast<char>(code >> 24);
    const char* at = std::find(std::begin(kLetters), std::end(kLetters), letter);
    if (at == std::end(kLetters))
        return 0;
    int category = static_cast<int>(at - kLetters);
    int records = GetItemRecordCount(category);
    for (int i = 0; i < records; ++i) {
        uint32_t held = 0;
        if (category < kEquipmentCategories) {
            const EquipmentRecord* r = GetEquipmentRecord(category, i);
            held = r ? r->code : 0;
        } else {
            const UsableItemRecord* r = GetUsableItemRecord(MakeItemId(category, i));
            held = r ? r->code : 0;
        }
        if (held == code)
            return MakeItemId(category, i);
    }
    return (static_cast<uint32_t>(category) << 16) | (code & 0xFFFFFFu);
}
