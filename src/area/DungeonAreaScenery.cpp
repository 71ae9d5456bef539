// The scenery of the room shown: floor gimmicks, gates, the warning blocker, statues and flowers,
// water and wall gimmicks, each found by a node name of the room and placed at that node. All of it
// lives while the room is shown.
#include <cmath>
#include <cstring>

#include "app/Angle.h"
#include "area/AreaGameServices.h"
#include "area/AreaRandom.h"
#include "area/DungeonArea.h"
#include "area/DungeonAreaInternal.h"
#include "area/DungeonAreaNodes.h"
#include "model/ClumpNode.h"
#include "model/ModelFile.h"
#include "model/ModelInstance.h"
#include "model/ObjectNode.h"

namespace {

// The scenery names of a kind's set: sd1 for kinds 0/4 (and any other), sd2 1/5, sd3 2/6, sd5 3/7,
// sd4 8/9, sdb 10/11.
const char* SetTag(int32_t kind)
{
    switch (kind) {
    case 1:
    case 5:
        return "sd2";
    case 2:
    case 6:
        return "sd3";
    case 3:
    case 7:
        return "sd5";
    case 8:
    case 9:
        return "sd4";
    case 10:
    case 11:
        return "sdb";
    default:
        return "sd1";
    }
}

// E.g. kind 2 with "af0_a" gives ANM_sd3af0_a.
std::string SetName(int32_t kind, const char* suffix)
{
    return std::string("ANM_") + SetTag(kind) + suffix;
}

// Counts the filled slots of a scenery array.
template <size_t N> int32_t Live(const std::array<std::unique_ptr<CModelInstance>, N>& a)
{
    int32_t n = 0;
    for (const auto& p : a)
        if (p)
            ++n;
    return n;
}

} // namespace

int32_t CDungeonArea::FloorGimmickCount() const
{
    return Live(m_floorGimmicks);
}
int32_t CDungeonArea::WaterCount() const
{
    return Live(m_water);
}
int32_t CDungeonArea::WallGimmickCount() const
{
    return Live(m_wallGimmicks);
}

int32_t CDungeonArea::SceneNodeCount() const
{
    int32_t n = 0;
    for (const auto& p : m_sceneNodes)
        if (p)
            ++n;
    return n;
}

// Every scenery slot and the gate count are cleared; this runs whenever the shown room is
// released.
void CDungeonArea::ReleaseScenery()
{
    for (auto& p : m_floorGimmicks)
        p.reset();
    for (auto& p : m_sceneNodes)
        p.reset();
    for (auto& p : m_water)
        p.reset();
    for (auto& p : m_wallGimmicks)
        p.reset();
    for (auto& p : m_gates)
        p.reset();
    m_gateCount = 0;
    m_blocker.reset();
}

// Returns nullptr when there is no room set or it has no animation of that name; otherwise a new
// instance the caller must own, already placed at the node's world matrix and collidable.
CModelInstance* CDungeonArea::MakePiece(int32_t floor, int32_t room, CSceneNode* at, const char* name)
{
    if (!m_roomSet || !dynamic_cast<AnimationRecord*>(m_roomSet->FindObject(name)))
        return nullptr;
    auto* piece = new CModelInstance(COwnerTag(
        2, static_cast<int16_t>(m_setup.index), static_cast<int16_t>(floor), static_cast<int16_t>(room)));
    piece->SetAnimationByName(m_roomSet, name);
    // The node's world matrix already holds the room's turn and centre.
    piece->SetLocalMatrix(at->UpdateWorldMatrix());
    piece->UpdateWorldMatrix();
    piece->EnableCollision();
    piece->UpdateCollisionTransforms();
    return piece;
}

void CDungeonArea::PlaceFloorGimmick(int32_t floor, int32_t room)
{
    CModelInstance* inst = m_instances[Slot(floor, room)].get();
    CSceneNode* at = inst ? inst->FindNode("OBJ_0paf0_") : nullptr;
    if (!at)
        return;
    const std::string name = SetName(m_setup.kind, "af0_a");
    // Every slot gets a copy at the same OBJ_0paf0_ node; the first failure stops, leaving later
    // slots untouched.
    for (size_t i = 0; i < m_floorGimmicks.size(); ++i) {
        m_floorGimmicks[i].reset(MakePiece(floor, room, at, name.c_str()));
        if (!m_floorGimmicks[i])
            return;
        // Each copy gets private mesh data for its own material states.
        if (CSceneNode* sub = m_floorGimmicks[i]->FindNode("OBJ_f_8s40_"); sub && sub->kind == kKindObject)
            static_cast<CObjectNode*>(sub)->CloneMeshData(i == 0 ? 0x2008 : 0x2000);
    }
}

