// The room animation tables. The records of one shape share one name array; a name that occurs
// several times in an array weights the draw of the model variant.
#include <iterator>

#include "area/RoomAnimation.h"

namespace {

// Builds one record from a name array. std::size counts the array's elements at compile time, so
// nameCount always equals the real length, for example 6 for kWorld_sd1s_0 and 1 for
// kWorld_sd4s_5. The argument must be a true array, not a pointer, or std::size will not compile.
#define ROOM_RECORD(arr, pattern, rotation) {arr, static_cast<int32_t>(std::size(arr)), pattern, rotation}
// Expands to the 23 records of one table from the seven arrays p_0 to p_6 pasted from the prefix.
// That is 4 records for _0 (patterns 1, 2, 8, 4), 2 for _1 (3, 12), 4 for _2 (9, 10, 6, 5), 4 for
// _3 (11, 14, 7, 13), 1 for _4 (15), and 4 each for _5 and _6, which are the _0 patterns plus 0x10
// or 0x20. 4+2+4+4+1+4+4 = 23 must match kRoomTableRecords. In each array, the record with
// rotation zero gives the model's own pattern.
#define ROOM_TABLE(p)                                                                                          \
    {ROOM_RECORD(p##_0, 1, kRotationPi),       ROOM_RECORD(p##_0, 2, kRotationZero),                           \
     ROOM_RECORD(p##_0, 8, -kRotationHalfPi),  ROOM_RECORD(p##_0, 4, kRotationHalfPi),                         \
     ROOM_RECORD(p##_1, 3, kRotationZero),     ROOM_RECORD(p##_1, 12, kRotationHalfPi),                        \
     ROOM_RECORD(p##_2, 9, -kRotationHalfPi),  ROOM_RECORD(p##_2, 10, kRotationZero),                          \
     ROOM_RECORD(p##_2, 6, kRotationHalfPi),   ROOM_RECORD(p##_2, 5, kRotationPi),                             \
     ROOM_RECORD(p##_3, 11, kRotationZero),    ROOM_RECORD(p##_3, 14, kRotationHalfPi),                        \
     ROOM_RECORD(p##_3, 7, kRotationPi),       ROOM_RECORD(p##_3, 13, -kRotationHalfPi),                       \
     ROOM_RECORD(p##_4, 15, kRotationZero),                                                                    \
     ROOM_RECORD(p##_5, 17, kRotationPi),      ROOM_RECORD(p##_5, 18, kRotationZero),                          \
     ROOM_RECORD(p##_5, 24, -kRotationHalfPi), ROOM_RECORD(p##_5, 20, kRotationHalfPi),                        \
     ROOM_RECORD(p##_6, 33, kRotationPi),      ROOM_RECORD(p##_6, 34, kRotationZero),                          \
     ROOM_RECORD(p##_6, 40, -kRotationHalfPi), ROOM_RECORD(p##_6, 36, kRotationHalfPi)}
// Covers only the four single-exit patterns 1, 2, 8 and 4, with the same rotations as the _0
// records of ROOM_TABLE, so a pattern carrying the start or goal bit never finds a special record.
// The 4 records match kSpecialTableRecords.
#define SPECIAL_TABLE(arr)                                                                                     \
    {ROOM_RECORD(arr, 1, kRotationPi), ROOM_RECORD(arr, 2, kRotationZero),                                     \
     ROOM_RECORD(arr, 8, -kRotationHalfPi), ROOM_RECORD(arr, 4, kRotationHalfPi)}

// Most world arrays repeat their first name to fill the slots: here "ANM_sd1s0n00" takes five of
// the six slots and "ANM_sd1s0n60" one. ROOM_TABLE pastes all seven arrays of a prefix, so each of
// _0 to _6 must exist under exactly this name.
const char* const kWorld_sd1s_0[] = {"ANM_sd1s0n00", "ANM_sd1s0n60", "ANM_sd1s0n00", "ANM_sd1s0n00", "ANM_sd1s0n00", "ANM_sd1s0n00"};
const char* const kWorld_sd1s_1[] = {"ANM_sd1s1n00", "ANM_sd1s1n50", "ANM_sd1s1n30", "ANM_sd1s1n60", "ANM_sd1s1n00", "ANM_sd1s1n00"};
const char* const kWorld_sd1s_2[] = {"ANM_sd1s2n00", "ANM_sd1s2n60", "ANM_sd1s2n30", "ANM_sd1s2n01", "ANM_sd1s2n00", "ANM_sd1s2n00"};
const char* const kWorld_sd1s_3[] = {"ANM_sd1s3n00", "ANM_sd1s3n30", "ANM_sd1s3n00", "ANM_sd1s3n00", "ANM_sd1s3n00", "ANM_sd1s3n00"};
const char* const kWorld_sd1s_4[] = {"ANM_sd1s4n00", "ANM_sd1s4n40", "ANM_sd1s4n00", "ANM_sd1s4n00", "ANM_sd1s4n00", "ANM_sd1s4n00"};
const char* const kWorld_sd1s_5[] = {"ANM_sd1s5n00", "ANM_sd1s5n00", "ANM_sd1s5n00", "ANM_sd1s5n00", "ANM_sd1s5n00", "ANM_sd1s5n00"};
const char* const kWorld_sd1s_6[] = {"ANM_sd1s6n00", "ANM_sd1s6n00", "ANM_sd1s6n00", "ANM_sd1s6n00", "ANM_sd1s6n00", "ANM_sd1s6n00"};
// Pattern 12 of this table, for example, is record 5 (after the four _0 records and pattern 3),
// drawn from kWorld_sd1s_1 and turned by kRotationHalfPi.
const RoomAnimationRecord kWorldTable_sd1s[kRoomTableRecords] = ROOM_TABLE(kWorld_sd1s);
const char* const kWorld_sd1m_0[] = {"ANM_sd1m0n00", "ANM_sd1m0n30", "ANM_sd1m0n01", "ANM_sd1m0n00", "ANM_sd1m0n00", "ANM_sd1m0n99"};
const char* const kWorld_sd1m_1[] = {"ANM_sd1m1n00", "ANM_sd1m1n60", "ANM_sd1m1n30", "ANM_sd1m1n50", "ANM_sd1m1n00", "ANM_sd1m1n99"};
const char* const kWorld_sd1m_2[] = {"ANM_sd1m2n00", "ANM_sd1m2n60", "ANM_sd1m2n99", "ANM_sd1m2n00", "ANM_sd1m2n00", "ANM_sd1m2n99"};
const char* const kWorld_sd1m_3[] = {"ANM_sd1m3n00", "ANM_sd1m3n00", "ANM_sd1m3n00", "ANM_sd1m3n00", "ANM_sd1m3n00", "ANM_sd1m3n99"};
const char* const kWorld_sd1m_4[] = {"ANM_sd1m4n00", "ANM_sd1m4n50", "ANM_sd1m4n00", "ANM_sd1m4n00", "ANM_sd1m4n00", "ANM_sd1m4n99"};
const char* const kWorld_sd1m_5[] = {"ANM_sd1m5n00", "ANM_sd1m5n00", "ANM_sd1m5n00", "ANM_sd1m5n00", "ANM_sd1m5n00", "ANM_sd1m5n00"};
const char* const kWorld_sd1m_6[] = {"ANM_sd1m6n00", "ANM_sd1m6n00", "ANM_sd1m6n00", "ANM_sd1m6n00", "ANM_sd1m6n00", "ANM_sd1m6n00"};
const RoomAnimationRecord kWorldTable_sd1m[kRoomTableRecords] = ROOM_TABLE(kWorld_sd1m);
// Here the repeated name is not first: "ANM_sd1l0n20" and "ANM_sd1l0n30" take one slot each, and
// "ANM_sd1l0n00" takes the other four.
const char* const kWorld_sd1l_0[] = {"ANM_sd1l0n20", "ANM_sd1l0n30", "ANM_sd1l0n00", "ANM_sd1l0n00", "ANM_sd1l0n00", "ANM_sd1l0n00"};
const char* const kWorld_sd1l_1[] = {"ANM_sd1l1n00", "ANM_sd1l1n00", "ANM_sd1l1n00", "ANM_sd1l1n00", "ANM_sd1l1n00", "ANM_sd1l1n00"};
const char* const kWorld_sd1l_2[] = {"ANM_sd1l2n00", "ANM_sd1l2n01", "ANM_sd1l2n00", "ANM_sd1l2n00", "ANM_sd1l2n00", "ANM_sd1l2n00"};
const char* const kWorld_sd1l_3[] = {"ANM_sd1l3n00", "ANM_sd1l3n01", "ANM_sd1l3n00", "ANM_sd1l3n00", "ANM_sd1l3n00", "ANM_sd1l3n00"};
const char* const kWorld_sd1l_4[] = {"ANM_sd1l4n00", "ANM_sd1l4n00", "ANM_sd1l4n00", "ANM_sd1l4n00", "ANM_sd1l4n00", "ANM_sd1l4n00"};
const char* const kWorld_sd1l_5[] = {"ANM_sd1l5n00", "ANM_sd1l5n00", "ANM_sd1l5n00", "ANM_sd1l5n00", "ANM_sd1l5n00", "ANM_sd1l5n00"};
const char* const kWorld_sd1l_6[] = {"ANM_sd1l6n00", "ANM_sd1l6n00", "ANM_sd1l6n00", "ANM_sd1l6n00", "ANM_sd1l6n00", "ANM_sd1l6n00"};
const RoomAnimationRecord kWorldTable_sd1l[kRoomTableRecords] = ROOM_TABLE(kWorld_sd1l);
const char* const kWorld_sd2s_0[] = {"ANM_sd2s0n00", "ANM_sd2s0n30", "ANM_sd2s0n40", "ANM_sd2s0n00", "ANM_sd2s0n00", "ANM_sd2s0n00"};
const char* const kWorld_sd2s_1[] = {"ANM_sd2s1n00", "ANM_sd2s1n30", "ANM_sd2s1n50", "ANM_sd2s1n00", "ANM_sd2s1n00", "ANM_sd2s1n00"};
const char* const kWorld_sd2s_2[] = {"ANM_sd2s2n00", "ANM_sd2s2n01", "ANM_sd2s2n30", "ANM_sd2s2n00", "ANM_sd2s2n00", "ANM_sd2s2n00"};
const char* const kWorld_sd2s_3[] = {"ANM_sd2s3n00", "ANM_sd2s3n30", "ANM_sd2s3n40", "ANM_sd2s3n00", "ANM_sd2s3n00", "ANM_sd2s3n00"};
const char* const kWorld_sd2s_4[] = {"ANM_sd2s4n00", "ANM_sd2s4n40", "ANM_sd2s4n80", "ANM_sd2s4n00", "ANM_sd2s4n00", "ANM_sd2s4n00"};
// This array and the next hold three names instead of six. nameCount follows from std::size, so
// the shorter length needs no other change.
const char* const kWorld_sd2s_5[] = {"ANM_sd2s5n00", "ANM_sd2s5n00", "ANM_sd2s5n00"};
const char* const kWorld_sd2s_6[] = {"ANM_sd2s6n00", "ANM_sd2s6n00", "ANM_sd2s6n00"};
const RoomAnimationRecord kWorldTable_sd2s[kRoomTableRecords] = ROOM_TABLE(kWorld_sd2s);
const char* const kWorld_sd2m_0[] = {"ANM_sd2m0n00", "ANM_sd2m0n01", "ANM_sd2m0n30", "ANM_sd2m0n00", "ANM_sd2m0n00", "ANM_sd2m0n99"};
const char* const kWorld_sd2m_1[] = {"ANM_sd2m1n00", "ANM_sd2m1n30", "ANM_sd2m1n31", "ANM_sd2m1n00", "ANM_sd2m1n00", "ANM_sd2m1n99"};
const char* const kWorld_sd2m_2[] = {"ANM_sd2m2n00", "ANM_sd2m2n01", "ANM_sd2m2n02", "ANM_sd2m2n30", "ANM_sd2m2n00", "ANM_sd2m2n99"};
const char* const kWorld_sd2m_3[] = {"ANM_sd2m3n00", "ANM_sd2m3n00", "ANM_sd2m3n00", "ANM_sd2m3n00", "ANM_sd2m3n00", "ANM_sd2m3n99"};
const char* const kWorld_sd2m_4[] = {"ANM_sd2m4n00", "ANM_sd2m4n30", "ANM_sd2m4n50", "ANM_sd2m4n31", "ANM_sd2m4n00", "ANM_sd2m4n99"};
const char* const kWorld_sd2m_5[] = {"ANM_sd2m5n00", "ANM_sd2m5n00", "ANM_sd2m5n00", "ANM_sd2m5n00", "ANM_sd2m5n00", "ANM_sd2m5n00"};
const char* const kWorld_sd2m_6[] = {"ANM_sd2m6n00", "ANM_sd2m6n00", "ANM_sd2m6n00", "ANM_sd2m6n00", "ANM_sd2m6n00", "ANM_sd2m6n00"};
const RoomAnimationRecord kWorldTable_sd2m[kRoomTableRecords] = ROOM_TABLE(kWorld_sd2m);
const char* const kWorld_sd2l_0[] = {"ANM_sd2l0n00", "ANM_sd2l0n20", "ANM_sd2l0n30", "ANM_sd2l0n00", "ANM_sd2l0n00", "ANM_sd2l0n00"};
const char* const kWorld_sd2l_1[] = {"ANM_sd2l1n00", "ANM_sd2l1n00", "ANM_sd2l1n00", "ANM_sd2l1n00", "ANM_sd2l1n00", "ANM_sd2l1n00"};
const char* const kWorld_sd2l_2[] = {"ANM_sd2l2n00", "ANM_sd2l2n01", "ANM_sd2l2n00", "ANM_sd2l2n00", "ANM_sd2l2n00", "ANM_sd2l2n00"};
const char* const kWorld_sd2l_3[] = {"ANM_sd2l3n00", "ANM_sd2l3n01", "ANM_sd2l3n00", "ANM_sd2l3n00", "ANM_sd2l3n00", "ANM_sd2l3n00"};
const char* const kWorld_sd2l_4[] = {"ANM_sd2l4n00", "ANM_sd2l4n00", "ANM_sd2l4n00", "ANM_sd2l4n00", "ANM_sd2l4n00", "ANM_sd2l4n00"};
const char* const kWorld_sd2l_5[] = {"ANM_sd2l5n00", "ANM_sd2l5n00", "ANM_sd2l5n00", "ANM_sd2l5n00", "ANM_sd2l5n00", "ANM_sd2l5n00"};
const char* const kWorld_sd2l_6[] = {"ANM_sd2l6n00", "ANM_sd2l6n00", "ANM_sd2l6n00", "ANM_sd2l6n00", "ANM_sd2l6n00", "ANM_sd2l6n00"};
const RoomAnimationRecord kWorldTable_sd2l[kRoomTableRecords] = ROOM_TABLE(kWorld_sd2l);
const char* const kWorld_sd3s_0[] = {"ANM_sd3s0n00", "ANM_sd3s0n40", "ANM_sd3s0n00", "ANM_sd3s0n00", "ANM_sd3s0n00", "ANM_sd3s0n00"};
const char* const kWorld_sd3s_1[] = {"ANM_sd3s1n00", "ANM_sd3s1n01", "ANM_sd3s1n00", "ANM_sd3s1n00", "ANM_sd3s1n00", "ANM_sd3s1n00"};
const char* const kWorld_sd3s_2[] = {"ANM_sd3s2n00", "ANM_sd3s2n40", "ANM_sd3s2n00", "ANM_sd3s2n00", "ANM_sd3s2n00", "ANM_sd3s2n00"};
const char* const kWorld_sd3s_3[] = {"ANM_sd3s3n00", "ANM_sd3s3n30", "ANM_sd3s3n00", "ANM_sd3s3n00", "ANM_sd3s3n00", "ANM_sd3s3n00"};
const char* const kWorld_sd3s_4[] = {"ANM_sd3s4n00", "ANM_sd3s4n01", "ANM_sd3s4n00", "ANM_sd3s4n00", "ANM_sd3s4n00", "ANM_sd3s4n00"};
const char* const kWorld_sd3s_5[] = {"ANM_sd3s5n00", "ANM_sd3s5n00", "ANM_sd3s5n00", "ANM_sd3s5n00", "ANM_sd3s5n00", "ANM_sd3s5n00"};
const char* const kWorld_sd3s_6[] = {"ANM_sd3s6n00", "ANM_sd3s6n00", "ANM_sd3s6n00", "ANM_sd3s6n00", "ANM_sd3s6n00", "ANM_sd3s6n00"};
const RoomAnimationRecord kWorldTable_sd3s[kRoomTableRecords] = ROOM_TABLE(kWorld_sd3s);
const char* const kWorld_sd3m_0[] = {"ANM_sd3m0n00", "ANM_sd3m0n30", "ANM_sd3m0n00", "ANM_sd3m0n00", "ANM_sd3m0n00", "ANM_sd3m0n99"};
const char* const kWorld_sd3m_1[] = {"ANM_sd3m1n00", "ANM_sd3m1n30", "ANM_sd3m1n00", "ANM_sd3m1n00", "ANM_sd3m1n00", "ANM_sd3m1n99"};
const char* const kWorld_sd3m_2[] = {"ANM_sd3m2n00", "ANM_sd3m2n01", "ANM_sd3m2n02", "ANM_sd3m2n00", "ANM_sd3m2n00", "ANM_sd3m2n99"};
const char* const kWorld_sd3m_3[] = {"ANM_sd3m3n00", "ANM_sd3m3n30", "ANM_sd3m3n00", "ANM_sd3m3n00", "ANM_sd3m3n00", "ANM_sd3m3n99"};
const char* const kWorld_sd3m_4[] = {"ANM_sd3m4n00", "ANM_sd3m4n01", "ANM_sd3m4n30", "ANM_sd3m4n31", "ANM_sd3m4n50", "ANM_sd3m4n99"};
const char* const kWorld_sd3m_5[] = {"ANM_sd3m5n00", "ANM_sd3m5n00", "ANM_sd3m5n00", "ANM_sd3m5n00", "ANM_sd3m5n00", "ANM_sd3m5n00"};
const char* const kWorld_sd3m_6[] = {"ANM_sd3m6n00", "ANM_sd3m6n00", "ANM_sd3m6n00", "ANM_sd3m6n00", "ANM_sd3m6n00", "ANM_sd3m6n00"};
const RoomAnimationRecord kWorldTable_sd3m[kRoomTableRecords] = ROOM_TABLE(kWorld_sd3m);
const char* const kWorld_sd3l_0[] = {"ANM_sd3l0n00", "ANM_sd3l0n01", "ANM_sd3l0n30", "ANM_sd3l0n00", "ANM_sd3l0n00", "ANM_sd3l0n00"};
const char* const kWorld_sd3l_1[] = {"ANM_sd3l1n00", "ANM_sd3l1n30", "ANM_sd3l1n31", "ANM_sd3l1n00", "ANM_sd3l1n00", "ANM_sd3l1n00"};
const char* const kWorld_sd3l_2[] = {"ANM_sd3l2n00", "ANM_sd3l2n40", "ANM_sd3l2n00", "ANM_sd3l2n00", "ANM_sd3l2n00", "ANM_sd3l2n00"};
const char* const kWorld_sd3l_3[] = {"ANM_sd3l3n00", "ANM_sd3l3n01", "ANM_sd3l3n00", "ANM_sd3l3n00", "ANM_sd3l3n00", "ANM_sd3l3n00"};
const char* const kWorld_sd3l_4[] = {"ANM_sd3l4n00", "ANM_sd3l4n00", "ANM_sd3l4n00", "ANM_sd3l4n00", "ANM_sd3l4n00", "ANM_sd3l4n00"};
const char* const kWorld_sd3l_5[] = {"ANM_sd3l5n00", "ANM_sd3l5n00", "ANM_sd3l5n00", "ANM_sd3l5n00", "ANM_sd3l5n00", "ANM_sd3l5n00"};
const char* const kWorld_sd3l_6[] = {"ANM_sd3l6n00", "ANM_sd3l6n00", "ANM_sd3l6n00", "ANM_sd3l6n00", "ANM_sd3l6n00", "ANM_sd3l6n00"};
const RoomAnimationRecord kWorldTable_sd3l[kRoomTableRecords] = ROOM_TABLE(kWorld_sd3l);
const char* const kWorld_sd5s_0[] = {"ANM_sd5s0n00", "ANM_sd5s0n01", "ANM_sd5s0n40", "ANM_sd5s0n00", "ANM_sd5s0n00", "ANM_sd5s0n00"};
const char* const kWorld_sd5s_1[] = {"ANM_sd5s1n00", "ANM_sd5s1n30", "ANM_sd5s1n40", "ANM_sd5s1n00", "ANM_sd5s1n00", "ANM_sd5s1n00"};
const char* const kWorld_sd5s_2[] = {"ANM_sd5s2n00", "ANM_sd5s2n30", "ANM_sd5s2n00", "ANM_sd5s2n00", "ANM_sd5s2n00", "ANM_sd5s2n00"};
const char* const kWorld_sd5s_3[] = {"ANM_sd5s3n00", "ANM_sd5s3n40", "ANM_sd5s3n00", "ANM_sd5s3n00", "ANM_sd5s3n00", "ANM_sd5s3n00"};
const char* const kWorld_sd5s_4[] = {"ANM_sd5s4n00", "ANM_sd5s4n40", "ANM_sd5s4n00", "ANM_sd5s4n00", "ANM_sd5s4n00", "ANM_sd5s4n00"};
const char* const kWorld_sd5s_5[] = {"ANM_sd5s5n00", "ANM_sd5s5n00", "ANM_sd5s5n00", "ANM_sd5s5n00", "ANM_sd5s5n00", "ANM_sd5s5n00"};
const char* const kWorld_sd5s_6[] = {"ANM_sd5s6n00", "ANM_sd5s6n00", "ANM_sd5s6n00", "ANM_sd5s6n00", "ANM_sd5s6n00", "ANM_sd5s6n00"};
const RoomAnimationRecord kWorldTable_sd5s[kRoomTableRecords] = ROOM_TABLE(kWorld_sd5s);
const char* const kWorld_sd5m_0[] = {"ANM_sd5m0n00", "ANM_sd5m0n01", "ANM_sd5m0n00", "ANM_sd5m0n00", "ANM_sd5m0n00", "ANM_sd5m0n99"};
const char* const kWorld_sd5m_1[] = {"ANM_sd5m1n00", "ANM_sd5m1n30", "ANM_sd5m1n00", "ANM_sd5m1n00", "ANM_sd5m1n00", "ANM_sd5m1n99"};
const char* const kWorld_sd5m_2[] = {"ANM_sd5m2n00", "ANM_sd5m2n01", "ANM_sd5m2n02", "ANM_sd5m2n00", "ANM_sd5m2n00", "ANM_sd5m2n99"};
const char* const kWorld_sd5m_3[] = {"ANM_sd5m3n00", "ANM_sd5m3n01", "ANM_sd5m3n00", "ANM_sd5m3n00", "ANM_sd5m3n00", "ANM_sd5m3n99"};
const char* const kWorld_sd5m_4[] = {"ANM_sd5m4n00", "ANM_sd5m4n30", "ANM_sd5m4n31", "ANM_sd5m4n00", "ANM_sd5m4n00", "ANM_sd5m4n99"};
const char* const kWorld_sd5m_5[] = {"ANM_sd5m5n00", "ANM_sd5m5n00", "ANM_sd5m5n00", "ANM_sd5m5n00", "ANM_sd5m5n00", "ANM_sd5m5n00"};
const char* const kWorld_sd5m_6[] = {"ANM_sd5m6n00", "ANM_sd5m6n00", "ANM_sd5m6n00", "ANM_sd5m6n00", "ANM_sd5m6n00", "ANM_sd5m6n00"};
const RoomAnimationRecord kWorldTable_sd5m[kRoomTableRecords] = ROOM_TABLE(kWorld_sd5m);
const char* const kWorld_sd5l_0[] = {"ANM_sd5l0n00", "ANM_sd5l0n01", "ANM_sd5l0n30", "ANM_sd5l0n00", "ANM_sd5l0n00", "ANM_sd5l0n00"};
const char* const kWorld_sd5l_1[] = {"ANM_sd5l1n00", "ANM_sd5l1n30", "ANM_sd5l1n31", "ANM_sd5l1n00", "ANM_sd5l1n00", "ANM_sd5l1n00"};
const char* const kWorld_sd5l_2[] = {"ANM_sd5l2n00", "ANM_sd5l2n40", "ANM_sd5l2n00", "ANM_sd5l2n00", "ANM_sd5l2n00", "ANM_sd5l2n00"};
const char* const kWorld_sd5l_3[] = {"ANM_sd5l3n00", "ANM_sd5l3n01", "ANM_sd5l3n00", "ANM_sd5l3n00", "ANM_sd5l3n00", "ANM_sd5l3n00"};
const char* const kWorld_sd5l_4[] = {"ANM_sd5l4n00", "ANM_sd5l4n00", "ANM_sd5l4n00", "ANM_sd5l4n00", "ANM_sd5l4n00", "ANM_sd5l4n00"};
const char* const kWorld_sd5l_5[] = {"ANM_sd5l5n00", "ANM_sd5l5n00", "ANM_sd5l5n00", "ANM_sd5l5n00", "ANM_sd5l5n00", "ANM_sd5l5n00"};
const char* const kWorld_sd5l_6[] = {"ANM_sd5l6n00", "ANM_sd5l6n00", "ANM_sd5l6n00", "ANM_sd5l6n00", "ANM_sd5l6n00", "ANM_sd5l6n00"};
const RoomAnimationRecord kWorldTable_sd5l[kRoomTableRecords] = ROOM_TABLE(kWorld_sd5l);
// The sd4 world arrays list each name once, and they hold between one and six names.
const char* const kWorld_sd4s_0[] = {"ANM_sd4s0n00", "ANM_sd4s0n01", "ANM_sd4s0n02", "ANM_sd4s0n03", "ANM_sd4s0n04", "ANM_sd4s0n05"};
const char* const kWorld_sd4s_1[] = {"ANM_sd4s1n00", "ANM_sd4s1n01"};
const char* const kWorld_sd4s_2[] = {"ANM_sd4s2n00", "ANM_sd4s2n01"};
const char* const kWorld_sd4s_3[] = {"ANM_sd4s3n00", "ANM_sd4s3n01"};
const char* const kWorld_sd4s_4[] = {"ANM_sd4s4n00", "ANM_sd4s4n01"};
// The start array reuses the first name of kWorld_sd4s_0, so the four start records draw the same
// model as the single-exit records. GetRoomModelShape reports that name as pattern 2, because the
// rotation-zero _0 record is met before the _5 one.
const char* const kWorld_sd4s_5[] = {"ANM_sd4s0n00"};
const char* const kWorld_sd4s_6[] = {"ANM_sd4s6n00"};
const RoomAnimationRecord kWorldTable_sd4s[kRoomTableRecords] = ROOM_TABLE(kWorld_sd4s);
const char* const kWorld_sd4m_0[] = {"ANM_sd4m0n00", "ANM_sd4m0n01", "ANM_sd4m0n02", "ANM_sd4m0n03"};
const char* const kWorld_sd4m_1[] = {"ANM_sd4m1n00", "ANM_sd4m1n01", "ANM_sd4m1n30"};
const char* const kWorld_sd4m_2[] = {"ANM_sd4m2n00", "ANM_sd4m2n01", "ANM_sd4m2n30"};
const char* const kWorld_sd4m_3[] = {"ANM_sd4m3n00", "ANM_sd4m3n01", "ANM_sd4m3n30"};
const char* const kWorld_sd4m_4[] = {"ANM_sd4m4n00", "ANM_sd4m4n01", "ANM_sd4m4n30"};
// As in the small table, the medium start array reuses the first single-exit name.
const char* const kWorld_sd4m_5[] = {"ANM_sd4m0n00"};
const char* const kWorld_sd4m_6[] = {"ANM_sd4m6n00"};
const RoomAnimationRecord kWorldTable_sd4m[kRoomTableRecords] = ROOM_TABLE(kWorld_sd4m);
const char* const kWorld_sd4l_0[] = {"ANM_sd4l0n00", "ANM_sd4l0n01", "ANM_sd4l0n30", "ANM_sd4l0n31"};
const char* const kWorld_sd4l_1[] = {"ANM_sd4l1n00", "ANM_sd4l1n30", "ANM_sd4l1n31"};
const char* const kWorld_sd4l_2[] = {"ANM_sd4l2n00", "ANM_sd4l2n30", "ANM_sd4l2n31"};
const char* const kWorld_sd4l_3[] = {"ANM_sd4l3n00", "ANM_sd4l3n30", "ANM_sd4l3n31"};
const char* const kWorld_sd4l_4[] = {"ANM_sd4l4n00", "ANM_sd4l4n30", "ANM_sd4l4n31"};
// As in the small and medium tables, the large start array reuses the first single-exit name.
const char* const kWorld_sd4l_5[] = {"ANM_sd4l0n00"};
const char* const kWorld_sd4l_6[] = {"ANM_sd4l6n00"};
const RoomAnimationRecord kWorldTable_sd4l[kRoomTableRecords] = ROOM_TABLE(kWorld_sd4l);
const char* const kWorld_sdbs_0[] = {"ANM_sdbs0n00", "ANM_sdbs0n60", "ANM_sdbs0n00", "ANM_sdbs0n00", "ANM_sdbs0n00", "ANM_sdbs0n00"};
const char* const kWorld_sdbs_1[] = {"ANM_sdbs1n00", "ANM_sdbs1n50", "ANM_sdbs1n30", "ANM_sdbs1n60", "ANM_sdbs1n00", "ANM_sdbs1n00"};
const char* const kWorld_sdbs_2[] = {"ANM_sdbs2n00", "ANM_sdbs2n60", "ANM_sdbs2n30", "ANM_sdbs2n01", "ANM_sdbs2n00", "ANM_sdbs2n00"};
const char* const kWorld_sdbs_3[] = {"ANM_sdbs3n00", "ANM_sdbs3n30", "ANM_sdbs3n00", "ANM_sdbs3n00", "ANM_sdbs3n00", "ANM_sdbs3n00"};
const char* const kWorld_sdbs_4[] = {"ANM_sdbs4n00", "ANM_sdbs4n40", "ANM_sdbs4n00", "ANM_sdbs4n00", "ANM_sdbs4n00", "ANM_sdbs4n00"};
const char* const kWorld_sdbs_5[] = {"ANM_sdbs5n00", "ANM_sdbs5n00", "ANM_sdbs5n00", "ANM_sdbs5n00", "ANM_sdbs5n00", "ANM_sdbs5n00"};
const char* const kWorld_sdbs_6[] = {"ANM_sdbs6n00", "ANM_sdbs6n00", "ANM_sdbs6n00", "ANM_sdbs6n00", "ANM_sdbs6n00", "ANM_sdbs6n00"};
const RoomAnimationRecord kWorldTable_sdbs[kRoomTableRecords] = ROOM_TABLE(kWorld_sdbs);
const char* const kWorld_sdbm_0[] = {"ANM_sdbm0n00", "ANM_sdbm0n30", "ANM_sdbm0n01", "ANM_sdbm0n00", "ANM_sdbm0n00", "ANM_sdbm0n99"};
const char* const kWorld_sdbm_1[] = {"ANM_sdbm1n00", "ANM_sdbm1n60", "ANM_sdbm1n30", "ANM_sdbm1n50", "ANM_sdbm1n00", "ANM_sdbm1n99"};
const char* const kWorld_sdbm_2[] = {"ANM_sdbm2n00", "ANM_sdbm2n60", "ANM_sdbm2n99", "ANM_sdbm2n00", "ANM_sdbm2n00", "ANM_sdbm2n99"};
const char* const kWorld_sdbm_3[] = {"ANM_sdbm3n00", "ANM_sdbm3n00", "ANM_sdbm3n00", "ANM_sdbm3n00", "ANM_sdbm3n00", "ANM_sdbm3n99"};
const char* const kWorld_sdbm_4[] = {"ANM_sdbm4n00", "ANM_sdbm4n50", "ANM_sdbm4n00", "ANM_sdbm4n00", "ANM_sdbm4n00", "ANM_sdbm4n99"};
const char* const kWorld_sdbm_5[] = {"ANM_sdbm5n00", "ANM_sdbm5n00", "ANM_sdbm5n00", "ANM_sdbm5n00", "ANM_sdbm5n00", "ANM_sdbm5n00"};
const char* const kWorld_sdbm_6[] = {"ANM_sdbm6n00", "ANM_sdbm6n00", "ANM_sdbm6n00", "ANM_sdbm6n00", "ANM_sdbm6n00", "ANM_sdbm6n00"};
const RoomAnimationRecord kWorldTable_sdbm[kRoomTableRecords] = ROOM_TABLE(kWorld_sdbm);
const char* const kWorld_sdbl_0[] = {"ANM_sdbl0n20", "ANM_sdbl0n30", "ANM_sdbl0n00", "ANM_sdbl0n00", "ANM_sdbl0n00", "ANM_sdbl0n00"};
const char* const kWorld_sdbl_1[] = {"ANM_sdbl1n00", "ANM_sdbl1n00", "ANM_sdbl1n00", "ANM_sdbl1n00", "ANM_sdbl1n00", "ANM_sdbl1n00"};
const char* const kWorld_sdbl_2[] = {"ANM_sdbl2n00", "ANM_sdbl2n01", "ANM_sdbl2n00", "ANM_sdbl2n00", "ANM_sdbl2n00", "ANM_sdbl2n00"};
const char* const kWorld_sdbl_3[] = {"ANM_sdbl3n00", "ANM_sdbl3n01", "ANM_sdbl3n00", "ANM_sdbl3n00", "ANM_sdbl3n00", "ANM_sdbl3n00"};
const char* const kWorld_sdbl_4[] = {"ANM_sdbl4n00", "ANM_sdbl4n00", "ANM_sdbl4n00", "ANM_sdbl4n00", "ANM_sdbl4n00", "ANM_sdbl4n00"};
const char* const kWorld_sdbl_5[] = {"ANM_sdbl5n00", "ANM_sdbl5n00", "ANM_sdbl5n00", "ANM_sdbl5n00", "ANM_sdbl5n00", "ANM_sdbl5n00"};
const char* const kWorld_sdbl_6[] = {"ANM_sdbl6n00", "ANM_sdbl6n00", "ANM_sdbl6n00", "ANM_sdbl6n00", "ANM_sdbl6n00", "ANM_sdbl6n00"};
const RoomAnimationRecord kWorldTable_sdbl[kRoomTableRecords] = ROOM_TABLE(kWorld_sdbl);
// The play arrays hold names the world arrays lack, such as "ANM_sd1s0n01".
// ListWorldRoomModelNames and GetRoomModelShape walk only the world and special tables, so they do
// not see such names.
const char* const kPlay_sd1s_0[] = {"ANM_sd1s0n00", "ANM_sd1s0n01", "ANM_sd1s0n30", "ANM_sd1s0n40", "ANM_sd1s0n60"};
const char* const kPlay_sd1s_1[] = {"ANM_sd1s1n00", "ANM_sd1s1n30", "ANM_sd1s1n50", "ANM_sd1s1n60", "ANM_sd1s1n80"};
const char* const kPlay_sd1s_2[] = {"ANM_sd1s2n00", "ANM_sd1s2n01", "ANM_sd1s2n30", "ANM_sd1s2n60", "ANM_sd1s2n80"};
const char* const kPlay_sd1s_3[] = {"ANM_sd1s3n00", "ANM_sd1s3n30", "ANM_sd1s3n40", "ANM_sd1s3n80"};
const char* const kPlay_sd1s_4[] = {"ANM_sd1s4n00", "ANM_sd1s4n01", "ANM_sd1s4n40", "ANM_sd1s4n80"};
// Each start and goal array of the play tables holds one name, so every start or goal record of
// that table draws the same model.
const char* const kPlay_sd1s_5[] = {"ANM_sd1s5n00"};
const char* const kPlay_sd1s_6[] = {"ANM_sd1s6n00"};
const RoomAnimationRecord kPlayTable_sd1s[kRoomTableRecords] = ROOM_TABLE(kPlay_sd1s);
const char* const kPlay_sd1m_0[] = {"ANM_sd1m0n00", "ANM_sd1m0n01", "ANM_sd1m0n30", "ANM_sd1m0n40", "ANM_sd1m0n50", "ANM_sd1m0n60"};
const char* const kPlay_sd1m_1[] = {"ANM_sd1m1n00", "ANM_sd1m1n01", "ANM_sd1m1n30", "ANM_sd1m1n31", "ANM_sd1m1n40", "ANM_sd1m1n50", "ANM_sd1m1n60", "ANM_sd1m1n99"};
const char* const kPlay_sd1m_2[] = {"ANM_sd1m2n00", "ANM_sd1m2n01", "ANM_sd1m2n30", "ANM_sd1m2n31", "ANM_sd1m2n40", "ANM_sd1m2n50", "ANM_sd1m2n60", "ANM_sd1m2n99"};
const char* const kPlay_sd1m_3[] = {"ANM_sd1m3n00", "ANM_sd1m3n01", "ANM_sd1m3n30", "ANM_sd1m3n40", "ANM_sd1m3n50", "ANM_sd1m3n60", "ANM_sd1m3n99"};
const char* const kPlay_sd1m_4[] = {"ANM_sd1m4n00", "ANM_sd1m4n01", "ANM_sd1m4n30", "ANM_sd1m4n40", "ANM_sd1m4n50", "ANM_sd1m4n60", "ANM_sd1m4n99"};
const char* const kPlay_sd1m_5[] = {"ANM_sd1m5n00"};
const char* const kPlay_sd1m_6[] = {"ANM_sd1m6n00"};
const RoomAnimationRecord kPlayTable_sd1m[kRoomTableRecords] = ROOM_TABLE(kPlay_sd1m);
const char* const kPlay_sd1l_0[] = {"ANM_sd1l0n00", "ANM_sd1l0n20", "ANM_sd1l0n30", "ANM_sd1l0n31", "ANM_sd1l0n40", "ANM_sd1l0n50", "ANM_sd1l0n60"};
// The names repeated after the first seven raise their share: in this array of ten,
// "ANM_sd1l1n01", "ANM_sd1l1n30" and "ANM_sd1l1n31" fill two slots each, and the other four names
// fill one each.
const char* const kPlay_sd1l_1[] = {"ANM_sd1l1n00", "ANM_sd1l1n01", "ANM_sd1l1n30", "ANM_sd1l1n31", "ANM_sd1l1n40", "ANM_sd1l1n50", "ANM_sd1l1n60", "ANM_sd1l1n01", "ANM_sd1l1n30", "ANM_sd1l1n31"};
const char* const kPlay_sd1l_2[] = {"ANM_sd1l2n00", "ANM_sd1l2n01", "ANM_sd1l2n30", "ANM_sd1l2n31", "ANM_sd1l2n40", "ANM_sd1l2n50", "ANM_sd1l2n60", "ANM_sd1l2n30", "ANM_sd1l2n31", "ANM_sd1l2n30", "ANM_sd1l2n31"};
const char* const kPlay_sd1l_3[] = {"ANM_sd1l3n00", "ANM_sd1l3n01", "ANM_sd1l3n30", "ANM_sd1l3n40", "ANM_sd1l3n50", "ANM_sd1l3n60", "ANM_sd1l3n00", "ANM_sd1l3n30", "ANM_sd1l3n40", "ANM_sd1l3n50", "ANM_sd1l3n60"};
const char* const kPlay_sd1l_4[] = {"ANM_sd1l4n00", "ANM_sd1l4n01", "ANM_sd1l4n30", "ANM_sd1l4n40", "ANM_sd1l4n50", "ANM_sd1l4n60", "ANM_sd1l4n00", "ANM_sd1l4n40", "ANM_sd1l4n50", "ANM_sd1l4n60"};
const char* const kPlay_sd1l_5[] = {"ANM_sd1l5n00"};
const char* const kPlay_sd1l_6[] = {"ANM_sd1l6n00"};
const RoomAnimationRecord kPlayTable_sd1l[kRoomTableRecords] = ROOM_TABLE(kPlay_sd1l);
const char* const kPlay_sd2s_0[] = {"ANM_sd2s0n00", "ANM_sd2s0n01", "ANM_sd2s0n30", "ANM_sd2s0n31", "ANM_sd2s0n40"};
const char* const kPlay_sd2s_1[] = {"ANM_sd2s1n00", "ANM_sd2s1n30", "ANM_sd2s1n40", "ANM_sd2s1n50", "ANM_sd2s1n80"};
const char* const kPlay_sd2s_2[] = {"ANM_sd2s2n00", "ANM_sd2s2n01", "ANM_sd2s2n30", "ANM_sd2s2n40", "ANM_sd2s2n80"};
const char* const kPlay_sd2s_3[] = {"ANM_sd2s3n00", "ANM_sd2s3n30", "ANM_sd2s3n40", "ANM_sd2s3n80"};
const char* const kPlay_sd2s_4[] = {"ANM_sd2s4n00", "ANM_sd2s4n01", "ANM_sd2s4n40", "ANM_sd2s4n80"};
const char* const kPlay_sd2s_5[] = {"ANM_sd2s5n00"};
const char* const kPlay_sd2s_6[] = {"ANM_sd2s6n00"};
const RoomAnimationRecord kPlayTable_sd2s[kRoomTableRecords] = ROOM_TABLE(kPlay_sd2s);
const char* const kPlay_sd2m_0[] = {"ANM_sd2m0n00", "ANM_sd2m0n01", "ANM_sd2m0n30", "ANM_sd2m0n31", "ANM_sd2m0n40", "ANM_sd2m0n50"};
const char* const kPlay_sd2m_1[] = {"ANM_sd2m1n00", "ANM_sd2m1n01", "ANM_sd2m1n30", "ANM_sd2m1n31", "ANM_sd2m1n32", "ANM_sd2m1n40", "ANM_sd2m1n50", "ANM_sd2m1n99"};
const char* const kPlay_sd2m_2[] = {"ANM_sd2m2n00", "ANM_sd2m2n01", "ANM_sd2m2n02", "ANM_sd2m2n30", "ANM_sd2m2n31", "ANM_sd2m2n40", "ANM_sd2m2n50", "ANM_sd2m2n99"};
const char* const kPlay_sd2m_3[] = {"ANM_sd2m3n00", "ANM_sd2m3n01", "ANM_sd2m3n30", "ANM_sd2m3n31", "ANM_sd2m3n40", "ANM_sd2m3n50", "ANM_sd2m3n99"};
const char* const kPlay_sd2m_4[] = {"ANM_sd2m4n00", "ANM_sd2m4n01", "ANM_sd2m4n30", "ANM_sd2m4n31", "ANM_sd2m4n40", "ANM_sd2m4n50", "ANM_sd2m4n99"};
const char* const kPlay_sd2m_5[] = {"ANM_sd2m5n00"};
const char* const kPlay_sd2m_6[] = {"ANM_sd2m6n00"};
const RoomAnimationRecord kPlayTable_sd2m[kRoomTableRecords] = ROOM_TABLE(kPlay_sd2m);
const char* const kPlay_sd2l_0[] = {"ANM_sd2l0n00", "ANM_sd2l0n01", "ANM_sd2l0n20", "ANM_sd2l0n30", "ANM_sd2l0n31", "ANM_sd2l0n40", "ANM_sd2l0n50", "ANM_sd2l0n20", "ANM_sd2l0n30", "ANM_sd2l0n31", "ANM_sd2l0n40", "ANM_sd2l0n50"};
const char* const kPlay_sd2l_1[] = {"ANM_sd2l1n00", "ANM_sd2l1n01", "ANM_sd2l1n02", "ANM_sd2l1n30", "ANM_sd2l1n31", "ANM_sd2l1n40", "ANM_sd2l1n50", "ANM_sd2l1n01", "ANM_sd2l1n30", "ANM_sd2l1n31"};
// At sixteen names this is the longest array, the top of the 1 to 16 range given for nameCount.
const char* const kPlay_sd2l_2[] = {"ANM_sd2l2n00", "ANM_sd2l2n01", "ANM_sd2l2n02", "ANM_sd2l2n30", "ANM_sd2l2n31", "ANM_sd2l2n40", "ANM_sd2l2n50", "ANM_sd2l2n00", "ANM_sd2l2n02", "ANM_sd2l2n30", "ANM_sd2l2n31", "ANM_sd2l2n40", "ANM_sd2l2n50", "ANM_sd2l2n02", "ANM_sd2l2n30", "ANM_sd2l2n31"};
const char* const kPlay_sd2l_3[] = {"ANM_sd2l3n00", "ANM_sd2l3n01", "ANM_sd2l3n02", "ANM_sd2l3n30", "ANM_sd2l3n40", "ANM_sd2l3n50", "ANM_sd2l3n00", "ANM_sd2l3n02", "ANM_sd2l3n30", "ANM_sd2l3n40", "ANM_sd2l3n50"};
const char* const kPlay_sd2l_4[] = {"ANM_sd2l4n00", "ANM_sd2l4n01", "ANM_sd2l4n02", "ANM_sd2l4n30", "ANM_sd2l4n40", "ANM_sd2l4n50", "ANM_sd2l4n00", "ANM_sd2l4n02", "ANM_sd2l4n40", "ANM_sd2l4n50"};
const char* const kPlay_sd2l_5[] = {"ANM_sd2l5n00"};
const char* const kPlay_sd2l_6[] = {"ANM_sd2l6n00"};
const RoomAnimationRecord kPlayTable_sd2l[kRoomTableRecords] = ROOM_TABLE(kPlay_sd2l);
const char* const kPlay_sd3s_0[] = {"ANM_sd3s0n00", "ANM_sd3s0n01", "ANM_sd3s0n30", "ANM_sd3s0n40", "ANM_sd3s0n80"};
const char* const kPlay_sd3s_1[] = {"ANM_sd3s1n00", "ANM_sd3s1n01", "ANM_sd3s1n30", "ANM_sd3s1n40", "ANM_sd3s1n80"};
const char* const kPlay_sd3s_2[] = {"ANM_sd3s2n00", "ANM_sd3s2n01", "ANM_sd3s2n30", "ANM_sd3s2n40", "ANM_sd3s2n80"};
const char* const kPlay_sd3s_3[] = {"ANM_sd3s3n00", "ANM_sd3s3n30", "ANM_sd3s3n40", "ANM_sd3s3n80"};
const char* const kPlay_sd3s_4[] = {"ANM_sd3s4n00", "ANM_sd3s4n01", "ANM_sd3s4n40", "ANM_sd3s4n80"};
const char* const kPlay_sd3s_5[] = {"ANM_sd3s5n00"};
const char* const kPlay_sd3s_6[] = {"ANM_sd3s6n00"};
const RoomAnimationRecord kPlayTable_sd3s[kRoomTableRecords] = ROOM_TABLE(kPlay_sd3s);
const char* const kPlay_sd3m_0[] = {"ANM_sd3m0n00", "ANM_sd3m0n01", "ANM_sd3m0n30", "ANM_sd3m0n40", "ANM_sd3m0n50", "ANM_sd3m0n60", "ANM_sd3m0n99"};
const char* const kPlay_sd3m_1[] = {"ANM_sd3m1n00", "ANM_sd3m1n01", "ANM_sd3m1n30", "ANM_sd3m1n40", "ANM_sd3m1n41", "ANM_sd3m1n50", "ANM_sd3m1n60", "ANM_sd3m1n99"};
const char* const kPlay_sd3m_2[] = {"ANM_sd3m2n00", "ANM_sd3m2n01", "ANM_sd3m2n02", "ANM_sd3m2n30", "ANM_sd3m2n40", "ANM_sd3m2n50", "ANM_sd3m2n60", "ANM_sd3m2n99"};
const char* const kPlay_sd3m_3[] = {"ANM_sd3m3n00", "ANM_sd3m3n01", "ANM_sd3m3n30", "ANM_sd3m3n40", "ANM_sd3m3n50", "ANM_sd3m3n60", "ANM_sd3m3n99"};
const char* const kPlay_sd3m_4[] = {"ANM_sd3m4n00", "ANM_sd3m4n01", "ANM_sd3m4n30", "ANM_sd3m4n31", "ANM_sd3m4n50", "ANM_sd3m4n60", "ANM_sd3m4n99"};
const char* const kPlay_sd3m_5[] = {"ANM_sd3m5n00"};
const char* const kPlay_sd3m_6[] = {"ANM_sd3m6n00"};
const RoomAnimationRecord kPlayTable_sd3m[kRoomTableRecords] = ROOM_TABLE(kPlay_sd3m);
const char* const kPlay_sd3l_0[] = {"ANM_sd3l0n00", "ANM_sd3l0n01", "ANM_sd3l0n30", "ANM_sd3l0n40", "ANM_sd3l0n41", "ANM_sd3l0n50", "ANM_sd3l0n60", "ANM_sd3l0n01", "ANM_sd3l0n30", "ANM_sd3l0n40", "ANM_sd3l0n41", "ANM_sd3l0n50"};
const char* const kPlay_sd3l_1[] = {"ANM_sd3l1n00", "ANM_sd3l1n01", "ANM_sd3l1n30", "ANM_sd3l1n31", "ANM_sd3l1n40", "ANM_sd3l1n50", "ANM_sd3l1n60", "ANM_sd3l1n01", "ANM_sd3l1n30", "ANM_sd3l1n31"};
const char* const kPlay_sd3l_2[] = {"ANM_sd3l2n00", "ANM_sd3l2n01", "ANM_sd3l2n30", "ANM_sd3l2n40", "ANM_sd3l2n41", "ANM_sd3l2n50", "ANM_sd3l2n60", "ANM_sd3l2n00", "ANM_sd3l2n30", "ANM_sd3l2n40", "ANM_sd3l2n41", "ANM_sd3l2n50", "ANM_sd3l2n60"};
const char* const kPlay_sd3l_3[] = {"ANM_sd3l3n00", "ANM_sd3l3n01", "ANM_sd3l3n30", "ANM_sd3l3n40", "ANM_sd3l3n50", "ANM_sd3l3n60", "ANM_sd3l3n00", "ANM_sd3l3n30", "ANM_sd3l3n40", "ANM_sd3l3n50", "ANM_sd3l3n60"};
const char* const kPlay_sd3l_4[] = {"ANM_sd3l4n00", "ANM_sd3l4n01", "ANM_sd3l4n30", "ANM_sd3l4n40", "ANM_sd3l4n50", "ANM_sd3l4n60", "ANM_sd3l4n00", "ANM_sd3l4n40", "ANM_sd3l4n50", "ANM_sd3l4n60"};
const char* const kPlay_sd3l_5[] = {"ANM_sd3l5n00"};
const char* const kPlay_sd3l_6[] = {"ANM_sd3l6n00"};
const RoomAnimationRecord kPlayTable_sd3l[kRoomTableRecords] = ROOM_TABLE(kPlay_sd3l);
const char* const kPlay_sd5s_0[] = {"ANM_sd5s0n00", "ANM_sd5s0n01", "ANM_sd5s0n30", "ANM_sd5s0n40", "ANM_sd5s0n80"};
const char* const kPlay_sd5s_1[] = {"ANM_sd5s1n00", "ANM_sd5s1n01", "ANM_sd5s1n30", "ANM_sd5s1n40", "ANM_sd5s1n80"};
const char* const kPlay_sd5s_2[] = {"ANM_sd5s2n00", "ANM_sd5s2n01", "ANM_sd5s2n30", "ANM_sd5s2n40", "ANM_sd5s2n80"};
const char* const kPlay_sd5s_3[] = {"ANM_sd5s3n00", "ANM_sd5s3n01", "ANM_sd5s3n40", "ANM_sd5s3n80"};
const char* const kPlay_sd5s_4[] = {"ANM_sd5s4n00", "ANM_sd5s4n01", "ANM_sd5s4n40", "ANM_sd5s4n80"};
const char* const kPlay_sd5s_5[] = {"ANM_sd5s5n00"};
const char* const kPlay_sd5s_6[] = {"ANM_sd5s6n00"};
const RoomAnimationRecord kPlayTable_sd5s[kRoomTableRecords] = ROOM_TABLE(kPlay_sd5s);
const char* const kPlay_sd5m_0[] = {"ANM_sd5m0n00", "ANM_sd5m0n01", "ANM_sd5m0n30", "ANM_sd5m0n31", "ANM_sd5m0n40", "ANM_sd5m0n70", "ANM_sd5m0n99"};
const char* const kPlay_sd5m_1[] = {"ANM_sd5m1n00", "ANM_sd5m1n01", "ANM_sd5m1n30", "ANM_sd5m1n31", "ANM_sd5m1n40", "ANM_sd5m1n41", "ANM_sd5m1n70", "ANM_sd5m1n99"};
const char* const kPlay_sd5m_2[] = {"ANM_sd5m2n00", "ANM_sd5m2n01", "ANM_sd5m2n02", "ANM_sd5m2n30", "ANM_sd5m2n31", "ANM_sd5m2n40", "ANM_sd5m2n70", "ANM_sd5m2n99"};
const char* const kPlay_sd5m_3[] = {"ANM_sd5m3n00", "ANM_sd5m3n01", "ANM_sd5m3n30", "ANM_sd5m3n31", "ANM_sd5m3n40", "ANM_sd5m3n70", "ANM_sd5m3n99"};
const char* const kPlay_sd5m_4[] = {"ANM_sd5m4n00", "ANM_sd5m4n01", "ANM_sd5m4n30", "ANM_sd5m4n31", "ANM_sd5m4n40", "ANM_sd5m4n70", "ANM_sd5m4n99"};
const char* const kPlay_sd5m_5[] = {"ANM_sd5m5n00"};
const char* const kPlay_sd5m_6[] = {"ANM_sd5m6n00"};
const RoomAnimationRecord kPlayTable_sd5m[kRoomTableRecords] = ROOM_TABLE(kPlay_sd5m);
const char* const kPlay_sd5l_0[] = {"ANM_sd5l0n00", "ANM_sd5l0n01", "ANM_sd5l0n30", "ANM_sd5l0n31", "ANM_sd5l0n40", "ANM_sd5l0n41", "ANM_sd5l0n70", "ANM_sd5l0n01", "ANM_sd5l0n30", "ANM_sd5l0n31", "ANM_sd5l0n40", "ANM_sd5l0n41"};
const char* const kPlay_sd5l_1[] = {"ANM_sd5l1n00", "ANM_sd5l1n01", "ANM_sd5l1n30", "ANM_sd5l1n31", "ANM_sd5l1n40", "ANM_sd5l1n41", "ANM_sd5l1n70", "ANM_sd5l1n01", "ANM_sd5l1n31", "ANM_sd5l1n41"};
const char* const kPlay_sd5l_2[] = {"ANM_sd5l2n00", "ANM_sd5l2n01", "ANM_sd5l2n30", "ANM_sd5l2n31", "ANM_sd5l2n40", "ANM_sd5l2n41", "ANM_sd5l2n70", "ANM_sd5l2n00", "ANM_sd5l2n30", "ANM_sd5l2n31", "ANM_sd5l2n40", "ANM_sd5l2n41", "ANM_sd5l2n70"};
const char* const kPlay_sd5l_3[] = {"ANM_sd5l3n00", "ANM_sd5l3n01", "ANM_sd5l3n30", "ANM_sd5l3n31", "ANM_sd5l3n40", "ANM_sd5l3n70", "ANM_sd5l3n00", "ANM_sd5l3n30", "ANM_sd5l3n31", "ANM_sd5l3n40", "ANM_sd5l3n70"};
const char* const kPlay_sd5l_4[] = {"ANM_sd5l4n00", "ANM_sd5l4n01", "ANM_sd5l4n30", "ANM_sd5l4n31", "ANM_sd5l4n40", "ANM_sd5l4n70", "ANM_sd5l4n00", "ANM_sd5l4n30", "ANM_sd5l4n40", "ANM_sd5l4n70"};
const char* const kPlay_sd5l_5[] = {"ANM_sd5l5n00"};
const char* const kPlay_sd5l_6[] = {"ANM_sd5l6n00"};
const RoomAnimationRecord kPlayTable_sd5l[kRoomTableRecords] = ROOM_TABLE(kPlay_sd5l);
const char* const kPlay_sdbs_0[] = {"ANM_sdbs0n00", "ANM_sdbs0n01", "ANM_sdbs0n30", "ANM_sdbs0n40", "ANM_sdbs0n60"};
const char* const kPlay_sdbs_1[] = {"ANM_sdbs1n00", "ANM_sdbs1n30", "ANM_sdbs1n50", "ANM_sdbs1n60", "ANM_sdbs1n80"};
const char* const kPlay_sdbs_2[] = {"ANM_sdbs2n00", "ANM_sdbs2n01", "ANM_sdbs2n30", "ANM_sdbs2n60", "ANM_sdbs2n80"};
const char* const kPlay_sdbs_3[] = {"ANM_sdbs3n00", "ANM_sdbs3n30", "ANM_sdbs3n40", "ANM_sdbs3n80"};
const char* const kPlay_sdbs_4[] = {"ANM_sdbs4n00", "ANM_sdbs4n01", "ANM_sdbs4n40", "ANM_sdbs4n80"};
const char* const kPlay_sdbs_5[] = {"ANM_sdbs5n00"};
const char* const kPlay_sdbs_6[] = {"ANM_sdbs6n00"};
const RoomAnimationRecord kPlayTable_sdbs[kRoomTableRecords] = ROOM_TABLE(kPlay_sdbs);
const char* const kPlay_sdbm_0[] = {"ANM_sdbm0n00", "ANM_sdbm0n01", "ANM_sdbm0n30", "ANM_sdbm0n40", "ANM_sdbm0n50", "ANM_sdbm0n60"};
const char* const kPlay_sdbm_1[] = {"ANM_sdbm1n00", "ANM_sdbm1n01", "ANM_sdbm1n30", "ANM_sdbm1n31", "ANM_sdbm1n40", "ANM_sdbm1n50", "ANM_sdbm1n60", "ANM_sdbm1n99"};
const char* const kPlay_sdbm_2[] = {"ANM_sdbm2n00", "ANM_sdbm2n01", "ANM_sdbm2n30", "ANM_sdbm2n31", "ANM_sdbm2n40", "ANM_sdbm2n50", "ANM_sdbm2n60", "ANM_sdbm2n99"};
const char* const kPlay_sdbm_3[] = {"ANM_sdbm3n00", "ANM_sdbm3n01", "ANM_sdbm3n30", "ANM_sdbm3n40", "ANM_sdbm3n50", "ANM_sdbm3n60", "ANM_sdbm3n99"};
const char* const kPlay_sdbm_4[] = {"ANM_sdbm4n00", "ANM_sdbm4n01", "ANM_sdbm4n30", "ANM_sdbm4n40", "ANM_sdbm4n50", "ANM_sdbm4n60", "ANM_sdbm4n99"};
const char* const kPlay_sdbm_5[] = {"ANM_sdbm5n00"};
const char* const kPlay_sdbm_6[] = {"ANM_sdbm6n00"};
const RoomAnimationRecord kPlayTable_sdbm[kRoomTableRecords] = ROOM_TABLE(kPlay_sdbm);
const char* const kPlay_sdbl_0[] = {"ANM_sdbl0n00", "ANM_sdbl0n20", "ANM_sdbl0n30", "ANM_sdbl0n31", "ANM_sdbl0n40", "ANM_sdbl0n50", "ANM_sdbl0n60"};
const char* const kPlay_sdbl_1[] = {"ANM_sdbl1n00", "ANM_sdbl1n01", "ANM_sdbl1n30", "ANM_sdbl1n31", "ANM_sdbl1n40", "ANM_sdbl1n50", "ANM_sdbl1n60", "ANM_sdbl1n01", "ANM_sdbl1n30", "ANM_sdbl1n31"};
const char* const kPlay_sdbl_2[] = {"ANM_sdbl2n00", "ANM_sdbl2n01", "ANM_sdbl2n30", "ANM_sdbl2n31", "ANM_sdbl2n40", "ANM_sdbl2n50", "ANM_sdbl2n60", "ANM_sdbl2n30", "ANM_sdbl2n31", "ANM_sdbl2n30", "ANM_sdbl2n31"};
const char* const kPlay_sdbl_3[] = {"ANM_sdbl3n00", "ANM_sdbl3n01", "ANM_sdbl3n30", "ANM_sdbl3n40", "ANM_sdbl3n50", "ANM_sdbl3n60", "ANM_sdbl3n00", "ANM_sdbl3n30", "ANM_sdbl3n40", "ANM_sdbl3n50", "ANM_sdbl3n60"};
const char* const kPlay_sdbl_4[] = {"ANM_sdbl4n00", "ANM_sdbl4n01", "ANM_sdbl4n30", "ANM_sdbl4n40", "ANM_sdbl4n50", "ANM_sdbl4n60", "ANM_sdbl4n00", "ANM_sdbl4n40", "ANM_sdbl4n50", "ANM_sdbl4n60"};
const char* const kPlay_sdbl_5[] = {"ANM_sdbl5n00"};
const char* const kPlay_sdbl_6[] = {"ANM_sdbl6n00"};
const RoomAnimationRecord kPlayTable_sdbl[kRoomTableRecords] = ROOM_TABLE(kPlay_sdbl);

// Each special array holds a single name, the same name as the kSpecialRooms entry of its set, so
// every record of a special table draws one model.
const char* const kSpecial_sd1[] = {"ANM_sd1m0n90"};
const char* const kSpecial_sd2[] = {"ANM_sd2m0n90"};
const char* const kSpecial_sd3[] = {"ANM_sd3m0n90"};
const char* const kSpecial_sd5[] = {"ANM_sd5m0n90"};
const char* const kSpecial_sd4[] = {"ANM_sd4m0n80"};
const char* const kSpecial_sdb[] = {"ANM_sdbm0n90"};
// Each special table turns its one model through the four rotations, with one record per
// single-exit pattern.
const RoomAnimationRecord kSpecialTable_sd1[kSpecialTableRecords] = SPECIAL_TABLE(kSpecial_sd1);
const RoomAnimationRecord kSpecialTable_sd2[kSpecialTableRecords] = SPECIAL_TABLE(kSpecial_sd2);
const RoomAnimationRecord kSpecialTable_sd3[kSpecialTableRecords] = SPECIAL_TABLE(kSpecial_sd3);
const RoomAnimationRecord kSpecialTable_sd5[kSpecialTableRecords] = SPECIAL_TABLE(kSpecial_sd5);
const RoomAnimationRecord kSpecialTable_sd4[kSpecialTableRecords] = SPECIAL_TABLE(kSpecial_sd4);
const RoomAnimationRecord kSpecialTable_sdb[kSpecialTableRecords] = SPECIAL_TABLE(kSpecial_sdb);

#undef ROOM_RECORD
#undef ROOM_TABLE
#undef SPECIAL_TABLE

// Entry i holds mark i + 1, and FindDungeonRoomAnimation depends on this to index by mark - 1. All
// six entries have variant 14 and size class 1, and GetRoomModelShape reports that size class for
// these names.
const SpecialRoomAnimation kSpecialRooms[6] = {
    {"ANM_sd1m0n90", 14, 1, 1}, {"ANM_sd2m0n90", 14, 1, 2}, {"ANM_sd3m0n90", 14, 1, 3},
    {"ANM_sd5m0n90", 14, 1, 4}, {"ANM_sd4m0n80", 14, 1, 5}, {"ANM_sdbm0n90", 14, 1, 6},
};

// One room set: its three size-class tables and its special table.
struct RoomSet {
    // Size classes 0, 1 and 2 in that order. GetRoomSetsBySize indexes this array with the
    // caller's class only after checking its range.
    const RoomAnimationRecord* bySize[3];
    // Reached through SpecialSetOfKind, so only kinds 0, 1, 2, 3, 8 and 10 ever read it.
    const RoomAnimationRecord* special;
};

// The row order sd1, sd2, sd3, sd5, sd4, sdb matches the return values of WorldSetOfKind and
// SpecialSetOfKind, so reordering rows changes which tables every kind gets.
// ListWorldRoomModelNames and GetRoomModelShape also walk the rows in this order, which fixes
// which duplicate is met first.
const RoomSet kWorldSets[6] = {
    {{kWorldTable_sd1s, kWorldTable_sd1m, kWorldTable_sd1l}, kSpecialTable_sd1},
    {{kWorldTable_sd2s, kWorldTable_sd2m, kWorldTable_sd2l}, kSpecialTable_sd2},
    {{kWorldTable_sd3s, kWorldTable_sd3m, kWorldTable_sd3l}, kSpecialTable_sd3},
    {{kWorldTable_sd5s, kWorldTable_sd5m, kWorldTable_sd5l}, kSpecialTable_sd5},
    {{kWorldTable_sd4s, kWorldTable_sd4m, kWorldTable_sd4l}, kSpecialTable_sd4},
    {{kWorldTable_sdbs, kWorldTable_sdbm, kWorldTable_sdbl}, kSpecialTable_sdb},
};
// The rows follow kWorldSets. Row 4 is all null because GetPlayRoomSetsBySize sends kinds 8 and 9
// to the sd4 world tables and never reads this row.
const RoomAnimationRecord* const kPlaySets[6][3] = {
    {kPlayTable_sd1s, kPlayTable_sd1m, kPlayTable_sd1l}, {kPlayTable_sd2s, kPlayTable_sd2m, kPlayTable_sd2l},
    {kPlayTable_sd3s, kPlayTable_sd3m, kPlayTable_sd3l}, {kPlayTable_sd5s, kPlayTable_sd5m, kPlayTable_sd5l},
    {nullptr, nullptr, nullptr},                         {kPlayTable_sdbs, kPlayTable_sdbm, kPlayTable_sdbl},
};

// The room set of a dungeon kind's world tables: 0 sd1, 1 sd2, 2 sd3, 3 sd5, 4 sd4, 5 sdb; -1 none.
int32_t WorldSetOfKind(int32_t kind)
{
    // For kinds 0 to 7, kind k and kind k + 4 share a set; 8 pairs with 9 and 10 with 11. Example:
    // kind 6 gives set 2, so GetRoomSetsBySize(6, 0) returns kWorldTable_sd3s.
    switch (kind) {
    case 0: case 4: return 0;
    case 1: case 5: return 1;
    case 2: case 6: return 2;
    case 3: case 7: return 3;
    case 8: case 9: return 4;
    case 10: case 11: return 5;
    // Negative kinds and kinds above 11 land here, and every caller turns -1 into a null table.
    default: return -1;
    }
}

// Gives the special set of a kind as an index into kWorldSets. Only one kind of each pair from
// WorldSetOfKind has a special table: kind 0 gives 0, while kind 4 gives -1.
int32_t SpecialSetOfKind(int32_t kind)
{
    switch (kind) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    // The sd4 set is row 4 of kWorldSets, and only kind 8 reaches it.
    case 8: return 4;
    case 10: return 5;
    default: return -1;
    }
}

// Compares two terminated strings with ASCII letters folded to lower case, so "ANM_SD1S0N00"
// matches "ANM_sd1s0n00". All other bytes, including those outside ASCII, must match exactly.
bool SameNameIgnoringCase(const char* a, const char* b)
{
    // Both pointers advance together, and the loop ends only through one of the two returns below.
    for (;; ++a, ++b) {
        char ca = *a, cb = *b;
        // Only 'A' to 'Z' are folded; every other character passes unchanged.
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<char>(cb - 'A' + 'a');
        // When one string is shorter, its terminator meets a non-zero character of the other here
        // and the result is false, so a prefix never matches.
        if (ca != cb)
            return false;
        // Reached only when the two characters are equal, so a zero here means both strings end at
        // the same place.
        if (ca == 0)
            return true;
    }
}

} // namespace

// Returns a table of exactly kRoomTableRecords records, or null. The pointers point into static
// arrays, so they stay valid for the whole run.
const RoomAnimationRecord* GetRoomSetsBySize(int32_t kind, int32_t sizeClass)
{
    const int32_t set = WorldSetOfKind(kind);
    // An unknown kind and a size class outside 0 to 2 give the same null, and the callers treat
    // both as no table.
    if (set < 0 || sizeClass < 0 || sizeClass > 2)
        return nullptr;
    return kWorldSets[set].bySize[sizeClass];
}

// The count and the table come from the same lookup, so a null table always pairs with count 0,
// and FindRoomRecord can take both straight from these calls.
int32_t GetRoomSetCountBySize(int32_t kind, int32_t sizeClass)
{
    return GetRoomSetsBySize(kind, sizeClass) ? kRoomTableRecords : 0;
}

// These six getters fix the size class at 0, 1 or 2 and follow every rule of the two size-indexed
// functions.
const RoomAnimationRecord* GetSmallRoomSets(int32_t kind) { return GetRoomSetsBySize(kind, 0); }
const RoomAnimationRecord* GetMediumRoomSets(int32_t kind) { return GetRoomSetsBySize(kind, 1); }
const RoomAnimationRecord* GetLargeRoomSets(int32_t kind) { return GetRoomSetsBySize(kind, 2); }
int32_t GetSmallRoomSetCount(int32_t kind) { return GetRoomSetCountBySize(kind, 0); }
int32_t GetMediumRoomSetCount(int32_t kind) { return GetRoomSetCountBySize(kind, 1); }
int32_t GetLargeRoomSetCount(int32_t kind) { return GetRoomSetCountBySize(kind, 2); }

// Uses the special mapping, not the world one, so kinds 4 to 7, 9 and 11 get null even though they
// have world tables.
const RoomAnimationRecord* GetSpecialRoomSets(int32_t kind)
{
    const int32_t set = SpecialSetOfKind(kind);
    // A non-negative set is one of rows 0 to 5 of kWorldSets.
    return set < 0 ? nullptr : kWorldSets[set].special;
}

// Gives 4 for a kind with a special table and 0 otherwise, paired with the table as for the world
// counts.
int32_t GetSpecialRoomSetCount(int32_t kind) { return GetSpecialRoomSets(kind) ? kSpecialTableRecords : 0; }

const RoomAnimationRecord* GetPlayRoomSetsBySize(int32_t kind, int32_t sizeClass)
{
    // The size class is checked before the switch, so every branch below indexes kPlaySets with 0
    // to 2.
    if (sizeClass < 0 || sizeClass > 2)
        return nullptr;
    // Example: kind 1 with size 2 gives kPlayTable_sd2l; kind 5 with size 2 falls to the default
    // and gives kWorldTable_sd2l; kind 9 with size 0 gives kWorldTable_sd4s; kind 12 gives null.
    switch (kind) {
    case 0: return kPlaySets[0][sizeClass];
    case 1: return kPlaySets[1][sizeClass];
    case 2: return kPlaySets[2][sizeClass];
    case 3: return kPlaySets[3][sizeClass];
    // Kind 10 uses row 5 of kPlaySets, the sdb row; row 4 is skipped.
    case 10: return kPlaySets[5][sizeClass];
    // Kinds 4 to 9 and 11 go through WorldSetOfKind, which also returns null for any unknown kind.
    default: return GetRoomSetsBySize(kind, sizeClass);
    }
}

// Scans linearly and returns the first record whose pattern equals the byte exactly. Each pattern
// occurs once in every table of this file, so the first match is also the only one.
const RoomAnimationRecord* FindRoomRecord(const RoomAnimationRecord* table, int32_t count, uint8_t pattern)
{
    // A null table, as returned for an unknown kind, gives null whatever count is passed.
    if (!table)
        return nullptr;
    // Example on a ROOM_TABLE table: pattern 12 returns record 5, and pattern 18 (start bit 0x10
    // plus 2) returns record 16, which has rotation zero. Pattern 0, or 0x30 with both extra bits,
    // returns null because no record holds it.
    for (int32_t i = 0; i < count; ++i)
        if (table[i].pattern == pattern)
            return &table[i];
    return nullptr;
}

// Mark 1 gives the first entry ("ANM_sd1m0n90") and mark 6 gives the last.
const SpecialRoomAnimation* FindDungeonRoomAnimation(int32_t mark)
{
    // Marks 0, 7 and negative values give null instead of an index outside the six entries.
    if (mark < 1 || mark > 6)
        return nullptr;
    // mark - 1 turns marks 1 to 6 into indices 0 to 5.
    return &kSpecialRooms[mark - 1];
}

// The marks returned here can be passed straight to FindDungeonRoomAnimation.
int32_t GetStatueMark(int32_t kind)
{
    switch (kind) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    // Kind 10 gives 6, so this switch never produces mark 5.
    case 10: return 6;
    // Kinds 4 to 9, 11 and any unknown kind give 0, which FindDungeonRoomAnimation turns into
    // null.
    default: return 0;
    }
}

// Names come back in first-seen order: for each set in kWorldSets order, the small, medium and
// large tables, each record in turn and each name in array order, then the six special names. The
// pointers refer to the static arrays, so the vector can be kept after the call.
std::vector<const char*> ListWorldRoomModelNames()
{
    std::vector<const char*> names;
    // Each candidate is compared with SameNameIgnoringCase against every name already kept, so the
    // cost grows with the square of the distinct count. Of two names that differ only in case, the
    // first spelling is kept.
    auto add = [&names](const char* name) {
        for (const char* n : names)
            if (SameNameIgnoringCase(n, name))
                return;
        // Only the first occurrence is kept: kWorld_sd1s_0 adds "ANM_sd1s0n00" and "ANM_sd1s0n60"
        // once, and the three other records sharing that array add nothing.
        names.push_back(name);
    };
    // The play tables are not walked, so a name found only in a play table is absent from the
    // list.
    for (const RoomSet& set : kWorldSets)
        for (const RoomAnimationRecord* table : set.bySize)
            for (int32_t r = 0; r < kRoomTableRecords; ++r)
                for (int32_t k = 0; k < table[r].nameCount; ++k)
                    add(table[r].names[k]);
    // The special names go last. None of the six appears in a world table, so each adds one entry.
    for (const SpecialRoomAnimation& special : kSpecialRooms)
        add(special.name);
    return names;
}

// Scans the same tables in the same order as ListWorldRoomModelNames, so every listed name gets a
// shape. Both out pointers must be valid; they are written only when the result is true.
bool GetRoomModelShape(const char* name, uint8_t* pattern, uint8_t* sizeClass)
{
    for (const RoomSet& set : kWorldSets) {
        // size is a uint8_t so that it can be stored in *sizeClass as it is.
        for (uint8_t size = 0; size < 3; ++size) {
            const RoomAnimationRecord* table = set.bySize[size];
            for (int32_t r = 0; r < kRoomTableRecords; ++r) {
                // Only the rotation-zero record of each array counts, which gives one pattern per
                // array: 2 for _0, 3 for _1, 10 for _2, 11 for _3, 15 for _4, 18 for _5 and 34 for
                // _6. The exact float compare holds because every rotation is one of the named
                // constants and only kRotationZero is zero.
                if (table[r].rotation != kRotationZero)
                    continue;
                for (int32_t k = 0; k < table[r].nameCount; ++k) {
                    // The first match wins. A name in two arrays, such as "ANM_sd4s0n00" in
                    // kWorld_sd4s_0 and kWorld_sd4s_5, reports the earlier record: pattern 2, size
                    // 0.
                    if (SameNameIgnoringCase(table[r].names[k], name)) {
                        *pattern = table[r].pattern;
                        *sizeClass = size;
                        return true;
                    }
                }
            }
        }
    }
    // Reached only for a name that no world table holds. In each special table the record at
    // rotation zero is also pattern 2, which matches the value written below.
    for (const SpecialRoomAnimation& special : kSpecialRooms) {
        if (SameNameIgnoringCase(special.name, name)) {
            *pattern = 2;  // the special tables turn one dead end
            *sizeClass = special.sizeClass;
            return true;
        }
    }
    // This is also the result for a name found only in a play table.
    return false;
}
