#pragma once
// The program's table of area makers: each builder registers the maker of its kind, and the start-up
// installs the table as the controller's builders. A kind without a registered maker is not built.
#include <functional>

#include "area/AreaBuilders.h"

class CAreaBuilderTable final : public IAreaBuilders {
public:
    using TownMaker = std::function<IAreaTownStage*(int32_t town, const AreaLocation& where)>;
    using FieldMaker = std::function<IAreaFieldArea*(const AreaLocation& where)>;
    using StageMaker = std::function<IAreaStageGimmick*(int32_t areaNumber, const AreaLocation& where)>;
    using DungeonMaker = std::function<IAreaPlayDungeon*(int32_t index, const AreaLocation& where)>;

    void SetTownMaker(TownMaker maker) { m_town = std::move(maker); }
    void SetFieldMaker(FieldMaker maker) { m_field = std::move(maker); }
    void SetStageMaker(StageMaker maker) { m_stage = std::move(maker); }
    void SetDungeonMaker(DungeonMaker maker) { m_dungeon = std::move(maker); }
    void SetSpawnSlots(IAreaSpawnSlots* slots) { m_slots = slots; }

    IAreaTownStage* MakeTownStage(int32_t town, const AreaLocation& where) override
    {
        return m_town ? m_town(town, where) : nullptr;
    }
    IAreaFieldArea* MakeFieldArea(const AreaLocation& where) override
    {
        return m_field ? m_field(where) : nullptr;
    }
    IAreaStageGimmick* MakeStageGimmick(int32_t areaNumber, const AreaLocation& where) override
    {
        return m_stage ? m_stage(areaNumber, where) : nullptr;
    }
    IAreaPlayDungeon* MakePlayDungeon(int32_t index, const AreaLocation& where) override
    {
        return m_dungeon ? m_dungeon(index, where) : nullptr;
    }
    IAreaSpawnSlots* SpawnSlots() override { return m_slots; }

private:
    TownMaker m_town;
    FieldMaker m_field;
    StageMaker m_stage;
    DungeonMaker m_dungeon;
    IAreaSpawnSlots* m_slots = nullptr;
};

// Registers the maker of every built kind in the program's table and installs it in g_pAreaBuilders.
void InstallAreaBuilders();
// Clears g_pAreaBuilders (the table itself lives for the whole program).
void RemoveAreaBuilders();
