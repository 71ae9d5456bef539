/*
 * Runs the boot screen as a render-list task whose Update steps a phase machine once per frame:
 * the bar fades in, then holds with the loading text until at least 60 vsync steps have passed and
 * the loader thread is done, then fades out. After the fade-out, either the main menu opens or an
 * error sequence runs: a wider fade-in, 180 steps of the failure text with the loader's first
 * message, a fade-out and a quit with status 1. The phases share one step counter, which NextPhase
 * resets. The loader thread writes the atomics and the message, and is joined by OnDelete, the
 * destructor or JoinBootLoaders.
 */
#include "app/startup/BootScreen.h"

#include "app/DisplayDevice.h"
#include "app/FrameCalls.h"
#include "app/SystemTextures.h"
#include "app/TaskList.h"
#include "app/services/UiServices.h"
#include "app/startup/StartupDraw.h"
#include "app/startup/VsyncTask.h"
#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "platform/Log.h"
#include "platform/gfx/Device.h"

#include <algorithm>
#include <cmath>

using namespace plat::gfx;

static_assert(sizeof(BootBarVertex) == 28, "the bar's vertices are read by the device as 28 bytes");

namespace {

constexpr int32_t kNameText = 22;
constexpr int32_t kLoadingText = 20;
constexpr int32_t kFailedText = 21;
constexpr int32_t kWaitTicks = 60;
constexpr int32_t kErrorTicks = 180;
// The error screen's bar starts a little wider than the first one.
constexpr float kErrorExtraWidth = 0.6f;

// A function-local static, so it exists before any test sets it; while it is empty,
// CreateBootScreenTask starts BootLoaderThread.
std::function<void(CTaskBootScreen*)>& TestLoader()
{
    static std::function<void(CTaskBootScreen*)> loader;
    return loader;
}

// The task list's state function; it only forwards to Update.
void BootScreenStep(CTask* task)
{
    static_cast<CTaskBootScreen*>(task)->Update();
}

} // namespace

CTaskBootScreen::CTaskBootScreen()
{
    BuildBar();
}

CTaskBootScreen::~CTaskBootScreen()
{
    // A task destroyed without OnDelete (a list torn down some other way) still waits.
    if (m_loaderStarted)
        m_loaderThread.Join();
}

// Quad q spans xs[q] to xs[q + 1] across and 9 to -14 down, with two triangles (0,1,2) and (2,1,3)
// per quad. For q = 1 that gives vertices 4 to 7 and indices 4,5,6,6,5,7.
void CTaskBootScreen::BuildBar()
{
    // Three quads side by side: the left cap, the body, the right cap of the atlas's boot bar.
    const float xs[4] = { -114.0f, -100.0f, 100.0f, 114.0f };
    const float us[4] = { 0.08203125f, 0.109375f, 0.13671875f, 0.1640625f };
    for (int q = 0; q < 3; ++q) {
        BootBarVertex* v = &bar[q * 4];
        v[0] = { xs[q], 9.0f, 0.0f, 0xFFFFFFFFu, 0, us[q], 0.875f };
        v[1] = { xs[q + 1], 9.0f, 0.0f, 0xFFFFFFFFu, 0, us[q + 1], 0.875f };
        v[2] = { xs[q], -14.0f, 0.0f, 0xFFFFFFFFu, 0, us[q], 0.96875f };
        v[3] = { xs[q + 1], -14.0f, 0.0f, 0xFFFFFFFFu, 0, us[q + 1], 0.96875f };
        const auto base = static_cast<uint16_t>(q * 4);
        const uint16_t quad[6] = { base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                   static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1),
                                   static_cast<uint16_t>(base + 3) };
        std::copy(quad, quad + 6, indices + q * 6);
    }
}

void CTaskBootScreen::OnCreate()
{
    name = GetText(kNameText);
    SetFps(0);
    // The camera looks along +z from (0, 0, -1000); the view is its rigid inverse.
    view.SetIdentity();
    view.SetTranslation(0.0f, 0.0f, -1000.0f);
    view.UpdateViewMatrix();
    // An 800 by 600 orthographic volume, so the bar's 228 units of width are 228 of the view's
    // 800.
    plat::MatrixOrthoLH(&projection, 800.0f, 600.0f, 0.0f, 5000.0f);
    world.SetIdentity();
    counter = 0;
    angle = 0.0f;
    phase = Phase::kFadeIn;
    ResetVsyncStep();
}

void CTaskBootScreen::OnDelete()
{
    JoinLoader();
}

void CTaskBootScreen::JoinLoader()
{
    if (m_loaderStarted) {
        m_loaderThread.Join();
        m_loaderStarted = false;
    }
}

