/*
 * Keeps the per-area game-progress tables and routes every per-character access by number: 0..17
 * into the store's own arrays, 18..20 into the heap extension that the constructor creates and
 * registers in g_pCharacterStoreExtension. ResetTables sets each table's starting value. Init adds
 * the per-character clearing and, without keepFlags, the construction-only words. LoadDefaults
 * then merges each character's built-in default into its record and ORs in the default flag bits.
 * Once FreeExtension has run, characters 18..20 are refused by every accessor.
 */
#include "game/players/CharacterStore.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Names and titles of the default characters live in buffers of the program (character 0's name
// in the store itself), so a record's pointers stay valid while the store is rebuilt.
char g_defaultNames[kCharacterCount][24];
char g_defaultTitles[kCharacterCount][32];

// The buffer is zeroed first and at most room - 1 bytes are copied, so the text is always
// terminated; a null source leaves it empty. For a name, room 24 and limit 20 keep at most 20
// characters.
void CopyText(char* to, size_t room, const char* from, size_t limit)
{
    std::memset(to, 0, room);
    if (from)
        std::memcpy(to, from, strnlen(from, std::min(limit, room - 1)));
}

// The default flag bits, added to what the words hold.
constexpr std::pair<int, uint32_t> kDefaultFlagBits[] = {
    { 1, 0x00010000u }, { 3, 0xFFF00000u }, { 4, 0x003DFFFBu }, { 5, 0xDFFF1FFEu },
    { 6, 0xEFFFE0FFu }, { 7, 0xFC0FF1FFu }, { 8, 0xFE3FFCFFu }, { 9, 0x000000FFu },
};

} // namespace

CCharacterStore::CCharacterStore()
    : m_extension(std::make_unique<CharacterStoreExtension>())
{
    g_pCharacterStoreExtension = m_extension.get();
    // Init(false) runs with the extension already made, so characters 18..20 are cleared too.
    Init(false);
}

CCharacterStore::~CCharacterStore()
{
    FreeExtension();
    // The global is cleared only when it points at this store, so deleting an older store leaves a
    // newer one registered.
    if (g_pCharacterStore == this)
        g_pCharacterStore = nullptr;
}

void CCharacterStore::FreeExtension()
{
    // The global extension pointer is cleared only if it is this store's own; a second call finds
    // no extension and changes nothing.
    if (m_extension && g_pCharacterStoreExtension == m_extension.get())
        g_pCharacterStoreExtension = nullptr;
    m_extension.reset();
}

void FreeCharacterStoreExtension()
{
    // Without a current store nothing happens.
    if (g_pCharacterStore)
        g_pCharacterStore->FreeExtension();
}

void CCharacterStore::Init(bool keepFlags)
{
    ResetTables();
    m_lootLevels.fill(0);
    if (!keepFlags) {
        m_constructionWords[0] = m_constructionWords[1] = 0;
        // End bytes 1..3 are set only here; ResetTables covers 0 and 4..8, so Init(true) keeps
        // 1..3.
        m_endBytes[1] = 1;
        m_endBytes[2] = 1;
        m_endBytes[3] = 0;
    }
    for (int n = 0; n < kCharacterCount; ++n) {
        // For 18..20 without the extension these calls return false and change nothing.
        ClearSlotItems(n);
        SetCharacterByte(n, 0);
    }
    // The A and B words of characters 0..19 only: character 20's pair survives an Init.
    for (int n = 0; n < kCharacterCount - 1; ++n) {
        SetCharacterWordA(n, 0);
        SetCharacterWordB(n, 0);
    }
    // The session block is cleared on every Init, with or without keepFlags.
    if (m_extension)
        std::memset(m_extension->sessionBlock, 0, sizeof m_extension->sessionBlock);
}

