#pragma once
// The editor's catalogue entry of one room model: the patterns it can stand for, each with its
// rotation, kept sorted by rotation so that the editor can turn a room step by step.
#include <cstdint>
#include <vector>

class CRoomModelEntry {
public:
    struct Variant {
        uint8_t pattern;   // exit bits, 0x10 start, 0x20 goal
        float rotation;
    };

    CRoomModelEntry(const char* modelName, uint8_t size, uint8_t roomMark)
        : name(modelName), sizeClass(size), mark(roomMark)
    {
    }
    virtual ~CRoomModelEntry() = default;

    // Adds a pattern not yet present and keeps the variants sorted by rotation.
    void AddVariant(uint8_t pattern, float rotation);
    // The variant after the first one with exactly this rotation (the first when it was the last or
    // none matched); false when the entry has no variants.
    bool NextVariant(uint8_t* pattern, float* rotation) const;
    bool HasStartOrGoalVariant(int32_t* index) const;
    bool FindVariant(uint8_t pattern, int32_t* index) const;

    const char* name;
    std::vector<Variant> variants;
    uint8_t sizeClass;
    uint8_t mark;
};

// The room type label of a catalogue entry (code page 932 text).
const char* GetRoomTypeName(const CRoomModelEntry& entry, int32_t dungeonKind);
