/*
 * Keeps each catalogue entry's variants unique by pattern and ordered by rotation, so that
 * NextVariant can step through the rotations in order and wrap at the end. It also picks a room
 * type label, either from the entry's mark or, when the mark is 0, from the first variant's
 * pattern bits. The labels are fixed arrays handed out by pointer, so callers never own or free
 * them.
 */
#include "area/RoomModelEntry.h"

#include <cstddef>
#include <utility>

namespace {

// Room type labels, code page 932.
const char kStatueRoom[] = "\x90\xCE\x91\x9C\x82\xCC\x95\x94\x89\xAE";          // statue room
const char kWayDown[] = "\x89\xBA\x82\xE8\x8A\x4B\x92\x69";                      // way down
const char kStartingPoint[] = "\x83\x58\x83\x5E\x81\x5B\x83\x67\x92\x6E\x93\x5F"; // starting point
const char kWayUp[] = "\x8F\xE3\x82\xE8\x8A\x4B\x92\x69";                        // way up
const char kDeadEnd[] = "\x8D\x73\x82\xAB\x8E\x7E\x82\xDC\x82\xE8";              // dead end
const char kAisle[] = "\x92\xCA\x98\x48";                                        // aisle
const char kCorner[] = "\x8B\xC8\x82\xAA\x82\xE8\x8A\x70";                       // corner
const char kTJunction[] = "\x54\x8E\x9A\x98\x48";                                // T-junction
const char kCrossing[] = "\x8F\x5C\x8E\x9A\x98\x48";                             // crossing
const char kPond[] = "\x92\x72";                                                 // the pond
const char kNone[] = "\x82\xC8\x82\xB5";                                         // no type

} // namespace

void CRoomModelEntry::AddVariant(uint8_t pattern, float rotation)
{
    // A pattern already present is ignored even when its rotation differs, so the first rotation
    // added for a pattern stays.
    if (FindVariant(pattern, nullptr))
        return;
    variants.push_back({pattern, rotation});
    // This is a pairwise exchange sort: after round i, slot i holds the smallest remaining
    // rotation, so the whole list ends up ascending.
    for (std::size_t i = 0; i < variants.size(); ++i)
        for (std::size_t k = i + 1; k < variants.size(); ++k)
            if (variants[i].rotation > variants[k].rotation)
                std::swap(variants[i], variants[k]);
}

bool CRoomModelEntry::NextVariant(uint8_t* pattern, float* rotation) const
{
    if (variants.empty())
        return false;
    size_t next = 0;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        // Exact float comparison. With rotations 0, 1.57 and 3.14, passing 1.57 gives index 2, and
        // passing 3.14 wraps to index 0.
        if (variants[i].rotation == *rotation) {
            next = i + 1 < variants.size() ? i + 1 : 0;
            break;
        }
    }
    *pattern = variants[next].pattern;
    *rotation = variants[next].rotation;
    return true;
}

bool CRoomModelEntry::HasStartOrGoalVariant(int32_t* index) const
{
    for (std::size_t i = 0; i < variants.size(); ++i) {
        // 0x30 covers both the start (0x10) and goal (0x20) bits, so the first variant with either
        // one is reported.
        if (variants[i].pattern & 0x30) {
            if (index)
                *index = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

bool CRoomModelEntry::FindVariant(uint8_t pattern, int32_t* index) const
{
    for (std::size_t i = 0; i < variants.size(); ++i) {
        if (variants[i].pattern == pattern) {
            if (index)
                *index = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

const char* GetRoomTypeName(const CRoomModelEntry& entry, int32_t dungeonKind)
{
    // Marks 1-4 and 6 give the statue room, 5 the pond, and any other nonzero mark no type; only
    // mark 0 goes on to the pattern.
    if ((entry.mark >= 1 && entry.mark <= 4) || entry.mark == 6)
        return kStatueRoom;
    if (entry.mark == 5)
        return kPond;
    if (entry.mark != 0)
        return kNone;
    // Only the first variant, which has the lowest rotation because of the sort, decides. An entry
    // with no variants counts as pattern 0, finds no exit bits and ends in the default case.
    const uint8_t p = entry.variants.empty() ? 0 : entry.variants.front().pattern;
    // The goal bit is tested before the start bit, so a pattern with both counts as a way down.
    if (p & 0x20)
        return kWayDown;
    // Only dungeon kind 8 labels the start bit differently.
    if (p & 0x10)
        return dungeonKind == 8 ? kStartingPoint : kWayUp;
    // Counts the four exit bits; the bits above them are ignored here.
    int bits = 0;
    for (uint8_t b : {1, 2, 4, 8})
        if (p & b)
            ++bits;
    switch (bits) {
    case 1: return kDeadEnd;
    // Among two-exit patterns, 3 and 12 give an aisle; the other four pairs (5, 6, 9, 10) give a
    // corner.
    case 2: return (p & 15) == 3 || (p & 15) == 12 ? kAisle : kCorner;
    case 3: return kTJunction;
    case 4: return kCrossing;
    default: return kNone;
    }
}
