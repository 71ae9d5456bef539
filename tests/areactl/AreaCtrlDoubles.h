/*
 * Stands in for the two seams that the area controller calls. FakeGame records each move request
 * as text and updates its PartyLocation in place, after first saving the previous values. It then
 * pushes the new location into g_pAreaCtrl, so the controller reads back the move it asked for.
 * RecordingBuilders hands every object it makes a reference to its own Log and Lives. Each call
 * and each destructor therefore appends to one shared log in order, and Take drains that log per
 * change. Lives tracks each object's address from construction to destruction, so that leaks and
 * repeated deletions show up as counts.
 */
#pragma once
// Doubles for the area controller's two seams: a game whose area mode controller keeps the party's
// location as the game does, and builders that log every call, note the area generator's state at
// each build and answer scripted heights, positions and exit results.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "area/ActorSpawnRecord.h"
#include "area/AreaBuilders.h"
#include "area/AreaCtrl.h"
#include "area/AreaDefinition.h"
#include "area/AreaGameServices.h"
#include "area/AreaRandom.h"
#include "support/seams/AreaGameServicesBase.h"

namespace areactl_test {

using Log = std::vector<std::string>;

// Renders a location as (kind,number,floor,room), the form that both the build log lines and the
// tests' Where() expect.
inline std::string Loc(const AreaLocation& l)
{
    return "(" + std::to_string(l.kind) + "," + std::to_string(l.number) + "," + std::to_string(l.floor) + "," +
           std::to_string(l.room) + ")";
}

// All the state is public so that tests can script answers and inspect what was recorded.
class FakeGame : public AreaGameServicesBase {
public:
    PartyLocation party;
    Log moves;
    std::vector<std::pair<int32_t, int32_t>> pendingMessages;
    std::vector<int32_t> createdGroups;
    // FindEventParamsAt looks up the (a,b,c) triple here, while FindEventParamsByCodeHere returns
    // paramsHere whatever the code.
    std::map<std::tuple<int32_t, int32_t, int32_t>, AreaDefinition> paramsAt;
    const AreaDefinition* paramsHere = nullptr;
    bool groupAnswers = false;
    uint8_t alternativeTown = 0;
    int32_t announcementClears = 0;
    int32_t newAreaFlags = 0;
    bool actorManager = true;
    int32_t circles = 3;
    std::vector<const AreaDefinition*> topLevelQueries;

    PartyLocation GetPartyLocation() override { return party; }

    // A value of -2 or lower keeps the current field, and -1 is stored like any other number. For
    // example, ChangeArea(1,-2,0,-1,-1,-1) keeps the town, sets field 0 and clears dungeon, floor
    // and room to -1.
    void ChangeArea(int32_t kind, int32_t town, int32_t field, int32_t dungeon, int32_t floor, int32_t room) override
    {
        moves.push_back("ChangeArea(" + std::to_string(kind) + "," + std::to_string(town) + "," +
                        std::to_string(field) + "," + std::to_string(dungeon) + "," + std::to_string(floor) + "," +
                        std::to_string(room) + ")");
        // The previous values are copied before any store, so IsKindUnchanged and
        // IsDungeonUnchanged compare against the place before this call.
        PartyLocation& p = party;
        p.prevKind = p.kind;
        p.prevLastTown = p.lastTown;
        p.prevTown = p.town;
        p.prevField = p.field;
        p.prevDungeon = p.dungeon;
        p.prevFloor = p.floor;
        p.prevRoom = p.room;
        // Only kind, town, field or dungeon count as a change of place; a floor or room move
        // leaves changeState as it was.
        bool placeChanged = false;
        auto store = [&](int32_t& to, int32_t v, bool place) {
            if (v >= -1) {
                to = v;
                placeChanged = placeChanged || place;
            }
        };
        store(p.kind, kind, true);
        store(p.town, town, true);
        store(p.field, field, true);
        store(p.dungeon, dungeon, true);
        store(p.floor, floor, false);
        store(p.room, room, false);
        // lastTown follows the town only while the party is in a town with a real number.
        if (p.kind == 0 && p.town >= 0)
            p.lastTown = p.town;
        // Without a controller, only the party is updated.
        if (g_pAreaCtrl) {
            if (placeChanged)
                g_pAreaCtrl->changeState = 1;
            // The location number is the town, field or dungeon, chosen by kind, and each part is
            // narrowed to int16_t.
            const int32_t number = p.kind == 0 ? p.town : (p.kind == 1 ? p.field : p.dungeon);
            g_pAreaCtrl->SetLocation({int16_t(p.kind), int16_t(number), int16_t(p.floor), int16_t(p.room)});
        }
    }
    // A dungeon starts at floor 0, room 0. A kind other than 0, 1 or 2 records no move at all.
    void ChangeAreaByKind(int32_t kind, int32_t id) override
    {
        if (kind == 0)
            ChangeArea(0, id, -1, -1, -1, -1);
        else if (kind == 1)
            ChangeArea(1, -2, id, -1, -1, -1);
        else if (kind == 2)
            ChangeArea(2, -2, -2, id, 0, 0);
    }
    bool IsKindUnchanged() override { return party.kind == party.prevKind; }
    bool IsDungeonUnchanged() override { return party.dungeon == party.prevDungeon; }
    uint8_t GetAlternativeTownByte() override { return alternativeTown; }
    void SetPendingMessage(int32_t family, int32_t code) override { pendingMessages.emplace_back(family, code); }
    void CreateEventGroups(int32_t code) override { createdGroups.push_back(code); }
    const AreaDefinition* FindEventParamsAt(int32_t a, int32_t b, int32_t c) override
    {
        auto it = paramsAt.find({a, b, c});
        return it == paramsAt.end() ? nullptr : &it->second;
    }
    const AreaDefinition* FindEventParamsByCodeHere(int32_t) override { return paramsHere; }
    void SelectEventGroupAt(int32_t, int32_t, int32_t) override {}
    bool UpdateEventGroups(int32_t) override { return groupAnswers; }
    void ClearGameCtrlAnnouncements() override { ++announcementClears; }
    void SetNewAreaFlag() override { ++newAreaFlags; }
    bool HasActorManager() override { return actorManager; }
    int32_t GetMagicCircleCount() override { return circles; }
    // Returns 40 when given a definition and 20 for null, so a test can tell from the result which
    // was passed.
    int32_t GetAreaTopEnemyLevel(const AreaDefinition* d) override
    {
        topLevelQueries.push_back(d);
        return d ? 40 : 20;
    }
    // Records the spawn and returns no actor.
    CActor* SpawnFromRecord(const ActorSpawnRecord& record) override
    {
        spawned.push_back(record);
        return nullptr;
    }
    bool HasGameCtrlTask() override { return gameCtrlTask; }
    // A null text is stored as an empty string.
    void AddAnnouncement(const AnnouncementKey& key, const char* text) override
    {
        announcements.emplace_back(key, text ? text : "");
    }

