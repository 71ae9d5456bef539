/*
 * Gives the controller its lifetime, the copy-out and copy-back of a world selection, and the
 * setters of field positions. The constructor makes this object the global controller and installs
 * the ground hook; the destructor deletes every built area object and the settings. SaveSelection
 * and RestoreSelection copy the same fields both ways, including the area generator's state and
 * call count, so what a selection changed, its draws included, can be put back. Positions other
 * threads read go through the published holders, which copy all four words under a lock.
 */
#include "area/AreaCtrl.h"

#include <cstring>

#include "area/AreaGroundHook.h"
#include "area/AreaRandom.h"

CAreaCtrl::CAreaCtrl() : m_settings(new WorldSettings)
{
    g_pAreaCtrl = this;
    InstallAreaGroundHook();
}

CAreaCtrl::~CAreaCtrl()
{
    DeleteTownStage();
    DeleteFieldArea();
    ReleaseStage();
    DeleteAllDungeons();
    delete m_settings;
    // Only the controller still registered clears the global and removes the hook, so deleting any
    // other controller leaves the live one hooked.
    if (g_pAreaCtrl == this) {
        g_pAreaCtrl = nullptr;
        RemoveAreaGroundHook();
    }
}

CAreaCtrl::SelectionState CAreaCtrl::SaveSelection() const
{
    SelectionState s{};
    s.world = m_world;
    s.settings = *m_settings;
    s.areaLevel = m_areaLevel;
    s.areaLevelFactor = m_areaLevelFactor;
    s.topEnemyLevel = m_topEnemyLevel;
    s.subKind = m_subKind;
    s.worldType = m_worldType;
    s.areaNumber = m_areaNumber;
    s.word131 = m_word131;
    s.floorCount = m_floorCount;
    s.roomBudget = m_roomBudget;
    std::memcpy(s.dungeonKind, m_dungeonKind, sizeof s.dungeonKind);
    std::memcpy(s.seeds, m_seeds, sizeof s.seeds);
    std::memcpy(s.wordIds, m_wordIds, sizeof s.wordIds);
    std::memcpy(s.wordText, m_wordText, sizeof s.wordText);
    s.randomState = GetAreaRandomState();
    s.randomCalls = GetAreaRandomCalls();
    s.definitionCopy = m_definitionCopy;
    return s;
}

void CAreaCtrl::RestoreSelection(const SelectionState& s)
{
    m_world = s.world;
    *m_settings = s.settings;
    m_areaLevel = s.areaLevel;
    m_areaLevelFactor = s.areaLevelFactor;
    m_topEnemyLevel = s.topEnemyLevel;
    m_subKind = s.subKind;
    m_worldType = s.worldType;
    m_areaNumber = s.areaNumber;
    m_word131 = s.word131;
    m_floorCount = s.floorCount;
    m_roomBudget = s.roomBudget;
    std::memcpy(m_dungeonKind, s.dungeonKind, sizeof s.dungeonKind);
    std::memcpy(m_seeds, s.seeds, sizeof s.seeds);
    std::memcpy(m_wordIds, s.wordIds, sizeof s.wordIds);
    std::memcpy(m_wordText, s.wordText, sizeof s.wordText);
    SetAreaRandomState(s.randomState);
    SetAreaRandomCalls(s.randomCalls);
    m_definitionCopy = s.definitionCopy;
}

int32_t CAreaCtrl::GetDungeonKind() const
{
    // Outside a dungeon, the kind of dungeon 0 answers.
    return m_location.kind == 2 ? GetDungeonKindOf(m_location.number) : GetDungeonKindOf(0);
}

IAreaPlayDungeon* CAreaCtrl::GetCurrentDungeon() const
{
    return m_location.kind == 2 ? GetDungeon(m_location.number) : nullptr;
}

void CAreaCtrl::SetReturnPosition(const AreaPos& pos)
{
    if (m_location.kind != 1)
        return;
    // A position reported inside a stage goes to the stage field position, so the world field's
    // return position survives the stage visit; outside a field nothing is kept.
    if (m_stageFlag)
        m_stageFieldPos.Set(pos);
    else
        m_returnPos.Set(pos);
}

void CAreaCtrl::SetFieldSpawnBox(const AreaPos& a, const AreaPos& b)
{
    m_spawnBox[0] = a;
    m_spawnBox[1] = b;
}

void CAreaCtrl::GetFieldSpawnBox(AreaPos& a, AreaPos& b) const
{
    a = m_spawnBox[0];
    b = m_spawnBox[1];
}

void CAreaCtrl::SetViewCentre(float x, float y)
{
    // Only x and y change; the published z and fourth value are read back and kept.
    AreaPos centre = m_viewCentre.Get();
    centre.v[0] = x;
    centre.v[1] = y;
    m_viewCentre.Set(centre);
    if (m_fieldArea)
        m_fieldArea->SetViewCentre(x, y);
}

void CAreaCtrl::SetFieldStartPosition(float x, float y)
{
    AreaPos p = m_fieldStartPos.Get();
    p.v[0] = x;
    p.v[1] = y;
    p.v[2] = 0.0f;
    m_fieldStartPos.Set(p);
}

void ShutdownAreaCtrl()
{
    if (g_pAreaCtrl)
        g_pAreaCtrl->LeaveArea(true);
}

float GetFlatGroundHeight(const AreaPos&) { return 0.0f; }
