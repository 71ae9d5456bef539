#include "app/MainFrame.h"

#include "app/FrameCalls.h"
#include "app/GameCore.h"
#include "app/TarnServerApp.h"
#include "app/UiCalls.h"
#include "app/services/EditorServices.h"
#include "app/services/UiServices.h"
#include "platform/SleepWatch.h"
#include "platform/window/WindowSystem.h"

CMainFrame::CMainFrame(CTarnServerApp* app, IWindowSystem* window) : m_app(app), m_window(window) { }

CMainFrame::~CMainFrame()
{
    m_sleepWatch.reset();
    if (m_window != nullptr && m_window->FrameWindowExists())
        m_window->DestroyFrameWindow();
}

bool CMainFrame::PreCreateWindow()
{
    if (m_window == nullptr || !m_window->CreateFrameWindow("VELDRAN", 800, 600))
        return false;
    // The sleep's announcement becomes the system's question whether it may suspend.
    IWindowSystem* window = m_window;
    m_sleepWatch = plat::SleepWatch::Start(
        [window] { window->PostMessage({ WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0 }); });
    return true;
}

void CMainFrame::DestroyWindow()
{
    m_sleepWatch.reset();
    if (m_window == nullptr || !m_window->FrameWindowExists())
        return;
    m_window->DestroyFrameWindow();
    WindowProc(WM_DESTROY, 0, 0);
}

bool CMainFrame::Exists() const
{
    return m_window != nullptr && m_window->FrameWindowExists();
}

void CMainFrame::ShowMainWindow()
{
    if (m_window != nullptr)
        m_window->ShowFrameWindow();
}

void CMainFrame::Hide()
{
    if (m_window != nullptr)
        m_window->HideFrameWindow();
}

intptr_t CMainFrame::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_ACTIVATEAPP:
        g_appActive.store(static_cast<int32_t>(wParam != 0));
        if (g_pGameCore != nullptr)
            g_pGameCore->SetAppActive(static_cast<int32_t>(wParam != 0));
        break;
    case WM_POWERBROADCAST:
        if (wParam == PBT_APMQUERYSUSPEND) {
            // The control window and the editor each get their say; the suspension is granted.
            if (g_pUiServices != nullptr && g_pUiServices->ControlWindowExists())
                g_pUiServices->ControlWindowQuerySuspend();
            if (g_pEditorServices != nullptr && g_pEditorServices->IsEditorOpen())
                g_pEditorServices->EditorQuerySuspend();
            if (m_sleepWatch != nullptr)
                m_sleepWatch->Answered();
        }
        return 1;
    case WM_ENTERSIZEMOVE:
        m_app->inSizeMove.store(1);
        m_app->StartModalRenderThread();
        return 0;
    case WM_EXITSIZEMOVE:
        m_app->StopModalRenderThread();
        return 0;
    case WM_ENDSESSION:
        // The session ends: no question is asked; an open area still stops (and saves) first.
        if (wParam != 0)
            PostQuit();
        return 0;
    default:
        break;
    }
    if (g_pGameCore != nullptr && MessageFilter(message, wParam, lParam) == 0)
        return 0;
    return FrameWindowProc(message, wParam, lParam);
}

int32_t CMainFrame::MessageFilter(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    g_pGameCore->OnWindowMessage(message, wParam, lParam);
    if (g_textInputDispatch != nullptr && g_textInputDispatch(message, wParam, lParam) == 0)
        return 0;
    // The input takes double clicks and the arrow and Tab press bits from here.
    if (g_inputMessageHook != nullptr)
        g_inputMessageHook(message, wParam, lParam);
    return 1;
}

intptr_t CMainFrame::FrameWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 closes as the close box does; every other system key is swallowed.
        if (wParam == VK_F4)
            OnClose();
        return 0;
    case WM_SYSCOMMAND:
        OnSysCommand(wParam, lParam);
        return 0;
    case WM_INITMENUPOPUP:
        DefWindowProc(message, wParam, lParam);
        m_app->StartModalRenderThread();
        return 0;
    case WM_NCLBUTTONDOWN:
        m_app->StartModalRenderThread();
        return DefWindowProc(message, wParam, lParam);
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

void CMainFrame::OnClose()
{
    IUiServices* ui = g_pUiServices;
    if (ui == nullptr || !ui->IsMainMenuOpen())
        PostQuit();
    else if (ui->IsExitWindowOpen() || ui->IsBusyNoticeOpen())
        ui->BringBackExitWindow(); // asked again, as Escape asks: nothing is answered or opened
    else
        PostRequestExit();
}

void CMainFrame::OnSysCommand(uintptr_t id, intptr_t lParam)
{
    uintptr_t command = id & 0xFFF0;
    if (command == SC_MOUSEMENU || command == SC_SIZE || command == SC_MAXIMIZE ||
        (command == SC_CLOSE && (id & 0xF) != 0))
        return;
    m_app->StartModalRenderThread();
    DefWindowProc(WM_SYSCOMMAND, id, lParam);
}

intptr_t CMainFrame::DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t)
{
    switch (message) {
    case WM_SYSCOMMAND:
        // The system's close command arrives as a close message.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            WindowProc(WM_CLOSE, 0, 0);
        return 0;
    case WM_DESTROY:
        // The main window's end ends the message loop.
        if (m_window != nullptr)
            m_window->PostMessage({ WM_QUIT, 0, 0 });
        return 0;
    default:
        return 0;
    }
}
