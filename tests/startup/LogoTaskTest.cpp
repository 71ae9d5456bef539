// The logo sequence on the null backend with a stepped clock and recorded draws.
#include "StartupRig.h"

#include "app/startup/BootScreen.h"
#include "app/startup/LogoTask.h"
#include "data/ProfileSettings.h"

namespace {

using plat::gfx::RecordedCall;

// A quad as the recording shows it: its first vertex, its size, colour and texture.
struct Quad {
    // w and h are measured from the first vertex to the largest x and y, so the first vertex is
    // taken as the top-left corner.
    float x, y, w, h;
    uint32_t colour;
    uint32_t textureId;
};

std::vector<Quad> Quads(const plat::gfx::CallRecorder& recorder)
{
    std::vector<Quad> out;
    for (const RecordedCall* draw : recorder.Draws()) {
        EXPECT_EQ(draw->primitive, plat::gfx::PrimitiveType::TriangleStrip);
        EXPECT_EQ(draw->primitiveCount, 2u);
        EXPECT_EQ(draw->fvf, plat::gfx::kFvfScreenVertex);
        const auto& v = draw->vertices;
        float x1 = v[0].x, y1 = v[0].y;
        for (const auto& p : v) {
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        out.push_back({ v[0].x, v[0].y, x1 - v[0].x, y1 - v[0].y, v[0].diffuse, draw->textureId });
    }
    return out;
}

class LogoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The boot screen the logo makes runs a loader that reports at once.
        SetBootLoaderForTests([](CTaskBootScreen* task) { task->loaderDone.store(1); });
        // With no input object, no click can skip the sequence unless a test installs one.
        g_pInput = nullptr;
    }
    void TearDown() override { SetBootLoaderForTests(nullptr); }

    CTaskLogo* Logo()
    {
        CTaskLogo* logo = CreateLogoTask();
        EXPECT_NE(logo, nullptr);
        return logo;
    }
    bool BootScreenExists() const
    {
        for (CTask* t = rig.list.Head(); t != nullptr; t = t->next)
            if (t->id == CTaskBootScreen::kTaskId)
                return true;
        return false;
    }
    bool Listed(CTask* task) const
    {
        for (CTask* t = rig.list.Head(); t != nullptr; t = t->next)
            if (t == task)
                return true;
        return false;
    }
    // The five pictures are named Logo00.tga through Logo04.tga; the id is 0 if the cache does not
    // hold the picture.
    uint32_t Picture(int i) const { return rig.cache.TextureId("Logo0" + std::to_string(i) + ".tga"); }

    StartupRig rig { 800, 600, false };
};

// One logo pass: the phase and counter forced before a 16 ms frame, the picture index, side,
// background and alpha the pass must draw, and the state it must leave.
struct PhaseCase {
    int32_t phase;
    uint32_t counter;
    // What the pass draws.
    int32_t picture; // -1: nothing
    float side;
    uint32_t background; // 0: none
    uint32_t alpha;
    // After the pass (one tick).
    int32_t nextPhase;
    uint32_t nextCounter;
};

