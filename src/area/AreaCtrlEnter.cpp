// The area change of the area controller: release, queue the model files, build, start.
#include <string>

#include "app/FrameCalls.h"
#include "loader/LoadList.h"
#include "app/UiCalls.h"
#include "area/AreaCtrl.h"
#include "area/AreaGameServices.h"
#include "area/AreaModelLists.h"
#include "area/AreaRandom.h"
#include "area/WorldData.h"
#include "platform/Log.h"

namespace {

// Floor and room come from the party; every value is narrowed to 16 bits.
AreaLocation MakeLocation(int32_t kind, int32_t number, const PartyLocation& party)
{
    return {int16_t(kind), int16_t(number), int16_t(party.floor), int16_t(party.room)};
}

void LogNoBuilder(const char* what, int32_t number)
{
    plat::WriteLogLine(std::string("area: no builder made the ") + what + " " + std::to_string(number));
}

// Area numbers that have a stage class.
bool HasStageClass(int32_t number)
{
    // Numbers 14, 15, 19, 20 and those above 21 have no class: EnterFieldStage builds nothing for
    // them and answers the null stage object without logging.
    return (number >= 1 && number <= 13) || (number >= 16 && number <= 18) || number == 21;
}

} // namespace

void CAreaCtrl::DeleteTownStage()
{
    delete m_townStage;
    m_townStage = nullptr;
}

void CAreaCtrl::DeleteFieldArea()
{
    delete m_fieldArea;
    m_fieldArea = nullptr;
}

void CAreaCtrl::DeleteDungeon(int32_t index)
{
    if (index < 0 || index > 2)
        return;
    delete m_dungeons[index];
    m_dungeons[index] = nullptr;
}

void CAreaCtrl::DeleteAllDungeons()
{
    for (int32_t i = 0; i < 3; ++i)
        DeleteDungeon(i);
}

void CAreaCtrl::ReleaseStage()
{
    // The object is deleted whatever the area number is now: the number may have changed since the
    // stage was built (area 16's stage outlives its own exits), and the object must not leak.
    delete m_stageObject;
    m_stageObject = nullptr;
}

void CAreaCtrl::LeaveArea(bool releaseAll)
{
    // Which objects survive depends on the party's location kind: kind 0 forgets the world and its
    // word ids and deletes everything, kind 1 keeps only area 16's stage, kind 2 keeps the
    // dungeons unless the game reports a dungeon change. With releaseAll everything goes
    // afterwards, whatever the kind.
    IAreaGameServices& game = AreaGame();
    const PartyLocation party = game.GetPartyLocation();
    // Fountain actor, event boss mode and the announcements are cleared only when the kind
    // changes.
    if (!game.IsKindUnchanged()) {
        fountainActor = nullptr;
        eventBossMode = -1;
        game.ClearGameCtrlAnnouncements();
    }
    // The change stays marked as under way until StartArea sets state 2.
    changeState = 1;
    switch (party.kind) {
    case 0:
        m_world = nullptr;
        m_wordIds[0] = m_wordIds[1] = m_wordIds[2] = -1;
        DeleteTownStage();
        DeleteFieldArea();
        ReleaseStage();
        DeleteAllDungeons();
        break;
    case 1:
        DeleteTownStage();
        DeleteFieldArea();
        if (m_areaNumber != 16)
            ReleaseStage();
        DeleteAllDungeons();
        break;
    case 2:
        DeleteFieldArea();
        ReleaseStage();
        DeleteTownStage();
        if (!game.IsDungeonUnchanged()) {
            // A previous dungeon of -1 deletes all three dungeons; otherwise only the one left
            // behind is deleted and the others keep their built floors.
            if (party.prevDungeon == -1)
                DeleteAllDungeons();
            else
                DeleteDungeon(party.prevDungeon);
        }
        break;
    default:
        break;
    }
    if (releaseAll) {
        DeleteTownStage();
        DeleteFieldArea();
        ReleaseStage();
        DeleteAllDungeons();
    }
}

