#pragma once
// What the application core asks of the area editor. The editor installs its implementation in
// g_pEditorServices; without it the editor is closed and owns no scratch memory.
#include <cstdint>
#include <string>
#include <vector>

// The part of the area being edited that the viewer's exit resolution reads: the field and the two
// dungeons, each dungeon with its room records and whether it is playable (every floor built with
// a start room, every floor but the last with a goal room).
struct EditedRoomRecord {
    int16_t floor = 0;
    int16_t room = 0;
    int16_t cellX = 0;
    int16_t cellZ = 0;
    uint8_t size = 0; // 0, 1 or 2
    uint8_t exits = 0; // 0x01, 0x02, 0x04, 0x08 wall exits, 0x10 stairs up, 0x20 stairs down
    uint8_t targets[4] = { 15, 15, 15, 15 }; // the rooms behind the wall exits 0x01, 0x02, 0x04, 0x08
    uint8_t goalMarker = 0;
};

struct EditedDungeon {
    bool present = false;
    bool hasRoomList = false;
    bool playable = false;
    std::vector<EditedRoomRecord> rooms;
};

// One entry of the edited field's 40 x 40 placement grid: its type, three cell bytes (variant, cell x,
// cell z) and four parameters (x, z, height, scale). A wall (type 4) lists the parts it is built of
// as entries of their own; a ruins field (kind value 1) shows those instead of the wall.
struct EditedFieldEntry {
    uint8_t type = 0;
    uint8_t cells[3] = {};
    float params[4] = {};
    // The level value a chest adds to the area's, and for a type-7 entry the type table's sub-cell
    // value.
    int32_t level = 0;
    int32_t subCell = 0;
    std::vector<EditedFieldEntry> items;
};

// A word of the selected world: its number and its text as the word list holds it.
struct EditedWordView {
    bool exists = false;
    int32_t number = 0;
    std::string text;
};

// The world the editor's area select panel has selected, with the 21-value record the running area
// would describe it by.
struct EditedWorldView {
    bool selected = false;
    int32_t wordIds[3] = { -1, -1, -1 };
    EditedWordView words[3];
    int32_t record[21] = {};
};

struct EditedAreaView {
    bool hasField = false;
    int16_t fieldNumber = -1;
    EditedDungeon dungeons[2];
    // The field's anchored entries, by cell x, then cell z.
    std::vector<EditedFieldEntry> fieldEntries;
    int32_t fieldKind = 0; // the field's type
    int32_t fieldListValue = 0;
    int32_t areaLevel = 0;
    int32_t itemElement = 0; // the world's element for the level item tables
    std::vector<std::string> placedTexts;
    EditedWorldView world;
};

class IEditorServices {
public:
    virtual ~IEditorServices() = default;

    // The editor's 1 MB scratch buffer, made at start-up and freed at shut-down; false when it
    // cannot be allocated.
    virtual bool AllocEditorScratch() = 0;
    virtual void FreeEditorScratch() = 0;

    // The editor's main window exists.
    virtual bool IsEditorOpen() = 0;
    // The editor's viewer request dialog is absent, or present with its flag set.
    virtual bool IsViewerDialogFree() = 0;
    // Closes the viewer request dialog (before a viewer return or entry is posted).
    virtual void CloseViewerDialog() = 0;
    // Clears the editor's viewer request mark.
    virtual void ClearViewerRequestMark() = 0;
    // The editor window's answer to a suspend query (only while the editor is open).
    virtual void EditorQuerySuspend() = 0;
    // The operator chose to quit. While the editor holds unsaved work it asks whether to save it,
    // and its answer goes on with the quit (or stays): true while that question, or another save
    // question of the editor, stands; false when there is nothing to ask.
    virtual bool AskSaveBeforeQuit() = 0;
    // One of the editor's save questions stands (the quit's, the close's, Open's, New's or the save
    // command's), or its save dialog, or the box reporting the save a question or the save command
    // made: the operator answers that first, so no exit window may open or rise over it.
    virtual bool SaveQuestionStands() = 0;
    // While one of those stands it comes back on top of the windows with the keyboard focus, as a
    // click on the editor would bring it (true); false when none stands.
    virtual bool BringBackSaveQuestion() = 0;

    // The editor's area select panel exists: the window manager then holds the interface lock for
    // its whole frame step.
    virtual bool IsAreaSelectPanelOpen() = 0;

    // The editor's selected area, copied for the game thread; the caller holds the interface lock.
    // False when no area is selected.
    virtual bool ReadSelectedArea(EditedAreaView& out) = 0;
    // Both map views draw again (the viewer's marker left them); the caller holds the interface lock.
    virtual void MarkMapViewsForRedraw() = 0;
};

// Installed before the game thread starts and removed after it ended; read from every thread.
inline IEditorServices* g_pEditorServices = nullptr;