    // The weather particle draws 7 times (kinds 0 and 2) or 8 times (kind 1) while it is placed.
    void PlaceAndDropWeatherParticle(int32_t kind) override
    {
        // Any kind other than 1 or 2 is counted in slot 0 and draws 7 times, like kind 0.
        ++particles[kind == 1 ? 1 : (kind == 2 ? 2 : 0)];
        for (int32_t i = 0; i < (kind == 1 ? 8 : 7); ++i)
            AreaRandom(1000);
    }
    void SetPortalEnemyChoices(CActor* portal, const uint8_t* choices, int32_t count) override
    {
        // Copies exactly count choices from the buffer.
        portalChoices.emplace_back(portal, std::vector<int32_t>(choices, choices + count));
    }

    int32_t particles[3] = {0, 0, 0};
    std::vector<std::pair<CActor*, std::vector<int32_t>>> portalChoices;
    std::vector<ActorSpawnRecord> spawned;
    bool gameCtrlTask = false;
    std::vector<std::pair<AnnouncementKey, std::string>> announcements;
};

// The objects alive, so that a second deletion or a leak shows.
struct Lives {
    // Addresses of objects built and not yet destroyed. made counts builder calls that returned an
    // object, and deleted counts destructor runs.
    std::set<const void*> alive;
    int32_t made = 0;
    int32_t deleted = 0;
};

// Registers itself in Lives on construction. Its destructor logs "delete town N" and expects erase
// to remove exactly one entry, which fails for an address that is no longer in the set.
class RecordingTown : public IAreaTownStage {
public:
    RecordingTown(Log& log, Lives& lives, int32_t town) : m_log(log), m_lives(lives), m_town(town)
    {
        m_lives.alive.insert(this);
    }
    ~RecordingTown() override
    {
        EXPECT_EQ(m_lives.alive.erase(this), 1u) << "town stage deleted twice";
        ++m_lives.deleted;
        m_log.push_back("delete town " + std::to_string(m_town));
    }

private:
    Log& m_log;
    Lives& m_lives;
    int32_t m_town;
};

// Keeps the same lifetime bookkeeping as the town. Each switch state change is logged so that
// tests can follow a stage's room alternation.
class RecordingStage : public IAreaStageGimmick {
public:
    RecordingStage(Log& log, Lives& lives, int32_t number) : m_log(log), m_lives(lives), m_number(number)
    {
        m_lives.alive.insert(this);
    }
    ~RecordingStage() override
    {
        EXPECT_EQ(m_lives.alive.erase(this), 1u) << "stage deleted twice";
        ++m_lives.deleted;
        m_log.push_back("delete stage " + std::to_string(m_number));
    }
    void SetSwitchState(int32_t state) override { m_log.push_back("stage state " + std::to_string(state)); }

private:
    Log& m_log;
    Lives& m_lives;
    int32_t m_number;
};

// Logs each call in the order the controller makes it; the destructor logs "delete field".
class RecordingField : public IAreaFieldArea {
public:
    RecordingField(Log& log, Lives& lives) : m_log(log), m_lives(lives) { m_lives.alive.insert(this); }
    ~RecordingField() override
    {
        EXPECT_EQ(m_lives.alive.erase(this), 1u) << "field deleted twice";
        ++m_lives.deleted;
        m_log.push_back("delete field");
    }
    void SetTerrainSelector(int32_t s) override { m_log.push_back("field selector " + std::to_string(s)); }
    void Build() override
    {
        // The generator state is logged before the draw, so a rebuild that prints the same seed
        // shows the controller reseeded it.
        m_log.push_back("field build seed " + std::to_string(GetAreaRandomState()));
        AreaRandom(100);  // a build draws from the area generator
    }
    void PopulateFromWorld(CWorldData*) override { m_log.push_back("field populate world"); }
    void PopulateDefault() override { m_log.push_back("field populate default"); }
    void SpawnFountainAndFood() override { m_log.push_back("field fountain"); }
    void SpawnLayoutPortals(CFieldLayout*) override { m_log.push_back("field layout portals"); }
    void SpawnDefaultPortals() override { m_log.push_back("field default portals"); }
    void SpawnEntrancesAndSymbols() override { m_log.push_back("field entrances"); }
    // A plain plane, for example (1,1) gives 3.5, so any height taken from a field can be told
    // apart from the 0 returned when no field exists.
    float GetHeight(float x, float y) override { return x + 2.0f * y + 0.5f; }
    void ResetObjectStates() override { m_log.push_back("field reset objects"); }
    FieldPlacementList GetPlacementList() const override { return {}; }
    void SetViewCentre(float x, float y) override
    {
        m_log.push_back("field view " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }

private:
    Log& m_log;
    Lives& m_lives;
};

// Its public fields script the answers to floor changes and client rows, and the last entry and
// position passed in are kept for checking.
class RecordingDungeon : public IAreaPlayDungeon {
public:
    RecordingDungeon(Log& log, Lives& lives, int32_t index) : m_log(log), m_lives(lives), m_index(index)
    {
        m_lives.alive.insert(this);
    }
    ~RecordingDungeon() override
    {
        EXPECT_EQ(m_lives.alive.erase(this), 1u) << "dungeon deleted twice";
        ++m_lives.deleted;
        m_log.push_back(Name() + " delete");
    }
    std::string Name() const { return "dungeon " + std::to_string(m_index); }
    void Build() override
    {
        // Logs the seed first, then draws 5 times, so the generator moves on just as a real build
        // would.
        m_log.push_back(Name() + " build seed " + std::to_string(GetAreaRandomState()));
        for (int i = 0; i < 5; ++i)
            AreaRandom(1000);
    }
    // The entry x depends on the index: dungeon 0 gives (100,200,0,1) and dungeon 1 gives
    // (200,200,0,1).
    AreaPos GetEntryPosition() override { return {{100.0f * float(m_index + 1), 200.0f, 0.0f, 1.0f}}; }
    // The floor number is added to y, so floor 0 gives (7000,8000,0,3); the goal room is 10 plus
    // the floor.
    AreaPos GetGoalPosition(int32_t floor) override { return {{7000.0f, 8000.0f + float(floor), 0.0f, 3.0f}}; }
    int32_t GetGoalRoom(int32_t floor) override { return 10 + floor; }
    void ReleaseAllRooms() override
    {
        m_log.push_back(Name() + " release rooms");
        AreaRandom(7);  // showing rooms again draws; the controller must restore the state
    }
    void ShowFloorAtRoom(int32_t floor, int32_t room) override
    {
        m_log.push_back(Name() + " show " + std::to_string(floor) + "/" + std::to_string(room));
        // Draws like ReleaseAllRooms, so a restored state proves that both draws were undone.
        AreaRandom(7);
    }
    // Lowers the public floor field and returns the new value, so a test sets floor beforehand to
    // choose where the move up lands.
    int32_t StepFloorUp() override { return --floor; }
    // Returns the scripted exits in order, and -100 once the queue is empty; the entry and
    // position passed in are kept for checking.
    int32_t GetFloorChange(const AreaPos& entry, const AreaPos& at) override
    {
        lastEntry = entry;
        lastAt = at;
        if (exits.empty())
            return -100;
        const int32_t r = exits.front();
        exits.pop_front();
        return r;
    }
    void SpawnWorldObjects() override { m_log.push_back(Name() + " world objects"); }
    void SpawnWorldCircles() override { m_log.push_back(Name() + " world circles"); }
    void SpawnWorldIdol() override { m_log.push_back(Name() + " world idol"); }
    void SpawnChests() override { m_log.push_back(Name() + " chests"); }
    void SpawnMagicCircles() override { m_log.push_back(Name() + " circles"); }
    void SpawnIdols() override { m_log.push_back(Name() + " idols"); }
    int32_t ComputeDungeonValue() override { return 500 + m_index; }
    void SpawnWorldBreakables(CWorldData*) override { m_log.push_back(Name() + " world breakables"); }
    void PlaceRoomBreakables() override { m_log.push_back(Name() + " breakables"); }
    DungeonFloorRecords GetFloorRecords() const override { return {}; }
    std::vector<DungeonEventObject>* EventObjects() override { return nullptr; }
    bool GetClientRows(const DungeonRoomSpawnRow** r, int32_t* rc, const DungeonObjectSpawnRow** o,
                       int32_t* oc) override
    {
        // Without rows, the output pointers and counts are left untouched. Otherwise they point
        // into the vectors and stay valid only while those are not resized.
        if (!hasRows)
            return false;
        *r = roomRows.data();
        *rc = int32_t(roomRows.size());
        *o = objectRows.data();
        *oc = int32_t(objectRows.size());
        return true;
    }