void CAreaCtrl::LoadAreaModels(int32_t kind)
{
    IAreaGameServices& game = AreaGame();
    const PartyLocation party = game.GetPartyLocation();
    AddLoadEntryByName(kCommonModelType, kCommonAreaModel);
    if (kind == 0) {
        if (const char* town = GetTownModel(party.town, game.GetAlternativeTownByte() != 0))
            AddLoadEntryByName(kTownModelType, town);
        if (party.town == 0)
            AddLoadEntryByName(kTownModelType, kTownWaterModel);
        if (party.town == 1 || party.town == 3 || party.town == 4)
            AddLoadEntryByName(kTownModelType, kTownExtraModel);
    } else if (kind == 2) {
        // The room-set row below depends on m_altRoomSet, so the list is chosen before the row is
        // read.
        ChooseRoomSetList();
        const int32_t dungeonKind = GetDungeonKindOf(party.dungeon);
        if (const RoomSetRow* row = GetRoomSetRow(dungeonKind, m_altRoomSet == 1))
            AddLoadEntryByName(kDungeonModelType, row->file);
        // Dungeon kinds 8 and 9 also need the effect model, queued with the field model type.
        if (dungeonKind == 8 || dungeonKind == 9)
            AddLoadEntryByName(kFieldModelType, kDungeonEffectModel);
    } else if (kind == 1) {
        QueueFieldModels();
    }
}

void CAreaCtrl::QueueFieldModels()
{
    const PartyLocation party = AreaGame().GetPartyLocation();
    // The area number is taken from the party here as EnterField does, so the files queued match
    // the area that is then built.
    m_areaNumber = party.field;
    const AreaDefinition* d = GetAreaDefinition(m_areaNumber);
    if (m_areaNumber == 0) {
        // The build of the world's own field looks up the first sky set (its selector is 2 then),
        // whatever variant entering the world left: queue that one.
        if (const char* sky = GetSkySetModel(m_worldType, false))
            AddLoadEntryByName(kFieldModelType, sky);
        if (const char* overlay = GetFieldOverlayModel(party.lastTown))
            AddLoadEntryByName(kFieldModelType, overlay);
    } else if (d && d->word[kDefStage] != 0) {
        // A stage queues its own model, the extra model of area 8 or 12, and the town extra model,
        // then returns early: no sky set and no air model.
        if (const char* stage = GetStageModel(m_areaNumber))
            AddLoadEntryByName(kStageModelType, stage);
        if (m_areaNumber == 8)
            AddLoadEntryByName(kStageModelType, "se4_8.QMS");
        if (m_areaNumber == 12)
            AddLoadEntryByName(kStageModelType, "se4_9.QMS");
        AddLoadEntryByName(kTownModelType, kTownExtraModel);
        return;
    } else {
        // A number without a definition is no stage and takes variant 2.
        const bool second = d && d->word[kDefVariant] == 3;
        if (const char* sky = GetSkySetModel(m_worldType, second))
            AddLoadEntryByName(kFieldModelType, sky);
    }
    // Only world types 0 to 3 add the air model, including for area 0.
    if (m_worldType >= 0 && m_worldType <= 3)
        AddLoadEntryByName(kFieldModelType, kFieldAirModel);
}

IAreaBuilt* CAreaCtrl::EnterArea(int32_t kind)
{
    // The view centre's x and y go back to 0 while z and the fourth value are kept, and the
    // variant returns to 2 before any build reads it.
    AreaPos centre = m_viewCentre.Get();
    centre.v[0] = centre.v[1] = 0.0f;
    m_viewCentre.Set(centre);
    m_definitionVariant = 2;
    m_enteredKind = kind;
    // The session counter is 1 only when a world is current and its event flag is set.
    PostSetSessionCounter((m_world && m_world->EventFlag() != 0) ? 1 : 0);
    switch (kind) {
    case 0: return EnterTown();
    case 1: return EnterField();
    case 2: return EnterDungeon();
    default: return nullptr;
    }
}

