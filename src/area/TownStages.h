#pragma once
// The town stages: five towns placed from their own model files ("town01" ... "town05") and a blank
// town without models, each built at once from its fixed tables. Towns are flat; their collision
// meshes are registered when their static models are made. The frame operations (Update and the
// group passes) are the towns' frame interface; nothing in the area controller calls them.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "area/AreaBuilders.h"
#include "model/StageModel.h"

// The rows of one town (the tables are in TownTables.cpp).
struct TownTable {
    const char* file;
    const StageStaticModelDesc* statics;
    size_t staticCount;
    const StageAnimModelDesc* anims;
    size_t animCount;
};
// Towns 0-4; null for any other number.
const TownTable* GetTownTable(int32_t town);

class CTownStage : public IAreaTownStage, public CStageBase {
public:
    CTownStage(const COwnerTag& owner, int32_t town);
    // The three group passes, each given the view of the frame.
    virtual void DrawGroup1(const StageView* view) { DrawStaticGroup(1, view); }
    virtual void DrawGroup2(const StageView* view) { DrawStaticGroup(2, view); }
    virtual void DrawGroup3(const StageView* view) { DrawStaticGroup(3, view); }
};

// Town 0: three zones around the viewer choose which rows are drawn and which far versions stand in.
class CTownStage01 final : public CTownStage {
public:
    explicit CTownStage01(const COwnerTag& owner) : CTownStage(owner, 0) {}
    void Update(const StageView* view) override;
    void DrawGroup1(const StageView* view) override;
    void DrawGroup2(const StageView* view) override;
    void DrawGroup3(const StageView* view) override;
    int32_t ZoneA() const { return m_zone[0]; }
    int32_t ZoneB() const { return m_zone[1]; }
    int32_t ZoneC() const { return m_zone[2]; }

private:
    plat::Vec4 Viewer(const StageView* view) const;
    void DrawRow(size_t row, const StageView* view) const;
    int32_t m_zone[3] = {0, 0, 0};
};

// Towns 1-4: every pass draws its group, and towns 1 and 3 update their animated models of it.
class CTownStageN final : public CTownStage {
public:
    CTownStageN(const COwnerTag& owner, int32_t town) : CTownStage(owner, town) {}
    void Update(const StageView* view) override;
    void DrawGroup1(const StageView* view) override;
    void DrawGroup2(const StageView* view) override;
    void DrawGroup3(const StageView* view) override;
};

// Town 5: no models and no model file.
class CTownStageBlank final : public CTownStage {
public:
    CTownStageBlank() : CTownStage(COwnerTag(), 5) {}
};

// The town stage of a town number 0-5 with the area's owner tag; null for any other number.
std::unique_ptr<CTownStage> MakeTownStage(int32_t town, const AreaLocation& where);

// The owner tag of what an area builds at `where`.
COwnerTag OwnerTagOf(const AreaLocation& where);
