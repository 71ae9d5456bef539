// The fixed tables of the five towns: every static and animated row, in the order the towns fill
// their slots.
#include "area/TownStages.h"

namespace {

// Town 0 ("town01") has 32 rows, and the slot number is the row's position here. Rows 0-6 are
// group 1, rows 7-17 group 2 and rows 18-28 group 3. Rows 29 and 30 are the "lod" rows that
// CTownStage01 draws in place of rows 11 and 8, and row 31 is the only group-0 row. CTownStage01's
// passes test fixed row numbers (5, 8, 11, 12, 21, 25, 28 and others), so inserting, removing or
// reordering a row here changes which model each test hits.
const StageStaticModelDesc kTown01Static[] = {
    {1, "MDL_floor_01", 1, "DMY_floor_01pos", 100000.0f},
    {1, "MDL_floor_02", 1, "DMY_floor_02pos", 100000.0f},
    {1, "MDL_floor_03", 1, "DMY_floor_03pos", 100000.0f},
    {1, "MDL_floor_04", 1, "DMY_floor_04pos", 100000.0f},
    {1, "MDL_floor_05", 1, "DMY_floor_05pos", 100000.0f},
    {1, "MDL_floor_06", 1, "DMY_floor_06pos", 100000.0f},
    {1, "MDL_floor_07", 1, "DMY_floor_07pos", 100000.0f},
    {2, "MDL_obj_01", 1, "DMY_floor_01pos", 100000.0f},
    {2, "MDL_obj_02", 1, "DMY_floor_02pos", 100000.0f},
    {2, "MDL_obj_03", 1, "DMY_floor_03pos", 100000.0f},
    {2, "MDL_obj_04", 1, "DMY_floor_04pos", 100000.0f},
    {2, "MDL_obj_05", 1, "DMY_floor_05pos", 100000.0f},
    {2, "MDL_obj_06", 1, "DMY_floor_06pos", 100000.0f},
    {2, "MDL_obj_07", 1, "DMY_floor_07pos", 100000.0f},
    {2, "MDL_obj_29", 1, "DMY_floor_29pos", 100000.0f},
    {2, "MDL_obj_30", 1, "DMY_floor_30pos", 100000.0f},
    {2, "MDL_obj_31", 1, "DMY_floor_31pos", 100000.0f},
    {2, "MDL_obj_32", 1, "DMY_floor_32pos", 100000.0f},
    {3, "MDL_obj2_01", 1, "DMY_floor_01pos", 100000.0f},
    {3, "MDL_obj2_02", 1, "DMY_floor_02pos", 100000.0f},
    {3, "MDL_obj2_03", 1, "DMY_floor_03pos", 100000.0f},
    {3, "MDL_obj2_04", 1, "DMY_floor_04pos", 100000.0f},
    {3, "MDL_obj2_05", 1, "DMY_floor_05pos", 100000.0f},
    {3, "MDL_obj2_06", 1, "DMY_floor_06pos", 100000.0f},
    {3, "MDL_obj2_07", 1, "DMY_floor_07pos", 100000.0f},
    {3, "MDL_obj2_29", 1, "DMY_floor_29pos", 100000.0f},
    {3, "MDL_obj2_30", 1, "DMY_floor_30pos", 100000.0f},
    {3, "MDL_obj2_31", 1, "DMY_floor_31pos", 100000.0f},
    {3, "MDL_obj2_32", 1, "DMY_floor_32pos", 100000.0f},
    {2, "MDL_obj_05lod", 1, "DMY_floor_05pos", 100000.0f},
    {2, "MDL_obj_02lod", 1, "DMY_floor_02pos", 100000.0f},
    {0, "MDL_sr1tow01", 1, "DMY_floor_05pos", 100000.0f},
};

// Town 0 has eleven animated rows. The first nine are group 3 and are updated by DrawGroup3 unless
// the viewer is in the corner; the last two are group 0 and are updated at the start of Update.
// Six rows share one animation and differ only in their position dummy, and in these rows a third
// value of 2 always comes with a dummy name.
const StageAnimModelDesc kTown01Anim[] = {
    {3, "CMP_sr1sim1_00", "ANM_sr1sim1_a", 0, nullptr, 5500.0f},
    {3, "CMP_sr1sim2_00", "ANM_sr1sim2_a", 0, nullptr, 5500.0f},
    {3, "CMP_sr1sim3_00", "ANM_sr1sim3_a", 0, nullptr, 5500.0f},
    {3, nullptr, "ANM_sr1fla1_a", 2, "DMY_sr1fla1_01pos", 5500.0f},
    {3, nullptr, "ANM_sr1fla1_a", 2, "DMY_sr1fla1_02pos", 5500.0f},
    {3, nullptr, "ANM_sr1fla1_a", 2, "DMY_sr1fla1_03pos", 5500.0f},
    {3, nullptr, "ANM_sr1fla1_a", 2, "DMY_sr1fla1_04pos", 5500.0f},
    {3, nullptr, "ANM_sr1fla1_a", 2, "DMY_sr1fla1_05pos", 5500.0f},
    {3, nullptr, "ANM_sr1fla1_a", 2, "DMY_sr1fla1_06pos", 5500.0f},
    {0, nullptr, "ANM_sr1shi1_a", 2, "DMY_sr1shi01", 7500.0f},
    {0, nullptr, "ANM_sr1shi1_a", 2, "DMY_sr1shi02", 7500.0f},
};

// Town 1 ("town02") has 20 rows, drawn by the plain group passes of CTownStageN, which test no row
// numbers, so rows can be reordered here without touching that code.
const StageStaticModelDesc kTown02Static[] = {
    {1, "MDL_floor_01", 1, "DMY_floor_01pos", 100000.0f},
    {1, "MDL_floor_02", 1, "DMY_floor_02pos", 100000.0f},
    {1, "MDL_floor_03", 1, "DMY_floor_03pos", 100000.0f},
    {1, "MDL_floor_04", 1, "DMY_floor_04pos", 100000.0f},
    {1, "MDL_floor_05", 1, "DMY_floor_05pos", 100000.0f},
    {2, "MDL_obj_01", 1, "DMY_floor_01pos", 100000.0f},
    {2, "MDL_obj_02", 1, "DMY_floor_02pos", 100000.0f},
    {2, "MDL_obj_03", 1, "DMY_floor_03pos", 100000.0f},
    {2, "MDL_obj_04", 1, "DMY_floor_04pos", 100000.0f},
    {2, "MDL_obj_05", 1, "DMY_floor_05pos", 100000.0f},
    {2, "MDL_sr2wep1", 1, "DMY_sr2wep1pos", 100000.0f},
    {2, "MDL_sr2mag1", 1, "DMY_sr2mag1pos", 100000.0f},
    {2, "MDL_sr2fai1", 1, "DMY_sr2fai1pos", 100000.0f},
    {2, "MDL_sr2ite1", 1, "DMY_sr2ite1pos", 100000.0f},
    {2, "MDL_sr2sav1", 1, "DMY_sr2sav1pos", 100000.0f},
    {3, "MDL_obj2_01", 1, "DMY_floor_01pos", 100000.0f},
    {3, "MDL_obj2_02", 1, "DMY_floor_02pos", 100000.0f},
    {3, "MDL_obj2_03", 1, "DMY_floor_03pos", 100000.0f},
    {3, "MDL_obj2_04", 1, "DMY_floor_04pos", 100000.0f},
    {3, "MDL_obj2_05", 1, "DMY_floor_05pos", 100000.0f},
};

// Town 1 has nine animated rows: eight in group 2 and one in group 3, updated by passes 2 and 3
// because town 1 is one of the two towns whose passes update animated models.
const StageAnimModelDesc kTown02Anim[] = {
    {2, nullptr, "ANM_sr2win1a", 2, "DMY_sr2win1_1pos", 100000.0f},
    {2, nullptr, "ANM_sr2win1a", 2, "DMY_sr2win1_2pos", 100000.0f},
    {2, nullptr, "ANM_sr2win1a", 2, "DMY_sr2win1_3pos", 100000.0f},
    {2, nullptr, "ANM_sr2win1a", 2, "DMY_sr2win1_4pos", 100000.0f},
    {2, nullptr, "ANM_sr2win2a", 2, "DMY_sr2win2_1pos", 100000.0f},
    {2, nullptr, "ANM_sr2win2a", 2, "DMY_sr2win2_2pos", 100000.0f},
    {2, nullptr, "ANM_sr2win2a", 2, "DMY_sr2win2_3pos", 100000.0f},
    {2, nullptr, "ANM_sr2win2a", 2, "DMY_sr2win2_4pos", 100000.0f},
    {3, "CMP_sr2bal1", "ANM_sr2bal1a", 0, nullptr, 100000.0f},
};

// Town 2 ("town03") has 34 rows. Rows 0-7 are the floors that its pass 1 draws as a block,
// whatever their group. Rows 24-33 are group 0 with a third value of 0, an empty dummy name and
// 0.0f. Update draws rows 29-33 (the ray2 set) and then rows 24-28 (the ray1 set) through
// DrawInRange. Rows 4-7 and 17-20 reuse the dummy names of rows 0-3 and 13-16. The block of eight
// and the 29-33 range in CTownStageN depend on this exact order.
const StageStaticModelDesc kTown03Static[] = {
    {1, "MDL_sr3flo1_1", 1, "DMY_sr3flo1_1pos", 100000.0f},
    {1, "MDL_sr3flo1_2", 1, "DMY_sr3flo1_2pos", 100000.0f},
    {1, "MDL_sr3flo1_3", 1, "DMY_sr3flo1_3pos", 100000.0f},
    {1, "MDL_sr3flo1_4", 1, "DMY_sr3flo1_4pos", 100000.0f},
    {1, "MDL_sr3flo2_1", 1, "DMY_sr3flo1_1pos", 100000.0f},
    {1, "MDL_sr3flo2_2", 1, "DMY_sr3flo1_2pos", 100000.0f},
    {1, "MDL_sr3flo2_3", 1, "DMY_sr3flo1_3pos", 100000.0f},
    {1, "MDL_sr3flo2_4", 1, "DMY_sr3flo1_4pos", 100000.0f},
    {2, "MDL_sr3wep1", 1, "DMY_sr3wep1pos", 100000.0f},
    {2, "MDL_sr3mag1", 1, "DMY_sr3mag1pos", 100000.0f},
    {2, "MDL_sr3fai1", 1, "DMY_sr3fai1pos", 100000.0f},
    {2, "MDL_sr3ite1", 1, "DMY_sr3ite1pos", 100000.0f},
    {2, "MDL_sr3sav1", 1, "DMY_sr3sav1pos", 100000.0f},
    {3, "MDL_sr3oba1_1", 1, "DMY_sr3oba1_1pos", 100000.0f},
    {3, "MDL_sr3oba1_2", 1, "DMY_sr3oba1_2pos", 100000.0f},
    {3, "MDL_sr3oba1_3", 1, "DMY_sr3oba1_3pos", 100000.0f},
    {3, "MDL_sr3oba1_4", 1, "DMY_sr3oba1_4pos", 100000.0f},
    {3, "MDL_sr3oba2_1", 1, "DMY_sr3oba1_1pos", 100000.0f},
    {3, "MDL_sr3oba2_2", 1, "DMY_sr3oba1_2pos", 100000.0f},
    {3, "MDL_sr3oba2_3", 1, "DMY_sr3oba1_3pos", 100000.0f},
    {3, "MDL_sr3oba2_4", 1, "DMY_sr3oba1_4pos", 100000.0f},
    {2, "MDL_sr3obj1_1", 1, "DMY_sr3obj1_1pos", 100000.0f},
    {2, "MDL_sr3obj1_2", 1, "DMY_sr3obj1_2pos", 100000.0f},
    {2, "MDL_sr3obj2_2", 1, "DMY_sr3obj1_2pos", 100000.0f},
    {0, "MDL_sr3ray1_1", 0, "", 0.0f},
    {0, "MDL_sr3ray1_2", 0, "", 0.0f},
    {0, "MDL_sr3ray1_3", 0, "", 0.0f},
    {0, "MDL_sr3ray1_4", 0, "", 0.0f},
    {0, "MDL_sr3ray1_5", 0, "", 0.0f},
    {0, "MDL_sr3ray2_1", 0, "", 0.0f},
    {0, "MDL_sr3ray2_2", 0, "", 0.0f},
    {0, "MDL_sr3ray2_3", 0, "", 0.0f},
    {0, "MDL_sr3ray2_4", 0, "", 0.0f},
    {0, "MDL_sr3ray2_5", 0, "", 0.0f},
};

// Town 3 ("town04") has 16 rows in groups 1-3 and none in group 0, so it has nothing for a group-0
// pass, which CTownStageN::Update does not run for town 3 anyway.
const StageStaticModelDesc kTown04Static[] = {
    {1, "MDL_sr4flo1", 1, "DMY_sr4flo1pos", 100000.0f},
    {1, "MDL_sr4flo2", 1, "DMY_sr4flo2pos", 100000.0f},
    {1, "MDL_sr4flo3", 1, "DMY_sr4flo3pos", 100000.0f},
    {2, "MDL_sr4obj1_1", 1, "DMY_sr4obj1_1pos", 100000.0f},
    {2, "MDL_sr4obj1_2", 1, "DMY_sr4obj1_2pos", 100000.0f},
    {2, "MDL_sr4obj1_3", 1, "DMY_sr4obj1_3pos", 100000.0f},
    {2, "MDL_sr4wep1", 1, "DMY_sr4wep1pos", 100000.0f},
    {2, "MDL_sr4mag1", 1, "DMY_sr4mag1pos", 100000.0f},
    {2, "MDL_sr4fai1", 1, "DMY_sr4fai1pos", 100000.0f},
    {2, "MDL_sr4ite1", 1, "DMY_sr4ite1pos", 100000.0f},
    {2, "MDL_sr4sav1", 1, "DMY_sr4sav1pos", 100000.0f},
    {3, "MDL_sr4obj2_1", 1, "DMY_sr4obj2_1pos", 100000.0f},
    {3, "MDL_sr4obj2_2", 1, "DMY_sr4obj2_2pos", 100000.0f},
    {3, "MDL_sr4obj2_3", 1, "DMY_sr4obj2_3pos", 100000.0f},
    {3, "MDL_sr4obj2_2", 1, "DMY_sr4obj2_2pos", 100000.0f},
    {3, "MDL_sr4obj2_2", 1, "DMY_sr4obj2_2pos", 100000.0f},
};

// Town 3's only animated row is in group 2, with neither a clump name nor a dummy, and is updated
// by pass 2.
const StageAnimModelDesc kTown04Anim[] = {
    {2, nullptr, "ANM_sr4tre1a", 0, nullptr, 100000.0f},
};

// Town 4 ("town05") has seven rows and no animated rows, so it uses the two-argument Table
// overload; it has no group-0 row, so Update's group-0 pass draws nothing for it.
const StageStaticModelDesc kTown05Static[] = {
    {1, "MDL_sr5flo1", 1, "DMY_sr5flo1pos", 100000.0f},
    {2, "MDL_sr5obj1", 1, "DMY_sr5obj1pos", 100000.0f},
    {2, "MDL_sr5obj2", 1, "DMY_sr5obj2pos", 100000.0f},
    {2, "MDL_sr5obj3", 1, "DMY_sr5obj3pos", 100000.0f},
    {3, "MDL_sr5oba1", 1, "DMY_sr5oba1pos", 100000.0f},
    {3, "MDL_sr5oba2", 1, "DMY_sr5oba2pos", 100000.0f},
    {3, "MDL_sr5oba3", 1, "DMY_sr5oba3pos", 100000.0f},
};

// The row counts are deduced from the array types, so each count always matches its array;
// kTown01Static gives N = 32 and kTown01Anim gives M = 11.
template <size_t N, size_t M>
constexpr TownTable Table(const char* file, const StageStaticModelDesc (&s)[N], const StageAnimModelDesc (&a)[M])
{
    return {file, s, N, a, M};
}

// Used for towns without animated rows; it stores a null anim pointer with count 0.
template <size_t N>
constexpr TownTable Table(const char* file, const StageStaticModelDesc (&s)[N])
{
    return {file, s, N, nullptr, 0};
}

// Indexed by town number, so town 0 reads "town01" and town 4 reads "town05"; the five entries
// match the bound of 5 checked in GetTownTable.
const TownTable kTowns[5] = {
    Table("town01", kTown01Static, kTown01Anim), Table("town02", kTown02Static, kTown02Anim),
    Table("town03", kTown03Static), Table("town04", kTown04Static, kTown04Anim), Table("town05", kTown05Static),
};

} // namespace

// Towns 0-4 get their entry; town 5 and any other number get null, which is how the blank town
// ends up with no model file and no rows.
const TownTable* GetTownTable(int32_t town)
{
    return town >= 0 && town < 5 ? &kTowns[town] : nullptr;
}
