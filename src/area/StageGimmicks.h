#pragma once
// The stage gimmicks: the scenery of the numbered stage areas, built from one dedicated model file
// when the area controller enters such an area and kept until it is left. Each places its static
// models (whose collision meshes are registered when they are made) and animated models from fixed
// rows, and some hand the controller the stage's return position. The frame operations (Update and
// the group passes) are the gimmicks' frame interface; nothing in the controller calls them.
#include <array>
#include <cstdint>
#include <memory>

#include "area/AreaBuilders.h"
#include "model/StageModel.h"

class CModelFile;

class CStageGimmick : public IAreaStageGimmick {
public:
    static constexpr size_t kStaticSlots = 50;
    static constexpr size_t kAnimSlots = 25;

    explicit CStageGimmick(const COwnerTag& owner) : m_owner(owner) {}
    ~CStageGimmick() override;
    CStageGimmick(const CStageGimmick&) = delete;
    CStageGimmick& operator=(const CStageGimmick&) = delete;

    // Only the stage of area 16 has a switch; the others ignore it.
    void SetSwitchState(int32_t state) override { (void)state; }

    virtual void Update(const StageView* view) { (void)view; }
    virtual void PreDraw() {}
    // The shared passes: the static models of the group, and for groups 2 and 3 then the animated
    // models of the group.
    virtual void DrawGroup1();
    virtual void DrawGroup2();
    virtual void DrawGroup3();

    void SetViewCentre(float x, float z)
    {
        m_viewCentre[0] = x;
        m_viewCentre[1] = z;
    }
    const COwnerTag& Owner() const { return m_owner; }
    int32_t StaticCount() const { return m_staticCount; }
    int32_t AnimCount() const { return m_animCount; }
    CStageStaticModel* Static(size_t i) const { return i < kStaticSlots ? m_static[i].get() : nullptr; }
    CStageAnimModel* Anim(size_t i) const { return i < kAnimSlots ? m_anim[i].get() : nullptr; }
    // The stage's model file, which the boss code reads too.
    CModelFile* ModelFile() const { return m_file; }

protected:
    // Looks the file up by name and fills the slots from the rows.
    void Build(const char* file, const StageStaticModelDesc* rows, size_t count, const StageAnimModelDesc* anims,
               size_t animCount, bool unlitAnims = false);
    void ClearSlots();
    void DrawStatics(int32_t group) const;
    void UpdateAnims(int32_t group);
    // The common Update: the passes 3, 2, 1 and then the group-0 statics.
    void CommonUpdate(const StageView* view);

    COwnerTag m_owner;
    int32_t m_staticCount = 0;
    int32_t m_animCount = 0;
    float m_viewCentre[2] = {0, 0};
    const StageView* m_view = nullptr;
    std::array<std::unique_ptr<CStageStaticModel>, kStaticSlots> m_static;
    std::array<std::unique_ptr<CStageAnimModel>, kAnimSlots> m_anim;
    CModelFile* m_file = nullptr;
};

// Area 17.
class CStageGimmickSe1_1 final : public CStageGimmick {
public:
    explicit CStageGimmickSe1_1(const COwnerTag& owner);
    void Update(const StageView* view) override { CommonUpdate(view); }
};

// Area 16: two rooms that take turns, rebuilt whenever the party uses the exit.
class CStageGimmickSe1_2 final : public CStageGimmick {
public:
    explicit CStageGimmickSe1_2(const COwnerTag& owner);
    void SetSwitchState(int32_t state) override { Rebuild(state); }
    // Room 0 for 0, room 1 for any other value.
    void Rebuild(int32_t room);
    int32_t Room() const { return m_room; }
    void Update(const StageView* view) override { CommonUpdate(view); }
    void DrawGroup3() override;

private:
    int32_t m_room = 0;
};

// Area 18.
class CStageGimmickSe2_1 final : public CStageGimmick {
public:
    explicit CStageGimmickSe2_1(const COwnerTag& owner);
    void Update(const StageView* view) override;
    void DrawGroup2() override {}
    void DrawGroup3() override {}
};

// Area 21: builds nothing.
class CStageGimmickEmpty final : public CStageGimmick {
public:
    explicit CStageGimmickEmpty(const COwnerTag& owner) : CStageGimmick(owner) {}
    void DrawGroup1() override {}
    void DrawGroup2() override {}
    void DrawGroup3() override {}
};

// Areas 1-8 and 13: one set of nine models named by the area's two digits, three of which bob.
class CStageGimmickMulti final : public CStageGimmick {
public:
    CStageGimmickMulti(const COwnerTag& owner, int32_t area);
    ~CStageGimmickMulti() override;
    void Update(const StageView* view) override;
    // Only the group-2 statics: the animated models of group 2 are not updated here.
    void DrawGroup2() override { DrawStatics(2); }
    void DrawGroup3() override {}
    void ToggleBossFlag() { m_bossFlag = m_bossFlag == 0 ? 1 : 0; }
    int32_t BossFlag() const { return m_bossFlag; }
    int32_t Direction(size_t i) const { return m_direction[i]; }
    // The nine rows with the area's digits (this stage's own copy).
    const StageStaticModelDesc* Rows() const { return m_rows.data(); }
    CModelInstance* ExtraInstance() { return m_extraInstance.get(); }
    CClumpNode* ExtraClump() { return m_extraClump.get(); }

private:
    void Bob();

    int32_t m_direction[3] = {0, 1, 0};
    std::array<StageStaticModelDesc, 9> m_rows;
    CModelFile* m_extraFile = nullptr;
    std::unique_ptr<CModelInstance> m_extraInstance;
    std::unique_ptr<CClumpNode> m_extraClump;
    int32_t m_displayMode = 0;
    int32_t m_bossFlag = 0;
};

// The gimmick of a stage area number with the area's owner tag; null for a number without one.
std::unique_ptr<CStageGimmick> MakeStageGimmick(int32_t areaNumber, const AreaLocation& where);
