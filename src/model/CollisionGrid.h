#pragma once
// A coarse grid over the ground plane that lists every registered collision mesh in the cells its
// bounds cover, so that a query visits only the meshes near it. The meshes come out in registration
// order, exactly as a walk of the whole list would meet them, so results and ties do not change.
// Game thread only, like the list.
#include <cstdint>
#include <vector>

#include "model/CollisionMesh.h"

namespace collision_grid {

// Keeps the grid in step with the list: a mesh enters when it is registered, moves when its
// transform changes while registered, and leaves when it is unregistered.
void Insert(CCollisionMesh* mesh);
void Update(CCollisionMesh* mesh);
void Remove(CCollisionMesh* mesh);

// Calls fn(mesh) for every registered mesh that may touch the world-space box, in registration
// order; a box the grid cannot narrow walks the whole list. fn must not register, move or
// unregister a mesh.
template <class Fn>
void ForEachNear(float x0, float y0, float x1, float y1, Fn&& fn);

// The candidates of a box in registration order, valid until the grid changes or another box is
// asked for; null when the whole list must be walked.
const std::vector<CCollisionMesh*>* Near(float x0, float y0, float x1, float y1);
// The candidates copied out; false when the whole list must be walked or they do not fit.
bool Gather(float x0, float y0, float x1, float y1, CCollisionMesh** out, uint32_t capacity, uint32_t* count);

constexpr uint32_t kMaxCandidates = 256;

template <class Fn>
void ForEachNear(float x0, float y0, float x1, float y1, Fn&& fn)
{
    const std::vector<CCollisionMesh*>* found = Near(x0, y0, x1, y1);
    if (!found) {
        for (CCollisionMesh* m = CCollisionMesh::ListHead(); m; m = m->next)
            fn(*m);
        return;
    }
    for (CCollisionMesh* m : *found)
        fn(*m);
}

} // namespace collision_grid
