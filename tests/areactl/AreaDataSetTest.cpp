// The built model packs against the area controller's model lists: every request a list can make
// for a kind that is built is in its pack's directory, and each of those models loads through the
// loader threads and is found by the lower-case base name its code passes.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "AreaCtrlDoubles.h"
#include "loader/LoadList.h"
#include "loader/LoaderState.h"
#include "loader/ModelDirectory.h"
#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaWord.h"
#include "area/AreaModelLists.h"
#include "area/AreaStore.h"
#include "model/ModelFile.h"
#include "loader/ModelLoader.h"
#include "platform/Thread.h"
#include "support/BuildPaths.h"

namespace areactl_test {
namespace {

namespace fs = std::filesystem;

using Request = std::pair<int32_t, std::string>;  // pack type, normalised name

// Which part of the area code a request serves. The builder of each kind adds its group to
// kBuiltGroups when its models join the data set.
enum class Group { Common, TownExtra, Town, AltTown, RoomSet, DungeonEffect, SkySet, FieldOverlay, FieldAir, Stage, Unknown };

const std::set<Group> kBuiltGroups = {Group::Common, Group::TownExtra, Group::DungeonEffect, Group::FieldOverlay,
                                      Group::FieldAir, Group::SkySet, Group::Town, Group::Stage,
                                      // The play dungeon's room sets.
                                      Group::RoomSet};

std::string Normal(const char* name)
{
    char out[kModelNameSize];
    return NormaliseModelName(name, out) ? std::string(out) : std::string();
}

Group Classify(const Request& r)
{
    auto is = [&](const char* name) { return name && r.second == Normal(name); };
    if (is(kCommonAreaModel))
        return Group::Common;
    if (is(kTownWaterModel) || is(kTownExtraModel) || is(GetTownModel(5, false)))
        return Group::TownExtra;  // town 5 has no stage class: its model is load-only
    if (is(kDungeonEffectModel))
        return Group::DungeonEffect;
    if (is(kFieldAirModel))
        return Group::FieldAir;
    for (int32_t i = 0; i < 5; ++i)
        if (is(GetFieldOverlayModel(i)))
            return Group::FieldOverlay;
    for (int32_t i = 0; i < 5; ++i)
        if (is(GetTownModel(i, false)))
            return Group::Town;
    // The second town list is never chosen by the program.
    for (int32_t i = 0; i < 5; ++i)
        if (is(GetTownModel(i, true)))
            return Group::AltTown;
    for (int32_t k = 0; k < 12; ++k)
        if (is(GetRoomSetRow(k, false)->file) || is(GetRoomSetRow(k, true)->file))
            return Group::RoomSet;
    for (int32_t t = 0; t < 12; ++t)
        if (is(GetSkySetModel(t, false)) || is(GetSkySetModel(t, true)))
            return Group::SkySet;
    for (int32_t n = 0; n <= 21; ++n)
        if (is(GetStageModel(n)))
            return Group::Stage;
    if (is("se4_8.QMS") || is("se4_9.QMS"))
        return Group::Stage;
    return Group::Unknown;
}

// Every request the controller's lists make, found by driving them over all towns, dungeon kinds,
// world types, last towns and area numbers.
std::set<Request> AllRequests()
{
    FakeGame game;
    g_pAreaGameServices = &game;
    GetAreaStore()->ReleaseAreas();
    GetAreaStore()->Reset();
    std::set<Request> out;
    auto collect = [&](CAreaCtrl& ctrl, int32_t kind) {
        ResetLoadList();
        ctrl.LoadAreaModels(kind);
        const LoaderTables& t = GetLoaderTables();
        for (uint32_t i = 0; i < t.loadCount; ++i)
            out.insert({t.load[i].type, t.load[i].name});
    };
    CAreaCtrl ctrl;
    CAreaWordData& words = GetAreaStore()->GetArea()->Words();
    for (int32_t town = 0; town < 6; ++town)
        for (uint8_t alt : {0, 1}) {
            game.party.town = town;
            game.alternativeTown = alt;
            collect(ctrl, 0);
        }
    AreaDefinition variant;
    variant.word[kDefVariant] = 3;
    for (int32_t w : {kDefSpawnClass, kDefOffset1, kDefOffset2, kDefFieldType, kDefSubKind})
        variant.word[w] = kKeepValue;
    for (int32_t type = 0; type < 12; ++type) {
        words.Clear();
        AreaWord first;
        first.id = 1;
        first.fieldType = type;
        words.AddWord(0, new AreaWord(first));
        for (bool withVariant : {false, true}) {
            game.paramsAt.clear();
            if (withVariant)
                game.paramsAt[{1, 2, 3}] = variant;
            ctrl.SelectWorld(1, 2, 3, true);
            for (int32_t lastTown = -1; lastTown < 6; ++lastTown) {
                game.party.lastTown = lastTown;
                for (int32_t dungeon = 0; dungeon < 3; ++dungeon) {
                    game.party.dungeon = dungeon;
                    collect(ctrl, 2);
                }
                for (int32_t number = 0; number <= 21; ++number) {
                    game.party.field = number;
                    collect(ctrl, 1);
                }
            }
        }
    }
    words.Clear();
    g_pAreaGameServices = nullptr;
    GetAreaStore()->ReleaseAreas();
    ResetLoadList();
    return out;
}

std::string BaseName(const std::string& normalised)
{
    std::string base = normalised.substr(0, normalised.find('.'));
    for (char& c : base)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return base;
}

TEST(AreaDataSet, BuiltKindsFindEveryRequestInItsPackAndByItsBaseName)
{
    const std::set<Request> requests = AllRequests();
    ASSERT_GT(requests.size(), 60u);
    std::set<Request> built;
    for (const Request& r : requests) {
        const Group g = Classify(r);
        EXPECT_NE(g, Group::Unknown) << r.second << " belongs to no group";
        if (!kBuiltGroups.count(g))
            continue;
        built.insert(r);
        EXPECT_NE(FindPackRecord(r.first, r.second.c_str()), nullptr)
            << r.second << " is not in the directory of pack type " << r.first;
    }
    // Eleven area models, the eleven terrain sets, the twenty room sets and the sixteen town and stage
    // models the lists request.
    ASSERT_EQ(built.size(), 58u);

    const fs::path old = fs::current_path();
    fs::current_path(BinaryDir());
    SetLoaderRunning(1);
    ClearLoadedObjectTables();
    ResetLoadList();
    for (const Request& r : built)
        AddLoadEntryByName(r.first, r.second.c_str());
    plat::Thread master;
    master.Start([] { return LoaderMasterThread(nullptr); });
    master.Join();
    EXPECT_EQ(master.ExitCode(), 1u) << "loader error " << GetLoaderError();
    for (const Request& r : built)
        EXPECT_NE(FindModelFile(BaseName(r.second).c_str()), nullptr) << BaseName(r.second);
    FreeLoadedObjects();
    ResetLoadList();
    fs::current_path(old);
}

} // namespace
} // namespace areactl_test