    std::deque<int32_t> exits;
    int32_t floor = 0;
    AreaPos lastEntry, lastAt;
    bool hasRows = false;
    std::vector<DungeonRoomSpawnRow> roomRows;
    std::vector<DungeonObjectSpawnRow> objectRows;

private:
    Log& m_log;
    Lives& m_lives;
    int32_t m_index;
};

// Records slot requests as text. Position lines print the heading to four decimals and the
// coordinates rounded to whole numbers.
class RecordingSlots : public IAreaSpawnSlots {
public:
    Log calls;
    void AddObjectSlot(int32_t floor, int32_t room, int32_t role) override
    {
        calls.push_back("object " + std::to_string(floor) + "/" + std::to_string(room) + " role " +
                        std::to_string(role));
    }
    void AddPositionSlot(int32_t floor, int32_t room, int32_t parameter, float heading, const AreaPos& p) override
    {
        char text[128];
        // Lines longer than the buffer are cut short by snprintf.
        std::snprintf(text, sizeof text, "position %d/%d param %d heading %.4f at %.0f,%.0f,%.0f", floor, room,
                      parameter, double(heading), double(p.v[0]), double(p.v[1]), double(p.v[2]));
        calls.push_back(text);
    }
};

// Each Make call returns nullptr when its flag is off, without logging or counting. Otherwise it
// logs "make …", counts the object in lives.made and returns a new recording object. Whoever
// deletes that object settles lives through its destructor.
class RecordingBuilders : public IAreaBuilders {
public:
    Log log;
    Lives lives;
    RecordingSlots slots;
    bool makeTowns = true, makeFields = true, makeStages = true, makeDungeons = true;
    RecordingDungeon* lastDungeon = nullptr;

