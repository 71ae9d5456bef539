/*
 * Packs the interface's commands into call records and posts them on the game queue; each handler
 * runs later on the game thread and reads its arguments back in the order the post wrote them. The
 * Post functions run on the caller's thread, so some do work there first (viewer targets, the
 * editor's viewer dialog, the area status location). Every handler checks the service globals it
 * uses for null, so a command arriving while a service is absent is dropped.
 */
#include "app/GameCalls.h"

#include "app/CallArgs.h"
#include "app/ServerCore.h"
#include "app/TaskList.h"
#include "app/UiCalls.h"
#include "app/services/EditorServices.h"
#include "app/services/LoaderServices.h"
#include "app/services/NetServices.h"
#include "app/services/UiServices.h"

namespace {

// Acquire ordering pairs with the store that publishes the queue, so a queue set up on another
// thread is seen fully built.
CCallQueue* Queue()
{
    return g_pGameCallQueue.load(std::memory_order_acquire);
}

bool PostNone(CallHandler handler)
{
    return CCallArgs().PostTo(Queue(), handler);
}

bool PostInt(CallHandler handler, int32_t value)
{
    CCallArgs args;
    args.Int(value);
    return args.PostTo(Queue(), handler);
}

// Writes each entry of target.values in array order; ReadTarget reads the same count in the same
// order, so the two loops must stay paired.
bool PostTarget(CallHandler handler, const ViewerTarget& target)
{
    CCallArgs args;
    for (int32_t v : target.values)
        args.Int(v);
    return args.PostTo(Queue(), handler);
}

ViewerTarget ReadTarget(CallRecord* record)
{
    CCallArgReader in(record);
    ViewerTarget target {};
    for (int32_t& v : target.values)
        v = in.Int();
    return target;
}

bool SocketTaskExists()
{
    return g_pNetServices != nullptr && g_pNetServices->HasServerSocketTask();
}

void OnStopArea(CallRecord*)
{
    // A model load still running for the area is cancelled; the game side sets the area store's
    // state and starts the main task's stop sequence.
    if (g_pLoaderServices != nullptr)
        g_pLoaderServices->CancelLoad();
    if (g_pGameServices != nullptr)
        g_pGameServices->BeginAreaStop();
    // The control window is told the area stopped even when neither service is present.
    PostControlWindowAreaStopped();
    if (g_pUiServices != nullptr)
        g_pUiServices->ClearControlRunningMark();
}

// Text 66: the save slot cannot be loaded (also when no game simulation is present to load it).
constexpr int32_t kTextSlotNotLoadable = 66;

void OnStartArea(CallRecord* record)
{
    CCallArgReader in(record);
    int32_t slot = in.Int();
    IGameServices* game = g_pGameServices;
    // With no game services the failure is 66, so the early return also keeps the later game->
    // calls from running on null. Digests are stamped before the main task is created.
    int32_t failure = game != nullptr ? game->LoadAndValidateArea(slot) : kTextSlotNotLoadable;
    if (failure != 0) {
        std::string text = DescribeText(failure);
        PostCloseWaitBoxWithMessage(text.c_str());
        PostEndAreaSession(0);
        return;
    }
    game->StampAreaDigests();
    PostViewerRefresh();
    game->CreateAreaMainTask();
}

void OnDisconnectClient(CallRecord* record)
{
    CCallArgReader in(record);
    // Read as U16 to match PostDisconnectClient's args.U16.
    uint16_t id = in.U16();
    if (SocketTaskExists())
        g_pNetServices->CloseClient(id);
}

void OnViewerReturn(CallRecord*)
{
    if (g_pGameServices != nullptr)
        g_pGameServices->ViewerReturn();
}

void OnViewerEnter(CallRecord* record)
{
    ViewerTarget target = ReadTarget(record);
    if (g_pGameServices != nullptr)
        g_pGameServices->ViewerEnter(target);
}

void OnViewerMove(CallRecord* record)
{
    ViewerTarget target = ReadTarget(record);
    if (g_pGameServices != nullptr)
        g_pGameServices->ViewerMove(target);
}

void OnViewerJump(CallRecord* record)
{
    ViewerTarget target = ReadTarget(record);
    if (g_pGameServices != nullptr)
        g_pGameServices->ViewerJump(target);
}

void OnStartServerSocket(CallRecord*)
{
    INetServices* net = g_pNetServices;
    // A second start while the socket task exists does nothing, so only one task is created.
    if (net == nullptr || net->HasServerSocketTask())
        return;
    net->CreateServerSocketTask();
    // Without a server core the listen port falls back to 20000.
    uint16_t port = g_pServerCore != nullptr ? g_pServerCore->GetPort() : 20000;
    net->ListenForClients(port);
}

void OnStopServerSocket(CallRecord*)
{
    IGameServices* game = g_pGameServices;
    bool areaRuns = game != nullptr && game->HasAreaMainTask();
    bool viewerAllows = game == nullptr || game->ViewerAllowsSocketStop();
    // The stop is refused while an area main task runs or the viewer disallows it.
    if (areaRuns || !viewerAllows || !SocketTaskExists() || g_pGameTaskList == nullptr)
        return;
    // Only the found task's state is set here; nothing is deleted.
    if (CTask* task = g_pGameTaskList->FindTask(10000))
        task->state = TASK_KILL;
}

void OnViewerRefresh(CallRecord*)
{
    if (g_pGameServices != nullptr)
        g_pGameServices->ResendViewerState();
}

void OnSetAreaPassword(CallRecord* record)
{
    CCallArgReader in(record);
    const char* text = in.Text();
    if (g_pGameServices != nullptr)
        g_pGameServices->SetAreaPassword(text);
}

void OnSendText(CallRecord* record)
{
    CCallArgReader in(record);
    uint8_t target = in.U8();
    const char* text = in.Text();
    // The chat is dropped without notice when the socket task or message hub is missing.
    if (SocketTaskExists() && g_pNetServices->HasMessageHub())
        g_pNetServices->SendChat(target, text);
}

void OnSetServerNameIfEmpty(CallRecord* record)
{
    CCallArgReader in(record);
    const char* name = in.Text();
    if (g_pServerCore == nullptr)
        return;
    int32_t result = g_pServerCore->SetServerNameIfEmpty(name);
    // A zero result posts nothing to the browser status.
    if (result != 0)
        PostBrowserStatus(result);
}

void PostBothFlags(int32_t control, int32_t editor)
{
    PostSetControlMenuFlag(control);
    PostSetEditorCommandFlag(editor);
}

void OnRefreshCommandState(CallRecord* record)
{
    CCallArgReader in(record);
    int32_t code = in.Int();
    IGameServices* game = g_pGameServices;
    if (game == nullptr || !game->ViewerAcceptsCommands() || !SocketTaskExists()) {
        PostBothFlags(0, 0);
        return;
    }
    // The stored viewer request state is reset before the viewer-free check, so it is cleared even
    // when both flags end up 0.
    game->SetViewerRequestState(0);
    IEditorServices* editor = g_pEditorServices;
    bool viewerFree = game->IsClientManagerReady() && EditorViewerDialogFree();
    if (!viewerFree) {
        PostBothFlags(0, 0);
        return;
    }
    bool areaRuns = game->IsAreaRunning();
    // Codes 1 and 3 ask for the control flag while the area runs; 2 and 3 ask for the editor flag
    // while it does not. Example: code 3, area stopped, editor open gives (0, 1). When no branch
    // matches, nothing is posted and the flags stay as they were.
    if ((code == 1 || code == 3) && areaRuns)
        PostBothFlags(1, 0);
    else if ((code == 2 || code == 3) && editor != nullptr && editor->IsEditorOpen() && !areaRuns)
        PostBothFlags(0, 1);
}

void OnRefreshViewerCommandState(CallRecord* record)
{
    CCallArgReader in(record);
    int32_t code = in.Int();
    IGameServices* game = g_pGameServices;
    if (game == nullptr || !game->HasViewer() || !SocketTaskExists() || code == 3) {
        PostBothFlags(0, 0);
        return;
    }
    // Code 1 or 2 is used directly; any other code except 3 uses the stored request state.
    // Example: code 0 with stored state 2 gives control 1, editor 0.
    int32_t choice = code == 1 || code == 2 ? code : game->GetViewerRequestState();
    if (choice == 1)
        PostBothFlags(0, 1);
    else if (choice == 2)
        PostBothFlags(1, 0);
    else
        PostBothFlags(0, 0);
}

void OnPingClients(CallRecord*)
{
    if (g_pNetServices != nullptr)
        g_pNetServices->PingClients();
}

void OnClearTradeSessions(CallRecord*)
{
    if (SocketTaskExists() && g_pGameServices != nullptr)
        g_pGameServices->ClearTradeSessions();
}

void OnLobbyRetry(CallRecord*)
{
    if (g_pNetServices != nullptr)
        g_pNetServices->RetryLobbyLogin();
}

void OnLobbyCancel(CallRecord*)
{
    if (g_pNetServices != nullptr)
        g_pNetServices->CancelLobbyLogin();
}

} // namespace

