/*
 * Each Post function writes its arguments into a CCallArgs record in a fixed order and posts it
 * with a handler. The handler reads them back in that same order and forwards them to the operator
 * interface, doing nothing when none is installed by then. The control-menu and editor-command
 * flags are checked before posting. The two viewer target records are shared behind one mutex. A
 * count of posted wait box closes lets EditorViewerDialogFree treat a queued close as already
 * done.
 */
#include "app/UiCalls.h"

#include "app/CallArgs.h"
#include "app/services/EditorServices.h"
#include "app/services/UiServices.h"

#include <atomic>
#include <mutex>

namespace {

CCallQueue* Queue()
{
    // Loaded on every post rather than cached, so posting follows whatever queue is installed at
    // that moment; a null queue pointer is handed to PostTo as it is.
    return g_pUiCallQueue.load(std::memory_order_acquire);
}

IUiServices* Ui()
{
    return g_pUiServices;
}

bool PostNone(CallHandler handler)
{
    return CCallArgs().PostTo(Queue(), handler);
}

bool PostInts(CallHandler handler, std::initializer_list<int32_t> values)
{
    CCallArgs args;
    for (int32_t v : values)
        args.Int(v);
    return args.PostTo(Queue(), handler);
}

bool PostText(CallHandler handler, const char* text)
{
    CCallArgs args;
    args.Text(text);
    return args.PostTo(Queue(), handler);
}

// Handlers that pass one text, one integer or nothing to the operator interface.
template <void (IUiServices::*Method)(const char*)> void TextHandler(CallRecord* record)
{
    CCallArgReader in(record);
    const char* text = in.Text();
    // The argument is read out of the record before the interface check, and the call is dropped
    // without effect when no interface is installed.
    if (IUiServices* ui = Ui())
        (ui->*Method)(text);
}

template <void (IUiServices::*Method)(int32_t)> void IntHandler(CallRecord* record)
{
    CCallArgReader in(record);
    int32_t value = in.Int();
    if (IUiServices* ui = Ui())
        (ui->*Method)(value);
}

template <void (IUiServices::*Method)()> void PlainHandler(CallRecord*)
{
    if (IUiServices* ui = Ui())
        (ui->*Method)();
}

// The viewer's Info window is open and not yet acknowledged.
bool ViewerInfoPending()
{
    IUiServices* ui = Ui();
    return ui != nullptr && ui->IsViewerInfoPending();
}

// Message box titles are short; the text gets the rest of the record.
constexpr size_t kTitleBytes = 63;

void OnMessageBox(CallRecord* record)
{
    CCallArgReader in(record);
    // Read back as owner, buttons byte, title, text, the order PostMessageBox writes them; the
    // owner is the pointer that was posted.
    auto* owner = in.Pointer<CWindowBase>();
    uint8_t buttons = in.U8();
    const char* title = in.Text();
    const char* text = in.Text();
    if (IUiServices* ui = Ui())
        ui->ShowMessageBox(owner, title, text, buttons);
}

void OnSetAreaMapSubject(CallRecord* record)
{
    CCallArgReader in(record);
    const void* object = in.Pointer<const void>();
    if (IUiServices* ui = Ui())
        ui->SetAreaMapSubject(object);
}

void OnSetSessionIds(CallRecord* record)
{
    CCallArgReader in(record);
    // Five integers in the order kind, dungeon, floor, room, stage, as PostSetSessionIds lists
    // them.
    int32_t v[5];
    for (int32_t& x : v)
        x = in.Int();
    if (IUiServices* ui = Ui())
        ui->SetSessionIds(v[0], v[1], v[2], v[3], v[4]);
}

void OnSetControlMenuFlag(CallRecord* record)
{
    CCallArgReader in(record);
    int32_t flag = in.Int();
    if (IUiServices* ui = Ui())
        ui->SetControlMenuFlag(flag);
    // The editor's viewer request mark is cleared for flag 0 and 1 alike, and even when no
    // interface is installed.
    if (g_pEditorServices != nullptr)
        g_pEditorServices->ClearViewerRequestMark();
}

std::mutex g_viewerTargetLock;
ViewerTargetRecord g_viewerCurrent { { -1, -1, -1, -1 }, 0 };
ViewerTargetRecord g_viewerPrevious { { -1, -1, -1, -1 }, 0 };

void FillTargetRecord(ViewerTargetRecord& record, const ViewerTarget& target)
{
    // Takes the values at indexes 0, 3, 4 and 5, each cut to 16 bits; e.g. values {10, 11, 12, 13,
    // 14, 15} give location {10, 13, 14, 15}. The set byte is left as it was.
    static const int kValues[4] = { 0, 3, 4, 5 }; // values 1, 4, 5 and 6
    for (int i = 0; i < 4; ++i)
        record.location[i] = static_cast<int16_t>(target.values[kValues[i]]);
}

void OnSetViewerTarget(CallRecord* record)
{
    CCallArgReader in(record);
    ViewerTarget target {};
    // Reads as many integers as target.values holds, the count PostSetViewerTarget writes.
    for (int32_t& v : target.values)
        v = in.Int();
    std::lock_guard<std::mutex> lock(g_viewerTargetLock);
    // Under the one lock the old current record, set byte included, becomes previous before
    // current is refilled, so a reader holding the lock never sees the pair half shifted.
    g_viewerPrevious = g_viewerCurrent;
    FillTargetRecord(g_viewerCurrent, target);
    g_viewerCurrent.set = 1;
}

void OnRequestExit(CallRecord*)
{
    IUiServices* ui = Ui();
    // When the exit window or the busy notice is already open the request does nothing, so
    // repeated requests open at most one of them.
    if (ui == nullptr || ui->IsExitWindowOpen() || ui->IsBusyNoticeOpen())
        return;
    // A client slot in use turns the request into the busy notice; without game services the exit
    // window opens.
    bool inUse = g_pGameServices != nullptr && g_pGameServices->AnyClientSlotInUse();
    if (inUse)
        ui->OpenBusyNotice();
    else
        ui->OpenExitWindow();
}

void OnCreateRenderTask(CallRecord* record)
{
    CCallArgReader in(record);
    RenderTaskCreator create = nullptr;
    // The creator travels as raw pointer bytes, copied back into a local of the same size.
    in.Raw(&create, sizeof create);
    if (create != nullptr)
        create();
}

} // namespace

