#pragma once
// The registered colliders of the model library, in registration order.
#include <vector>

class CCollider;

namespace collider_list {
// Every registered collider in list order.
const std::vector<CCollider*>& Order();
} // namespace collider_list
