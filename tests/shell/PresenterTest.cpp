// Which renderers the SDL window system passes by for the window's own surface: those that would
// draw on the processor.
#include "platform/sdl/SdlPresenter.h"

#include <gtest/gtest.h>

namespace {

TEST(SdlPresenter, SoftwareRenderersAreKnownByTheirNames)
{
    struct Case {
        const char* name;
        const char* gl;
        bool software;
    } cases[] = {
        { "software", "", true },
        { "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true },
        { "opengles2", "softpipe", true },
        { "opengl", "Software Rasterizer", true },
        { "opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
        { "opengl", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false },
        { "opengl", "virgl", false },
        { "opengl", "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::sdl::IsSoftwareRenderer(c.name, c.gl), c.software) << c.name << " / " << c.gl;
}

} // namespace