void CCharacterStore::ResetTables()
{
    m_text[0] = 0;
    m_storage.fill(ItemSlot {});
    m_keyItemCounts.fill(0);
    m_wordsAfterBytes[0] = 0;
    m_wordsAfterBytes[1] = 0x3FFFE;
    m_wordsPair[0] = m_wordsPair[1] = 0;
    m_wordOne = 1;
    std::fill(std::begin(m_fiveWords), std::end(m_fiveWords), 0);
    m_byteTable.fill(0);
    m_shortTable.fill(-1);
    m_smallBlock.fill(0);
    m_largeBlock.fill(0);
    for (auto& mask : m_spawnMasks)
        mask.fill(0xFFFFFFFFu);
    std::memset(m_gridTables, 0, sizeof m_gridTables);
    m_hundredTable.fill(-1);
    m_flagWords.fill(0);
    m_fieldTable.fill(-1);
    m_wordTable.fill(0);
    m_twentyTable.fill(0);
    for (auto& key : m_keyList)
        key.fill(0xFF);
    m_alternativeTown = 0;
    m_keyTable.fill(0);
    // Every remembered entry starts empty (-1), so town 0's value 0 is never taken as remembered.
    m_rememberedKeys.fill(0xFFFFFFFFu);
    m_ringPosition = 0;
    m_characterGauges.fill(0);
    m_fourBytes[0] = m_fourBytes[1] = m_fourBytes[2] = 0;
    m_fourBytes[3] = 7;
    m_byteFF = 255;
    std::memset(m_eightKeys, 0, sizeof m_eightKeys);
    m_byteBeforeWords = 0;
    std::fill(std::begin(m_sixWords), std::end(m_sixWords), int16_t { 0 });
    m_defeatCounts.fill(0);
    for (auto& place : m_defeatPlaces)
        place.fill(0);
    m_touchCounters.fill(0);
    std::fill(std::begin(m_tailWords), std::end(m_tailWords), 0);
    m_tailShort = 0;
    m_playTime = 0;
    m_endBytes[0] = 0;
    for (int i = 4; i < 9; ++i)
        m_endBytes[i] = 0;
}

void CCharacterStore::LoadDefaults()
{
    for (int n = 0; n < kCharacterCount; ++n) {
        CharacterRecord* record = GetCharacterRecord(n);
        // Without the extension, characters 18..20 are skipped and get no default.
        if (!record)
            continue;
        DefaultCharacter d = GetDefaultCharacter(n);
        // The default holds no unit-rule tables: those keep what the record has.
        CharacterRecord merged = *record;
        const CharacterRecord& from = d.record;
        merged.unitKind = from.unitKind;
        merged.number = from.number;
        merged.level = from.level;
        merged.exp = from.exp;
        merged.carriedValue = from.carriedValue;
        merged.size = from.size;
        merged.collisionRadius = from.collisionRadius;
        std::copy(std::begin(from.spareWords), std::end(from.spareWords), merged.spareWords);
        merged.maxHp = from.maxHp;
        merged.maxSp = from.maxSp;
        std::copy(std::begin(from.baseStats), std::end(from.baseStats), merged.baseStats);
        std::copy(std::begin(from.equipment), std::end(from.equipment), merged.equipment);
        merged.equipmentFloat = from.equipmentFloat;
        merged.weaponClass = from.weaponClass;
        // The client words are not among the copied fields and keep the record's values.
        merged.lastWord = from.lastWord;
        // Character 0's name goes to the store's own buffer and the others' to the program
        // buffers; every title goes to the program buffers, at most 31 characters in 32 bytes.
        char* name = n == 0 ? m_nameBuffer0 : g_defaultNames[n];
        CopyText(name, 24, d.name, 20);
        CopyText(g_defaultTitles[n], 32, d.title, 31);
        merged.name = name;
        merged.title = g_defaultTitles[n];
        *record = merged;
    }
    // The bits are ORed in, so bits already set stay and a second LoadDefaults changes nothing
    // more.
    for (auto [word, bits] : kDefaultFlagBits)
        m_flagWords[word] = static_cast<int32_t>(static_cast<uint32_t>(m_flagWords[word]) | bits);
}

CharacterRecord* CCharacterStore::GetCharacterRecord(int n)
{
    // Numbers 0..17 index the store and 18..20 the extension from 0, so character 19 is extension
    // entry 1.
    if (n >= 0 && n < kInnerCharacterCount)
        return &m_characters[n];
    if (n >= kInnerCharacterCount && n < kCharacterCount && m_extension)
        return &m_extension->characters[n - kInnerCharacterCount];
    return nullptr;
}

ItemSlot* CCharacterStore::GetItemPage(int n)
{
    if (n >= 0 && n < kInnerCharacterCount)
        return m_itemPages[n].data();
    if (n >= kInnerCharacterCount && n < kCharacterCount && m_extension)
        return m_extension->itemPages[n - kInnerCharacterCount].data();
    return nullptr;
}

