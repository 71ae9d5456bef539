#pragma once
// The registration lists of the collision meshes and the colliders: singly linked through the
// members' own `next` pointers, appended at the tail, so queries walk them in registration order
// without allocating.
#include <cstdint>

template <class T>
struct IntrusiveList {
    T* head = nullptr;
    T* tail = nullptr;
    uint32_t count = 0;

    void Append(T* node)
    {
        node->next = nullptr;
        (tail ? tail->next : head) = node;
        tail = node;
        ++count;
    }

    void Remove(T* node)
    {
        T* prev = nullptr;
        for (T* n = head; n; prev = n, n = n->next) {
            if (n != node)
                continue;
            (prev ? prev->next : head) = node->next;
            if (tail == node)
                tail = prev;
            --count;
            break;
        }
        node->next = nullptr;
    }
};
