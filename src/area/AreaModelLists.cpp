/*
 * Maps a town, dungeon kind, world type, last town or stage area number to model file names held
 * in fixed tables. Each getter bounds-checks its number and returns null outside its table.
 * Two-row tables choose their row by the flag. Stage files are found by searching number and file
 * pairs in order, not by index.
 */
#include "area/AreaModelLists.h"

namespace {

// Row 1 is chosen by `alternative`; towns 4 and 5 give the same file in both rows.
const char* const kTownModels[2][6] = {
    {"town01.qms", "town02.qms", "town03.qms", "town04.qms", "town05.qms", "town06.qms"},
    {"town01d.qms", "town02d.qms", "town03d.qms", "town04d.qms", "town05.qms", "town06.qms"},
};

// GetRoomSetRow hands out a pointer into this static table. In row 1, kinds 8 and 9 both give
// sd4a, and kinds 10 and 11 match row 0.
const RoomSetRow kRoomSets[2][12] = {
    {{"sd1.qms", "sd1"}, {"sd2.qms", "sd2"}, {"sd3.qms", "sd3"}, {"sd5.qms", "sd5"}, {"sd6.qms", "sd6"},
     {"sd7.qms", "sd7"}, {"sd8.qms", "sd8"}, {"sda.qms", "sda"}, {"sd4.qms", "sd4"}, {"sd9.qms", "sd9"},
     {"sdb.qms", "sdb"}, {"sdba.qms", "sdba"}},
    {{"sd1a.qms", "sd1a"}, {"sd2a.qms", "sd2a"}, {"sd3a.qms", "sd3a"}, {"sd5a.qms", "sd5a"}, {"sd6a.qms", "sd6a"},
     {"sd7a.qms", "sd7a"}, {"sd8a.qms", "sd8a"}, {"sdaa.qms", "sdaa"}, {"sd4a.qms", "sd4a"}, {"sd4a.qms", "sd4a"},
     {"sdb.qms", "sdb"}, {"sdba.qms", "sdba"}},
};

// World types 4 and 10 share the FIELD_P model in both rows.
const char* const kSkySets[2][12] = {
    {"FIELD_A.QMS", "FIELD_B.QMS", "FIELD_C.QMS", "FIELD_D.QMS", "FIELD_P.QMS", "FIELD_G.QMS", "FIELD_H.QMS",
     "FIELD_I.QMS", "FIELD_K.QMS", "FIELD_M.QMS", "FIELD_P.QMS", "FIELD_Q.QMS"},
    {"FIELD_A1.QMS", "FIELD_B1.QMS", "FIELD_C1.QMS", "FIELD_D1.QMS", "FIELD_P1.QMS", "FIELD_G1.QMS", "FIELD_H1.QMS",
     "FIELD_I1.QMS", "FIELD_K1.QMS", "FIELD_M1.QMS", "FIELD_P1.QMS", "FIELD_Q1.QMS"},
};

const char* const kFieldOverlays[5] = {"t1.qms", "t2.qms", "se3_5wh1", "t4.qms", "t5.qms"};

// The pairs are searched rather than indexed because numbers 14, 15, 19 and 20 have no pair and 17
// and 18 stand out of order; several numbers share se1_6.qms.
struct StageFile {
    int32_t number;
    const char* file;
};
// The first pair that names the number wins; area 0 has no stage file.
const StageFile kStageFiles[18] = {
    {0, nullptr},        {1, "se1_5.qms"},  {2, "se2_3.qms"},  {3, "se2_4.qms"},  {4, "se3_2.qms"},
    {5, "se3_4.qms"},    {6, "se4_3.qms"},  {7, "se4_5.qms"},  {8, "se4_7.qms"},  {9, "se1_6.qms"},
    {10, "se1_6.qms"},   {11, "se1_6.qms"}, {12, "se1_6.qms"}, {13, "se4_3.qms"}, {16, "se1_2.qms"},
    {18, "se2_1.qms"},   {17, "se1_1.qms"}, {21, "se1_6.qms"},
};

} // namespace

const char* GetTownModel(int32_t town, bool alternative)
{
    // For example, town 4 with `alternative` set gives town05.qms, and town 6 gives null.
    return (town >= 0 && town < 6) ? kTownModels[alternative ? 1 : 0][town] : nullptr;
}

const RoomSetRow* GetRoomSetRow(int32_t kind, bool alternative)
{
    return (kind >= 0 && kind < 12) ? &kRoomSets[alternative ? 1 : 0][kind] : nullptr;
}

const char* GetSkySetModel(int32_t worldType, bool second)
{
    return (worldType >= 0 && worldType < 12) ? kSkySets[second ? 1 : 0][worldType] : nullptr;
}

const char* GetFieldOverlayModel(int32_t lastTown)
{
    return (lastTown >= 0 && lastTown < 5) ? kFieldOverlays[lastTown] : nullptr;
}

const char* GetStageModel(int32_t areaNumber)
{
    // Area 0 finds its pair and yields null, the same result as a number with no pair, such as 14,
    // which runs past all 18 pairs.
    for (const StageFile& s : kStageFiles)
        if (s.number == areaNumber)
            return s.file;
    return nullptr;
}
