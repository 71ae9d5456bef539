// What the field spawns once the clients are ready: the fountain and food, the portals and enemy
// groups, the entrances and symbols, and the fire points of the desert.
#include <cmath>
#include <string>

#include "app/Random.h"
#include "area/ActorSpawnRecord.h"
#include "area/AreaCtrl.h"
#include "area/AreaGameServices.h"
#include "area/AreaRandom.h"
#include "area/FieldArea.h"
#include "area/FieldLayout.h"
#include "platform/Log.h"

namespace {

// Spawns the field's actors once it is built: a fountain at the last feature structure, food and
// symbols at named nodes of structures and scenery, an entrance at each of the two spawn-box
// corners, and portals or enemy groups. Portals come either from random cells or from a layout's
// type-8 spawn points. Every spawn starts from Record, which stamps the party's field, and goes
// through AreaGame().SpawnFromRecord. In world type 7, SpawnEntrancesAndSymbols also appends fire
// nodes to m_fire and advances m_fireCount, which nothing here resets. The random draws are
// consumed in call order, so reordering calls or loops changes every later placement.
constexpr int32_t kTypeMagicCircle = 15;
constexpr int32_t kTypeSymbol = 18;
constexpr int32_t kTypeFountain = 20;
constexpr int32_t kTypeEntrance = 21;
constexpr int32_t kMaxPortalPoints = 16;
// Points of one call keep this far from each other; a closer candidate is rejected like an occupied
// cell, so it counts toward the block's 100 tries.
constexpr float kPointSpacing = 6000.0f;

// The field number is narrowed through int16_t and then uint16_t, so only its low 16 bits survive.
// A source of -1 and a w of 1 are set for every record.
ActorSpawnRecord Record(int32_t kind, int32_t type, const plat::Vec4& at)
{
    ActorSpawnRecord r;
    InitSpawnRecord(r);
    r.location[0] = 1;
    r.location[1] = uint16_t(int16_t(AreaGame().GetPartyLocation().field));
    r.position[0] = at.x;
    r.position[1] = at.y;
    r.position[2] = at.z;
    r.position[3] = 1.0f;
    r.kind = kind;
    r.type = type;
    r.source = -1;
    return r;
}

// A placed object that keeps the height it is given.
void SpawnObject(int32_t type, const plat::Vec4& at)
{
    ActorSpawnRecord r = Record(kSpawnKindPlacedObject, type, at);
    r.groundSnap = 0;
    AreaGame().SpawnFromRecord(r);
}

// Distance in the ground plane. Callers pass a point's x and its Vec4 y, because spawn positions
// keep the field's z in y and the height in z.
float Distance2D(float ax, float az, float bx, float bz)
{
    const float dx = ax - bx, dz = az - bz;
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace

void CFieldArea::SpawnFountainAndFood()
{
    // A negative or out-of-range m_lastFeature means there is no feature, so no fountain is
    // spawned. The fountain's y slot carries the structure's z, and its height is 0.
    if (m_lastFeature >= 0 && m_lastFeature < StructureCount()) {
        const CFieldStructure& f = *m_structures[size_t(m_lastFeature)];
        SpawnObject(kTypeFountain, {f.x, f.z, 0.0f, 1.0f});
    }
    // Without area control the food type is 0.
    const int32_t food = g_pAreaCtrl ? g_pAreaCtrl->GetAreaFoodType() : 0;
    auto spawnFood = [food](const CFieldPiece& piece) {
        plat::Vec4 at[4];
        const int32_t n = piece.FindNodePositions("OBJ_xgfood0a*", at, 4);
        // A piece whose food-node count is outside 1..3 gets no food. This includes a piece that
        // reports 4.
        if (n < 1 || n > 3)
            return;
        // The number of food items is 1..n. For example, with n = 3, AreaRandom(3) gives 0..2 and
        // k becomes 1..3. The MtRandom picks are redrawn until each is distinct. Because k never
        // exceeds n, the do-while always finds a free node.
        const int32_t k = int32_t(AreaRandom(uint32_t(n))) + 1;
        bool chosen[3] = {false, false, false};
        for (int32_t c = 0; c < k; ++c) {
            uint32_t pick;
            do
                pick = MtRandom() % uint32_t(n);
            while (chosen[pick]);
            chosen[pick] = true;
            SpawnObject(food, at[pick]);
        }
    };
    for (const auto& s : m_structures)
        spawnFood(*s);
    // Structures are visited before scenery, and empty scenery cells are skipped. The order fixes
    // which random draws each piece gets.
    for (auto& row : m_scenery)
        for (auto& s : row)
            if (s)
                spawnFood(*s);
}

void CFieldArea::SpawnEntrancesAndSymbols()
{
    AreaPos entry[2];
    if (g_pAreaCtrl)
        g_pAreaCtrl->GetFieldSpawnBox(entry[0], entry[1]);
    for (const AreaPos& e : entry) {
        // Unlike SpawnObject, this leaves groundSnap as InitSpawnRecord set it.
        ActorSpawnRecord r = Record(kSpawnKindPlacedObject, kTypeEntrance, {e.v[0], e.v[1], e.v[2], 1.0f});
        AreaGame().SpawnFromRecord(r);
    }
    auto symbols = [](const CFieldPiece& piece) {
        plat::Vec4 at[16];
        const int32_t n = piece.FindNodePositions("OBJ_xgsymb*", at, 16);
        // If AreaRandom(100) yields 0..99, then 59 of the 100 values exceed 40, so about 59% of
        // pieces that have symbol nodes get one. That symbol goes at a random one of up to 16
        // nodes.
        if (n > 0 && AreaRandom(100) > 40)
            SpawnObject(kTypeSymbol, at[AreaRandom(uint32_t(n))]);
    };
    for (const auto& s : m_structures)
        symbols(*s);
    for (auto& row : m_scenery)
        for (auto& s : row) {
            // Scenery without an instance gets neither symbols nor fire points. Structures get no
            // such check.
            if (!s || !s->Instance())
                continue;
            symbols(*s);
            if (m_worldType != 7)
                continue;
            // Each name contributes at most one point per piece, because only one position is
            // requested.
            for (const char* name : {"OBJ_roc1fire", "OBJ_roc3fire"}) {
                plat::Vec4 at;
                if (s->FindNodePositions(name, &at, 1) != 1)
                    continue;
                // A full table drops the point, and every later fire point found in this call also
                // logs and is dropped.
                if (m_fireCount >= kMaxFirePoints) {
                    plat::WriteLogLine("field: fire-point table full; a fire point is dropped");
                    continue;
                }
                m_fire[m_fireCount++] = {at.x, at.y, at.z, 1.0f};
            }
        }
}

void CFieldArea::SpawnDefaultPortals()
{
    if (!m_terrain)
        return;
    const int32_t spawnClass = g_pAreaCtrl ? g_pAreaCtrl->GetSettings().spawnClass : 0;
    // Spawn class 3 spawns no portals and no enemies.
    if (spawnClass == 3)
        return;
    // Spawn class 0 marks 8 slots, class 1 marks 10, and any other class marks 12. Marked slots
    // become magic circles and the rest become enemy groups. Since at most 12 of the 16 slots are
    // marked, the do-while always ends.
    const int32_t marks = spawnClass == 0 ? 8 : (spawnClass == 1 ? 10 : 12);
    bool marked[kMaxPortalPoints] = {};
    for (int32_t m = 0; m < marks; ++m) {
        uint32_t slot;
        do
            slot = AreaRandom(kMaxPortalPoints);
        while (marked[slot]);
        marked[slot] = true;
    }
    // Away from field 0, every found point becomes a magic circle, so no enemy groups spawn.
    if (AreaGame().GetPartyLocation().field != 0)
        for (bool& m : marked)
            m = true;
    const AreaPos ret = g_pAreaCtrl ? g_pAreaCtrl->GetReturnPosition() : AreaPos{};
    // In area 15 the points are still searched, consuming the same draws, but nothing is spawned.
    const bool spawn = !g_pAreaCtrl || g_pAreaCtrl->GetAreaNumber() != 15;
    plat::Vec4 points[kMaxPortalPoints];
    int32_t count = 0;
    // The grid is walked in 10 x 10 blocks, z-major. Each block yields at most one point, and the
    // search stops at 16.
    for (int32_t zb = 0; zb < kLayoutCells; zb += 10)
        for (int32_t xb = 0; xb < kLayoutCells && count < kMaxPortalPoints; xb += 10) {
            // Draws near the start point do not count; the guard only ends a block whose every cell is
            // near it, which a 10 x 10 block of 1200-unit cells cannot be.
            for (int32_t tries = 0, draws = 0; tries < 100 && draws < 1000000; ++draws) {
                const int32_t cx = xb + int32_t(AreaRandom(10));
                const int32_t cz = zb + int32_t(AreaRandom(10));
                // A cell's centre is its index times kCellSize plus half a cell. For example, cell
                // 3 gives 3 * 1200 + 600 = 4200.
                const float px = float(cx) * kCellSize + 600.0f, pz = float(cz) * kCellSize + 600.0f;
                // An occupied cell costs one of the block's 100 tries.
                if (m_terrain->Occupancy(cx, cz)) {
                    ++tries;
                    continue;
                }
                if (Distance2D(px, pz, ret.v[0], ret.v[1]) <= 3500.0f)
                    continue;
                bool crowded = false;
                for (int32_t k = 0; k < count && !crowded; ++k)
                    crowded = Distance2D(px, pz, points[k].x, points[k].y) < kPointSpacing;
                if (crowded) {
                    ++tries;
                    continue;
                }
                const plat::Vec4 at{px, pz, GetHeightAt(px, pz), 1.0f};
                // The slot is the point's order of discovery. If a block runs out of tries, later
                // points take lower slots, so which points get marks shifts.
                const int32_t slot = count;
                points[count++] = at;
                if (spawn) {
                    if (marked[slot]) {
                        ActorSpawnRecord r = Record(kSpawnKindPlacedObject, kTypeMagicCircle, at);
                        // The cell fields hold the height-sample index of the point, not its
                        // layout cell.
                        r.cellX = int32_t(px / kSampleSpacing);
                        r.cellZ = int32_t(pz / kSampleSpacing);
                        r.groundSnap = 0;
                        AreaGame().SpawnFromRecord(r);
                    } else {
                        AreaGame().SpawnFromRecord(Record(kSpawnKindEnemy, -1, at));
                    }
                }
                break;
            }
        }
}

void CFieldArea::SpawnLayoutPortals(CFieldLayout* layout)
{
    if (!layout)
        return;
    for (int32_t i = 0; i < kLayoutCells; ++i)
        for (int32_t j = 0; j < kLayoutCells; ++j) {
            // Only anchors that are CFieldSpawnPoint with type 8 make portals. Here i is the x
            // index and j is the z index, matching the centre computed below.
            const auto* point = dynamic_cast<const CFieldSpawnPoint*>(layout->AnchorAt(i, j));
            if (!point || point->type != 8)
                continue;
            const float px = float(i) * kCellSize + 600.0f, pz = float(j) * kCellSize + 600.0f;
            ActorSpawnRecord r = Record(kSpawnKindPlacedObject, kTypeMagicCircle, {px, pz, GetHeightAt(px, pz), 1.0f});
            r.cellX = int32_t(px / kSampleSpacing);
            r.cellZ = int32_t(pz / kSampleSpacing);
            r.groundSnap = 0;
            IAreaGameServices& game = AreaGame();
            CActor* portal = game.SpawnFromRecord(r);
            // At most kSpawnChoiceLimit choices are passed. Each is narrowed to uint8_t, and
            // unused entries stay 0.
            const int32_t n = int32_t(point->choices.size()) < kSpawnChoiceLimit ? int32_t(point->choices.size())
                                                                                   : kSpawnChoiceLimit;
            uint8_t choices[kSpawnChoiceLimit] = {};
            for (int32_t k = 0; k < n; ++k)
                choices[k] = uint8_t(point->choices[size_t(k)]);
            // The choices are set only when the spawn returned an actor.
            if (portal)
                game.SetPortalEnemyChoices(portal, choices, n);
        }
}
