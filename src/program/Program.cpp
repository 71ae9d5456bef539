#include "program/Program.h"

#include "app/HeadlessHost.h"
#include "app/TarnServerApp.h"
#include "app/services/TextureCacheServices.h"
#include "area/AreaBuilderTable.h"
#include "editor/EditorLinks.h"
#include "game/flow/PendingTimeoutTask.h"
#include "game/records/GameRecords.h"
#include "loader/LoaderState.h"
#include "net/messages/MessageHub.h"
#include "ui/console/HostingConsole.h"
#include "ui/console/PlayerInfoDialog.h"
#include "ui/window/TextureCache.h"

namespace {

// The operator's disconnect from the player info dialog: the game's pending time-out closes the
// client unless it leaves by itself first. The interface does not link the game, so the link is
// made here.
void AddPendingDisconnect(uint16_t clientId, uint32_t ms)
{
    if (CTaskPendingTimeout* task = g_pTaskPendingTimeout.load())
        task->Add(clientId, static_cast<int32_t>(ms));
}

// Whether the viewer is in the game is the message hub's to say.
bool ViewerInGame()
{
    CMessageHub* hub = g_pMessageHub;
    return hub != nullptr && hub->IsViewerInGame();
}

} // namespace

CProgramServices::EarlyInstalls::EarlyInstalls()
{
    InstallLoaderServices();
    InstallAreaBuilders();
    InstallGameRecordLookups();
}

CProgramServices::CProgramServices() = default;

CProgramServices::~CProgramServices()
{
    ShutdownAreaCtrl();
    RemoveAreaBuilders();
}

COperatorServices::COperatorServices()
{
    InstallAreaEditor(m_editor);
    SetViewerInGameQuery(ViewerInGame);
    g_makeTextureCache = MakeTextureCache;
    SetPendingTimeoutAdd(AddPendingDisconnect);
}

COperatorServices::~COperatorServices()
{
    SetPendingTimeoutAdd(nullptr);
    g_makeTextureCache = nullptr;
    SetViewerInGameQuery(nullptr);
    RemoveAreaEditor();
}

int RunOperatorRoad(IWindowSystem& window)
{
    CProgramServices services;
    COperatorServices operatorServices;
    CTarnServerApp app(&window);
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    return app.Run();
}

int RunHeadlessRoad(const char* slotArgument)
{
    CProgramServices services;
    // The interface's hosting console plays the control window's part.
    CHostingConsole console;
    return RunHeadlessHost(slotArgument, console, [](int32_t slot) { OpenHostedArea(slot, nullptr); });
}
