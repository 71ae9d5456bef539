/*
 * Matches model object entries against prepared name patterns, following external entries to the
 * objects they stand for, and converts between rotation matrices, axis-angle pairs and Euler
 * products. PrepareNamePattern fixes a name into a 30-character buffer and checks for wildcards
 * once. MatchNodeName can then choose wildcard or exact comparison for each entry without scanning
 * the name again. The rotation helpers are free functions over the platform math types and keep no
 * state.
 */
#include "model/NamePattern.h"

#include "app/Wildcard.h"

#include <cmath>
#include <cstring>

NamePattern PrepareNamePattern(const char* name)
{
    NamePattern p{};
    // At most 30 characters are counted, so a longer name is cut and its text has no terminator; a
    // null name copies nothing and leaves the text zero-filled.
    size_t n = 0;
    if (name)
        while (n < sizeof(p.text) && name[n])
            ++n;
    std::memcpy(p.text, name, n);
    // Only the copied part is scanned: a '*' in the name's 31st character or later does not set
    // wildcard.
    for (size_t i = 0; i < n; ++i)
        if (p.text[i] == '*' || p.text[i] == '?')
            p.wildcard = 1;
    return p;
}

bool NamesEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

ModelObjectEntry* ResolveExternalEntry(ModelObjectEntry* entry)
{
    // A chain longer than any table could hold means a loop between files.
    for (int guard = 0; entry && entry->kind == kKindExternal; ++guard) {
        // Each hop needs a resolved external record whose target is resolved too; any gap, or a
        // chain past 65,536 hops, gives null rather than a partial result.
        if (guard > 65536 || entry->unresolved || !entry->record)
            return nullptr;
        ModelObjectEntry* target = static_cast<ExternalRecord*>(entry->record)->target;
        if (!target || target->unresolved || !target->record)
            return nullptr;
        // The next entry is the one the target's record belongs to; if it is external too it is
        // followed on the next pass, and a non-external entry ends the loop and is returned.
        entry = target->record->entry;
    }
    return entry;
}

ModelObjectEntry* MatchNodeName(const NamePattern& pattern, ModelObjectEntry* entry)
{
    // The pattern text may fill all 30 bytes with no terminator, so a terminated copy is made
    // before any string comparison.
    char text[31];
    std::memcpy(text, pattern.text, 30);
    text[30] = 0;
    // A pattern starting with EXT names the external entry itself, so it is compared unresolved;
    // any other pattern is compared against the entry the external chain ends at.
    if (std::strncmp(text, "EXT", 3) == 0) {
        if (!entry || entry->kind != kKindExternal)
            return nullptr;
    } else {
        entry = ResolveExternalEntry(entry);
        if (!entry)
            return nullptr;
    }
    bool match = pattern.wildcard ? MatchWildcard(entry->name, text) != 0 : NamesEqual(entry->name, text);
    return match ? entry : nullptr;
}

namespace {
plat::Vec3 Row(const float a[3][3], int r) { return {a[r][0], a[r][1], a[r][2]}; }
} // namespace

AxisAngle MatrixToAxisAngle(const plat::Mat4& m)
{
    float a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = m.m[r][c] - (r == c ? 1.0f : 0.0f);
    int best = 0;
    float bestValue = -1.0f;
    plat::Vec3 bestU{}, bestCross{};
    // Of the three row pairs, the one whose cross product has the largest component is kept, so
    // two nearly parallel rows do not decide the axis.
    for (int i = 0; i < 3; ++i) {
        plat::Vec3 u = Row(a, (i + 1) % 3), w = Row(a, (i + 2) % 3), c;
        plat::Vec3Cross(&c, &u, &w);
        float big = std::fmax(std::fabs(c.x), std::fmax(std::fabs(c.y), std::fabs(c.z)));
        if (big > bestValue) {
            bestValue = big;
            best = i;
            bestU = u;
            bestCross = c;
        }
    }
    (void)best;
    // Near the identity every cross product vanishes; the result is then a zero axis and zero
    // angle, which AxisAngleToMatrix turns back into the identity.
    if (bestValue < 1e-11f)
        return {0, 0, 0, 0};
    plat::Vec3 axis, u, v;
    plat::Vec3Normalize(&axis, &bestCross);
    plat::Vec3Normalize(&u, &bestU);
    plat::Vec3Cross(&v, &axis, &u);
    plat::Vec3Normalize(&v, &v);
    // Rotated in the basis (axis, u, v) the matrix turns about its first axis; read the angle there.
    const plat::Vec3 basis[3] = {axis, u, v};
    // entry(r, c) is basis[r] times the 3x3 block times basis[c]; with the axis first, entries
    // (1,1) and (1,2) hold the cosine and sine terms of the turn in the u, v plane.
    auto entry = [&](int r, int c) {
        float s = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                s += (&basis[r].x)[i] * m.m[i][j] * (&basis[c].x)[j];
        return s;
    };
    float angle = std::atan2(entry(1, 2), entry(1, 1));
    return {axis.x, axis.y, axis.z, angle};
}

plat::Mat4 AxisAngleToMatrix(float x, float y, float z, float angle)
{
    plat::Mat4 out;
    plat::Vec3 axis{x, y, z};
    // A zero axis cannot be normalized, so it gives the identity whatever the angle.
    if (x == 0 && y == 0 && z == 0)
        return *plat::MatrixIdentity(&out);
    plat::MatrixRotationAxis(&out, &axis, angle);
    return out;
}

void MultiplyRotationX(plat::Mat4* out, const plat::Mat4& m, float angle)
{
    // m is copied first so that out may be the same matrix as m; the result applies m, then
    // Rx(angle), in row-vector order.
    plat::Mat4 rx, copy = m;
    plat::MatrixRotationX(&rx, angle);
    plat::MatrixMultiply(out, &copy, &rx);
}

float QuantizeAngle(float degrees)
{
    // Through int32 first: a 16-bit cast of a float out of range is undefined.
    double turns = double(degrees) * 182.04445;
    // For 90 degrees: 90 * 182.04445 = 16384.0005, truncated to 16384, times 0.0000958738 gives
    // about 1.5708; 180 degrees gives 32768, which wraps to -32768 and so to about -3.1416.
    int32_t whole = (turns < 2147483647.0 && turns > -2147483648.0) ? int32_t(turns) : 0;  // NaN too
    return float(int16_t(uint16_t(uint32_t(whole)))) * 0.0000958738f;
}

plat::Mat4 RotationXYZ(float x, float y, float z)
{
    plat::Mat4 rx, ry, rz, out;
    plat::MatrixRotationX(&rx, x);
    plat::MatrixRotationY(&ry, y);
    plat::MatrixRotationZ(&rz, z);
    plat::MatrixMultiply(&out, &rx, &ry);
    plat::MatrixMultiply(&out, &out, &rz);
    return out;
}
