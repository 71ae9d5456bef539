/*
 * Builds the models of a stage by looking up named records in a loaded model file and keeps them
 * in fixed slots. Each row names a model, or an animation or clump, and a placement record. A
 * failed model lookup is logged once per file and name and leaves its slot empty; a missing
 * placement only puts the model at the origin. Drawing goes through one process-wide hook and
 * context that every stage shares. Animated models move their scene node and static ones move
 * their collision mesh; the set of logged names is guarded by a mutex.
 */
#include "model/StageModel.h"

#include <cmath>
#include <mutex>
#include <set>
#include <string>

#include "model/ModelFile.h"
#include "platform/Log.h"

namespace {

StageDrawHook g_drawHook = nullptr;
void* g_drawContext = nullptr;

plat::Vec3 Xyz(const plat::Vec4& v) { return {v.x, v.y, v.z}; }

// The record of that name and type in the file, or null.
template <class T>
T* FindTyped(CModelFile* file, const char* name)
{
    // A null file, a null name or an empty name finds nothing; the dynamic_cast makes a record of
    // another type count as missing, just like an absent name.
    if (!file || !name || !name[0])
        return nullptr;
    return dynamic_cast<T*>(file->FindObject(name));
}

} // namespace

void SetStageDrawHook(StageDrawHook hook, void* context)
{
    g_drawHook = hook;
    g_drawContext = context;
}

namespace {

// A stage is rebuilt on every visit: one line per missing name is enough to find the fault.
std::mutex g_loggedLock;
std::set<std::string> g_logged;

} // namespace

void LogMissingStageName(const char* file, const char* name)
{
    // The key joins file and name, so the same name missing from two files is logged twice; insert
    // reports whether the key is new, which limits each key to one line.
    const std::string key = std::string(file ? file : "(no file)") + ":" + (name ? name : "(no name)");
    std::lock_guard<std::mutex> guard(g_loggedLock);
    if (g_logged.insert(key).second)
        plat::WriteLogLine("stage: " + key + " is missing; the stage goes on without it");
}

void ForgetLoggedStageNames()
{
    std::lock_guard<std::mutex> guard(g_loggedLock);
    g_logged.clear();
}

StagePlacement ReadStagePlacement(CModelFile* file, uint32_t kind, const char* name)
{
    StagePlacement at;
    // A point record gives only a position with w = 1; a placement record adds three angles with w
    // = 0. Kind 0 and unknown kinds leave everything zero, w included.
    if (kind == kStagePlacePoint) {
        if (auto* p = FindTyped<PointRecord>(file, name))
            at.position = {p->position.x, p->position.y, p->position.z, 1.0f};
        else
            LogMissingStageName(file ? file->Name() : nullptr, name);
    } else if (kind == kStagePlaceRecord) {
        if (auto* p = FindTyped<PlacementRecord>(file, name)) {
            at.position = {p->position.x, p->position.y, p->position.z, 1.0f};
            at.rotation = {p->angles[0], p->angles[1], p->angles[2], 0.0f};
        } else {
            LogMissingStageName(file ? file->Name() : nullptr, name);
        }
    }
    return at;
}

std::unique_ptr<CStageStaticModel> CStageStaticModel::Make(const COwnerTag& owner, CModelFile* file,
                                                           const StageStaticModelDesc& row)
{
    ModelRecord* model = FindTyped<ModelRecord>(file, row.model);
    // A missing model stops here, but a missing placement does not: the model is still made, at
    // the origin.
    if (!model) {
        LogMissingStageName(file ? file->Name() : nullptr, row.model);
        return nullptr;
    }
    return std::make_unique<CStageStaticModel>(owner, model, ReadStagePlacement(file, row.placementKind, row.placement),
                                               row);
}

CStageStaticModel::CStageStaticModel(const COwnerTag& owner, ModelRecord* model, const StagePlacement& at,
                                     const StageStaticModelDesc& row)
    : m_owner(owner), m_group(int32_t(row.group)), m_mesh(owner, model), m_position(at.position),
      m_rotation(at.rotation), m_range(row.range)
{
    // The collision stays at the identity until the stage moves the model.
    if (m_mesh.collision)
        m_mesh.collision->Register(0);
}

CStageStaticModel::~CStageStaticModel() = default;

plat::Vec4 CStageStaticModel::OffsetFrom(const StageView* view) const
{
    if (!view || !view->hasViewer)
        return m_position;
    // Only x, y and z are shifted; w stays the stored value.
    return {m_position.x - view->viewer.x, m_position.y - view->viewer.y, m_position.z - view->viewer.z,
            m_position.w};
}

void CStageStaticModel::Draw(const StageView* view) const
{
    if (g_drawHook)
        g_drawHook({this, OffsetFrom(view)}, g_drawContext);
}

void CStageStaticModel::DrawInRange(const StageView* view) const
{
    const plat::Vec4 d = OffsetFrom(view);
    // The distance uses x and y only. Example: an offset of (3, 4) gives 5, so a range of 5 skips
    // the draw and a range of 5.1 draws.
    if (m_range == 0.0f || std::sqrt(d.x * d.x + d.y * d.y) < m_range) {
        if (g_drawHook)
            g_drawHook({this, d}, g_drawContext);
    }
}

