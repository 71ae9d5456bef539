// Golden images of the start-up screens on the null backend: a frame of the first logo fading in
// and the boot bar in its wait, drawn from the data set's pictures and compared pixel for pixel
// with tests/startup/golden/. After an intended change, regenerate them with
//   VELDRAN_REGENERATE_GOLDEN=1 ./build/tests/startup/tests_startup_golden
// and look at the pictures before committing them.
#include "StartupRig.h"

#include "app/SystemTextures.h"
#include "app/startup/BootScreen.h"
#include "app/startup/LogoTask.h"
#include "platform/gfx/ImageIo.h"

#include <cstdlib>

namespace {

using namespace plat::gfx;

void CompareWithGolden(Device* device, const std::string& path, uint32_t width, uint32_t height)
{
    Surface* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(&back), Result::Ok);
    const std::vector<uint32_t> pixels = SurfaceToArgb(*back);
    back->Release();
    const char* regenerate = std::getenv("VELDRAN_REGENERATE_GOLDEN");
    if (regenerate != nullptr && *regenerate == '1') {
        ASSERT_TRUE(WritePng(path, pixels.data(), width, height, false));
        GTEST_SKIP() << "regenerated " << path;
    }
    std::vector<uint32_t> golden;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(ReadPng(path, golden, w, h)) << path;
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    int differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        differing += (pixels[i] & 0xFFFFFF) != (golden[i] & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
}

TEST(StartupGolden, FirstLogoHalfFadedIn)
{
    // A small display: the 310-pixel picture is centred and cut at its edges.
    StartupRig rig(256, 256, false);
    rig.device->SetRecorder(nullptr);
    CTaskLogo* logo = CreateLogoTask();
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(rig.cache.TextureId("Logo00.tga"), 0u);
    logo->phase = 2;
    logo->counter = 128;
    rig.device->SetSamplerState(0, SamplerState::MagFilter, kFilterLinear);
    rig.device->SetSamplerState(0, SamplerState::MinFilter, kFilterLinear);
    rig.Frame(16);
    CompareWithGolden(rig.device, "golden/logo_frame.png", 256, 256);
}

TEST(StartupGolden, BootBarInItsWait)
{
    StartupRig rig(200, 48, false);
    rig.device->SetRecorder(nullptr);
    GetSystemTextures().Load(&rig.pack);
    ASSERT_NE(GetSystemTextures().atlas, nullptr);
    SetBootLoaderForTests([](CTaskBootScreen* task) { task->loaderDone.store(1); });
    CTaskBootScreen* boot = CreateBootScreenTask();
    SetBootLoaderForTests(nullptr);
    ASSERT_NE(boot, nullptr);
    boot->phase = CTaskBootScreen::Phase::kFadeIn;
    boot->counter = 255;
    rig.Frame(16);
    CompareWithGolden(rig.device, "golden/boot_bar.png", 200, 48);
    rig.list.DeleteAll();
    GetSystemTextures().Release();
}

} // namespace
