#pragma once
// The posts of the UI queue, drained second by the rendering thread: window and text updates from
// the game and network code. Each returns true when the call was queued; texts longer than the
// record are cut on a character boundary.
#include "app/services/GameServices.h"

#include <cstdint>

class CWindowBase;

bool PostMessageBox(CWindowBase* owner, const char* title, const char* text, uint8_t buttons);
bool PostShowWaitBox(const char* text);
bool PostCloseWaitBox();
bool PostCloseWaitBoxWithMessage(const char* text);
bool PostCloseEditorWaitBox();
// The editor's viewer dialog (its wait box) is absent, or its close has been posted and not yet
// run: the game thread's step that closes it also judges the viewer commands in the same breath.
bool EditorViewerDialogFree();
bool PostShowGameStatus(const char* text);
bool PostCloseGameStatus();
bool PostShowPublishStatus(const char* text);
bool PostClosePublishStatus();
// The text is copied into the record, like every posted text.
bool PostClosePublishStatusWithResult(const char* text);
bool PostBrowserStatus(int32_t status);
bool PostCloseBrowserStatusWindow();
bool PostControlWindowAreaStopped();
bool PostEndAreaSession(int32_t closeAfter);
bool PostShowAreaMap();
bool PostSetAreaMapSubject(const void* object);
bool PostSetSessionIds(int32_t kind, int32_t dungeon, int32_t floor, int32_t room, int32_t stage);
bool PostSetSessionName(const char* name);
bool PostSetSessionLevel(int32_t value);
bool PostSetSessionCounter(int32_t value);
bool PostSetSessionFlag(int32_t value);
// Only 0 and 1 are posted, 1 only when the viewer may take commands from that window.
bool PostSetControlMenuFlag(int32_t flag);
bool PostSetEditorCommandFlag(int32_t flag);
bool PostSetViewerTarget(const ViewerTarget& target);
bool PostRequestExit();
bool PostScreenModeFailed();
bool PostScreenModeApplied();
bool PostRefreshControlMenu();
bool PostShowLobbyFailureInfo();
// The viewer client's Info window ("Connected with the Browser"), made and closed on the interface
// thread; the viewer's task and the viewer return post these.
bool PostShowViewerInfo();
bool PostCloseViewerInfo();

// Makes a render task on the rendering thread: the game thread never touches the render list.
using RenderTaskCreator = void (*)();
bool PostCreateRenderTask(RenderTaskCreator create);

// The viewer target records: location values 1, 4, 5 and 6 of a six-value target as 16-bit
// numbers, -1 until set.
struct ViewerTargetRecord {
    int16_t location[4];
    uint8_t set;
};
void SetViewerTargetCurrent(const ViewerTarget& target);
void SetViewerTargetPrevious(const ViewerTarget& target);
ViewerTargetRecord GetViewerTargetCurrent();
ViewerTargetRecord GetViewerTargetPrevious();
void ResetViewerTargets();
