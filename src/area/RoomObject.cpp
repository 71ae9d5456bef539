/*
 * Places and describes one room object. Its facing is snapped to an axis, and overlap is tested on
 * truncated square bounds. Enemy choices are capped at four, the variant and enemy group are
 * rolled from the platform generator, and every field is fed to a digest sink in a fixed order.
 */
#include "area/RoomObject.h"

#include <algorithm>
#include <bit>

#include "area/ByteStream.h"
#include "area/DungeonWorld.h"
#include "area/FieldObject.h"
#include "platform/CRand.h"

void CRoomObject::SnapFacing()
{
    // x is tested before z, so (0.7, 0, 0.7) snaps to +x. A facing within 0.5 of zero on both x
    // and z is left as it was.
    if (facing[0] < -0.5f) {
        facing[0] = -1.0f, facing[1] = 0.0f, facing[2] = 0.0f;
    } else if (facing[0] > 0.5f) {
        facing[0] = 1.0f, facing[1] = 0.0f, facing[2] = 0.0f;
    } else if (facing[2] < -0.5f) {
        facing[0] = 0.0f, facing[1] = 0.0f, facing[2] = -1.0f;
    } else if (facing[2] > 0.5f) {
        facing[0] = 0.0f, facing[1] = 0.0f, facing[2] = 1.0f;
    }
}

int32_t CRoomObject::Overlaps(const CRoomObject& other) const
{
    // Edges through int32 first, so that a far-off value cannot wrap a narrower type.
    auto edges = [](const CRoomObject& o, int32_t e[4]) {
        e[0] = static_cast<int32_t>(o.x - o.size / 2.0f);  // left
        e[1] = static_cast<int32_t>(o.z - o.size / 2.0f);  // top
        e[2] = static_cast<int32_t>(o.x + o.size / 2.0f);  // right
        e[3] = static_cast<int32_t>(o.z + o.size / 2.0f);  // bottom
    };
    int32_t a[4], b[4];
    edges(*this, a);
    edges(other, b);
    // For example, size 100 at x 0 and at x 100 gives a right edge of 50 and a left edge of 50,
    // which count as overlapping.
    return (a[0] <= b[2] && a[1] <= b[3] && a[2] >= b[0] && a[3] >= b[1]) ? 1 : 0;
}

bool CRoomObject::AddEnemyChoice(int32_t index)
{
    if (static_cast<int32_t>(enemyChoices.size()) >= kMaxEnemyChoices)
        return false;
    enemyChoices.push_back(index);
    return true;
}

void CRoomObject::RollEnemyGroup(const int32_t enemyIds[3])
{
    // Each pick chooses one of the three enemies at random, and repeats are allowed. A pick whose
    // weight would take the total past 4 is skipped, so fewer choices than picks may be stored.
    // The stored value is the position 0-2, not the enemy id.
    const int picks = plat::rand() % 3 + 2;
    float total = 0.0f;
    for (int k = 0; k < picks; ++k) {
        const int i = plat::rand() % 3;
        const float w = EnemyGroupWeight(GetEnemySizeClass(enemyIds[i]));
        if (total + w <= 4.0f) {
            AddEnemyChoice(i);
            total += w;
        }
    }
}

void CRoomObject::RollVariant(const IDungeonWorld* world, int32_t floorNumber)
{
    int32_t selector = -1;
    switch (type) {
    // Types 0, 2 and 4 read item table selector 0, and types 1, 3 and 5 read selector 2. Types
    // 38-43 roll with no table, and any other type keeps its variant.
    case 0: case 2: case 4: selector = 0; break;
    case 1: case 3: case 5: selector = 2; break;
    case 38: case 39: case 40: case 41: case 42: case 43:
        variant = plat::rand() % 5;
        return;
    default: return;
    }
    const uint32_t* table = nullptr;
    const int32_t c = world ? world->GetItemTable(&table, selector, floorNumber) : 0;
    // Rolls within the top five levels of the table's count: a count of 12 gives 7-11, and a count
    // of 5 or less, or no world, gives 0-4.
    variant = std::max(c - 5, 0) + plat::rand() % 5;
}

void CRoomObject::FeedDigest(IDigestSink& sink) const
{
    sink.UpdateU32(type);
    // Floats are hashed by their bit patterns, so 0.0 and -0.0 give different digests.
    sink.UpdateU32(std::bit_cast<uint32_t>(x));
    sink.UpdateU32(std::bit_cast<uint32_t>(z));
    sink.UpdateU32(std::bit_cast<uint32_t>(size));
    for (float f : facing)
        sink.UpdateU32(std::bit_cast<uint32_t>(f));
    sink.Update(&placementFlags, 1);
    sink.Update(&stateFlags, 1);
    for (int32_t c : enemyChoices)
        sink.UpdateU32(static_cast<uint32_t>(c));
}