IAreaBuilt* CAreaCtrl::EnterTown()
{
    const PartyLocation party = AreaGame().GetPartyLocation();
    m_location = MakeLocation(0, party.town, party);
    // Every started flag is cleared, so each dungeon spawns its content again on its next start.
    for (int32_t& s : m_started)
        s = 0;
    m_entryPos.Set(AreaPos{});
    m_worldRect = {-24000.0f, -24000.0f, 24000.0f, 24000.0f};
    // An existing town stage is reused; a new one sets the new-area flag, which is set even when a
    // town outside 0 to 5 then answers null with no builder called.
    if (!m_townStage) {
        AreaGame().SetNewAreaFlag();
        if (party.town < 0 || party.town > 5)
            return nullptr;
        m_townStage = g_pAreaBuilders ? g_pAreaBuilders->MakeTownStage(party.town, m_location) : nullptr;
        if (!m_townStage)
            LogNoBuilder("town stage", party.town);
    }
    return m_townStage;
}

IAreaBuilt* CAreaCtrl::EnterField()
{
    const PartyLocation party = AreaGame().GetPartyLocation();
    m_location = MakeLocation(1, party.field, party);
    // The dungeon started flags are cleared; m_started[0] is kept.
    m_started[1] = m_started[2] = m_started[3] = 0;
    m_areaNumber = party.field;
    const AreaDefinition* d = GetAreaDefinition(m_areaNumber);
    // Area 0 is always the world's own field; a numbered area whose definition has a nonzero stage
    // word is built as a stage.
    if (m_areaNumber != 0 && d && d->word[kDefStage] != 0)
        return EnterFieldStage();

    // Seeding with the world's first seed before the build lets the same world draw the same
    // field.
    SeedAreaRandom(m_seeds[0]);
    m_stageFlag = 0;
    m_entryPos.Set(AreaPos{});
    m_worldRect = {0.0f, 0.0f, 48000.0f, 48000.0f};
    if (!m_fieldArea) {
        AreaGame().SetNewAreaFlag();
        m_fieldArea = g_pAreaBuilders ? g_pAreaBuilders->MakeFieldArea(m_location) : nullptr;
        if (!m_fieldArea) {
            LogNoBuilder("field area", m_areaNumber);
            return nullptr;
        }
        // Area 0 keeps the variant EnterArea just reset to 2; another number takes its
        // definition's variant word, or 2 without a definition, and stores it.
        int32_t selector = m_definitionVariant;
        if (m_areaNumber != 0) {
            selector = d ? d->word[kDefVariant] : 2;
            m_definitionVariant = selector;
        }
        m_fieldArea->SetTerrainSelector(selector);
        m_fieldArea->Build();
        if (m_world)
            m_fieldArea->PopulateFromWorld(m_world);
        else
            m_fieldArea->PopulateDefault();
    }
    return m_fieldArea;
}

IAreaBuilt* CAreaCtrl::EnterFieldStage()
{
    SeedAreaRandom(m_seeds[0]);
    m_stageFlag = 1;
    m_entryPos.Set(AreaPos{});
    m_worldRect = {-48000.0f, -48000.0f, 48000.0f, 48000.0f};
    // An existing stage object is reused; the pending message is posted only when a stage of areas
    // 1 to 8 or 13 is newly built.
    if (!m_stageObject && HasStageClass(m_areaNumber)) {
        m_stageObject = g_pAreaBuilders ? g_pAreaBuilders->MakeStageGimmick(m_areaNumber, m_location) : nullptr;
        if (!m_stageObject) {
            LogNoBuilder("stage", m_areaNumber);
            return nullptr;
        }
        if ((m_areaNumber >= 1 && m_areaNumber <= 8) || m_areaNumber == 13)
            AreaGame().SetPendingMessage(0x7022, 486);
    }
    return m_stageObject;
}

