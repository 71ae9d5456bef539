/*
 * Owns every event group in one static manager, creates groups from a creator table on update
 * codes, routes each code to the groups whose mask holds it, and removes groups that flag
 * themselves finished while recording their kind. It also keeps the triggers that groups register,
 * which are matched to a group by kind and world key, the finished kinds that block a second run,
 * and currentKind, which SelectGroupAt sets and the current-group lookups read. Groups reach the
 * manager through g_pEventGrpManager, including from their destructors.
 */
#include "game/events/EventManager.h"

#include <algorithm>

#include "area/AreaCtrl.h"
#include "game/events/EventCreators.h"
#include "game/events/EventHooks.h"
#include "game/flow/AreaModeCtrl.h"

namespace {

CEventGrpManager g_manager;

// Binds a date row into the plain creator signature the table needs.
template <int32_t Row> CEventGrp* CreateDateRow(uint32_t code) { return CreateDateGroup(Row, code); }

bool IsTown()
{
    // Area mode kind 0 is a town, matching the kind numbering of DateEventPlace.
    return GetAreaModeCtrl().kind == 0;
}

bool BelongsTo(const EventTrigger& t, const CEventGrp& group)
{
    // A trigger belongs to whichever group has its kind and world key, not to a particular object.
    return t.kind == group.kind && t.key == group.key;
}

} // namespace

CEventGrpManager* g_pEventGrpManager = &g_manager;
uint8_t g_dateGroupRunning = 0;

// Index 0 is the tower creator, 1 is high field, and 2 to 16 are date rows 0 to 14 in order, so a
// loop cut short before the date creators makes no dated group.
const EventGrpCreator kEventGrpCreators[kEventGrpCreatorCount] = {
    CreateTowerGroup,    CreateHighFieldGroup, CreateDateRow<0>,  CreateDateRow<1>,  CreateDateRow<2>,
    CreateDateRow<3>,    CreateDateRow<4>,     CreateDateRow<5>,  CreateDateRow<6>,  CreateDateRow<7>,
    CreateDateRow<8>,    CreateDateRow<9>,     CreateDateRow<10>, CreateDateRow<11>, CreateDateRow<12>,
    CreateDateRow<13>,   CreateDateRow<14>,
};

CEventGrpManager::~CEventGrpManager()
{
    // The groups' destructors reach the manager through the global pointer; the static instance
    // outlives every caller, so only the containers go.
    if (g_pEventGrpManager == this)
        Clear();
}

void CEventGrpManager::CreateGroups(uint32_t code)
{
    // Before the lobby told its time the date is the epoch's, which would fall on an event date.
    const int32_t count = HasEventServerTime() ? kEventGrpCreatorCount : kFirstDateCreator;
    for (int32_t i = 0; i < count; ++i)
        if (CEventGrp* group = kEventGrpCreators[i](code))
            AddGroup(group);
}

// Takes ownership at once, so a group whose kind and key already exist is deleted on return and
// the existing one stays; null is ignored.
void CEventGrpManager::AddGroup(CEventGrp* group)
{
    if (!group)
        return;
    std::unique_ptr<CEventGrp> owned(group);
    for (const auto& g : m_groups)
        if (g->kind == group->kind && g->key == group->key)
            return;
    m_groups.push_back(std::move(owned));
}

// An exact key match among open groups wins; with the empty key in a town, the first open dated
// group is chosen instead. Either choice sets currentKind, and a miss resets it to 255.
CEventGrp* CEventGrpManager::SelectGroupAt(int32_t x, int32_t y, int32_t z)
{
    for (const auto& g : m_groups)
        if (g->IsOpen() && g->key.Is(x, y, z)) {
            currentKind = g->kind;
            return g.get();
        }
    if (EventWorldKey {}.Is(x, y, z) && IsTown())
        for (const auto& g : m_groups)
            if (g->IsOpen() && g->Has(kEventDated)) {
                currentKind = g->kind;
                return g.get();
            }
    currentKind = kEventKindNone;
    return nullptr;
}

