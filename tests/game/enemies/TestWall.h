#pragma once
// A wall in the plane x = `x` from y0 to y1 and heights -1000 to 5000, as one registered collision
// mesh wound to face -x (the side the enemies of these tests come from).
#include "model/Collision.h"
#include "model/CollisionMesh.h"

#include <gtest/gtest.h>

#include <memory>

namespace enemy_test {

class TestWall {
public:
    static constexpr uint32_t kAttribute = 0x40000002u;
    static constexpr float kHalfLength = 40000.0f;

    // A wall across the whole test ground.
    explicit TestWall(float x) : TestWall(x, -kHalfLength, kHalfLength) { }
    TestWall(float x, float y0, float y1)
    {
        const plat::Vec3 corners[2][3] = {
            { { x, y0, -1000.0f }, { x, y0, 5000.0f }, { x, y1, -1000.0f } },
            { { x, y1, -1000.0f }, { x, y0, 5000.0f }, { x, y1, 5000.0f } },
        };
        block.meshMin = { x, y0, -1000.0f };
        block.meshMax = { x, y1, 5000.0f };
        for (const auto& c : corners) {
            HitTriangle t;
            EXPECT_TRUE(BuildHitTriangle(c, kAttribute, t));
            block.triangles.push_back(t);
        }
        block.groupMin = block.meshMin;
        block.groupMax = block.meshMax;
        block.triangleCount = static_cast<uint32_t>(block.triangles.size());
        mesh = std::make_unique<CCollisionMesh>(COwnerTag {}, &block);
        plat::Mat4 identity;
        plat::MatrixTranslation(&identity, 0.0f, 0.0f, 0.0f);
        mesh->SetTransform(identity);
        mesh->Register(0);
    }
    ~TestWall() { mesh->Unregister(); }
    TestWall(const TestWall&) = delete;
    TestWall& operator=(const TestWall&) = delete;

private:
    HitTriangleBlock block;
    std::unique_ptr<CCollisionMesh> mesh;
};

} // namespace enemy_test
