/*
 * Draws the pulsing credit line as a render-list task. Each Update formats text 65 around the
 * version string and queues it twice, a black copy one pixel to the right and then a white one,
 * sixteen pixels above the bottom of the display. It flushes both under alpha blending. The alpha
 * follows the absolute sine of a process-wide phase that grows by 0.02 per ticker step, so the
 * pulse keeps time with the ticker rather than with the frame rate.
 */
#include "app/startup/CreditLine.h"

#include "app/DisplayDevice.h"
#include "app/TaskList.h"
#include "app/startup/StartupDraw.h"
#include "app/startup/VsyncTask.h"
#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "platform/gfx/Device.h"

#include <cmath>

float g_creditLinePhase = 0.0f;
const char* const kCreditString = "version 1.0";

namespace {

constexpr int32_t kNameText = 64;
constexpr int32_t kFormatText = 65;

void CreditLineStep(CTask* task)
{
    static_cast<CTaskCreditLine*>(task)->Update();
}

} // namespace

// Copies the format character by character. "%%" becomes "%" and the first "%s" becomes the
// credit. A second "%s" or any other conversion gives up and returns the credit alone, and so does
// a trailing "%", since p[1] is then '\0'. For example, "Ver. %s" gives "Ver. version 1.0".
std::string FormatCreditLine(const char* format, const char* credit)
{
    if (format == nullptr)
        return credit;
    std::string out;
    int conversions = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            out += *p;
        } else if (p[1] == '%') {
            out += '%';
            ++p;
        } else if (p[1] == 's' && conversions == 0) {
            out += credit;
            ++conversions;
            ++p;
        } else {
            return credit;
        }
    }
    return out;
}

void CTaskCreditLine::OnCreate()
{
    name = GetText(kNameText);
    SetFps(0);
}

void CTaskCreditLine::Update()
{
    CFontRenderer* font = g_pFontRenderer;
    plat::gfx::Device* device = g_pD3DDevice;
    if (font != nullptr && device != nullptr) {
        int32_t width, height;
        startup::GetDisplaySize(&width, &height);
        const std::string line = FormatCreditLine(GetText(kFormatText), kCreditString);
        // At phase 0 the line is invisible and at pi/2 (about 78 steps of 0.02) it is fully
        // opaque; phase 0.5, for example, gives alpha 122.
        const auto alpha = static_cast<int32_t>(std::fabs(std::sin(g_creditLinePhase)) * 255.0f);
        const auto y = static_cast<float>(height - 16);
        font->ResetQueues();
        font->QueueText(1.0f, y, line.c_str(), startup::WithAlpha(0x000000, alpha));
        font->QueueText(0.0f, y, line.c_str(), startup::WithAlpha(0xFFFFFF, alpha));
        startup::ScopedAlphaBlend blend(device);
        device->SetFVF(plat::gfx::kFvfScreenVertex);
        font->Flush();
    }
    // The phase advances even when nothing could be drawn, so the pulse keeps its pace once the
    // font and the device appear.
    g_creditLinePhase += static_cast<float>(GetVsyncStepCount()) * 0.02f;
}

CTaskCreditLine* CreateCreditLineTask()
{
    if (g_pRenderTaskList == nullptr)
        return nullptr;
    auto* task = new CTaskCreditLine();
    task->id = CTaskCreditLine::kTaskId;
    task->order = CTaskCreditLine::kTaskId;
    task->stateFunction = CreditLineStep;
    task->state = TASK_RUN;
    g_pRenderTaskList->AddTask(task);
    return task;
}
