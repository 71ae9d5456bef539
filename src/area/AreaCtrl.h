#pragma once
// The area controller: the one object that knows which world the party is in and builds the place
// it stands in (a town, the world's field or a numbered stage, or a dungeon). It turns three word ids
// into a world, keeps that world's settings, seeds and dungeon kinds, and drives the area change:
// release, queue the model files, build after loading, spawn the content once the clients are ready.
// Game thread only, but for the published positions, which any thread may read.
#include <cstdint>
#include <mutex>

#include "area/AreaBuilders.h"
#include "area/AreaDefinition.h"
#include "area/WorldSettings.h"

class CWorldData;
class CAreaData;

// Four words written on the game thread and read by others, always whole.
class CPublishedPos {
public:
    AreaPos Get() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_pos;
    }
    void Set(const AreaPos& pos)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_pos = pos;
    }

private:
    mutable std::mutex m_lock;
    AreaPos m_pos;
};

struct WorldRect {
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    bool operator==(const WorldRect&) const = default;
};

constexpr size_t kWordTextSize = 256;

// Bits of the controller's flags byte.
constexpr uint8_t kAreaFlagExperienceToBook = 0x01; // the next town return books the gathered experience
constexpr uint8_t kAreaFlagDataChanged = 0x02;

// Out of a dungeon the party stands this far from the dungeon's entrance (the field's return
// position): towards +z for an entrance of type 6, towards +x for type 10, towards -z for any other.
constexpr float kDungeonExitStep = 900.0f;
constexpr int32_t kEntranceTowardsPlusZ = 6, kEntranceTowardsPlusX = 10;

class CAreaCtrl {
public:
    CAreaCtrl();
    ~CAreaCtrl();
    CAreaCtrl(const CAreaCtrl&) = delete;
    CAreaCtrl& operator=(const CAreaCtrl&) = delete;

    // World selection and definitions.
    // Makes a world current from three word ids and answers its settings. A preview (keep = false)
    // while the party is in a field or dungeon answers the settings and changes nothing.
    WorldSettings SelectWorld(int32_t id1, int32_t id2, int32_t id3, bool keep);
    void EnterWorld(int32_t id1, int32_t id2, int32_t id3);
    void ResetForSession();
    int32_t FindAreaNumber(int32_t id1, int32_t id2, int32_t id3);
    const AreaDefinition* GetAreaDefinition(int32_t number);
    const AreaDefinition* GetCurrentAreaDefinition() { return GetAreaDefinition(m_areaNumber); }
    const AreaDefinition* GetAreaDefinitionForWorld(int32_t id1, int32_t id2, int32_t id3);
    // Whether the three ids name a world the party can be taken to: all three are words of the
    // hosted area, or they key a playable world record of the area, or of the online-event area
    // while an event group is active there.
    bool HasWorld(int32_t id1, int32_t id2, int32_t id3) const;
    bool HasAreaEvent();
    bool HasEventReward(int32_t id1, int32_t id2, int32_t id3);
    void SetDungeonKinds();
    void ChooseRoomSetList();

    // Queries.
    int32_t GetWorldType() const { return m_worldType; }
    int32_t GetSubKind() const { return m_subKind; }
    int32_t GetDungeonKind() const;
    int32_t GetDungeonKindOf(int32_t index) const { return (index >= 0 && index < 3) ? m_dungeonKind[index] : 0; }
    IAreaPlayDungeon* GetCurrentDungeon() const;
    IAreaPlayDungeon* GetDungeon(int32_t index) const { return (index >= 0 && index < 3) ? m_dungeons[index] : nullptr; }
    IAreaTownStage* GetTownStage() const { return m_townStage; }
    IAreaFieldArea* GetFieldArea() const { return m_fieldArea; }
    IAreaStageGimmick* GetStageObject() const { return m_stageObject; }
    int32_t GetAreaNumber() const { return m_areaNumber; }
    bool IsStageShown() const { return m_stageFlag != 0; }
    // ORed into the ground query's terrain hits; no table sets it, so it stays 0 unless set.
    uint32_t GetTerrainAttribute() const { return m_terrainAttribute; }
    void SetTerrainAttribute(uint32_t a) { m_terrainAttribute = a; }
    int32_t GetWorldElement() const;
    int32_t GetAreaFoodType() const;
    int32_t GetFieldMode() const;

