// World selection, area numbers and area definitions of the area controller.
#include <algorithm>
#include <cstring>

#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaGameServices.h"
#include "area/AreaRandom.h"
#include "area/AreaStore.h"
#include "area/AreaWord.h"
#include "area/WorldData.h"
#include "platform/ByteOrder.h"
#include "platform/Cp932.h"

namespace {

// Null when there is no store or the store holds no area; every caller checks before use.
CAreaData* HostedArea()
{
    CAreaStore* store = GetAreaStore();
    return store ? store->GetArea() : nullptr;
}

// A word the lists do not hold takes part as a record that keeps every setting.
AreaWord WordOrKeep(const AreaWord* word)
{
    if (word)
        return *word;
    AreaWord keep;
    keep.sortValue = 0;
    return keep;
}

constexpr uint32_t kCodeWorldSelected = 0x400;
constexpr uint32_t kCodeWorldEntered = 0x1;

} // namespace

void CAreaCtrl::ClearWordTexts() { std::memset(m_wordText, 0, sizeof m_wordText); }

// Callers pass slots 0 to 2, one for each word list.
void CAreaCtrl::CopyWordText(int32_t i, const char* text)
{
    // The field keeps its terminator; a longer text is cut where a character ends.
    const size_t n = plat::FitOnCharBoundary(text, kWordTextSize - 1);
    std::memcpy(m_wordText[i], text, n);
    m_wordText[i][n] = '\0';
}

// Reads the hosted level of the current settings' field type, so it must follow any change to that
// type; with no area the level is 1. The factor scales the level: 99 gives about 1.0 and 50 about
// 0.505.
void CAreaCtrl::SetAreaLevel()
{
    CAreaData* area = HostedArea();
    const uint8_t level = area ? area->LevelOf(m_settings->fieldType) : uint8_t{1};
    m_areaLevel = float(level);
    m_areaLevelFactor = m_areaLevel * 0.01010101f;
}

// Each entry pairs a definition word with the settings member it may replace. A word equal to
// kKeepValue leaves the member as it is, and a field type of 14 would be skipped too.
void CAreaCtrl::OverlayDefinition(const AreaDefinition& d)
{
    const struct {
        int32_t word;
        int32_t WorldSettings::*field;
    } kOverlay[] = {{kDefSpawnClass, &WorldSettings::spawnClass}, {kDefOffset1, &WorldSettings::offset1},
                    {kDefOffset2, &WorldSettings::offset2},       {kDefFieldType, &WorldSettings::fieldType},
                    {kDefSubKind, &WorldSettings::subKind}};
    for (const auto& o : kOverlay) {
        const int32_t v = d.word[o.word];
        if (v == kKeepValue)
            continue;
        // A field type the tables cannot index keeps the drawn one (event blocks come from files).
        if (o.word == kDefFieldType && (v < 0 || v > 11))
            continue;
        m_settings->*o.field = v;
    }
}

// Missing words take part as keep records. The stable sort orders the three by sortValue, keeping
// first, second, third order among equals, and merging starts from the lowest. The draws come from
// the generator seeded in SelectWorld, so their order fixes every drawn value.
void CAreaCtrl::DrawSettings(int32_t id1, int32_t id2, int32_t id3)
{
    CAreaData* area = HostedArea();
    const CAreaWordData* words = area ? &area->Words() : nullptr;
    AreaWord w[3] = {WordOrKeep(words ? words->FindFirstWord(id1) : nullptr),
                     WordOrKeep(words ? words->FindSecondWord(id2) : nullptr),
                     WordOrKeep(words ? words->FindThirdWord(id3) : nullptr)};
    std::stable_sort(std::begin(w), std::end(w),
                     [](const AreaWord& a, const AreaWord& b) { return a.sortValue < b.sortValue; });

    WorldSettings s;
    s.fieldType = int32_t(AreaRandom(12));
    s.subKind = FixSubKind(s.fieldType, int32_t(AreaRandom(10)));
    s.size = int32_t(AreaRandom(10)) + 1;
    s.hills = int32_t(AreaRandom(3));
    s.density = int32_t(AreaRandom(3));
    s.level = int32_t(AreaRandom(32)) + 1;
    s.offset1 = int32_t(AreaRandom(20)) - 9;
    s.offset2 = int32_t(AreaRandom(20)) - 9;
    s.spawnClass = int32_t(AreaRandom(3));

    WorldSettings merged = w[0].Attributes();
    MergeWordAttributes(merged, w[1].Attributes());
    MergeWordAttributes(merged, w[2].Attributes());
    // Word overrides that would index a table out of range keep the drawn value, as in the world
    // record's own generation.
    if (merged.fieldType != kKeepValue && (merged.fieldType < 0 || merged.fieldType > 11))
        merged.fieldType = kKeepValue;
    // For example, a word level of 0 or 33 becomes keep, so the drawn level stands.
    if (merged.level != kKeepValue && (merged.level < 1 || merged.level > 32))
        merged.level = kKeepValue;
    MergeWordAttributes(s, merged);
    *m_settings = s;
}