bool CTaskBootScreen::StartLoader(std::function<void(CTaskBootScreen*)> loader)
{
    // Cleared before the thread starts, so a mark left by an earlier loader is never read as this
    // one's.
    loaderDone.store(0, std::memory_order_release);
    m_loaderStarted = m_loaderThread.Start([this, loader = std::move(loader)] {
        loader(this);
        return 0u;
    });
    // When the thread could not start, the loader counts as done, so the wait phase does not hang.
    // The check flags stay 0, so the error screen shows this message.
    if (!m_loaderStarted) {
        SetMessage("the boot loader thread could not be started");
        loaderDone.store(1, std::memory_order_release);
    }
    return m_loaderStarted;
}

void CTaskBootScreen::SetMessage(const std::string& text)
{
    std::lock_guard<std::mutex> guard(m_messageLock);
    // Only the first stored text stays; an empty text leaves room for a later one.
    if (m_message.empty())
        m_message = text;
}

std::string CTaskBootScreen::GetMessage() const
{
    std::lock_guard<std::mutex> guard(m_messageLock);
    return m_message;
}

bool CTaskBootScreen::AllChecksPassed() const
{
    return loaderDone.load(std::memory_order_acquire) != 0 && started.load(std::memory_order_acquire) != 0
        && dataFilesOk.load(std::memory_order_acquire) != 0 && settingsOk.load(std::memory_order_acquire) != 0;
}

void CTaskBootScreen::SetBarAlpha(int32_t alpha)
{
    // Every vertex gets the same alpha, so the bar fades as a whole; barAlpha keeps the clamped
    // value the fade functions test.
    barAlpha = std::clamp(alpha, 0, 255);
    for (BootBarVertex& v : bar)
        v.diffuse = startup::WithAlpha(v.diffuse, barAlpha);
}

void CTaskBootScreen::SetScale(float x, float y)
{
    // Only the x and y scale of the world matrix change; the rest stays identity from OnCreate.
    world(0, 0) = x;
    world(1, 1) = y;
}

void CTaskBootScreen::DrawBar()
{
    Device* device = g_pD3DDevice;
    if (device == nullptr)
        return;
    device->SetTransform(TransformType::View, &view.GetViewMatrix());
    device->SetTransform(TransformType::Projection, &projection);
    device->SetTransform(TransformType::World, &world.Get());
    device->SetTexture(0, startup::CachedTexture(GetSystemTextures().atlas));
    device->SetFVF(kFvfWorldVertex);
    device->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, kVertexCount, kIndexCount / 3, indices,
                                   Format::Index16, bar, sizeof(BootBarVertex));
    // Restores the screen vertex format that the text drawing after it uses.
    device->SetFVF(kFvfScreenVertex);
}

void CTaskBootScreen::DrawText(int32_t width, int32_t height, int32_t textNumber, bool withReason)
{
    CFontRenderer* font = g_pFontRenderer;
    Device* device = g_pD3DDevice;
    const char* text = GetText(textNumber);
    if (font == nullptr || device == nullptr || text == nullptr)
        return;
    // The text pulses with |sin(angle)|; angle grows 0.05 per step, so one pulse lasts about 63
    // steps (pi / 0.05).
    const auto alpha = static_cast<int32_t>(std::fabs(std::sin(angle)) * 255.0f);
    const uint32_t colour = startup::WithAlpha(0xFFFFFF, alpha);
    const float lineHeight = font->GetLineHeight();
    const float y = static_cast<float>(height / 2) - lineHeight / 2 + 4.0f;
    font->ResetQueues();
    font->QueueText(static_cast<float>(width / 2) - font->MeasureWidth(text) / 2, y, text, colour);
    // The loader's first failure says what went wrong; it stands under the failure text.
    const std::string reason = withReason ? GetMessage() : std::string();
    if (!reason.empty())
        font->QueueText(static_cast<float>(width / 2) - font->MeasureWidth(reason.c_str()) / 2,
                        y + lineHeight + 4.0f, reason.c_str(), colour);
    device->SetFVF(kFvfScreenVertex);
    font->Flush();
}

bool CTaskBootScreen::FadeIn(float extraWidth, int32_t steps)
{
    // The bar grows from a width of 6 + extraWidth and height 0 to 1 + extraWidth and 1. At one
    // step per frame the counter runs 0, 20, ... 240, 260, and alpha first reaches 255 at 260,
    // after 14 frames.
    const float x = std::min(static_cast<float>(counter) / 255.0f, 1.0f);
    SetScale((1.0f - x) * 5.0f + 1.0f + extraWidth, x);
    SetBarAlpha(std::min(counter, 255));
    DrawBar();
    if (barAlpha == 255)
        return true;
    counter += 20 * steps;
    return false;
}

bool CTaskBootScreen::FadeOut(int32_t steps)
{
    // The mirror of FadeIn: the bar widens to 6 and flattens to 0 while alpha falls, reaching 0
    // once the counter passes 255.
    const float x = std::min(static_cast<float>(counter) / 255.0f, 1.0f);
    SetScale(x * 5.0f + 1.0f, 1.0f - x);
    SetBarAlpha(std::max(255 - counter, 0));
    DrawBar();
    if (barAlpha == 0)
        return true;
    counter += 20 * steps;
    return false;
}