void CDungeonArea::PlaceSceneNode(
    CSceneNode* node, int32_t floor, int32_t room, const char* name, int32_t index)
{
    // An out-of-range index, null node, no room set or a name that is not a clump leave the slot
    // unchanged.
    if (index < 0 || index >= static_cast<int32_t>(m_sceneNodes.size()) || !node || !m_roomSet)
        return;
    auto* clump = dynamic_cast<ClumpRecord*>(m_roomSet->FindObject(name));
    if (!clump)
        return;
    auto made = std::make_unique<CClumpNode>(COwnerTag(2, static_cast<int16_t>(m_setup.index),
                                                 static_cast<int16_t>(floor), static_cast<int16_t>(room)),
        clump);
    made->SetLocalMatrix(node->UpdateWorldMatrix());
    made->UpdateWorldMatrix();
    m_sceneNodes[static_cast<size_t>(index)] = std::move(made);
}

void CDungeonArea::PlaceStatuesAndWater(int32_t floor, int32_t room)
{
    CModelInstance* inst = m_instances[Slot(floor, room)].get();
    // Kinds 8 and 9 place statues and flowers at the OBJ_0ps0 to OBJ_0ps4 nodes, the last with one
    // of four random pieces; kinds 3 and 7 place water; other kinds place nothing here.
    if (m_setup.kind == 8 || m_setup.kind == 9) {
        struct Pair {
            const char* node;
            const char* piece;
        };
        static constexpr Pair kPairs[] = { { "OBJ_0ps0*", "CMP_o_statue_l2_" },
            { "OBJ_0ps1*", "CMP_o_statue_l3_" }, { "OBJ_0ps2*", "CMP_o_flower_l2_" },
            { "OBJ_0ps3*", "CMP_o_flower_l3_" }, { "OBJ_0ps4*", nullptr } };
        static constexpr const char* kRandom[4]
            = { "CMP_o_statue_l0_", "CMP_o_statue_l1_", "CMP_o_flower_l0_", "CMP_o_flower_l1_" };
        int32_t index = 0;
        for (const Pair& p : kPairs)
            ForEachNode(inst, p.node, [&](CSceneNode* node) {
                const char* piece = p.piece ? p.piece : kRandom[AreaRandom(4)];
                // index counts every matched node, so nodes after the tenth are skipped, though
                // the random draw still happens for them.
                if (index < 10)
                    PlaceSceneNode(node, floor, room, piece, index);
                ++index;
            });
    }
    if (m_setup.kind == 3 || m_setup.kind == 7) {
        size_t slot = 0;
        for (const char* pattern : { "OBJ_0paw0*", "OBJ_0paw1*" }) {
            // pattern[8] is the digit after OBJ_0paw, picking the piece for that pattern.
            const char* piece = pattern[8] == '0' ? "ANM_sd5aw0_a" : "ANM_sd5aw1_a";
            ForEachNode(inst, pattern, [&](CSceneNode* node) {
                // Slots fill in match order, and a failed piece still uses one.
                if (slot < m_water.size())
                    m_water[slot++].reset(MakePiece(floor, room, node, piece));
            });
        }
    }
}

// Gates show the clear state IsRoomClear reports at placement time; at most four are kept, and a
// node whose piece can't be made uses no slot.
void CDungeonArea::PlaceGates(int32_t floor, int32_t room)
{
    CModelInstance* inst = m_instances[Slot(floor, room)].get();
    const std::string name = SetName(m_setup.kind, "ae0_a");
    const bool clear = AreaGame().IsRoomClear(floor, room);
    m_gateCount = 0;
    ForEachNode(inst, "OBJ_0pae0_*", [&](CSceneNode* node) {
        if (m_gateCount >= 4)
            return; // the slots hold four gates; a fifth node is ignored
        CModelInstance* gate = MakePiece(floor, room, node, name.c_str());
        if (!gate)
            return;
        // The gate's stored frame: open (its last frame) when the room is clear, else closed.
        if (clear && gate->Animation() && gate->Animation()->frameCount > 0)
            gate->Seek((gate->Animation()->frameCount - 1) * 256);
        m_gates[static_cast<size_t>(m_gateCount++)].reset(gate);
    });
}