// area must not be null. The online event area is searched only when the game has event parameters
// at these ids, and a world from either place counts only if it is playable.
CWorldData* CAreaCtrl::FindPlayableWorld(int32_t id1, int32_t id2, int32_t id3, CAreaData* area)
{
    CWorldData* world = area->FindWorld(id1, id2, id3);
    if (!world) {
        CAreaStore* store = GetAreaStore();
        COnlineEventArea* online = store ? store->GetOnlineEventArea() : nullptr;
        if (online && AreaGame().FindEventParamsAt(id1, id2, id3))
            world = online->FindWorld(id1, id2, id3);
    }
    return (world && world->IsPlayable()) ? world : nullptr;
}

// A static definition is laid over the drawn settings and the level is recomputed. Failing that, a
// playable world replaces the settings wholesale, takes area number 19 and gets its definition
// overlay. With neither, m_world is cleared. The top enemy level is set on every path.
void CAreaCtrl::ApplyAreaNumber(int32_t id1, int32_t id2, int32_t id3)
{
    m_areaNumber = FindAreaNumber(id1, id2, id3);
    const AreaDefinition* fixed = m_areaNumber != 0 ? GetStaticAreaDefinition(m_areaNumber) : nullptr;
    if (fixed) {
        OverlayDefinition(*fixed);
        SetAreaLevel();
        m_topEnemyLevel = uint8_t(AreaGame().GetAreaTopEnemyLevel(fixed));
        return;
    }
    CAreaData* area = HostedArea();
    CWorldData* world = area ? FindPlayableWorld(id1, id2, id3, area) : nullptr;
    if (!world) {
        m_world = nullptr;
        m_topEnemyLevel = uint8_t(AreaGame().GetAreaTopEnemyLevel(nullptr));
        return;
    }
    m_world = world;
    m_areaNumber = 19;
    *m_settings = world->Settings();
    AreaGame().CreateEventGroups(kCodeWorldSelected);
    const AreaDefinition* d = GetAreaDefinitionForWorld(id1, id2, id3);
    if (d)
        OverlayDefinition(*d);
    m_topEnemyLevel = uint8_t(AreaGame().GetAreaTopEnemyLevel(d));
}

WorldSettings CAreaCtrl::SelectWorld(int32_t id1, int32_t id2, int32_t id3, bool keep)
{
    // A preview while the party plays a world must not disturb that world.
    const bool restore = !keep && (m_location.kind == 1 || m_location.kind == 2);
    const SelectionState saved = SaveSelection();

    SetWorldKeys(id1, id2, id3);
    ClearWordTexts();
    if (keep) {
        CAreaData* area = HostedArea();
        const AreaWord* w[3] = {area ? area->Words().FindFirstWord(id1) : nullptr,
                                area ? area->Words().FindSecondWord(id2) : nullptr,
                                area ? area->Words().FindThirdWord(id3) : nullptr};
        for (int32_t i = 0; i < 3; ++i)
            if (w[i])
                CopyWordText(i, w[i]->text.c_str());
    }
    // For example, ids 2, 3, 4 give 4 + 3000 + 2000000 = 2003004. The seeds are drawn before
    // DrawSettings, so both come from one stream in this order.
    const uint32_t seed = uint32_t(id3) + 1000u * uint32_t(id2) + 1000000u * uint32_t(id1);
    SetAreaRandomState(seed);
    for (uint32_t& s : m_seeds)
        s = AreaRandom(0xFFFFFFFEu);
    DrawSettings(id1, id2, id3);
    SetAreaLevel();
    ApplyAreaNumber(id1, id2, id3);

    // Fixed again because an overlay may have changed the field type after the draw.
    m_settings->subKind = FixSubKind(m_settings->fieldType, m_settings->subKind);
    m_worldType = m_settings->fieldType;
    m_subKind = m_settings->subKind;
    // Only the first kind is cleared here; SetDungeonKinds writes the second one only for world
    // type 4.
    m_dungeonKind[0] = 0;
    SetDungeonKinds();

    m_settings->unused[1] = seed;
    m_word131 = id1 == 131 ? 1 : 0;
    // A size above 20 falls back to 1 before the scale row lookup; for example, 25 becomes 1.
    if (m_settings->size > 20)
        m_settings->size = 1;
    const DungeonScaleRow& row = GetDungeonScaleRow(m_settings->size);
    m_floorCount = row.floors;
    m_roomBudget = row.roomBudget;

    AreaGame().CreateEventGroups(kCodeWorldSelected);
    const WorldSettings result = *m_settings;
    // A preview leaves no word keys behind. The returned settings were copied before any restore.
    if (!keep)
        m_wordIds[0] = m_wordIds[1] = m_wordIds[2] = -1;
    if (restore)
        RestoreSelection(saved);
    return result;
}