void CStageStaticModel::SetPosition(const plat::Vec4& p)
{
    m_position = p;
    if (!m_mesh.collision)
        return;
    plat::Mat4 m, inverse;
    plat::MatrixTranslation(&m, p.x, p.y, p.z);
    // The inverse is just the negated translation, because no rotation or scale is applied.
    plat::MatrixTranslation(&inverse, -p.x, -p.y, -p.z);
    m_mesh.collision->world = m;
    m_mesh.collision->inverse = inverse;
}

std::unique_ptr<CStageAnimModel> CStageAnimModel::Make(const COwnerTag& owner, CModelFile* file,
                                                       const StageAnimModelDesc& row, bool unlit)
{
    const char* fileName = file ? file->Name() : nullptr;
    AnimationRecord* anim = nullptr;
    ClumpRecord* clump = nullptr;
    // A named animation takes precedence: the clump is looked up only when the animation name is
    // null, and is then the only name that must resolve.
    if (row.animation) {
        anim = FindTyped<AnimationRecord>(file, row.animation);
        if (!anim) {
            LogMissingStageName(fileName, row.animation);
            return nullptr;
        }
    } else {
        clump = FindTyped<ClumpRecord>(file, row.clump);
        if (!clump) {
            LogMissingStageName(fileName, row.clump);
            return nullptr;
        }
    }
    std::unique_ptr<CStageAnimModel> m(
        new CStageAnimModel(owner, row, ReadStagePlacement(file, row.placementKind, row.placement)));
    if (anim) {
        m->m_instance = std::make_unique<CModelInstance>(owner);
        if (unlit)
            m->m_instance->SetLightsOff(true);
        m->m_instance->SetAnimation(anim);
    } else {
        m->m_clump = std::make_unique<CClumpNode>(owner, clump);
    }
    // Only x, y and z of the placement reach the node, in Rz * Ry * Rx order with the translation
    // in the fourth row.
    m->Node()->SetTransformZYX(Xyz(m->m_position), Xyz(m->m_rotation));
    return m;
}

CStageAnimModel::CStageAnimModel(const COwnerTag& owner, const StageAnimModelDesc& row, const StagePlacement& at)
    : m_owner(owner), m_group(int32_t(row.group)), m_position(at.position), m_rotation(at.rotation), m_range(row.range)
{
}

CStageAnimModel::~CStageAnimModel() = default;

CSceneNode* CStageAnimModel::Node()
{
    if (m_instance)
        return m_instance.get();
    return m_clump.get();
}

int CStageAnimModel::Update(const StageView* view)
{
    (void)view;
    if (m_instance)
        return m_instance->IsBound() ? m_instance->Advance(m_instance->PlayStep()) : 0;
    if (m_clump)
        m_clump->Draw();
    return 0;
}

void CStageAnimModel::SetPosition(const plat::Vec4& p)
{
    m_position = p;
    // The stored rotation is reused, so moving keeps the orientation from the placement.
    if (CSceneNode* n = Node())
        n->SetTransformZYX(Xyz(m_position), Xyz(m_rotation));
}

CStageBase::CStageBase(const COwnerTag& owner, int32_t town, const char* modelFile) : m_owner(owner), m_town(town)
{
    if (modelFile) {
        m_file = FindModelFile(modelFile);
        // A missing file is logged under a fixed name and leaves m_file null, after which Build
        // makes nothing.
        if (!m_file)
            LogMissingStageName(modelFile, "(model file)");
    }
}

CStageBase::~CStageBase()
{
    // Static models are released before animated ones; left to member destruction, the animated
    // slots, declared later, would go first.
    for (auto& s : m_static)
        s.reset();
    for (auto& a : m_anim)
        a.reset();
}

void CStageBase::Build(const StageStaticModelDesc* rows, size_t count, const StageAnimModelDesc* anims,
                       size_t animCount)
{
    if (!m_file)
        return;
    // Rows past the slot count are ignored, and a slot is overwritten even when Make returns null;
    // animated models are made with their lights on.
    for (size_t i = 0; i < count && i < kStaticSlots; ++i)
        m_static[i] = CStageStaticModel::Make(m_owner, m_file, rows[i]);
    for (size_t i = 0; i < animCount && i < kAnimSlots; ++i)
        m_anim[i] = CStageAnimModel::Make(m_owner, m_file, anims[i]);
}

void CStageBase::DrawStaticGroup(int32_t group, const StageView* view) const
{
    // This calls Draw, not DrawInRange, so the row's range does not apply here.
    for (const auto& s : m_static)
        if (s && s->Group() == group)
            s->Draw(view);
}

void CStageBase::UpdateAnimGroup(int32_t group, const StageView* view)
{
    // The results of Update are discarded.
    for (const auto& a : m_anim)
        if (a && a->Group() == group)
            a->Update(view);
}
