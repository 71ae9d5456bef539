#pragma once
// What generating a world asks of the record that holds it: the words its three ids name and the
// level the area has reached on each field type. The area record answers; a world made without one
// takes no word overrides and level 1.
#include <cstdint>

struct AreaWord;

class IWorldSource {
public:
    virtual ~IWorldSource() = default;

    // The word of list 0-2 with that id; null when the list holds none.
    virtual const AreaWord* FindWorldWord(int32_t list, int32_t id) const = 0;
    // The area's level for a field type; 1 for a value that is no field type.
    virtual uint8_t LevelOf(int32_t fieldType) const = 0;
};