bool CEventGrpManager::Update(uint32_t code)
{
    // A group may add or remove groups while it acts, so the call walks a copy of those that were
    // active when it began, each still checked to be alive.
    std::vector<CEventGrp*> snapshot;
    snapshot.reserve(m_groups.size());
    for (const auto& g : m_groups)
        snapshot.push_back(g.get());

    bool acted = false;
    for (CEventGrp* group : snapshot) {
        auto alive = std::find_if(m_groups.begin(), m_groups.end(), [&](const auto& g) { return g.get() == group; });
        // Groups removed during this pass, and groups whose mask lacks the code, are skipped.
        if (alive == m_groups.end() || (group->codeMask & code) == 0)
            continue;
        if (group->Update(code))
            acted = true;
        if (group->Has(kEventFinished)) {
            // The finished record keeps only the kind, with the empty key, which is what
            // IsKindFinished checks before a kind may start again.
            m_finished.push_back({group->kind, EventWorldKey {}});
            // The group is destroyed here, and its pointer is not used again in this pass.
            RemoveGroup(group->kind, group->key);
        }
    }
    return acted;
}

void CEventGrpManager::Clear()
{
    // Deleted one at a time so each destructor finds the manager in a sound state.
    while (!m_groups.empty()) {
        std::unique_ptr<CEventGrp> last = std::move(m_groups.back());
        m_groups.pop_back();
    }
    m_finished.clear();
    m_triggers.clear();
    currentKind = kEventKindNone;
    // Bit 0 of the manager's flags is cleared along with the containers.
    flags &= ~1u;
}

void CEventGrpManager::RemoveGroup(int32_t kind, const EventWorldKey& key)
{
    auto it = std::find_if(m_groups.begin(), m_groups.end(),
                           [&](const auto& g) { return g->kind == kind && g->key == key; });
    if (it == m_groups.end())
        return;
    // The group leaves the vector before its destructor runs at the end of scope, so trigger
    // removal sees only live groups.
    std::unique_ptr<CEventGrp> group = std::move(*it);
    m_groups.erase(it);
}

const AreaDefinition* CEventGrpManager::FindParamsAt(int32_t x, int32_t y, int32_t z) const
{
    for (const auto& g : m_groups)
        if (g->IsOpen() && g->Has(kEventParamsValid) && g->key.Is(x, y, z))
            return &g->params;
    return nullptr;
}

// Works like FindParamsAt for the area controller's current world, but only where the block's word
// 0 equals the code.
const AreaDefinition* CEventGrpManager::FindParamsByCodeHere(int32_t code) const
{
    const CAreaCtrl* ctrl = g_pAreaCtrl;
    if (!ctrl)
        return nullptr;
    for (const auto& g : m_groups)
        if (g->IsOpen() && g->Has(kEventParamsValid) && g->params.word[0] == code
            && g->key.Is(ctrl->GetWordId(0), ctrl->GetWordId(1), ctrl->GetWordId(2)))
            return &g->params;
    return nullptr;
}

CEventGrp* CEventGrpManager::FindActive(int32_t kind, int32_t x, int32_t y, int32_t z) const
{
    for (const auto& g : m_groups)
        if (g->IsOpen() && g->kind == kind && g->key.Is(x, y, z))
            return g.get();
    return nullptr;
}

CEventGrp* CEventGrpManager::FindActiveByKind(int32_t kind) const
{
    for (const auto& g : m_groups)
        if (g->kind == kind)
            return g.get();
    return nullptr;
}

CEventGrp* CEventGrpManager::FindCurrentGroup(int32_t x, int32_t y, int32_t z) const
{
    // Falls back to any group of currentKind, whatever its key or closed flag.
    if (CEventGrp* g = FindActive(currentKind, x, y, z))
        return g;
    return FindActiveByKind(currentKind);
}