int16_t* CCharacterStore::GetSkillList(int n)
{
    if (n >= 0 && n < kInnerCharacterCount)
        return m_skillLists[n].data();
    if (n >= kInnerCharacterCount && n < kCharacterCount && m_extension)
        return m_extension->skillLists[n - kInnerCharacterCount].data();
    return nullptr;
}

namespace {

// The place of a per-character value: in the store for 0..17, in the extension for 18..20.
template <typename T>
T* PickSlot(int n, T* inner, T* outer)
{
    // The same routing serves every per-character array; a null outer refuses 18..20.
    if (n >= 0 && n < kInnerCharacterCount)
        return &inner[n];
    if (n >= kInnerCharacterCount && n < kCharacterCount && outer)
        return &outer[n - kInnerCharacterCount];
    return nullptr;
}

} // namespace

bool CCharacterStore::SetCharacterByte(int n, uint8_t v)
{
    uint8_t* at = PickSlot(n, m_characterBytes, m_extension ? m_extension->characterBytes : nullptr);
    if (at)
        *at = v;
    return at != nullptr;
}

bool CCharacterStore::SetCharacterWordA(int n, int32_t v)
{
    int32_t* at = PickSlot(n, m_characterWordsA, m_extension ? m_extension->wordsA : nullptr);
    if (at)
        *at = v;
    return at != nullptr;
}

bool CCharacterStore::SetCharacterWordB(int n, int32_t v)
{
    int32_t* at = PickSlot(n, m_characterWordsB, m_extension ? m_extension->wordsB : nullptr);
    if (at)
        *at = v;
    return at != nullptr;
}

bool CCharacterStore::GetCharacterByte(int n, uint8_t& v) const
{
    // T is given explicitly: in this const method the store's arrays are const while the
    // extension's are not, which would deduce two different types.
    const uint8_t* at = PickSlot<const uint8_t>(n, m_characterBytes, m_extension ? m_extension->characterBytes : nullptr);
    if (at)
        v = *at;
    // On failure v is left as it was.
    return at != nullptr;
}

bool CCharacterStore::GetCharacterWordA(int n, int32_t& v) const
{
    const int32_t* at = PickSlot<const int32_t>(n, m_characterWordsA, m_extension ? m_extension->wordsA : nullptr);
    if (at)
        v = *at;
    return at != nullptr;
}

bool CCharacterStore::GetCharacterWordB(int n, int32_t& v) const
{
    const int32_t* at = PickSlot<const int32_t>(n, m_characterWordsB, m_extension ? m_extension->wordsB : nullptr);
    if (at)
        v = *at;
    return at != nullptr;
}

bool CCharacterStore::ClearSlotItems(int n)
{
    ItemSlot* page = GetItemPage(n);
    int16_t* skills = GetSkillList(n);
    // Both the page and the skill list must exist; otherwise neither is touched.
    if (!page || !skills)
        return false;
    std::fill(page, page + kItemPageSlots, ItemSlot {});
    std::fill(skills, skills + kSkillListSize, int16_t { -1 });
    return true;
}

bool CCharacterStore::FillItemPage(int n, const ItemSlot* items, int count)
{
    ItemSlot* page = GetItemPage(n);
    // Every check runs before the page is emptied, so a refused call leaves it unchanged; count 0
    // with null items is allowed and just empties the page.
    if (!page || count < 0 || count > kItemPageSlots || (count > 0 && !items))
        return false;
    std::fill(page, page + kItemPageSlots, ItemSlot {});
    std::copy(items, items + count, page);
    return true;
}

bool CCharacterStore::GetStorageSlot(int index, ItemSlot& slot) const
{
    if (index < 0 || index >= kStorageSlots)
        return false;
    slot = m_storage[index];
    return true;
}

bool CCharacterStore::SetStorageSlot(int index, const ItemSlot& slot)
{
    if (index < 0 || index >= kStorageSlots)
        return false;
    m_storage[index] = slot;
    return true;
}

uint32_t* CCharacterStore::SpawnMask(int field)
{
    if (field < 1 || field > kSpawnFields)
        return nullptr;
    // Fields count from 1: field 1 is m_spawnMasks[0] and field 160 the last.
    return m_spawnMasks[field - 1].data();
}
