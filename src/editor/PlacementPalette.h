#pragma once
// The editor panel from which the operator picks what to place: in field mode an object type of the
// selected world's field (five of six category tabs of icon buttons), in a dungeon mode a room model
// of that dungeon's catalogue (size tabs of rendered room icons). The mode tabs switch the map view
// on top; a pick arms the place tool of the matching view.
#include "editor/RoomCatalogue.h"
#include "ui/window/WindowBase.h"

#include <cstdint>
#include <utility>
#include <vector>

class CFieldLayout;
class CImageButtonGroup;
class CImageToggleButton;
class CTabButton;
class CTabControl;
class CTexture;
class CWorldData;

// What a field entry button places; the field-map view makes its new object from these.
struct PaletteEntry {
    int32_t type = 0;
    int32_t variant = 0;
    int32_t flags = 0;
    int32_t width = 1;
    int32_t depth = 1;
};

enum FieldCategory : int32_t {
    FIELD_CATEGORY_SPAWN = 0,
    FIELD_CATEGORY_TYPE1 = 1,
    FIELD_CATEGORY_SUB = 2,
    FIELD_CATEGORY_BASE = 3,
    FIELD_CATEGORY_TREES = 4,
    FIELD_CATEGORY_TREE_GROUPS = 5,
    FIELD_CATEGORY_COUNT = 6,
};

// The field entries of a field type in entry order: the spawn point, then one per part record of
// object types 1, 2, 3 and (not on type 1) 4, then on type 1 one per tree template.
std::vector<PaletteEntry> BuildFieldEntries(int32_t fieldType);
// The category whose buttons show an entry (0-5).
int32_t FieldEntryCategory(const PaletteEntry& entry, int32_t fieldType);
// Whether one more of the entry fits on the field by the editor's limits.
bool IsFieldEntryEnabled(const PaletteEntry& entry, const CFieldLayout& field, int32_t fieldType);

class CPlacementPalette : public CPanelWindow {
public:
    static constexpr int32_t kIconButtons = 12;
    static constexpr int32_t kTreeGroupButtons = 9;
    static constexpr int32_t kRoomButtons = 48;
    static constexpr int32_t kDungeons = 2;

    CPlacementPalette();
    ~CPlacementPalette() override;
    void Open() override;
    void Draw() override;
    void OnControl(CControl* control) override;
    void OnRButtonDown(float x, float y) override;

    void RebuildEntries();
    void UpdateEnabledStates();
    void SetWorldTabs(CWorldData* world);
    void ClearFieldSelection();
    // Back to category 0 and the first size tab of both dungeons (a world was selected).
    void ResetTabs();
    // Without a selected world only the mode tabs stay shown: no mode's controls, no entries.
    void ShowWithoutWorld() { ShowMode(-1); }

    // Dungeon modes.
    void BuildRoomCatalogue();
    void ClearRoomCatalogue();
    CCatalogueEntry* FindCatalogueEntry(const char* name, uint8_t pattern) const;
    CCatalogueEntry* GetPickedRoomEntry() const;
    void ClearRoomSelection();
    void RenderRoomIconsIfDirty();
    // The icons of one list into its texture; false when a lock failed.
    bool RenderRoomIcons(CTexture* texture, const std::vector<CCatalogueEntry*>& list);

    // Field mode.
    int32_t iconsDirty = 0;
    CTabControl* modeTabControl = nullptr;
    CTabButton* modeTabs[3] = {};
    CTabControl* categoryTabControl = nullptr;
    CTabButton* categoryTabs[FIELD_CATEGORY_COUNT] = {};
    std::vector<CControl*> fieldControls;
    CImageButtonGroup* fieldGroup = nullptr;
    CImageToggleButton* spawnPointButton = nullptr;
    CImageToggleButton* iconButtons[4][kIconButtons] = {};
    CImageToggleButton* treeGroupButtons[kTreeGroupButtons] = {};
    int8_t selectedEntry = -1;
    uint8_t category = 0;
    std::vector<PaletteEntry> entries;
    // The entry index of each field button (its value word); -1 for a button without an entry.
    std::vector<std::pair<CImageToggleButton*, int32_t>> fieldButtonEntries;

    // One dungeon mode's controls and catalogue.
    struct DungeonSide {
        std::vector<CControl*> controls;
        CRoomCatalogue catalogue;
        CTabControl* sizeTabControl = nullptr;
        CTabButton* sizeTabs[ROOM_LIST_COUNT] = {};
        CImageButtonGroup* roomGroup = nullptr;
        CImageToggleButton* roomButtons[ROOM_LIST_COUNT][kRoomButtons] = {};
        // The entry each room button stands for (its value word); may be stale on hidden buttons.
        CCatalogueEntry* roomEntries[ROOM_LIST_COUNT][kRoomButtons] = {};
        uint8_t sizeTab = 0;
        CTexture* iconTextures[ROOM_LIST_COUNT] = {};
        bool hasLayout = false;
        // The dungeon kind the catalogue was built for; -1 while it is empty.
        int32_t builtKind = -1;
    };
    DungeonSide dungeons[kDungeons];

private:
    static void RunningPhase(CWindowBase* window);
    void CreateFieldControls();
    void CreateDungeonControls(int32_t d);
    void RebuildFieldEntries();
    void RebuildRoomButtons(int32_t d);
    void UpdateFieldEnabled();
    void UpdateRoomEnabled(int32_t d);
    void OnRoomControl(CControl* control);
    void ClearDungeonCatalogue(int32_t d, bool tellViews);
    void ShowMode(int32_t mode);
    void Restack(int32_t mode);
    bool EditLocked() const;
};

extern CPlacementPalette* g_pPlacementPalette;
CPlacementPalette* CreatePlacementPalette(CWindowBase* owner);
// The room icons of the palette, when it exists and they must be rendered again (the main menu's
// off-screen pass).
void RenderPlacementPaletteIcons();
