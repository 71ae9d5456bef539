#pragma once
// The model files the area controller queues for an area, by town, dungeon kind, world type, last
// town and area number, and the pack type each list loads from.
#include <cstdint>

constexpr int32_t kCommonModelType = 0;
constexpr int32_t kTownModelType = 15;
constexpr int32_t kFieldModelType = 16;
constexpr int32_t kDungeonModelType = 17;
constexpr int32_t kStageModelType = 18;

// Always queued first.
constexpr const char* kCommonAreaModel = "xallow0.qms";
// The extras of towns 0 and 1, 3, 4, and of every stage.
constexpr const char* kTownWaterModel = "WAT1.QMS";
constexpr const char* kTownExtraModel = "town_z.QMS";
// The field effects of dungeon kinds 8 and 9, and the air of world types 0-3.
constexpr const char* kDungeonEffectModel = "field_eff.QMS";
constexpr const char* kFieldAirModel = "sfzair1.QMS";

struct RoomSetRow {
    const char* file;
    const char* prefix;
};

// Null for a number outside its table.
const char* GetTownModel(int32_t town, bool alternative);
const RoomSetRow* GetRoomSetRow(int32_t dungeonKind, bool alternative);
const char* GetSkySetModel(int32_t worldType, bool second);
const char* GetFieldOverlayModel(int32_t lastTown);
const char* GetStageModel(int32_t areaNumber);
