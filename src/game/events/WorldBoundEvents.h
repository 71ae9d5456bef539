#pragma once
// The two groups bound to worlds that carry an event rather than to a date: the tower (worlds whose
// strongest enemy is below level 48) sends the party to the special field 16 and, on the way back,
// puts enemy 117 into the next area; the high field (field worlds of type 5 or 6 at level 48 or
// more) leads the party to field 13 and hands it over to the field flow. Both end the world's event
// for good on their way by clearing its event flag.
#include <cstdint>
#include <vector>

#include "game/events/EventGroup.h"

class CWorldData;
struct DungeonEventObject;

constexpr int32_t kTowerTopLevelLimit = 48;
constexpr int32_t kTowerField = 16;
constexpr int32_t kHighField = 13;
constexpr int32_t kTowerEnemy = 117;
constexpr uint32_t kTowerSpotMark = 1;
constexpr uint32_t kHighFieldSpotMark = 2;

class CTowerEventGrp final : public CEventGrp {
public:
    // The world may be null: the group then keeps no key and no event words.
    explicit CTowerEventGrp(const CWorldData* world);
    const char* Name() const override;
    bool Update(uint32_t code) override;
    int32_t ReplyCode() const override;
    bool Accepts(uint32_t code) override;

    int32_t confirmationSeen = 0;

private:
    bool Step(uint32_t code);
    bool StepConfirmed(uint32_t code);
    bool StepBackInTown(uint32_t code);
    bool StepNextArea(uint32_t code);
    bool StepLeftBehind(uint32_t code);
    void RebuildParamsFromArea();
};

class CHighFieldEventGrp final : public CEventGrp {
public:
    explicit CHighFieldEventGrp(const CWorldData* world);
    const char* Name() const override;
    bool Update(uint32_t code) override;
    int32_t ReplyCode() const override;
    bool Accepts(uint32_t code) override;

private:
    bool Step(uint32_t code);
    bool StepOnSpot(uint32_t code);
    bool StepInField(uint32_t code);
    bool StepHandOver();
};

// Shared by both classes.
// Fills the parameter block from the world (words 0, 8, 10 and 11 by class), sets the world key and
// the parameters-valid flag.
void FillSpecialParams(CEventGrp& group, const CWorldData* world, int32_t number, int32_t stage, int32_t subKindWord);
// The group's world is the area controller's current one.
bool IsCurrentEventWorld(const CEventGrp& group);
// The area controller's area value (kind, number) and a floor and room pair, as triggers hold them.
int32_t CurrentAreaValue();
int32_t CurrentSpotValue();
// A trigger (value -1) for every event spot of the area layout, the last remembered as the group's
// trigger key. Answers the layout index of the first spot with `mark` at the party's floor and room,
// -1 when none.
int32_t MarkEventSpots(CEventGrp& group, uint32_t mark);
// One enemy 117 at every unused tower-marked object of dungeon `dungeon`'s event objects, each
// object marked used; answers the enemies made.
int32_t SpawnTowerEnemies(std::vector<DungeonEventObject>& objects, int32_t dungeon);