bool CTaskBootScreen::Hold(int32_t limit, bool needLoader, int32_t steps)
{
    DrawBar();
    counter += steps;
    // The test is strictly greater, so kWaitTicks 60 needs 61 counted steps; without needLoader,
    // the loader's state is ignored.
    return counter > limit && (!needLoader || loaderDone.load(std::memory_order_acquire) != 0);
}

void CTaskBootScreen::NextPhase(Phase next)
{
    phase = next;
    counter = 0;
}

void CTaskBootScreen::Update()
{
    // Late frames report more than one step, so the fades and the pulse keep their pace in time,
    // not in frames.
    const int32_t steps = GetVsyncStepCount();
    angle += static_cast<float>(steps) * 0.05f;
    int32_t width, height;
    startup::GetDisplaySize(&width, &height);
    Device* device = g_pD3DDevice;
    const bool fading = phase != Phase::kWait && phase != Phase::kError;
    // The fade-in phases clear only the target, not the depth buffer.
    const bool clearDepth = phase != Phase::kFadeIn && phase != Phase::kErrorFadeIn;
    if (device != nullptr) {
        device->Clear(0, nullptr, kClearTarget | (clearDepth ? kClearZBuffer : 0), 0xFF000000u, 1.0f, 0);
        if (fading)
            device->SetRenderState(RenderState::ZEnable, kZFalse);
    }
    startup::ScopedAlphaBlend blend(device);
    switch (phase) {
    case Phase::kFadeIn:
        if (FadeIn(0.0f, steps))
            NextPhase(Phase::kWait);
        break;
    case Phase::kWait: {
        const bool over = Hold(kWaitTicks, true, steps);
        DrawText(width, height, kLoadingText, false);
        if (over)
            NextPhase(Phase::kFadeOut);
        break;
    }
    case Phase::kFadeOut:
        if (FadeOut(steps))
            FinishFadeOut();
        break;
    case Phase::kErrorFadeIn:
        if (FadeIn(kErrorExtraWidth, steps))
            NextPhase(Phase::kError);
        break;
    case Phase::kError: {
        const bool over = Hold(kErrorTicks, false, steps);
        DrawText(width, height, kFailedText, true);
        if (over)
            NextPhase(Phase::kErrorFadeOut);
        break;
    }
    case Phase::kErrorFadeOut:
        if (FadeOut(steps))
            FinishError();
        break;
    }
}

void CTaskBootScreen::FinishFadeOut()
{
    // Reached only after the wait phase saw loaderDone, so the check flags are final here.
    if (AllChecksPassed()) {
        state = TASK_KILL;
        if (g_pUiServices != nullptr)
            g_pUiServices->CreateMainMenuScreen();
        return;
    }
    // The counter and angle restart, so the error bar fades in from zero and the failure text's
    // pulse starts dark.
    counter = 0;
    angle = 0.0f;
    phase = Phase::kErrorFadeIn;
    // Logged once, even though this function returns after each failed fade-out.
    if (!m_reasonLogged) {
        m_reasonLogged = true;
        const char* failed = GetText(kFailedText);
        // Falls back to a fixed sentence when the text table has no failure text.
        std::string line = failed != nullptr ? failed : "The program could not start.";
        const std::string reason = GetMessage();
        if (!reason.empty())
            line += " " + reason;
        plat::WriteLogLine(line);
    }
}

void CTaskBootScreen::FinishError()
{
    state = TASK_KILL;
    // The task is marked for removal, and the program is asked to quit with exit status 1.
    PostQuitWithStatus(1);
}

CTaskBootScreen* CreateBootScreenTask()
{
    if (g_pRenderTaskList == nullptr)
        return nullptr;
    auto* task = new CTaskBootScreen();
    task->id = CTaskBootScreen::kTaskId;
    task->order = CTaskBootScreen::kOrder;
    task->stateFunction = BootScreenStep;
    task->state = TASK_RUN;
    // The task is on the list before its loader starts, so JoinBootLoaders can reach it even while
    // the loader is still running.
    g_pRenderTaskList->AddTask(task);
    const std::function<void(CTaskBootScreen*)>& loader = TestLoader();
    task->StartLoader(loader ? loader : BootLoaderThread);
    return task;
}

void JoinBootLoaders()
{
    if (g_pRenderTaskList == nullptr)
        return;
    // dynamic_cast picks the boot screens out of every task on the render list; the other tasks
    // are skipped.
    for (CTask* task = g_pRenderTaskList->Head(); task != nullptr; task = task->next)
        if (auto* boot = dynamic_cast<CTaskBootScreen*>(task))
            boot->JoinLoader();
}

void SetBootLoaderForTests(std::function<void(CTaskBootScreen*)> loader)
{
    // Only boot screens made after this call use the new loader; loaders already running are not
    // affected.
    TestLoader() = std::move(loader);
}