bool PostMessageBox(CWindowBase* owner, const char* title, const char* text, uint8_t buttons)
{
    CCallArgs args;
    // Written as owner, buttons, title, text: the order OnMessageBox reads them.
    args.Pointer(owner);
    args.U8(buttons);
    args.Text(title, kTitleBytes);
    args.Text(text);
    return args.PostTo(Queue(), OnMessageBox);
}

bool PostShowWaitBox(const char* text)
{
    return PostText(TextHandler<&IUiServices::ShowServerWaitBox>, text);
}
bool PostCloseWaitBox()
{
    return PostNone(PlainHandler<&IUiServices::CloseServerWaitBox>);
}
bool PostCloseWaitBoxWithMessage(const char* text)
{
    return PostText(TextHandler<&IUiServices::CloseServerWaitBoxWithMessage>, text);
}
// Closes of the editor's wait box posted and not yet run; the handler counts down only after the
// box is on its way out, so the box never looks open in between.
std::atomic<int32_t> g_editorWaitBoxClosesPending { 0 };

void OnCloseEditorWaitBox(CallRecord*)
{
    if (IUiServices* ui = Ui())
        ui->CloseEditorWaitBox();
    // The count drops even when no interface is installed, so every posted close that runs is
    // taken back.
    g_editorWaitBoxClosesPending.fetch_sub(1);
}

bool PostCloseEditorWaitBox()
{
    // Counted before posting, so EditorViewerDialogFree already sees the close while it waits in
    // the queue; a post that fails takes its count back.
    g_editorWaitBoxClosesPending.fetch_add(1);
    const bool posted = PostNone(OnCloseEditorWaitBox);
    if (!posted)
        g_editorWaitBoxClosesPending.fetch_sub(1);
    return posted;
}

bool EditorViewerDialogFree()
{
    IEditorServices* editor = g_pEditorServices;
    // True at once when no editor is installed; otherwise a pending close or the editor's own
    // answer makes it true.
    return editor == nullptr || g_editorWaitBoxClosesPending.load() > 0 || editor->IsViewerDialogFree();
}
bool PostShowGameStatus(const char* text)
{
    return PostText(TextHandler<&IUiServices::ShowGameStatus>, text);
}
bool PostCloseGameStatus()
{
    return PostNone(PlainHandler<&IUiServices::CloseGameStatus>);
}
bool PostShowPublishStatus(const char* text)
{
    return PostText(TextHandler<&IUiServices::ShowPublishStatus>, text);
}
bool PostClosePublishStatus()
{
    return PostNone(PlainHandler<&IUiServices::ClosePublishStatus>);
}
bool PostClosePublishStatusWithResult(const char* text)
{
    return PostText(TextHandler<&IUiServices::ClosePublishStatusWithResult>, text != nullptr ? text : "");
}
bool PostBrowserStatus(int32_t status)
{
    return PostInts(IntHandler<&IUiServices::SetBrowserStatus>, { status });
}
bool PostCloseBrowserStatusWindow()
{
    return PostNone(PlainHandler<&IUiServices::CloseBrowserStatusWindow>);
}
bool PostControlWindowAreaStopped()
{
    return PostNone(PlainHandler<&IUiServices::ControlWindowAreaStopped>);
}
bool PostEndAreaSession(int32_t closeAfter)
{
    return PostInts(IntHandler<&IUiServices::EndAreaSession>, { closeAfter });
}
bool PostShowAreaMap()
{
    return PostNone(PlainHandler<&IUiServices::ShowAreaMap>);
}

bool PostSetAreaMapSubject(const void* object)
{
    CCallArgs args;
    args.Pointer(object);
    return args.PostTo(Queue(), OnSetAreaMapSubject);
}