    // Setters kept for the field area, the marker stage and the game's placement.
    void SetReturnPosition(const AreaPos& pos);
    void SetFieldSpawnBox(const AreaPos& a, const AreaPos& b);
    void GetFieldSpawnBox(AreaPos& a, AreaPos& b) const;
    void SetStageValue(int32_t v) { m_stageValue = v; }
    int32_t GetStageValue() const { return m_stageValue; }
    void SetMarkerPositionA(const AreaPos& pos) { m_markerA = pos; }
    void SetMarkerPositionB(const AreaPos& pos) { m_markerB = pos; }
    void SetDefinitionVariant(int32_t v) { m_definitionVariant = v; }
    int32_t GetDefinitionVariant() const { return m_definitionVariant; }

    // The area change, in the flow's order.
    void LeaveArea(bool releaseAll);
    void LoadAreaModels(int32_t kind);
    IAreaBuilt* EnterArea(int32_t kind);
    void SetViewCentre(float x, float y);
    AreaPos GetViewCentre() const { return m_viewCentre.Get(); }
    void StartArea();
    void ReleaseStage();
    void HandleExitRequest(const AreaPos& at);
    void LeaveDungeon();
    float GetTerrainHeight(float x, float y) const;
    void RegisterDungeonSpawns();
    // The controller's own step, once a frame from the party step: the field's object pass.
    void Update();
    // In a field that is no stage, once the party plays there (change state 0) and the actors
    // exist: the field's structures forget their states.
    void UpdateFieldObjects();

    // Published positions (any thread).
    AreaPos GetEntryPosition() const { return m_entryPos.Get(); }
    AreaPos GetReturnPosition() const { return m_returnPos.Get(); }
    AreaPos GetStageFieldPosition() const { return m_stageFieldPos.Get(); }
    AreaPos GetFieldStartPosition() const { return m_fieldStartPos.Get(); }
    void SetFieldStartPosition(float x, float y);

    const AreaLocation& GetLocation() const { return m_location; }
    void SetLocation(const AreaLocation& where) { m_location = where; }
    const WorldRect& GetWorldRect() const { return m_worldRect; }
    CWorldData* GetCurrentWorld() const { return m_world; }
    const WorldSettings& GetSettings() const { return *m_settings; }
    int32_t GetWordId(int32_t i) const { return m_wordIds[i]; }
    // The world keys a choice names, before anything is selected from them.
    void SetWorldKeys(int32_t id1, int32_t id2, int32_t id3);
    const char* GetWordText(int32_t i) const { return m_wordText[i]; }
    uint32_t GetSeed(int32_t i) const { return m_seeds[i]; }
    int32_t GetStarted(int32_t i) const { return m_started[i]; }
    int32_t GetFloorCount() const { return m_floorCount; }
    int32_t GetRoomBudget() const { return m_roomBudget; }
    int32_t GetWord131Flag() const { return m_word131; }
    int32_t GetAltRoomSetFlag() const { return m_altRoomSet; }
    int32_t GetTwoDungeonReturnRoom() const { return m_twoDungeonRoom; }
    int32_t GetTwoDungeonReturnFlag() const { return m_twoDungeonFlag; }
    void ClearTwoDungeonReturnFlag() { m_twoDungeonFlag = 0; }
    int32_t GetEnteredKind() const { return m_enteredKind; }
    float GetAreaLevel() const { return m_areaLevel; }
    float GetAreaLevelFactor() const { return m_areaLevelFactor; }
    uint8_t GetTopEnemyLevel() const { return m_topEnemyLevel; }
    const AreaDefinition& GetDefinitionCopy() const { return m_definitionCopy; }

