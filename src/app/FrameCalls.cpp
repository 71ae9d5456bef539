/*
 * Posts calls to the frame queue and runs them there. Each Post function packs its arguments into
 * a block, and the matching handler unpacks them in the same order and sizes before acting. A Post
 * function returns false when no frame queue is registered or when the block failed to pack.
 * Handlers reach the game core and the interface through process-wide pointers and skip the work
 * when those are null.
 */
#include "app/FrameCalls.h"

#include "app/CallArgs.h"
#include "app/GameCore.h"
#include "app/LogText.h"
#include "app/UiCalls.h"
#include "app/services/UiServices.h"

namespace {

CCallQueue* Queue()
{
    return g_pFrameCallQueue.load(std::memory_order_acquire);
}

void OnChangeDisplayMode(CallRecord* record)
{
    CCallArgReader in(record);
    DisplayModeBlock mode {};
    mode.width = static_cast<uint32_t>(in.Int());
    mode.height = static_cast<uint32_t>(in.Int());
    mode.refresh = static_cast<uint32_t>(in.Int());
    mode.format = static_cast<uint32_t>(in.Int());
    int32_t fullScreen = in.Int();
    int32_t vsync = in.Int();
    CGameCore* core = g_pGameCore;
    // The change is tried only with a game core, an active application and no modal render thread.
    // Otherwise, and whenever the change fails, the failure notice is posted.
    if (core != nullptr && g_appActive.load() != 0 && !g_modalRenderThreadRunning.load()) {
        core->ReleaseDeviceResources();
        bool changed = core->ApplyDisplayMode(mode, fullScreen, vsync);
        if (changed) {
            PostScreenModeApplied();
            // The mode is stored only after it was applied, so a refused mode is never saved.
            core->StoreDisplayMode(mode, fullScreen, vsync);
        }
        // Restore after a failed change as well, so the old mode keeps its resources.
        core->RestoreDeviceResources();
        if (changed) {
            core->RepositionWindow();
            return;
        }
    }
    PostScreenModeFailed();
}

void OnQuit(CallRecord*)
{
    if (CFrameCallQueue* queue = g_pFrameCallQueue.load(std::memory_order_acquire))
        queue->RequestQuit();
}

void OnQuitWithStatus(CallRecord* record)
{
    CCallArgReader in(record);
    int32_t status = in.Int();
    if (CFrameCallQueue* queue = g_pFrameCallQueue.load(std::memory_order_acquire)) {
        // The status is stored before the quit flag, both with release stores, so a thread that
        // sees the quit with an acquire load also sees this status.
        queue->SetExitStatus(status);
        queue->RequestQuit();
    }
}

void OnInfoPanelTown(CallRecord* record)
{
    CCallArgReader in(record);
    int32_t town = in.Int();
    if (g_pUiServices != nullptr)
        g_pUiServices->InfoPanelShowTown(town);
}

void OnInfoPanelAreaName(CallRecord* record)
{
    CCallArgReader in(record);
    // Three 11-byte fields, 33 bytes in all, as PostInfoPanelAreaName packs them. An unterminated
    // field comes back empty.
    const char* w1 = in.FixedText(11);
    const char* w2 = in.FixedText(11);
    const char* w3 = in.FixedText(11);
    if (g_pUiServices != nullptr)
        g_pUiServices->InfoPanelShowAreaName(w1, w2, w3);
}

void OnInfoPanelField(CallRecord* record)
{
    CCallArgReader in(record);
    int32_t a = in.Int();
    int32_t b = in.Int();
    int32_t c = in.Int();
    if (g_pUiServices != nullptr)
        g_pUiServices->InfoPanelShowField(a, b, c);
}

void OnInfoPanelDungeon(CallRecord* record)
{
    CCallArgReader in(record);
    int32_t a = in.Int();
    int32_t b = in.Int();
    int32_t c = in.Int();
    int32_t d = in.Int();
    if (g_pUiServices != nullptr)
        g_pUiServices->InfoPanelShowDungeon(a, b, c, d);
}

void OnLogText(CallRecord* record)
{
    CCallArgReader in(record);
    const char* text = in.WholeText().c_str();
    // Without an interface the line still reaches the log's fallback, standard output.
    if (g_pUiServices != nullptr)
        g_pUiServices->AppendLogLine(text);
    else
        LogText(text);
}

void OnInfoPanelMode(CallRecord* record)
{
    CCallArgReader in(record);
    int32_t mode = in.Int();
    if (g_pUiServices != nullptr)
        g_pUiServices->InfoPanelSetMode(mode);
}

// Each value takes 4 bytes, so even the six values of a mode change use only 24 of the 256.
bool PostInts(CallHandler handler, std::initializer_list<int32_t> values)
{
    CCallArgs args;
    for (int32_t v : values)
        args.Int(v);
    return args.PostTo(Queue(), handler);
}

} // namespace

bool PostChangeDisplayMode(const DisplayModeBlock* mode, int32_t fullScreen, int32_t vsync)
{
    if (mode == nullptr)
        return false;
    // This order is the order OnChangeDisplayMode reads back: width, height, refresh, format, full
    // screen, vsync.
    return PostInts(OnChangeDisplayMode,
        { static_cast<int32_t>(mode->width), static_cast<int32_t>(mode->height),
            static_cast<int32_t>(mode->refresh), static_cast<int32_t>(mode->format), fullScreen, vsync });
}

bool PostQuit()
{
    // An empty block; OnQuit reads nothing from it.
    return CCallArgs().PostTo(Queue(), OnQuit);
}

bool PostQuitWithStatus(int32_t status)
{
    return PostInts(OnQuitWithStatus, { status });
}

bool PostInfoPanelTown(int32_t town)
{
    return PostInts(OnInfoPanelTown, { town });
}

bool PostInfoPanelAreaName(const char* word1, const char* word2, const char* word3)
{
    CCallArgs args;
    // Each word keeps at most 10 bytes, cut on a character boundary.
    args.FixedText(word1, 11);
    args.FixedText(word2, 11);
    args.FixedText(word3, 11);
    return args.PostTo(Queue(), OnInfoPanelAreaName);
}

bool PostInfoPanelField(int32_t a, int32_t b, int32_t c)
{
    return PostInts(OnInfoPanelField, { a, b, c });
}

bool PostInfoPanelDungeon(int32_t a, int32_t b, int32_t c, int32_t d)
{
    return PostInts(OnInfoPanelDungeon, { a, b, c, d });
}

bool PostLogText(const char* text)
{
    // Log lines are the program's own (a failure naming the lobby's host or a file's path): they
    // go whole, however long.
    CCallArgs args;
    args.WholeText(text);
    return args.PostTo(Queue(), OnLogText);
}

bool PostInfoPanelMode(int32_t mode)
{
    return PostInts(OnInfoPanelMode, { mode });
}