TEST_F(LogoTest, EachPhaseDrawsItsPictureAndMovesOnAtItsThreshold)
{
    // The counter steps by 4 a tick, except in phase 1, which steps by 1 and draws nothing until
    // it passes 60. Fade-ins draw the counter as alpha, capped at 255; fade-outs draw 255 minus it
    // (200 gives 55). Fades end once the next count would pass 255, so 252 moves on. The hold
    // phases end once it would pass 1000: 996 stays at 1000, but 997 moves on.
    const PhaseCase cases[] = {
        { 1, 0, -1, 0, 0, 0, 1, 1 },
        { 1, 60, -1, 0, 0, 0, 2, 0 },
        { 2, 0, 0, 310, 0, 0, 2, 4 },
        { 2, 100, 0, 310, 0, 100, 2, 104 },
        { 2, 600, 0, 310, 0, 255, 2, 604 },
        { 2, 997, 0, 310, 0, 255, 3, 0 },
        { 3, 0, 0, 310, 0, 255, 3, 4 },
        { 3, 200, 0, 310, 0, 55, 3, 204 },
        { 3, 252, 0, 310, 0, 3, 4, 0 },
        { 4, 40, 1, 312, 0x767676, 40, 4, 44 },
        { 5, 252, 1, 312, 0x767676, 3, 6, 0 },
        { 6, 300, 2, 300, 0, 255, 6, 304 },
        { 7, 10, 2, 300, 0, 245, 7, 14 },
        { 8, 0, 3, 512, 0xFFFFFF, 0, 8, 4 },
        { 9, 128, 3, 512, 0xFFFFFF, 127, 9, 132 },
        { 10, 996, 4, 312, 0, 255, 10, 1000 },
        { 10, 997, 4, 312, 0, 255, 11, 0 },
        { 11, 100, 4, 312, 0, 155, 11, 104 },
    };
    CTaskLogo* logo = Logo();
    for (const PhaseCase& c : cases) {
        SCOPED_TRACE("phase " + std::to_string(c.phase) + " counter " + std::to_string(c.counter));
        logo->phase = c.phase;
        logo->counter = c.counter;
        rig.recorder.Clear();
        rig.Frame(16);
        // The target is cleared to black first, every pass.
        ASSERT_GE(rig.recorder.calls.size(), 1u);
        const auto clears = rig.recorder.Count(plat::gfx::CallKind::Clear);
        EXPECT_EQ(clears, 1u);
        std::vector<Quad> quads = Quads(rig.recorder);
        if (c.picture < 0) {
            EXPECT_TRUE(quads.empty());
        } else {
            // A phase with a background first draws an untextured full-screen quad in that colour,
            // at the picture's alpha.
            ASSERT_EQ(quads.size(), c.background ? 2u : 1u);
            if (c.background) {
                EXPECT_EQ(quads[0].colour, c.alpha << 24 | c.background);
                EXPECT_EQ(quads[0].textureId, 0u);
                EXPECT_FLOAT_EQ(quads[0].w, 800.0f);
                EXPECT_FLOAT_EQ(quads[0].h, 600.0f);
            }
            const Quad& q = quads.back();
            // The picture is centred on the 800 × 600 display: a side of 310 starts at 400 - 155 =
            // 245.
            EXPECT_FLOAT_EQ(q.x, 400.0f - c.side / 2);
            EXPECT_FLOAT_EQ(q.y, 300.0f - c.side / 2);
            EXPECT_FLOAT_EQ(q.w, c.side);
            EXPECT_FLOAT_EQ(q.h, c.side);
            EXPECT_EQ(q.colour, c.alpha << 24 | 0xFFFFFF);
            EXPECT_EQ(q.textureId, Picture(c.picture));
            EXPECT_NE(q.textureId, 0u);
        }
        EXPECT_EQ(logo->phase, c.nextPhase);
        EXPECT_EQ(logo->counter, c.nextCounter);
    }
}

TEST_F(LogoTest, TheWholeSequenceEndsInTheBootScreen)
{
    CTaskLogo* logo = Logo();
    EXPECT_STREQ(logo->name, "DEMO");
    EXPECT_EQ(logo->id, 10010);
    // 61 ticks, then four fades of 251 + 64 ticks and the last fade out: 61 + 5 * 315 = 1636 ticks.
    // Only the counting matters here: nothing is drawn.
    plat::gfx::Device* device = g_pD3DDevice;
    // Without a device the frames skip drawing but still count ticks; the device is put back so
    // the rig can release it.
    g_pD3DDevice = nullptr;
    int frames = 0;
    while (!BootScreenExists() && frames < 2000) {
        rig.Frame(16);
        ++frames;
    }
    g_pD3DDevice = device;
    EXPECT_EQ(frames, 1636);
    EXPECT_FALSE(Listed(logo));
}

TEST_F(LogoTest, PicturesComeFromTheCacheAndAreReleasedOnDelete)
{
    GetProfileSettings().vramOnly = 0;
    Logo();
    GetProfileSettings().vramOnly = 1;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rig.cache.Refs("Logo0" + std::to_string(i) + ".tga"), 1) << i;
    EXPECT_EQ(rig.cache.loads, 5);
    rig.list.DeleteAll();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rig.cache.Refs("Logo0" + std::to_string(i) + ".tga"), 0) << i;
    EXPECT_EQ(rig.cache.releases, 5);
    // DeleteAll also removed VSYNC, so the list is rebuilt and VSYNC made again for the fixture's
    // teardown.
    rig.list.Init();
    rig.vsync = CreateVsyncTask();
}

