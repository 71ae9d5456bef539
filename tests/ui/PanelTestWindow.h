#pragma once
// A control window made of the panel container, registered as the control window for the posts:
// its running phase runs the container's steps in their order (closed panels deleted, the mouse
// while focused, the open panels' phases) and its look is the client background, the frame and
// the panels inside the client rectangle.
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "ui/common/PanelHosts.h"
#include "ui/window/PanelContainer.h"
#include "ui/window/UiFrame.h"

class PanelTestWindow : public CPanelContainer {
public:
    PanelTestWindow() { RegisterControlWindow(this); }
    ~PanelTestWindow() override { UnregisterControlWindow(this); }

    void Open() override
    {
        openingPhase = nullptr;
        runningPhase = Running;
        closingPhase = Closing;
        CWindowBase::Open();
        interactive = 1;
        state = WINDOW_SHOWN;
        SetSize(628, 564);
        MoveTo(0, 0);
        caption = "Panels";
    }
    void Close() override
    {
        CWindowBase::Close();
        closing = 1;
        CloseChildren();
    }
    bool IsClosing() const override { return closing != 0; }
    void Draw() override
    {
        if (g_pPrimitiveBatcher == nullptr)
            return;
        if (g_pFontRenderer != nullptr)
            g_pFontRenderer->ResetQueues();
        g_pPrimitiveBatcher->Begin(100);
        DrawClientBackground();
        DrawFrame();
        g_pPrimitiveBatcher->End();
        if (g_pFontRenderer != nullptr)
            g_pFontRenderer->Flush();
        ui::BindAtlas();
        DrawChildren();
    }

    uint8_t closing = 0;

private:
    static void Running(CWindowBase* w)
    {
        auto* self = static_cast<PanelTestWindow*>(w);
        self->DeleteClosedChildren();
        if (self->focused != 0)
            self->DispatchChildMouse();
        self->RunChildPhases();
        self->UpdateCloseBox();
        self->Draw();
    }
    static void Closing(CWindowBase* w)
    {
        static_cast<PanelTestWindow*>(w)->RunChildPhasesWhileClosing();
        WindowFadeOut(w);
    }
};