// Existing gates are always dropped; new ones are placed only for the room on show, so a call for
// another room just clears them.
void CDungeonArea::ShowGates(int32_t floor, int32_t room)
{
    for (auto& g : m_gates)
        g.reset();
    m_gateCount = 0;
    if (floor == m_shownFloor && room == m_shownRoom)
        PlaceGates(floor, room);
}

// Needs a nonzero party field and client tables. The first room row with a game record is taken,
// and the blocker shows only when that row is on this floor and the room behind its door is this
// room.
void CDungeonArea::PlaceBlocker(int32_t floor, int32_t room)
{
    m_blocker.reset();
    if (m_setup.partyField == 0 || !m_tables)
        return;
    IAreaGameServices& game = AreaGame();
    const DungeonRoomRow* listed = nullptr;
    for (const DungeonRoomRow& r : m_tables->rooms)
        if (game.HasRoomRecord(m_setup.areaNumber, m_setup.index, r.w[0], r.w[1])) {
            listed = &r;
            break;
        }
    if (!listed || listed->w[0] != floor)
        return;
    int32_t behind = -1;
    // With several doors set, the last match in kDoorBits order names the room behind.
    for (int32_t k = 0; k < 4; ++k)
        if (listed->w[9] & kDoorBits[k])
            behind = listed->w[14 + k];
    if (behind != room)
        return;
    // The listed room's centre, computed as in ChooseRowModel.
    const int32_t span = RowSpan(*listed, m_tables, listed->w[0], listed->w[1]);
    const float centre[2] = { static_cast<float>(listed->w[2] + span / 2) * kPlayCell,
        static_cast<float>(listed->w[3] + span / 2) * kPlayCell };
    CModelInstance* inst = m_instances[Slot(floor, room)].get();
    CSceneNode* nearest = nullptr;
    float best = 0.0f;
    // The nearest of the first four OBJ_w_0g10_ nodes is chosen; gate nodes are tried only when
    // none was found.
    for (const char* pattern : { "OBJ_w_0g10_*", "OBJ_0pae0_*" }) {
        int32_t seen = 0;
        ForEachNode(inst, pattern, [&](CSceneNode* node) {
            if (seen++ >= 4)
                return;
            const NodePose pose = PoseOfNode(node);
            const float d = Distance2D(pose.position, centre);
            if (!nearest || d < best)
                nearest = node, best = d;
        });
        if (nearest)
            break;
    }
    if (!nearest || !m_roomSet)
        return;
    auto* clump = dynamic_cast<ClumpRecord*>(m_roomSet->FindObject("CMP_o_block_m0_"));
    if (!clump)
        return;
    m_blocker = std::make_unique<CClumpNode>(COwnerTag(2, static_cast<int16_t>(m_setup.index),
                                                 static_cast<int16_t>(floor), static_cast<int16_t>(room)),
        clump);
    m_blocker->SetLocalMatrix(nearest->UpdateWorldMatrix());
    static_cast<CClumpNode*>(m_blocker.get())->EnableCollision();
    static_cast<CClumpNode*>(m_blocker.get())->UpdateCollisionTransforms(m_blocker.get());
}

// Only kinds 0 to 3 have wall gimmicks, each with its own node pattern and piece; slots fill in
// match order, and a failed piece still uses one.
void CDungeonArea::PlaceWallGimmicks(int32_t floor, int32_t room)
{
    static constexpr const char* kNodes[4] = { "OBJ_0pag0_*", "OBJ_0pac0_*", "OBJ_0par0_*", "OBJ_0pab0_*" };
    static constexpr const char* kPieces[4]
        = { "ANM_sd1ag0_a", "ANM_sd2ag0_a", "ANM_sd3ag0_a", "ANM_sd5ag0_a" };
    const int32_t k = m_setup.kind;
    if (k < 0 || k > 3)
        return;
    CModelInstance* inst = m_instances[Slot(floor, room)].get();
    size_t slot = 0;
    ForEachNode(inst, kNodes[k], [&](CSceneNode* node) {
        if (slot < m_wallGimmicks.size())
            m_wallGimmicks[slot++].reset(MakePiece(floor, room, node, kPieces[k]));
    });
}
