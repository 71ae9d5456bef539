#pragma once
// A growable table of pointer/value pairs with 16-bit indices: each pointer is entered once and
// keeps the index (and value) it was first given.
#include <cstdint>
#include <memory>

class CPointerTable {
public:
    static constexpr uint16_t kDefaultCapacity = 64;
    // What FindOrAdd answers when the table cannot grow any more: the capacity is a 16-bit count,
    // so it stops at 32,768 items by doubling (or at the capacity given to Reset when doubling that
    // would not fit in 16 bits). Never a valid index.
    static constexpr uint16_t kFull = 0xFFFF;

    CPointerTable();
    ~CPointerTable();
    CPointerTable(const CPointerTable&) = delete;
    CPointerTable& operator=(const CPointerTable&) = delete;

    // Empties the table with room for `capacity` items (its low 16 bits; 0 means 64).
    void Reset(uint32_t capacity);
    // The index of the first item with `pointer`, or the index of a new item (pointer, value);
    // kFull when the table is full and may not grow.
    uint16_t FindOrAdd(void* pointer, uint16_t value);

    uint16_t Count() const { return m_count; }
    uint16_t Capacity() const { return m_capacity; }
    void* PointerAt(uint16_t index) const { return m_items[index].pointer; }
    uint16_t ValueAt(uint16_t index) const { return m_items[index].value; }

private:
    struct Item {
        void* pointer;
        uint16_t value;
    };

    std::unique_ptr<Item[]> m_items;
    uint16_t m_count = 0;
    uint16_t m_capacity = 0;
};
