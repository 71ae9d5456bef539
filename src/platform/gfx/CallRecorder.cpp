/*
 * Turns recorded device calls into text for test output and answers simple queries over a
 * recording. Every call prints as one line, except a draw, which adds an indented line for each of
 * its vertices.
 */
#include "platform/gfx/CallRecorder.h"

#include <cstdio>

namespace plat::gfx {

namespace {
const char* KindName(CallKind kind)
{
    static const char* const names[] = {"BeginScene",     "EndScene",   "Present",      "Reset",         "Clear",
                                        "SetRenderState", "SetSampler", "SetStage",     "SetTexture",    "SetTransform",
                                        "SetViewport",    "SetTarget",  "SetDepth",     "SetFvf",        "SetStream",
                                        "SetIndices",     "Draw"};
    // Indexed by the CallKind value, so this table must keep the enum's order.
    return names[static_cast<uint32_t>(kind)];
}
} // namespace

std::string RecordedCall::ToString() const
{
    char buf[256];
    if (kind != CallKind::Draw) {
        // Non-draw calls always print all four integers, then any floats in %g form.
        std::snprintf(buf, sizeof buf, "%s %u %u %u %u", KindName(kind), a, b, c, d);
        std::string s = buf;
        for (float f : floats) {
            std::snprintf(buf, sizeof buf, " %g", static_cast<double>(f));
            s += buf;
        }
        return s;
    }
    std::snprintf(buf, sizeof buf, "Draw type=%u count=%u indexed=%d up=%d base=%d min=%u num=%u start=%u fvf=0x%X tex=%u",
                  static_cast<uint32_t>(primitive), primitiveCount, indexed, userPointer, baseVertex, minIndex, numVertices,
                  startIndex, fvf, textureId);
    std::string s = buf;
    for (const RecordedVertex& v : vertices) {
        // Colours print as eight hex digits, so values of different vertices line up.
        std::snprintf(buf, sizeof buf, "\n  (%g %g %g %g) %08X %08X (%g %g)", static_cast<double>(v.x),
                      static_cast<double>(v.y), static_cast<double>(v.z), static_cast<double>(v.rhw), v.diffuse,
                      v.specular, static_cast<double>(v.u), static_cast<double>(v.v));
        s += buf;
    }
    return s;
}

size_t CallRecorder::Count(CallKind kind) const
{
    size_t n = 0;
    for (const RecordedCall& c : calls)
        n += c.kind == kind;
    return n;
}

// The pointers point into calls and become invalid when calls grows or is cleared.
std::vector<const RecordedCall*> CallRecorder::Draws() const
{
    std::vector<const RecordedCall*> out;
    for (const RecordedCall& c : calls)
        if (c.kind == CallKind::Draw)
            out.push_back(&c);
    return out;
}

std::string CallRecorder::ToString() const
{
    std::string s;
    for (const RecordedCall& c : calls) {
        // Every call ends with a newline, so the text also ends with one.
        s += c.ToString();
        s += '\n';
    }
    return s;
}

} // namespace plat::gfx