bool PostStopArea()
{
    return PostNone(OnStopArea);
}
bool PostStartArea(int32_t slot)
{
    return PostInt(OnStartArea, slot);
}

bool PostDisconnectClient(uint16_t clientId)
{
    CCallArgs args;
    args.U16(clientId);
    return args.PostTo(Queue(), OnDisconnectClient);
}

bool PostViewerReturn()
{
    if (g_pEditorServices != nullptr)
        g_pEditorServices->CloseViewerDialog();
    // The viewer's Info window belongs to the interface thread, whichever thread returns the viewer.
    PostCloseViewerInfo();
    return PostNone(OnViewerReturn);
}

bool PostViewerEnter(const ViewerTarget& target)
{
    // Targets are set on the caller's thread before posting; the status location changes only
    // after a successful post.
    SetViewerTargetCurrent(target);
    SetViewerTargetPrevious(target);
    if (g_pEditorServices != nullptr)
        g_pEditorServices->CloseViewerDialog();
    bool posted = PostTarget(OnViewerEnter, target);
    if (posted && g_pGameServices != nullptr)
        g_pGameServices->SetAreaStatusLocation(target);
    return posted;
}

bool PostViewerMove(const ViewerTarget& target)
{
    SetViewerTargetCurrent(target);
    SetViewerTargetPrevious(target);
    bool posted = PostTarget(OnViewerMove, target);
    if (posted && g_pGameServices != nullptr)
        g_pGameServices->SetAreaStatusLocation(target);
    return posted;
}

