/*
 * Runs the opening logo sequence as one render task. OnCreate loads the five pictures named by
 * texts 25 to 29. Each Update clears to black, draws the current phase under alpha blending and
 * advances a counter by the ticker's steps. The end of phase 11 or a click inside the window kills
 * the task and makes the boot screen, and OnDelete hands the textures back to the cache.
 */
#include "app/startup/LogoTask.h"

#include "app/Input.h"
#include "app/TaskList.h"
#include "app/services/TextureCacheServices.h"
#include "app/startup/BootScreen.h"
#include "app/startup/StartupDraw.h"
#include "app/startup/VsyncTask.h"
#include "app/DisplayDevice.h"
#include "data/PackArchive.h"
#include "data/ProfileSettings.h"
#include "data/TextTable.h"
#include "platform/gfx/Device.h"

#include <algorithm>

using namespace plat::gfx;

namespace {

// Texts 25 to 29 name the five pictures.
constexpr int32_t kFirstPictureText = 25;
// The side each picture is drawn at, whatever the size of its texture.
constexpr float kPictureSides[CTaskLogo::kPictureCount] = { 310.0f, 312.0f, 300.0f, 512.0f, 312.0f };
constexpr uint32_t kGrey = 0x767676;
constexpr uint32_t kWhite = 0xFFFFFF;

void LogoStep(CTask* task)
{
    static_cast<CTaskLogo*>(task)->Update();
}

// Phases 2 and 3 show picture 0, phases 4 and 5 picture 1, and so on up to phases 10 and 11 for
// picture 4.
int32_t PictureOf(int32_t phase)
{
    return (phase - 2) / 2;
}

// Even phases fade in and odd phases fade out.
bool IsFadeIn(int32_t phase)
{
    return phase % 2 == 0;
}

} // namespace

void CTaskLogo::OnCreate()
{
    name = "DEMO";
    SetFps(0);
    const Pool pool = GetProfileSettings().vramOnly ? Pool::Default : Pool::Managed;
    for (int32_t i = 0; i < kPictureCount; ++i) {
        const char* pictureName = GetText(kFirstPictureText + i);
        if (g_pTextureCache != nullptr && pictureName != nullptr && *pictureName != '\0')
            g_pTextureCache->Load(GetPackArchive(), pictureName, &pictures[i], Format::A8R8G8B8, pool);
    }
    counter = 0;
    phase = kFirstPhase;
    // Restarts the ticker's count, so the time spent loading pictures does not arrive as a burst
    // of steps in the first frame.
    ResetVsyncStep();
}

void CTaskLogo::OnDelete()
{
    for (CTexture*& picture : pictures) {
        if (g_pTextureCache != nullptr)
            g_pTextureCache->Release(picture);
        picture = nullptr;
    }
}

void CTaskLogo::Update()
{
    int32_t width, height;
    startup::GetDisplaySize(&width, &height);
    Device* device = g_pD3DDevice;
    if (device != nullptr) {
        device->Clear(0, nullptr, kClearTarget, 0xFF000000u, 1.0f, 0);
        startup::ScopedAlphaBlend blend(device);
        DrawPhase(width, height);
    }
    // Kept before Advance can step the phase, so a click skips only after a picture has been
    // drawn; clicks during the waiting phase 1 are ignored.
    const int32_t drawnPhase = phase;
    if (Advance(GetVsyncStepCount())) {
        if (phase == kLastPhase) {
            End();
            return;
        }
        ++phase;
        counter = 0;
    }
    if (drawnPhase > kFirstPhase && IsClickInside(width, height))
        End();
}

void CTaskLogo::DrawPhase(int32_t width, int32_t height)
{
    if (phase <= kFirstPhase)
        return;
    const int32_t picture = PictureOf(phase);
    // The fade-in alpha is the counter capped at 255, and the fade-out alpha is 255 minus the
    // counter, floored at 0.
    const int32_t alpha = IsFadeIn(phase) ? static_cast<int32_t>(std::min<uint32_t>(counter, 255))
                                          : static_cast<int32_t>(std::max<int64_t>(255 - int64_t { counter }, 0));
    Device* device = g_pD3DDevice;
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    // Pictures 1 and 3 sit over a full-screen backdrop, grey for 1 and white for 3, which fades
    // with the same alpha.
    if (picture == 1 || picture == 3)
        startup::DrawScreenQuad(device, 0.0f, 0.0f, w, h, startup::WithAlpha(picture == 1 ? kGrey : kWhite, alpha),
                                nullptr);
    const float side = kPictureSides[picture];
    // Centred on integer halves of the display: at 800 x 600 a side of 310 puts the corner at
    // (245, 145).
    startup::DrawScreenQuad(device, static_cast<float>(width / 2) - side / 2, static_cast<float>(height / 2) - side / 2,
                            side, side, startup::WithAlpha(kWhite, alpha), startup::CachedTexture(pictures[picture]));
}

bool CTaskLogo::Advance(int32_t steps)
{
    // Phase 1 counts one per step and ends once the counter passes 60, about a second at 60 ticks.
    if (phase <= kFirstPhase) {
        counter += static_cast<uint32_t>(steps);
        return counter > 60;
    }
    // Later phases count four per step. A fade-in ends past 1000, about 251 steps, and holds full
    // alpha after the 64th step; a fade-out ends past 255, after 64 steps.
    counter += 4u * static_cast<uint32_t>(steps);
    return counter > (IsFadeIn(phase) ? 1000u : 255u);
}

bool CTaskLogo::IsClickInside(int32_t width, int32_t height) const
{
    if (g_pInput == nullptr || !g_pInput->leftPressed)
        return false;
    // The cursor is read in client coordinates also outside the client area.
    const plat::input::CursorPos& c = g_pInput->cursor;
    return c.x >= 0 && c.x < width && c.y >= 0 && c.y < height;
}

void CTaskLogo::End()
{
    // The task is only marked for killing here, and the boot screen task is made in the same pass.
    state = TASK_KILL;
    CreateBootScreenTask();
}

CTaskLogo* CreateLogoTask()
{
    if (g_pRenderTaskList == nullptr)
        return nullptr;
    auto* task = new CTaskLogo();
    task->id = CTaskLogo::kTaskId;
    task->order = CTaskLogo::kTaskId;
    task->stateFunction = LogoStep;
    task->state = TASK_RUN;
    g_pRenderTaskList->AddTask(task);
    return task;
}