IAreaBuilt* CAreaCtrl::EnterDungeon()
{
    IAreaGameServices& game = AreaGame();
    const PartyLocation party = game.GetPartyLocation();
    const int32_t index = party.dungeon;
    m_location = MakeLocation(2, index, party);
    m_worldRect = {0.0f, 0.0f, 60000.0f, 60000.0f};
    m_twoDungeonFlag = 0;
    // m_areaNumber still holds the field last entered or queued, so the dungeon takes that area's
    // variant word.
    const AreaDefinition* d = GetAreaDefinition(m_areaNumber);
    if (m_areaNumber != 0 && d)
        m_definitionVariant = d->word[kDefVariant];
    // An index outside 0 to 2 logs and answers null after the location and world rect are already
    // set.
    if (index < 0 || index > 2) {
        plat::WriteLogLine("area: no dungeon " + std::to_string(index) + " to enter");
        return nullptr;
    }
    if (!m_dungeons[index]) {
        // Each dungeon index seeds from its own seed, e.g. dungeon 2 from m_seeds[3]; a built
        // dungeon is reused, so re-entry keeps its layout and the entry position published at its
        // build.
        SeedAreaRandom(m_seeds[1 + index]);
        IAreaPlayDungeon* dungeon = g_pAreaBuilders ? g_pAreaBuilders->MakePlayDungeon(index, m_location) : nullptr;
        if (!dungeon) {
            LogNoBuilder("dungeon", index);
            return nullptr;
        }
        m_dungeons[index] = dungeon;
        dungeon->Build();
        m_entryPos.Set(dungeon->GetEntryPosition());
    }
    // Only in world type 4, from dungeon 1 into dungeon 0 at the saved room; m_dungeons[0] is not
    // null here because a failed build above has already returned.
    if (m_worldType == 4 && party.prevDungeon == 1 && index == 0 && party.room == m_twoDungeonRoom) {
        // Back from the second dungeon: show the first at the saved room without disturbing the
        // generator, so the rest of the visit draws as if the trip had not happened.
        IAreaPlayDungeon* first = m_dungeons[0];
        // The generator's state is read before the floor is shown and reseeded with it afterwards,
        // so the draws after this return continue from where they stood.
        const uint32_t state = GetAreaRandomState();
        m_entryPos.Set(first->GetGoalPosition(0));
        first->ReleaseAllRooms();
        first->ShowFloorAtRoom(0, party.room);
        SeedAreaRandom(state);
        // Read by the game through GetTwoDungeonReturnFlag and cleared with
        // ClearTwoDungeonReturnFlag or on the next dungeon entry.
        m_twoDungeonFlag = 1;
    }
    return m_dungeons[index];
}

void CAreaCtrl::StartArea()
{
    if (m_location.kind == 2)
        StartDungeon();
    else if (m_location.kind == 1)
        StartField();
    else
        changeState = 2; // a town has no content to spawn, but is started all the same
}

void CAreaCtrl::StartDungeon()
{
    IAreaPlayDungeon* dungeon = GetCurrentDungeon();
    if (dungeon) {
        // Started flags are indexed by dungeon number plus one, e.g. dungeon 0 uses m_started[1];
        // only the first start spawns chests, circles and idols and computes the dungeon value.
        int32_t& started = m_started[1 + m_location.number];
        if (!started) {
            if (m_world) {
                dungeon->SpawnWorldObjects();
                dungeon->SpawnWorldCircles();
                dungeon->SpawnWorldIdol();
            } else {
                dungeon->SpawnChests();
                dungeon->SpawnMagicCircles();
                dungeon->SpawnIdols();
            }
            // The info panel mode is posted after the spawns, with the magic-circle count the game
            // reports then.
            PostInfoPanelMode(AreaGame().GetMagicCircleCount());
            started = 1;
            dungeonValue = dungeon->ComputeDungeonValue();
        }
        // Breakables are placed on every start, not only the first.
        if (m_world)
            dungeon->SpawnWorldBreakables(m_world);
        else
            dungeon->PlaceRoomBreakables();
    }
    // State 2 is set even when no dungeon is current.
    changeState = 2;
}

void CAreaCtrl::StartField()
{
    IAreaGameServices& game = AreaGame();
    // A stage spawns nothing and posts no message; it only updates the info panel and the state.
    if (!m_stageFlag) {
        if (m_fieldArea) {
            m_fieldArea->SpawnFountainAndFood();
            if (m_world)
                m_fieldArea->SpawnLayoutPortals(m_world->Field());
            else
                m_fieldArea->SpawnDefaultPortals();
            m_fieldArea->SpawnEntrancesAndSymbols();
        }
        // The message is posted even when the field area could not be built.
        game.SetPendingMessage(0x7019, 366);
    }
    PostInfoPanelMode(game.GetMagicCircleCount());
    changeState = 2;
}