TEST_F(LogoTest, WithoutACacheThePicturesAreDrawnUntextured)
{
    g_pTextureCache = nullptr;
    CTaskLogo* logo = Logo();
    logo->phase = 2;
    logo->counter = 300;
    rig.recorder.Clear();
    rig.Frame(16);
    std::vector<Quad> quads = Quads(rig.recorder);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].textureId, 0u);
    // Phase 2 at counter 300 is past the fade-in cap, so the quad is opaque white.
    EXPECT_EQ(quads[0].colour, 0xFFFFFFFFu);
}

TEST_F(LogoTest, BlendStatesComeBackAfterEachPass)
{
    using plat::gfx::RenderState;
    // The blend states are first set to non-blending values, so a pass that forgot to restore them
    // would leave them changed.
    rig.device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    rig.device->SetRenderState(RenderState::SrcBlend, plat::gfx::kBlendOne);
    rig.device->SetRenderState(RenderState::DestBlend, plat::gfx::kBlendZero);
    CTaskLogo* logo = Logo();
    logo->phase = 4;
    logo->counter = 100;
    rig.recorder.Clear();
    rig.Frame(16);
    // Both quads were drawn with blending on.
    bool blendOn = false;
    int drawsBlended = 0;
    // The last AlphaBlendEnable value is tracked so that each draw is judged by the state in force
    // when it ran.
    for (const RecordedCall& call : rig.recorder.calls) {
        if (call.kind == plat::gfx::CallKind::SetRenderState && call.a == static_cast<uint32_t>(RenderState::AlphaBlendEnable))
            blendOn = call.b != 0;
        if (call.kind == plat::gfx::CallKind::Draw && blendOn)
            ++drawsBlended;
    }
    EXPECT_EQ(drawsBlended, 2);
    EXPECT_EQ(rig.device->GetRenderState(RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(rig.device->GetRenderState(RenderState::SrcBlend), static_cast<uint32_t>(plat::gfx::kBlendOne));
    EXPECT_EQ(rig.device->GetRenderState(RenderState::DestBlend), static_cast<uint32_t>(plat::gfx::kBlendZero));
}

struct ClickCase {
    const char* what;
    int32_t phase;
    int32_t x, y;
    bool skips;
};

TEST_F(LogoTest, AClickInsideTheWindowSkipsToTheBootScreen)
{
    // The window covers x 0 to 799 and y 0 to 599 inclusive; phase 1, before any logo, ignores
    // clicks.
    const ClickCase cases[] = {
        { "before the first logo", 1, 400, 300, false },
        { "on the first logo", 2, 400, 300, true },
        { "top-left corner", 3, 0, 0, true },
        { "bottom-right corner", 11, 799, 599, true },
        { "right of the window", 6, 800, 300, false },
        { "below the window", 6, 400, 600, false },
        { "left of the window", 6, -1, 300, false },
    };
    auto scripted = std::make_shared<plat::input::ScriptedInput>();
    CInput input;
    input.Init(scripted);
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        CTaskLogo* logo = Logo();
        logo->phase = c.phase;
        logo->counter = 0;
        scripted->SetCursor(c.x, c.y);
        scripted->SetButton(0, true);
        // Poll runs before the frame, so the logo sees the press during its pass.
        input.Poll();
        rig.Frame(16);
        EXPECT_EQ(Listed(logo), !c.skips);
        EXPECT_EQ(BootScreenExists(), c.skips);
        // The button is released and polled, so the next case starts with it up.
        scripted->SetButton(0, false);
        input.Poll();
        // Start afresh for the next case.
        rig.list.DeleteAll();
        rig.list.Init();
        rig.vsync = CreateVsyncTask();
    }
    // The input object is local to this test, so the global is cleared before it goes away.
    g_pInput = nullptr;
}

} // namespace
