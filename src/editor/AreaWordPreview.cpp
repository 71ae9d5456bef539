// The word editor's preview: the world the three selected words make, drawn with the world
// generator's seed, steps and merge order, and the enemies its field and dungeon floors would hold.
#include "editor/AreaWordEditor.h"

#include "area/AreaData.h"
#include "area/AreaKindNames.h"
#include "area/AreaWord.h"
#include "area/WorldData.h"
#include "area/WorldRandom.h"
#include "data/TextTable.h"
#include "editor/AreaWordRules.h"
#include "game/records/GameRecords.h"
#include "ui/controls/ListBox.h"
#include "ui/window/BoundedFormat.h"

#include <algorithm>

namespace {

const char* ValueText(int32_t value, const int32_t (&texts)[3])
{
    return value >= 0 && value <= 2 ? GetText(texts[value]) : "";
}

// Adds the enemy's name unless the list already holds the id.
void AddEnemy(CListBox* list, int32_t id)
{
    const auto value = static_cast<uint32_t>(id);
    if (std::find(list->rowValues.begin(), list->rowValues.end(), value) != list->rowValues.end())
        return;
    const EnemyRecord* record = GetEnemyRecord(id);
    if (record == nullptr || record->displayName == nullptr)
        return;
    list->AddItem(record->displayName, value, 0xFF000000);
}

} // namespace

uint32_t CAreaWordEditor::NextRandom(uint32_t n)
{
    return StepRandom109(previewState, n);
}

void CAreaWordEditor::UpdatePreview()
{
    const AreaWord* a = SelectedWordOf(0);
    const AreaWord* b = SelectedWordOf(1);
    const AreaWord* c = SelectedWordOf(2);
    if (a == nullptr || b == nullptr || c == nullptr)
        return;
    previewState = static_cast<uint32_t>(c->id) + 1000u * static_cast<uint32_t>(b->id)
        + 1000000u * static_cast<uint32_t>(a->id);
    for (int32_t i = 0; i < 4; ++i)
        NextRandom(0xFFFFFFFEu);
    WorldSettings s;
    s.fieldType = static_cast<int32_t>(NextRandom(kFieldTypeCount));
    s.subKind = NormaliseSubKind(s.fieldType, static_cast<int32_t>(NextRandom(10)));
    s.size = static_cast<int32_t>(NextRandom(10)) + 1;
    s.hills = static_cast<int32_t>(NextRandom(3));
    s.density = static_cast<int32_t>(NextRandom(3));
    s.level = static_cast<int32_t>(NextRandom(32)) + 1;
    s.offset1 = static_cast<int32_t>(NextRandom(20)) - 9;
    s.offset2 = static_cast<int32_t>(NextRandom(20)) - 9;
    s.spawnClass = static_cast<int32_t>(NextRandom(3));

    // A name longer than the buffer is cut on a character boundary.
    ui::FormatBounded(worldName, sizeof worldName, "%s%s%s", a->text.c_str(), b->text.c_str(), c->text.c_str());

    const AreaWord* r[3] = { a, b, c };
    std::stable_sort(std::begin(r), std::end(r),
                     [](const AreaWord* x, const AreaWord* y) { return x->sortValue < y->sortValue; });
    WorldSettings merged = r[0]->Attributes();
    MergeWordAttributes(merged, r[1]->Attributes());
    MergeWordAttributes(merged, r[2]->Attributes());
    // As the generator: an override that would index a table out of range keeps the drawn value.
    if (merged.fieldType != kKeepValue && !IsFieldType(merged.fieldType))
        merged.fieldType = kKeepValue;
    if (merged.level != kKeepValue && (merged.level < 1 || merged.level > 32))
        merged.level = kKeepValue;
    MergeWordAttributes(s, merged);
    s.subKind = NormaliseSubKind(s.fieldType, s.subKind);
    preview = s;

    ui::FormatBounded(fieldTypeName, sizeof fieldTypeName, "%s", GetFieldTypeName(s.fieldType));
    const WorldSizeRow row = GetWorldSizeRow(s.size);
    previewFloors = row.floors;
    ui::FormatBounded(floorsText, sizeof floorsText, GetText(472), row.floors);
    ui::FormatBounded(roomsText, sizeof roomsText, GetText(473), row.roomBudget);
    ui::FormatBounded(elementName, sizeof elementName, "%s", GetElementName(GetElementClass(s.fieldType, s.subKind)));
    static constexpr int32_t kValueATexts[3] = { 436, 441, 438 };
    static constexpr int32_t kValueBCTexts[3] = { 440, 441, 442 };
    ui::FormatBounded(valueAText, sizeof valueAText, "%s", ValueText(s.hills, kValueATexts));
    ui::FormatBounded(valueBText, sizeof valueBText, "%s", ValueText(s.density, kValueBCTexts));
    ui::FormatBounded(valueCText, sizeof valueCText, "%s", ValueText(s.spawnClass, kValueBCTexts));
    ui::FormatBounded(tableKindName, sizeof tableKindName, "%s", GetTableKindName(GetTableKind(s.fieldType, s.subKind)));
    FillFieldEnemies();
    FillDungeonEnemies();
}

void CAreaWordEditor::FillFieldEnemies()
{
    fieldEnemies->Clear();
    const CAreaData* area = Area();
    if (area == nullptr)
        return;
    int32_t ids[3];
    area->GetEnemyIdsForWorld(ids, preview, GetTableKind(preview.fieldType, preview.subKind), 0, 0);
    for (int32_t id : ids)
        AddEnemy(fieldEnemies, id);
}

void CAreaWordEditor::FillDungeonEnemies()
{
    dungeonEnemies->Clear();
    const CAreaData* area = Area();
    if (area == nullptr)
        return;
    const int32_t tableKind = GetTableKind(preview.fieldType, preview.subKind);
    for (int32_t floor = 1; floor <= previewFloors; ++floor) {
        int32_t ids[3];
        area->GetEnemyIdsForWorld(ids, preview, tableKind, static_cast<uint8_t>(floor), 0);
        for (int32_t id : ids)
            AddEnemy(dungeonEnemies, id);
    }
}