    // Fields the game reads and writes directly.
    int32_t changeState = 1;        // 1 changing, 2 started, 0 playing
    int32_t eventBossMode = -1;
    int32_t bossState = 0;          // 0 no boss battle, 2 a boss battle is being opened
    void* fountainActor = nullptr;
    int32_t dungeonValue = 0;       // the reference time of the dungeon's rankings
    int32_t typeLevel = 0;          // the area level byte of the world type
    float pendingExperience = 0.0f;
    uint8_t flags = 0;              // the kAreaFlag bits
    void* heldObject = nullptr;
    int32_t heldObjectClient = -1;
    int32_t stageMode = 0;
    int32_t entranceType = 0;       // how the party steps out of the dungeon's entrance (above)
    // Where the party enters a field by a special way (x, z, height, heading), used while the flag is 1.
    AreaPos specialEntry;
    int32_t specialEntryFlag = 0;
    uint8_t worldClassByte = 0;

private:
    // What a world selection changes, kept so that a preview can put it back.
    struct SelectionState {
        CWorldData* world;
        WorldSettings settings;
        float areaLevel, areaLevelFactor;
        uint8_t topEnemyLevel;
        int32_t subKind, worldType, areaNumber, word131, floorCount, roomBudget;
        int32_t dungeonKind[3];
        uint32_t seeds[4];
        int32_t wordIds[3];
        uint32_t randomState, randomCalls;
        char wordText[3][kWordTextSize];
        AreaDefinition definitionCopy;
    };
    SelectionState SaveSelection() const;
    void RestoreSelection(const SelectionState& s);
    void ClearWordTexts();
    void CopyWordText(int32_t i, const char* text);
    void DrawSettings(int32_t id1, int32_t id2, int32_t id3);
    void OverlayDefinition(const AreaDefinition& d);
    void ApplyAreaNumber(int32_t id1, int32_t id2, int32_t id3);
    static CWorldData* FindPlayableWorld(int32_t id1, int32_t id2, int32_t id3, CAreaData* area);
    void BuildWorldDefinition();
    void SetAreaLevel();
    IAreaBuilt* EnterTown();
    IAreaBuilt* EnterField();
    IAreaBuilt* EnterFieldStage();
    IAreaBuilt* EnterDungeon();
    void QueueFieldModels();
    void StartDungeon();
    void StartField();
    void FieldExit();
    void DungeonExit(const AreaPos& at);
    void DeleteTownStage();
    void DeleteFieldArea();
    void DeleteDungeon(int32_t index);
    void DeleteAllDungeons();

    AreaLocation m_location;
    CWorldData* m_world = nullptr;
    float m_areaLevel = 0.0f;
    float m_areaLevelFactor = 0.0f;
    uint8_t m_topEnemyLevel = 0;
    char m_wordText[3][kWordTextSize] = {};
    int32_t m_stageValue = 0;
    int32_t m_enteredKind = 0;
    int32_t m_subKind = 0;
    int32_t m_worldType = 0;
    CPublishedPos m_entryPos;
    int32_t m_dungeonKind[3] = {0, 0, 0};
    uint32_t m_seeds[4] = {0, 0, 0, 0};
    int32_t m_started[4] = {0, 0, 0, 0};
    CPublishedPos m_stageFieldPos;
    CPublishedPos m_viewCentre;
    AreaPos m_markerA, m_markerB;
    AreaPos m_spawnBox[2];
    int32_t m_definitionVariant = 2;
    int32_t m_twoDungeonRoom = 0;
    int32_t m_areaNumber = 0;
    int32_t m_stageFlag = 0;
    uint32_t m_terrainAttribute = 0;
    int32_t m_word131 = 0;
    int32_t m_floorCount = 0;
    int32_t m_roomBudget = 0;
    int32_t m_altRoomSet = 0;
    int32_t m_wordIds[3] = {-1, -1, -1};
    WorldSettings* m_settings;
    int32_t m_twoDungeonFlag = 0;
    WorldRect m_worldRect;
    IAreaTownStage* m_townStage = nullptr;
    IAreaFieldArea* m_fieldArea = nullptr;
    IAreaPlayDungeon* m_dungeons[3] = {nullptr, nullptr, nullptr};
    IAreaStageGimmick* m_stageObject = nullptr;
    CPublishedPos m_returnPos;
    CPublishedPos m_fieldStartPos;
    AreaDefinition m_definitionCopy;
};

// The one controller, set by its constructor and cleared by its destructor.
inline CAreaCtrl* g_pAreaCtrl = nullptr;

// At program end: releases everything the controller built, when it exists.
void ShutdownAreaCtrl();

// The ground height of towns and dungeons.
float GetFlatGroundHeight(const AreaPos& pos);