    IAreaTownStage* MakeTownStage(int32_t town, const AreaLocation& where) override
    {
        if (!makeTowns)
            return nullptr;
        log.push_back("make town " + std::to_string(town) + " at " + Loc(where));
        ++lives.made;
        return new RecordingTown(log, lives, town);
    }
    IAreaFieldArea* MakeFieldArea(const AreaLocation& where) override
    {
        if (!makeFields)
            return nullptr;
        log.push_back("make field at " + Loc(where));
        ++lives.made;
        return new RecordingField(log, lives);
    }
    IAreaStageGimmick* MakeStageGimmick(int32_t number, const AreaLocation& where) override
    {
        if (!makeStages)
            return nullptr;
        log.push_back("make stage " + std::to_string(number) + " at " + Loc(where));
        ++lives.made;
        return new RecordingStage(log, lives, number);
    }
    IAreaPlayDungeon* MakePlayDungeon(int32_t index, const AreaLocation& where) override
    {
        if (!makeDungeons)
            return nullptr;
        log.push_back("make dungeon " + std::to_string(index) + " at " + Loc(where));
        ++lives.made;
        // Kept so that a test can script exits on the dungeon most recently made.
        lastDungeon = new RecordingDungeon(log, lives, index);
        return lastDungeon;
    }
    // Hands out the same member object on every call.
    IAreaSpawnSlots* SpawnSlots() override { return &slots; }

    // The swap leaves the log empty, so each Take returns only the calls made since the previous
    // one.
    Log Take()
    {
        Log out;
        out.swap(log);
        return out;
    }
};

} // namespace areactl_test
