#pragma once
// The interface on a bare null device, without the application: an 800 x 600 device, the shared
// quad index buffer, the batcher, a font without pages (its queues show what was queued), an input
// state the test writes, a render list for the manager, and the frame step the test chooses.
#include "app/DisplayDevice.h"
#include "app/Input.h"
#include "app/TaskList.h"
#include "app/startup/VsyncTask.h"
#include "draw/DrawingDevice.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "draw/QuadIndexBuffer.h"
#include "platform/gfx/Adapter.h"
#include "platform/gfx/CallRecorder.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/NullBackend.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class UiTestEnv {
public:
    UiTestEnv()
    {
        using namespace plat::gfx;
        adapter = std::make_unique<Adapter>(backend);
        PresentParams pp;
        pp.backBufferWidth = 800;
        pp.backBufferHeight = 600;
        pp.backBufferFormat = Format::X8R8G8B8;
        pp.windowed = true;
        EXPECT_EQ(adapter->CreateDevice(DeviceType::Hal, kCreateHardwareVertexProcessing, pp, &device), Result::Ok);
        g_pD3DDevice = device;
        SetDrawingDevice(device);
        EXPECT_TRUE(indices.CreateBuffer());
        EXPECT_TRUE(batcher.CreateBuffer());
        // The manager's step sets the screen vertex format; tests that draw without it do it here.
        device->SetFVF(plat::gfx::kFvfScreenVertex);
        font.Load(nullptr, 0);
        tasks.Init();
        g_pRenderTaskList = &tasks;
        SetStep(1);
    }
    ~UiTestEnv()
    {
        tasks.DeleteAll();
        g_pRenderTaskList = nullptr;
        device->SetRecorder(nullptr);
        batcher.ReleaseBuffer();
        indices.ReleaseBuffer();
        SetDrawingDevice(nullptr);
        g_pD3DDevice = nullptr;
        device->Release();
    }

    // The frame clock's step for the frames that follow (the ticker is not on the list, so it
    // keeps what is set here).
    void SetStep(int32_t step) { vsync.stepCount = step; }

    // The mouse for the next frame: the previous state moves back as a poll would move it.
    void Mouse(int32_t x, int32_t y, bool left, bool right = false)
    {
        input.prevMouse = input.mouse;
        input.prevCursor = input.cursor;
        input.cursor = { x, y };
        input.mouse.buttons[0] = left ? 0x80 : 0;
        input.mouse.buttons[1] = right ? 0x80 : 0;
        const bool wasLeft = (input.prevMouse.buttons[0] & 0x80) != 0;
        const bool wasRight = (input.prevMouse.buttons[1] & 0x80) != 0;
        input.leftPressed = left && !wasLeft;
        input.leftReleased = !left && wasLeft;
        input.rightPressed = right && !wasRight;
        input.rightReleased = !right && wasRight;
        input.pressedMask = 0;
    }
    void Tab() { input.pressedMask = INPUT_KEY_TAB; }

    // The colours of every glyph queued on page 0 (the single-byte characters).
    std::vector<uint32_t> QueuedColours() const
    {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < font.GetPageCount(0); ++i)
            out.push_back(font.GetPageQueue(0)[i].colour);
        return out;
    }

    std::shared_ptr<plat::gfx::NullBackend> backend = std::make_shared<plat::gfx::NullBackend>();
    std::unique_ptr<plat::gfx::Adapter> adapter;
    plat::gfx::Device* device = nullptr;
    plat::gfx::CallRecorder recorder;
    CQuadIndexBuffer indices;
    CPrimitiveBatcher batcher;
    CFontRenderer font;
    CInput input;
    CTaskList tasks;
    CTaskVsync vsync;
};

// A full-screen window that draws nothing: the owner the tests hang their controls and menus on.
class RootWindow : public CWindowBase {
public:
    void Open() override
    {
        runningPhase = EmptyHook;
        CWindowBase::Open();
        state = WINDOW_SHOWN;
        SetSize(800, 600);
        MoveTo(0, 0);
    }
};

// A plain window: a standard frame with a close box, drawn in the usual way, that counts its draws
// and mouse calls and can be given fade phases.
class TestWindow : public CWindowBase {
public:
    explicit TestWindow(bool fades = false, int32_t delay = 0)
    {
        openDelay = delay;
        if (fades) {
            openingPhase = WindowFadeIn;
            closingPhase = WindowFadeOut;
        }
        runningPhase = StandardRunningPhase;
    }
    void Open() override
    {
        CWindowBase::Open();
        interactive = 1;
        state = WINDOW_SHOWN;
        closeBoxShown = closeBoxActive = 1;
        SetSize(200, 120);
        MoveTo(50, 40);
    }
    void Draw() override
    {
        ++draws;
        drawnAlphas.push_back(alpha);
        UpdateCloseBox();
        DrawStandard();
    }
    void OnLButtonDown(float px, float py) override
    {
        ++leftDowns;
        CWindowBase::OnLButtonDown(px, py);
    }
    ~TestWindow() override
    {
        if (deleted != nullptr)
            *deleted = true;
        if (deletionLog != nullptr)
            deletionLog->push_back(tag);
    }

    int draws = 0;
    int leftDowns = 0;
    std::vector<float> drawnAlphas;
    bool* deleted = nullptr;
    std::vector<std::string>* deletionLog = nullptr;
    std::string tag;
};