bool PostStartServerSocket()
{
    return PostNone(OnStartServerSocket);
}
bool PostStopServerSocket()
{
    return PostNone(OnStopServerSocket);
}

bool PostViewerJump(const ViewerTarget& target)
{
    // Unlike enter and move, a jump leaves the current and previous targets unchanged.
    bool posted = PostTarget(OnViewerJump, target);
    if (posted && g_pGameServices != nullptr)
        g_pGameServices->SetAreaStatusLocation(target);
    return posted;
}

bool PostViewerRefresh()
{
    // Code 2 sets the control flag and clears the editor flag when a viewer and socket task exist.
    PostRefreshViewerCommandState(2);
    return PostNone(OnViewerRefresh);
}

bool PostSetAreaPassword(const char* text)
{
    CCallArgs args;
    args.Text(text);
    return args.PostTo(Queue(), OnSetAreaPassword);
}

bool PostSendText(const char* text, uint8_t target)
{
    CCallArgs args;
    // U8 before Text, the order OnSendText reads them.
    args.U8(target);
    args.Text(text);
    return args.PostTo(Queue(), OnSendText);
}

bool PostSetServerNameIfEmpty(const char* name, int32_t length)
{
    if (name == nullptr || length < 0)
        return false;
    // The settings keep 64 name bytes; the name travels as a text of at most 63 bytes.
    std::string copy(name, static_cast<size_t>(length));
    // Cuts at the first NUL. Example: "abc\0xyz" with length 7 becomes "abc"; with no NUL, find
    // gives npos and the whole copy stays. Length 0 posts an empty text.
    copy = copy.substr(0, copy.find('\0'));
    CCallArgs args;
    args.Text(copy.c_str(), 63);
    return args.PostTo(Queue(), OnSetServerNameIfEmpty);
}

bool PostRefreshCommandState(int32_t code)
{
    return PostInt(OnRefreshCommandState, code);
}
bool PostRefreshViewerCommandState(int32_t code)
{
    return PostInt(OnRefreshViewerCommandState, code);
}
bool PostPingClients()
{
    return PostNone(OnPingClients);
}
bool PostClearTradeSessions()
{
    return PostNone(OnClearTradeSessions);
}
bool PostLobbyRetry()
{
    return PostNone(OnLobbyRetry);
}
bool PostLobbyCancel()
{
    return PostNone(OnLobbyCancel);
}
