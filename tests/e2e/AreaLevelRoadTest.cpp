// The operator program in process with a scripted player and the test lobby: the experience a party
// gathers in a field is booked into the area record when it returns to town. The counter of the
// field's world type, started one point short of its next level, passes 1000; the level, the play
// count and the saved record change, and the lobby is told the new average level. The same trip
// with system.dat write-protected keeps it, writes none of the slot's files and lists its failed
// save.
#include "FieldRoad.h"
#include "PartyMoveSteps.h"

#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "area/SaveFiles.h"
#include "data/SaveFailures.h"
#include "client/EnemyControlCodec.h"
#include "client/FieldTownCodec.h"
#include "lobby/LobbyCodec.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>

namespace operator_e2e {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kWorldTypes = 12;

// What the test reads of the area record and the controller on the game thread.
struct AreaGrowth {
    uint8_t level[kWorldTypes] = {};
    uint32_t experience[kWorldTypes] = {};
    uint32_t plays = 0;
    float gathered = 0.0f;
    uint8_t flags = 0;
};

class AreaLevelRoad : public FieldRoad {
protected:
    AreaGrowth Growth()
    {
        AreaGrowth g;
        EXPECT_TRUE(OnGame([&] {
            const CAreaData& area = *GetAreaStore()->GetArea();
            for (int32_t i = 0; i < kWorldTypes; ++i) {
                g.level[i] = area.level[i];
                g.experience[i] = area.experience[i];
            }
            g.plays = area.playCount;
            g.gathered = g_pAreaCtrl->pendingExperience;
            g.flags = g_pAreaCtrl->flags;
        }));
        return g;
    }
    // The average levels of the area statuses (0x780C) the lobby received so far.
    std::vector<uint16_t> AnnouncedLevels()
    {
        lobby.CollectArrived();
        std::vector<uint16_t> levels;
        for (const peers::Bytes& body : lobby.Bodies(peers::kLobbyAreaStatus)) {
            peers::LobbyAreaStatus status;
            EXPECT_TRUE(peers::DecodeAreaStatus(body, status));
            levels.push_back(status.averageLevel);
        }
        return levels;
    }
    // What a field trip books: the world type, the record before the enemy fell, what the defeat
    // gathered and the record back in town.
    struct Trip {
        int32_t type = -1;
        AreaGrowth before, fought, after;
    };
    // Ann chooses the first world, the party goes to its field by its own steps, an enemy beside
    // her falls to her defeat report (she is the whole party) and she leaves for town, where the
    // record books what was gathered. The world type's counter starts one point short of a level;
    // the levels sum to one short of the next average (11 x 1 + 12 = 23, 23 / 12 = 1).
    void FieldTripOf(Member& ann, Trip& trip)
    {
        const uint8_t key = static_cast<uint8_t>(ann.game->Join().clientId);
        CAreaData saved;
        ASSERT_EQ(saved.LoadAreaData(0), 1);
        ASSERT_FALSE(saved.Worlds().empty());
        peers::WorldWords words;
        ASSERT_TRUE(party_move::WordsOfWorld(saved, *saved.Worlds().front(), *ann.game, words));
        ASSERT_TRUE(ann.game->ChooseWorld(words));
        size_t mark = ann.game->Mark();
        ASSERT_TRUE(ann.game->GoToWorld());
        ASSERT_TRUE(Until([&] { return ann.game->Received(peers::kFieldFamily, peers::kFdStepEnd, mark); }));

        ASSERT_TRUE(OnGame([&] {
            trip.type = g_pAreaCtrl->GetWorldType();
            CAreaData& area = *GetAreaStore()->GetArea();
            for (int32_t i = 0; i < kWorldTypes; ++i) {
                area.level[i] = i == trip.type ? 12 : 1;
                area.experience[i] = i == trip.type ? 999 : 0;
            }
        }));
        ASSERT_TRUE(trip.type >= 0 && trip.type < kWorldTypes);
        trip.before = Growth();
        EXPECT_EQ(trip.before.flags & kAreaFlagExperienceToBook, 0) << "nothing gathered yet";

        float at[3] = {};
        ASSERT_TRUE(PlayerPosition(key, at));
        const int32_t enemyType = LoneEnemyType();
        ASSERT_GE(enemyType, 0);
        int enemyId = -1;
        ASSERT_TRUE(OnGame([&] {
            const float where[3] = { at[0] + 600.0f, at[1], at[2] };
            if (CActor* enemy = SpawnFieldEnemy(enemyType, where))
                enemyId = enemy->idByte;
        }));
        ASSERT_GE(enemyId, 0);
        ASSERT_TRUE(ann.game->SendEnemyControl(
            peers::EncodeEnemyIdReport(peers::kEcCodeDefeated, { static_cast<uint8_t>(enemyId) })));
        ASSERT_TRUE(Until([&] {
            trip.fought = Growth();
            return trip.fought.gathered > 0.0f;
        })) << "the defeat gave the area nothing";
        EXPECT_EQ(trip.fought.flags & kAreaFlagExperienceToBook, kAreaFlagExperienceToBook);

        mark = ann.game->Mark();
        ASSERT_TRUE(ann.game->SendFieldLeave());
        ASSERT_TRUE(Until([&] { return ann.game->Received(peers::kTownFamily, peers::kTnStepEnd, mark); }));
        trip.after = Growth();
    }
};

TEST_F(AreaLevelRoad, ExperienceGatheredInAFieldRaisesTheAreaLevelBackInTown)
{
    OpenDemoArea();
    ASSERT_FALSE(HasFatalFailure());
    Member& ann = Join("Ann");
    Trip trip;
    ASSERT_NO_FATAL_FAILURE(FieldTripOf(ann, trip));
    const int32_t type = trip.type;
    const AreaGrowth& before = trip.before;
    const AreaGrowth& after = trip.after;
    const uint32_t gain = static_cast<uint32_t>(trip.fought.gathered);
    uint32_t sum = 0;
    for (int32_t i = 0; i < kWorldTypes; ++i) {
        // The world left counts whole, every other type a tenth.
        const uint32_t total = before.experience[i] + (i == type ? gain : static_cast<uint32_t>(gain * 0.1f));
        EXPECT_EQ(after.experience[i], total % 1000) << "type " << i;
        EXPECT_EQ(after.level[i], before.level[i] + total / 1000) << "type " << i;
        sum += after.level[i];
    }
    EXPECT_GT(after.level[type], before.level[type]) << "the counter passed 1000";
    EXPECT_EQ(after.plays, before.plays + 1);
    EXPECT_EQ(after.gathered, 0.0f);
    EXPECT_EQ(after.flags & kAreaFlagExperienceToBook, 0) << "booked once";

    CAreaData reread;
    ASSERT_EQ(reread.LoadAreaData(0), 1) << reread.GetLoadFailure();
    EXPECT_EQ(reread.level[type], after.level[type]) << "the record was saved";
    EXPECT_EQ(reread.experience[type], after.experience[type]);
    EXPECT_EQ(reread.playCount, after.plays);

    // The levels set above averaged 1: a status with the new average can only follow the booking.
    ASSERT_GT(sum / kWorldTypes, 1u) << "the average passed its next step";
    std::vector<uint16_t> levels;
    EXPECT_TRUE(Until([&] {
        levels = AnnouncedLevels();
        return !levels.empty() && levels.back() == sum / kWorldTypes;
    })) << "the lobby heard no area status with the new average; the last said "
        << (levels.empty() ? -1 : levels.back());
    EXPECT_EQ(ann.game->BadBodies(), 0);
}

// The record's save writes system.dat too: made write-protected, it is kept byte for byte, the slot's
// files, whose digests it records, are not written either, and its failed save stays listed, so the
// program's stop says so in its exit status.
TEST_F(AreaLevelRoad, AWriteProtectedSystemDatIsKeptAndItsFailedSaveListed)
{
    OpenDemoArea();
    ASSERT_FALSE(HasFatalFailure());
    const std::string systemDat = dir.File("system.dat");
    const std::vector<uint8_t> old = ReadWholeFile(systemDat);
    ASSERT_FALSE(old.empty());
    const std::vector<uint8_t> oldData = ReadWholeFile(GetAreaDataPath(0));
    const std::vector<uint8_t> oldVisitors = ReadWholeFile(GetAreakifPath(0));
    fs::permissions(systemDat, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ForgetUnsavedFiles();
    Member& ann = Join("Ann");
    Trip trip;
    ASSERT_NO_FATAL_FAILURE(FieldTripOf(ann, trip));
    EXPECT_EQ(trip.after.plays, trip.before.plays + 1) << "the trip was booked";

    EXPECT_EQ(ReadWholeFile(systemDat), old);
    EXPECT_EQ(ReadWholeFile(GetAreaDataPath(0)), oldData);
    EXPECT_EQ(ReadWholeFile(GetAreakifPath(0)), oldVisitors);
    EXPECT_EQ(fs::status(systemDat).permissions() & fs::perms::owner_write, fs::perms::none);
    const std::vector<std::string> unsaved = GetUnsavedFiles();
    EXPECT_NE(std::find(unsaved.begin(), unsaved.end(), systemDat), unsaved.end()) << unsaved.size();
    fs::permissions(systemDat, fs::perms::owner_read | fs::perms::owner_write);
    ForgetUnsavedFiles();
}

} // namespace
} // namespace operator_e2e