void CAreaCtrl::EnterWorld(int32_t id1, int32_t id2, int32_t id3)
{
    // keep is true, so the word texts are filled and no restore happens.
    SelectWorld(id1, id2, id3, true);
    SetWorldKeys(id1, id2, id3);
    IAreaGameServices& game = AreaGame();
    game.CreateEventGroups(kCodeWorldEntered);
    game.SelectEventGroupAt(id1, id2, id3);
    if (const AreaDefinition* d = GetAreaDefinitionForWorld(id1, id2, id3))
        m_definitionVariant = d->word[kDefVariant];
    // When the entered event groups report true, no area change happens here. Otherwise world type
    // 4 goes by kind 2 to area 0 when no number was found, or else into its numbered area; any
    // other type goes by kind 1.
    if (game.UpdateEventGroups(kCodeWorldEntered))
        return;
    if (m_worldType != 4)
        game.ChangeAreaByKind(1, m_areaNumber);
    else if (m_areaNumber == 0)
        game.ChangeAreaByKind(2, 0);
    else
        game.ChangeArea(2, -2, m_areaNumber, 0, 0, 0);
}

void CAreaCtrl::ResetForSession()
{
    m_definitionVariant = 2;
    m_areaNumber = 0;
    m_entryPos.Set(AreaPos{});
    ResetAreaRandomCalls();
    heldObject = nullptr;
    heldObjectClient = -1;
    stageMode = 0;
    entranceType = 0;
    worldClassByte = 0;
}

// First looks for a static definition whose town word equals the party's last town and whose three
// texts all equal the found words' texts; a missing word or text fails the match, and the first
// match wins. Failing that, a playable world sets m_world and the settings, takes number 19 and
// has its definition built. With neither, m_world is cleared and 0 is returned.
int32_t CAreaCtrl::FindAreaNumber(int32_t id1, int32_t id2, int32_t id3)
{
    CAreaData* area = HostedArea();
    if (area) {
        const AreaWord* w[3] = {area->Words().FindFirstWord(id1), area->Words().FindSecondWord(id2),
                                area->Words().FindThirdWord(id3)};
        const int32_t lastTown = AreaGame().GetPartyLocation().lastTown;
        int32_t count = 0;
        const AreaDefinition* defs = StaticAreaDefinitions(&count);
        for (int32_t i = 0; i < count; ++i) {
            const AreaDefinition& d = defs[i];
            if (!d.text[0] || d.word[kDefTown] != lastTown)
                continue;
            bool match = true;
            for (int32_t k = 0; k < 3 && match; ++k)
                match = w[k] && d.text[k] && w[k]->text == d.text[k];
            if (match)
                return d.word[kDefNumber];
        }
        if (CWorldData* world = FindPlayableWorld(id1, id2, id3, area)) {
            m_world = world;
            *m_settings = world->Settings();
            m_areaNumber = 19;
            GetAreaDefinition(19);
            return 19;
        }
    }
    m_world = nullptr;
    return 0;
}

// Needs m_world to be set. Spawn class and offsets are keep, so an overlay leaves them alone. The
// variant is 3 for an event world, else 2, and the eight event words are read little-endian from
// bytes 0 to 31 of the world's event block.
void CAreaCtrl::BuildWorldDefinition()
{
    AreaDefinition& d = m_definitionCopy;
    d = AreaDefinition{};
    CAreaData* area = HostedArea();
    d.word[kDefNumber] = 19;
    d.word[kDefTown] = area ? int32_t(area->homeTown) : 0;
    d.word[kDefSpawnClass] = d.word[kDefOffset1] = d.word[kDefOffset2] = kKeepValue;
    d.word[kDefVariant] = m_world->EventFlag() ? 3 : 2;
    d.word[kDefFieldType] = m_world->Settings().fieldType;
    d.word[kDefSubKind] = m_world->Settings().subKind;
    for (int32_t i = 0; i < 8; ++i)
        d.word[kDefEventBlock + i] = int32_t(plat::LoadLe32(m_world->EventBlock() + 4 * i));
}

