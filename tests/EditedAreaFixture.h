#pragma once
// The editor's side as the viewer's preview reads it: a test editor service handing out one edited
// area fixed by the test, and a builder for that area's room records.
#include <initializer_list>
#include <utility>

#include "app/services/EditorServices.h"
#include "support/seams/EditorServicesBase.h"

// Open, its viewer dialog free; with `selected` false it reports no selected area.
class TestAreaEditor : public EditorServicesBase {
public:
    bool AllocEditorScratch() override { return true; }
    void FreeEditorScratch() override { }
    bool IsEditorOpen() override { return open; }
    bool IsViewerDialogFree() override { return true; }
    void CloseViewerDialog() override { }
    void ClearViewerRequestMark() override { }
    bool ReadSelectedArea(EditedAreaView& out) override
    {
        if (!selected)
            return false;
        out = area;
        return true;
    }

    bool open = true;
    bool selected = true;
    EditedAreaView area;
};

// Room `room` of floor `floor` at cell (x, z); `targets` pairs a wall exit's index with the room
// behind it.
inline EditedRoomRecord EditedRoom(int16_t floor, int16_t room, int16_t x, int16_t z, uint8_t size, uint8_t exits,
    std::initializer_list<std::pair<int, uint8_t>> targets = {}, uint8_t marker = 0)
{
    EditedRoomRecord record;
    record.floor = floor;
    record.room = room;
    record.cellX = x;
    record.cellZ = z;
    record.size = size;
    record.exits = exits;
    for (const auto& [index, target] : targets)
        record.targets[index] = target;
    record.goalMarker = marker;
    return record;
}
