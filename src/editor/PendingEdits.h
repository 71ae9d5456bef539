#pragma once
// The map views' pending edits (the field view's held object, a floor view's lifted room) stand
// in the area for as long as one of these lives: while the palette judges its buttons, while the
// editor compares or writes the area. They go back out unchanged when it ends.
#include "area/DungeonFloor.h"
#include "area/DungeonRoom.h"
#include "area/FieldLayout.h"

class CHeldObjectEntered {
public:
    CHeldObjectEntered(CFieldLayout* field, CFieldObject* object)
        : m_field(field), m_object(field != nullptr ? object : nullptr)
    {
        if (m_object != nullptr)
            m_field->PlaceObject(m_object);
    }
    ~CHeldObjectEntered()
    {
        if (m_object != nullptr)
            m_field->UnlinkObject(m_object);
    }
    CHeldObjectEntered(const CHeldObjectEntered&) = delete;
    CHeldObjectEntered& operator=(const CHeldObjectEntered&) = delete;

private:
    CFieldLayout* m_field;
    CFieldObject* m_object;
};

// The room keeps its own floor and grid links afterwards, whichever floor it stood on.
class CLiftedRoomEntered {
public:
    CLiftedRoomEntered(CDungeonFloor* floor, CDungeonRoom* room) : m_floor(floor), m_room(room)
    {
        if (m_room == nullptr || m_floor == nullptr)
            return;
        m_oldFloor = m_room->floor;
        m_oldGrid = m_room->grid;
        m_entered = m_floor->AddRoom(m_room, true);
        if (!m_entered)
            Restore();
    }
    ~CLiftedRoomEntered()
    {
        if (!m_entered)
            return;
        m_floor->RemoveRoom(m_room);
        Restore();
    }
    CLiftedRoomEntered(const CLiftedRoomEntered&) = delete;
    CLiftedRoomEntered& operator=(const CLiftedRoomEntered&) = delete;

    // False when there was a room and its floor was full.
    bool Entered() const { return m_room == nullptr || m_entered; }

private:
    void Restore()
    {
        m_room->floor = m_oldFloor;
        m_room->grid = m_oldGrid;
    }
    CDungeonFloor* m_floor;
    CDungeonRoom* m_room;
    CDungeonFloor* m_oldFloor = nullptr;
    CDungeonGrid* m_oldGrid = nullptr;
    bool m_entered = false;
};
