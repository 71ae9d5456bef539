/*
 * Checks name patterns, object lookup through external entries, and the rotation helpers. Patterns
 * are cut to 30 characters and flagged as wildcards by '*' or '?'. The lookup test loads a small
 * description and matches patterns against table entries, where external entries normally stand
 * for their resolved target. The rotation tests compare the helpers against the platform matrix
 * functions, round-trip axis-angle pairs and check how angles are quantized.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ModelTestSupport.h"
#include "model/NamePattern.h"

namespace {

TEST(NamePattern, PreparedPatterns)
{
    NamePattern plain = PrepareNamePattern("ROOT");
    EXPECT_EQ(plain.wildcard, 0);
    // The 30-byte copy includes the padding, and STREQ stops at the first NUL, so this checks
    // "ROOT" followed by a terminator.
    EXPECT_STREQ(std::string(plain.text, 30).c_str(), "ROOT");
    EXPECT_EQ(PrepareNamePattern("AR*").wildcard, 1);
    EXPECT_EQ(PrepareNamePattern("A?C").wildcard, 1);
    // Only the first 30 characters count: a star after them is cut off.
    std::string longName(30, 'x');
    // The input is 31 characters, so the star lands past the kept 30 and the pattern is not a
    // wildcard.
    NamePattern cut = PrepareNamePattern((longName + "*").c_str());
    EXPECT_EQ(cut.wildcard, 0);
    EXPECT_EQ(std::string(cut.text, 30), longName);
}

// A file with an object reached through an external entry and an external whose target stays open.
const char* kLookupFile = R"(
file "LOOKUP.QMS"
subfile "_LOOKUP"
subfile "#ELSEWHERE"
entry MISSING sub 1
object ROOT
object ARM parent ROOT
external HAND parent ARM target ARM
external GHOST parent ROOT target MISSING
end
)";

TEST(NamePattern, MatchNodeNameThroughExternalEntries)
{
    auto f = LoadQmsText(kLookupFile);
    // Exact-name linear scan of the entry table; a null result is caught by the ASSERT below.
    auto entry = [&](const char* name) -> ModelObjectEntry* {
        for (uint32_t i = 0; i < f->EntryCount(); ++i)
            if (std::strcmp(f->Entry(i)->name, name) == 0)
                return f->Entry(i);
        return nullptr;
    };
    ModelObjectEntry* arm = entry("ARM");
    ModelObjectEntry* hand = entry("EXTD");  // "HAND" with EXT over its first three characters
    // "GHOST" with EXT over its first three characters gives "EXTST".
    ModelObjectEntry* ghost = entry("EXTST");
    ASSERT_TRUE(arm && hand && ghost);
    EXPECT_EQ(hand->kind, kKindExternal);

    EXPECT_EQ(ResolveExternalEntry(hand), arm);
    // GHOST targets MISSING, which has no object in this file, so resolution yields null.
    EXPECT_EQ(ResolveExternalEntry(ghost), nullptr);
    // Ordinary patterns are tested against the resolved target ARM, so "A*" matches while "ROOT"
    // does not, and an unresolved external matches nothing, even "*".
    EXPECT_EQ(MatchNodeName(PrepareNamePattern("ARM"), hand), arm);
    EXPECT_EQ(MatchNodeName(PrepareNamePattern("A*"), hand), arm);
    EXPECT_EQ(MatchNodeName(PrepareNamePattern("ROOT"), hand), nullptr);
    EXPECT_EQ(MatchNodeName(PrepareNamePattern("*"), ghost), nullptr);
    // "EXT" patterns see external entries themselves and nothing else.
    EXPECT_EQ(MatchNodeName(PrepareNamePattern("EXT*"), hand), hand);
    EXPECT_EQ(MatchNodeName(PrepareNamePattern("EXT*"), ghost), ghost);
    EXPECT_EQ(MatchNodeName(PrepareNamePattern("EXT*"), arm), nullptr);
    EXPECT_EQ(MatchNodeName(PrepareNamePattern("EXTD"), hand), hand);

    EXPECT_EQ(f->FindObject("ARM"), arm->record);
    EXPECT_EQ(f->FindObject("EXT*"), hand->record);  // the first external in table order
    EXPECT_EQ(f->FindObject("MISSING"), nullptr);    // reference entries are not looked at
    EXPECT_EQ(f->FindObject("NOTHING"), nullptr);
}

plat::Mat4 Rz(float a)
{
    plat::Mat4 m;
    plat::MatrixRotationZ(&m, a);
    return m;
}

// Compares all sixteen elements, one failure report per element that differs.
void ExpectNear(const plat::Mat4& a, const plat::Mat4& b, float eps = 2e-6f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], eps) << r << "," << c;
}

TEST(RotationHelpers, AxisAngleToMatrixTurnsLikeRotationX)
{
    plat::Mat4 rx;
    plat::MatrixRotationX(&rx, 0.7f);
    ExpectNear(AxisAngleToMatrix(1, 0, 0, 0.7f), rx);
    // Pins the layout: the sine sits in row 1, column 2.
    EXPECT_NEAR(rx.m[1][2], std::sin(0.7f), 1e-6f);  // row (0, c, s, 0)
    plat::Mat4 m;
    plat::MatrixIdentity(&m);
    // The result must equal rz times rx in MatrixMultiply's operand order.
    MultiplyRotationX(&m, Rz(0.3f), 0.7f);
    plat::Mat4 want;
    plat::Mat4 rz = Rz(0.3f);
    plat::MatrixMultiply(&want, &rz, &rx);
    ExpectNear(m, want);
}

TEST(RotationHelpers, MatrixToAxisAngle)
{
    plat::Mat4 id;
    plat::MatrixIdentity(&id);
    // The identity gives an all-zero axis and angle rather than an arbitrary axis.
    AxisAngle none = MatrixToAxisAngle(id);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_EQ(none.z, 0);
    EXPECT_EQ(none.angle, 0);

    AxisAngle z = MatrixToAxisAngle(Rz(0.5f));
    EXPECT_NEAR(std::fabs(z.z), 1.0f, 1e-6f);
    // The axis sign is not fixed, so only the product of axis and angle is compared.
    EXPECT_NEAR(z.z * z.angle, 0.5f, 1e-5f);  // (+z, 0.5) or (-z, -0.5)
    ExpectNear(AxisAngleToMatrix(z.x, z.y, z.z, z.angle), Rz(0.5f));

    // Round trips for rotations about assorted axes, including turns past half a turn.
    const float axes[][3] = {{1, 2, 3}, {-0.3f, 0.1f, 0.9f}, {0, 1, 0}, {5, -1, 0.2f}};
    // Matrices are compared instead of axis and angle, because (axis, angle) and (-axis, -angle)
    // give the same rotation; the angle must also come back within pi.
    for (auto& a : axes)
        for (float angle : {0.01f, 1.0f, 2.5f, -3.0f, 3.1f}) {
            plat::Vec3 axis{a[0], a[1], a[2]}, n;
            plat::Vec3Normalize(&n, &axis);
            plat::Mat4 d = AxisAngleToMatrix(n.x, n.y, n.z, angle);
            AxisAngle back = MatrixToAxisAngle(d);
            ExpectNear(AxisAngleToMatrix(back.x, back.y, back.z, back.angle), d, 1e-5f);
            EXPECT_LE(std::fabs(back.angle), 3.14159274f);
        }
}

TEST(RotationHelpers, QuantizeAngle)
{
    // 180 degrees lands on step -32768, so the result is -pi, not +pi.
    EXPECT_FLOAT_EQ(QuantizeAngle(180.0f), -32768 * 0.0000958738f);
    EXPECT_NEAR(QuantizeAngle(180.0f), -3.14159265f, 1e-5f);
    EXPECT_NEAR(QuantizeAngle(90.0f), 1.5707963f, 1e-4f);
    EXPECT_NEAR(QuantizeAngle(-90.0f), -1.5707963f, 1e-4f);
    EXPECT_NEAR(QuantizeAngle(270.0f), -1.5707963f, 1e-4f);  // wraps into [-pi, pi)
    // 405 degrees reduces to 45, about 0.785398 radians.
    EXPECT_NEAR(QuantizeAngle(360.0f + 45.0f), 0.785398f, 1e-4f);
    EXPECT_EQ(QuantizeAngle(1e30f), 0.0f);  // out of range goes through int32 safely
}

} // namespace