bool PostSetSessionIds(int32_t kind, int32_t dungeon, int32_t floor, int32_t room, int32_t stage)
{
    return PostInts(OnSetSessionIds, { kind, dungeon, floor, room, stage });
}

bool PostSetSessionName(const char* name)
{
    // A null name travels as the empty text.
    return PostText(TextHandler<&IUiServices::SetSessionName>, name != nullptr ? name : "");
}

bool PostSetSessionLevel(int32_t value)
{
    return PostInts(IntHandler<&IUiServices::SetSessionLevel>, { value });
}
bool PostSetSessionCounter(int32_t value)
{
    return PostInts(IntHandler<&IUiServices::SetSessionCounter>, { value });
}
bool PostSetSessionFlag(int32_t value)
{
    return PostInts(IntHandler<&IUiServices::SetSessionFlag>, { value });
}

bool PostSetControlMenuFlag(int32_t flag)
{
    if (flag == 1) {
        // Flag 1 needs every check to pass: the editor dialog free, no viewer Info pending, a
        // control window, a running area, viewer slot state 1, a viewer and a connected client;
        // the viewer request state then becomes 1 before the post.
        IGameServices* game = g_pGameServices;
        bool allowed = EditorViewerDialogFree() && !ViewerInfoPending() && g_pUiServices != nullptr
            && g_pUiServices->ControlWindowExists() && game != nullptr && game->IsAreaRunning()
            && game->GetViewerSlotState() == 1 && game->HasViewer() && game->ConnectedClientCount() > 0;
        if (!allowed)
            return false;
        game->SetViewerRequestState(1);
    } else if (flag != 0) {
        return false;
    }
    return PostInts(OnSetControlMenuFlag, { flag });
}

bool PostSetEditorCommandFlag(int32_t flag)
{
    if (flag == 1) {
        IGameServices* game = g_pGameServices;
        // Flag 1 is refused while a control window and an area main task both exist; otherwise it
        // needs the editor dialog free, no viewer Info pending and a viewer, and sets the viewer
        // request state to 2.
        bool controlAndArea = g_pUiServices != nullptr && g_pUiServices->ControlWindowExists()
            && game != nullptr && game->HasAreaMainTask();
        bool allowed = !controlAndArea && EditorViewerDialogFree() && !ViewerInfoPending()
            && game != nullptr && game->HasViewer();
        if (!allowed)
            return false;
        game->SetViewerRequestState(2);
    } else if (flag != 0) {
        return false;
    }
    return PostInts(IntHandler<&IUiServices::SetEditorCommandFlag>, { flag });
}

bool PostSetViewerTarget(const ViewerTarget& target)
{
    CCallArgs args;
    for (int32_t v : target.values)
        args.Int(v);
    return args.PostTo(Queue(), OnSetViewerTarget);
}

bool PostRequestExit()
{
    return PostNone(OnRequestExit);
}
bool PostScreenModeFailed()
{
    return PostNone(PlainHandler<&IUiServices::ScreenModeFailed>);
}
bool PostScreenModeApplied()
{
    return PostNone(PlainHandler<&IUiServices::ScreenModeApplied>);
}
bool PostRefreshControlMenu()
{
    return PostNone(PlainHandler<&IUiServices::RefreshControlMenu>);
}
bool PostShowLobbyFailureInfo()
{
    return PostNone(PlainHandler<&IUiServices::ShowLobbyFailureInfo>);
}

bool PostCreateRenderTask(RenderTaskCreator create)
{
    // A null creator is never queued.
    if (create == nullptr)
        return false;
    CCallArgs args;
    args.Raw(&create, sizeof create);
    return args.PostTo(Queue(), OnCreateRenderTask);
}

void SetViewerTargetCurrent(const ViewerTarget& target)
{
    std::lock_guard<std::mutex> lock(g_viewerTargetLock);
    // Unlike OnSetViewerTarget this neither moves current into previous nor touches the set byte.
    FillTargetRecord(g_viewerCurrent, target);
}

void SetViewerTargetPrevious(const ViewerTarget& target)
{
    std::lock_guard<std::mutex> lock(g_viewerTargetLock);
    FillTargetRecord(g_viewerPrevious, target);
}

ViewerTargetRecord GetViewerTargetCurrent()
{
    std::lock_guard<std::mutex> lock(g_viewerTargetLock);
    // Returned by value while the lock is held, so the caller gets a whole record.
    return g_viewerCurrent;
}

ViewerTargetRecord GetViewerTargetPrevious()
{
    std::lock_guard<std::mutex> lock(g_viewerTargetLock);
    return g_viewerPrevious;
}

void ResetViewerTargets()
{
    std::lock_guard<std::mutex> lock(g_viewerTargetLock);
    g_viewerCurrent = ViewerTargetRecord { { -1, -1, -1, -1 }, 0 };
    g_viewerPrevious = g_viewerCurrent;
}

bool PostShowViewerInfo()
{
    return PostNone(PlainHandler<&IUiServices::ShowViewerInfo>);
}

bool PostCloseViewerInfo()
{
    return PostNone(PlainHandler<&IUiServices::CloseViewerInfo>);
}