// Event parameters win when their number word matches, then the static table, then a definition
// built for number 19 when there is a world. Event and built definitions live in m_definitionCopy,
// so a later call overwrites what an earlier one returned.
const AreaDefinition* CAreaCtrl::GetAreaDefinition(int32_t number)
{
    if (const AreaDefinition* p = AreaGame().FindEventParamsByCodeHere(number); p && p->word[kDefNumber] == number) {
        m_definitionCopy = *p;
        return &m_definitionCopy;
    }
    if (const AreaDefinition* fixed = GetStaticAreaDefinition(number))
        return fixed;
    if (number == 19 && m_world) {
        BuildWorldDefinition();
        return &m_definitionCopy;
    }
    return nullptr;
}

const AreaDefinition* CAreaCtrl::GetAreaDefinitionForWorld(int32_t id1, int32_t id2, int32_t id3)
{
    if (const AreaDefinition* p = AreaGame().FindEventParamsAt(id1, id2, id3))
        return p;
    return GetAreaDefinition(FindAreaNumber(id1, id2, id3));
}

// True when all three words exist, even with no stored world; otherwise a playable hosted or
// online-event world is needed.
bool CAreaCtrl::HasWorld(int32_t id1, int32_t id2, int32_t id3) const
{
    CAreaData* area = HostedArea();
    if (!area)
        return false;
    const CAreaWordData& w = area->Words();
    if (w.FindFirstWord(id1) && w.FindSecondWord(id2) && w.FindThirdWord(id3))
        return true;
    return FindPlayableWorld(id1, id2, id3, area) != nullptr;
}

void CAreaCtrl::SetWorldKeys(int32_t id1, int32_t id2, int32_t id3)
{
    m_wordIds[0] = id1;
    m_wordIds[1] = id2;
    m_wordIds[2] = id3;
}

bool CAreaCtrl::HasAreaEvent()
{
    if (m_areaNumber == 0)
        return false;
    const AreaDefinition* d = GetAreaDefinition(m_areaNumber);
    return d && d->word[14] != 0;
}

// FindAreaNumber runs for its effect on m_world and the settings. The event lookup then uses the
// stored word keys, not these ids. Without event parameters, only a playable hosted world with its
// event flag set counts.
bool CAreaCtrl::HasEventReward(int32_t id1, int32_t id2, int32_t id3)
{
    FindAreaNumber(id1, id2, id3);
    if (const AreaDefinition* p = AreaGame().FindEventParamsAt(m_wordIds[0], m_wordIds[1], m_wordIds[2]))
        return p->word[14] || p->word[16] || p->word[18] || p->word[20];
    CAreaData* area = HostedArea();
    const CWorldData* world = area ? area->FindWorld(id1, id2, id3) : nullptr;
    return world && world->IsPlayable() && world->EventFlag() != 0;
}

void CAreaCtrl::SetDungeonKinds()
{
    const AreaDefinition* d = GetAreaDefinitionForWorld(m_wordIds[0], m_wordIds[1], m_wordIds[2]);
    // With a definition present and area number -1, the kinds are left as they are.
    if (d && m_areaNumber == -1)
        return;
    const bool variant = d && d->word[kDefVariant] == 3;
    m_dungeonKind[0] = DungeonKindFor(m_worldType, variant, 0);
    if (m_worldType == 4)
        m_dungeonKind[1] = DungeonKindFor(m_worldType, variant, 1);
}

// Chooses set 1 when the last town is 0 to 4 and the world type is 0, 1, 8, 10 or 11. For example,
// town 2 with type 8 gives 1, and town 5 gives 0.
void CAreaCtrl::ChooseRoomSetList()
{
    const int32_t town = AreaGame().GetPartyLocation().lastTown;
    const int32_t t = m_worldType;
    const bool typeFits = t == 0 || t == 1 || t == 8 || t == 10 || t == 11;
    m_altRoomSet = (town >= 0 && town <= 4 && typeFits) ? 1 : 0;
}

int32_t CAreaCtrl::GetWorldElement() const { return WorldElementFor(m_worldType, m_subKind); }

int32_t CAreaCtrl::GetFieldMode() const { return FieldModeFor(m_worldType, m_subKind); }

int32_t CAreaCtrl::GetAreaFoodType() const
{
    return FoodTypeFor(m_location.kind, m_worldType, GetDungeonKind());
}
