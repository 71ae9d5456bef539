#pragma once
// Transform nodes with parent links. World matrices and world alphas are rebuilt lazily: a node is
// marked stale when its own transform or alpha changes, and a query rebuilds from the topmost stale
// ancestor down. Matrices use row vectors (translation in the fourth row; A * B applies A first).
#include <cstdint>

#include "platform/Math3d.h"

class CSceneNode {
public:
    enum : uint8_t { kTakesParentAlpha = 1, kAlphaStale = 4 };
    static constexpr int kMaxMatrixChain = 63;
    static constexpr int kMaxAlphaChain = 80;

    CSceneNode();
    virtual ~CSceneNode() = default;
    CSceneNode(const CSceneNode&) = delete;
    CSceneNode& operator=(const CSceneNode&) = delete;

    // local = S(s) * Rz(z) * Ry(y) * Rx(x), fourth row t.
    void SetTransformScaled(const plat::Vec3& t, const plat::Vec3& angles, const plat::Vec3& s);
    // local = Rz(z) * Ry(y) * Rx(x) without translation.
    void SetRotationZYX(const plat::Vec3& angles);
    // local = Rx(x) * Ry(y) * Rz(z), fourth row t.
    void SetTransformXYZ(const plat::Vec3& t, const plat::Vec3& angles);
    // local = Rz(z) * Ry(y) * Rx(x), fourth row t.
    void SetTransformZYX(const plat::Vec3& t, const plat::Vec3& angles);
    void SetLocalMatrix(const plat::Mat4& m)
    {
        local = m;
        dirty = 1;
    }
    // Local alpha; the world alpha follows at once unless the node takes its parent's alpha, in
    // which case it is marked for recomputation.
    void SetLocalAlpha(float a);

    const plat::Mat4& UpdateWorldMatrix();
    float ComputeWorldAlpha();
    // True when this node or an ancestor has a stale world matrix.
    bool ChainDirty() const;

    plat::Mat4 world;
    plat::Mat4 local;
    CSceneNode* parent = nullptr;
    float worldAlpha = 1.0f;
    float localAlpha = 1.0f;
    uint8_t flags = 0;
    uint8_t dirty = 1;
    uint16_t kind = 0;  // the chunk type of the object the node stands for; 0 for a bare node
};

// Rz(z) * Ry(y) * Rx(x) and Rx(x) * Ry(y) * Rz(z) as plain products (radians).
plat::Mat4 RotationProductZYX(float x, float y, float z);
plat::Mat4 RotationProductXYZ(float x, float y, float z);