CEventGrp* CEventGrpManager::FindCurrentDateGroup(int32_t x, int32_t y, int32_t z) const
{
    // Three tiers: the current kind at this key, then any group of the current kind, then the
    // first open dated group; each tier accepts only groups still flagged dated.
    if (CEventGrp* g = FindActive(currentKind, x, y, z); g && g->Has(kEventDated))
        return g;
    if (CEventGrp* g = FindActiveByKind(currentKind); g && g->Has(kEventDated))
        return g;
    for (const auto& g : m_groups)
        if (g->IsOpen() && g->Has(kEventDated))
            return g.get();
    return nullptr;
}

bool CEventGrpManager::IsKindFinished(int32_t kind) const
{
    return std::any_of(m_finished.begin(), m_finished.end(), [&](const auto& r) { return r.kind == kind; });
}

bool CEventGrpManager::HasFinished(int32_t kind, int32_t x, int32_t y, int32_t z) const
{
    return std::any_of(m_finished.begin(), m_finished.end(),
                       [&](const auto& r) { return r.kind == kind && r.key.Is(x, y, z); });
}

// Looks for the per-frame bit 0x40, which kEventMaskDated (0x137D) and kEventMaskValentine
// (0x337D) hold and the tower and high-field masks do not.
CEventGrp* CEventGrpManager::FirstKeyedGroup() const
{
    for (const auto& g : m_groups)
        if (g->codeMask & kEventFrame)
            return g.get();
    return nullptr;
}

void CEventGrpManager::AddTrigger(const CEventGrp* group, int32_t areaA, int32_t areaB, int32_t value)
{
    // A trigger already present for the group and area values keeps its old value, and the new one
    // is dropped.
    if (!group || FindTrigger(group, areaA, areaB))
        return;
    m_triggers.push_back({areaA, areaB, group->kind, group->key, value});
}

EventTrigger* CEventGrpManager::FindTrigger(const CEventGrp* group, int32_t areaA, int32_t areaB)
{
    if (!group)
        return nullptr;
    for (EventTrigger& t : m_triggers)
        if (BelongsTo(t, *group) && t.areaA == areaA && t.areaB == areaB)
            return &t;
    return nullptr;
}

void CEventGrpManager::RemoveTrigger(const CEventGrp* group, int32_t areaA, int32_t areaB)
{
    if (!group)
        return;
    // Removes every matching trigger, though AddTrigger lets only one exist.
    m_triggers.remove_if([&](const EventTrigger& t) { return BelongsTo(t, *group) && t.areaA == areaA && t.areaB == areaB; });
}

void CEventGrpManager::RemoveTriggersOf(const CEventGrp* group)
{
    if (!group)
        return;
    m_triggers.remove_if([&](const EventTrigger& t) { return BelongsTo(t, *group); });
}

void CEventGrpManager::AddPlayerKey(uint16_t playerKey)
{
    // Only keyed groups that listen to the per-frame code receive the key.
    for (const auto& g : m_groups)
        if (g->codeMask & kEventFrame)
            if (auto* keyed = dynamic_cast<CKeyedEventGrp*>(g.get()))
                keyed->AddPlayerKey(playerKey);
}

void CEventGrpManager::RemovePlayerKey(uint16_t playerKey)
{
    for (const auto& g : m_groups)
        if (g->codeMask & kEventFrame)
            if (auto* keyed = dynamic_cast<CKeyedEventGrp*>(g.get()))
                keyed->RemovePlayerKey(playerKey);
}

CEventGrp* SelectEventGroupHere()
{
    const CAreaCtrl* ctrl = g_pAreaCtrl;
    // Without an area controller nothing is selected and currentKind stays as it was.
    if (!ctrl)
        return nullptr;
    return g_pEventGrpManager->SelectGroupAt(ctrl->GetWordId(0), ctrl->GetWordId(1), ctrl->GetWordId(2));
}
