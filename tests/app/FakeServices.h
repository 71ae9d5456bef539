/*
 * Provides fake UI, game, network and editor services that record their actions in one CallJournal
 * and answer queries from public fields that tests set. InstalledFakes owns the journal and all
 * four fakes, and points the global service pointers at them for its lifetime, so handlers run by
 * the call queues reach the fakes. REC uses Args and Arg to format a call, quoting texts and
 * printing a null text as null. Tests read the journal with Take, which also empties it.
 */
#pragma once
// Recording stand-ins for the subsystems that the call queues' handlers address. Each call is
// written to a shared journal as "Name(args)".
#include "app/services/EditorServices.h"
#include "app/services/GameServices.h"
#include "app/services/NetServices.h"
#include "app/services/UiServices.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>
#include "support/seams/EditorServicesBase.h"
#include "support/seams/NetServicesBase.h"
#include "support/seams/GameServicesBase.h"
#include "support/seams/UiServicesBase.h"

// Calls are added from whichever thread runs a handler, so both adding and taking hold the mutex.
struct CallJournal {
    std::mutex lock;
    std::vector<std::string> calls;
    void Add(std::string call)
    {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back(std::move(call));
    }
    // Swapping under the lock hands the caller every call so far and leaves the journal empty.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
};

// Overload for no arguments, so that REC("Name") yields "Name()".
inline std::string Args()
{
    return "";
}
// Numbers go through std::to_string; callers cast uint8_t values to int before passing them.
template <typename T> std::string Arg(const T& v)
{
    return std::to_string(v);
}
// Non-template overload for texts: quoted, with null printed as null.
inline std::string Arg(const char* v)
{
    return v != nullptr ? std::string("'") + v + "'" : "null";
}
// The fold appends "," and each remaining argument, so Args(1, -2, 3) gives "1,-2,3".
template <typename T, typename... R> std::string Args(const T& first, const R&... rest)
{
    std::string s = Arg(first);
    ((s += "," + Arg(rest)), ...);
    return s;
}
// Expands to a member named journal, so it works only inside classes that have one.
#define REC(name, ...) journal->Add(std::string(name) + "(" + Args(__VA_ARGS__) + ")")

class FakeUi : public UiServicesBase {
public:
    explicit FakeUi(CallJournal* j)
        : journal(j)
    {
    }
    CallJournal* journal;
    // Values returned by the window queries; tests set them to steer the handlers' choices.
    bool controlWindow = true, exitOpen = false, busyOpen = false;
    const void* lastSubject = nullptr;
    CWindowBase* lastOwner = nullptr;

    void InfoPanelShowTown(int32_t t) override { REC("InfoPanelShowTown", t); }
    void InfoPanelShowAreaName(const char* a, const char* b, const char* c) override
    {
        REC("InfoPanelShowAreaName", a, b, c);
    }
    void InfoPanelShowField(int32_t a, int32_t b, int32_t c) override { REC("InfoPanelShowField", a, b, c); }
    void InfoPanelShowDungeon(int32_t a, int32_t b, int32_t c, int32_t d) override
    {
        REC("InfoPanelShowDungeon", a, b, c, d);
    }
    void InfoPanelSetMode(int32_t m) override { REC("InfoPanelSetMode", m); }
    void AppendLogLine(const char* t) override { REC("AppendLogLine", t); }
    void ShowMessageBox(CWindowBase* owner, const char* title, const char* text, uint8_t b) override
    {
        // The owner pointer is kept for comparison instead of being printed.
        lastOwner = owner;
        REC("ShowMessageBox", title, text, int(b));
    }
    void ShowServerWaitBox(const char* t) override { REC("ShowServerWaitBox", t); }
    void CloseServerWaitBox() override { REC("CloseServerWaitBox"); }
    void CloseServerWaitBoxWithMessage(const char* t) override { REC("CloseServerWaitBoxWithMessage", t); }
    void CloseEditorWaitBox() override { REC("CloseEditorWaitBox"); }
    void ShowGameStatus(const char* t) override { REC("ShowGameStatus", t); }
    void CloseGameStatus() override { REC("CloseGameStatus"); }
    void ShowPublishStatus(const char* t) override { REC("ShowPublishStatus", t); }
    void ClosePublishStatus() override { REC("ClosePublishStatus"); }
    void ClosePublishStatusWithResult(const char* t) override { REC("ClosePublishStatusWithResult", t); }
    void ShowViewerInfo() override { REC("ShowViewerInfo"); }
    void CloseViewerInfo() override { REC("CloseViewerInfo"); }
    void SetBrowserStatus(int32_t s) override { REC("SetBrowserStatus", s); }
    void CloseBrowserStatusWindow() override { REC("CloseBrowserStatusWindow"); }
    void ControlWindowAreaStopped() override { REC("ControlWindowAreaStopped"); }
    void EndAreaSession(int32_t f) override { REC("EndAreaSession", f); }
    void ShowAreaMap() override { REC("ShowAreaMap"); }
    void SetAreaMapSubject(const void* o) override
    {
        lastSubject = o;
        // Stored in an atomic as well as lastSubject, because IsAreaMapSubjectSet reads it from
        // another thread.
        mapSubject.store(o);
        REC("SetAreaMapSubject");
    }
    // Read by the game thread's area-change waits.
    std::atomic<const void*> mapSubject { nullptr };
    bool IsAreaMapSubjectSet() override { return mapSubject.load() != nullptr; }
    void SetSessionIds(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) override
    {
        REC("SetSessionIds", a, b, c, d, e);
    }
    void SetSessionName(const char* n) override { REC("SetSessionName", n); }
    void SetSessionLevel(int32_t v) override { REC("SetSessionLevel", v); }
    void SetSessionCounter(int32_t v) override { REC("SetSessionCounter", v); }
    void SetSessionFlag(int32_t v) override { REC("SetSessionFlag", v); }
    void SetControlMenuFlag(int32_t f) override { REC("SetControlMenuFlag", f); }
    void SetEditorCommandFlag(int32_t f) override { REC("SetEditorCommandFlag", f); }
    void RefreshControlMenu() override { REC("RefreshControlMenu"); }
    void ShowLobbyFailureInfo() override { REC("ShowLobbyFailureInfo"); }
    void ClearControlRunningMark() override { REC("ClearControlRunningMark"); }
    bool ControlWindowExists() override { return controlWindow; }
    bool IsExitWindowOpen() override { return exitOpen; }
    bool IsBusyNoticeOpen() override { return busyOpen; }
    void OpenExitWindow() override { REC("OpenExitWindow"); }
    void OpenBusyNotice() override { REC("OpenBusyNotice"); }
    void BringBackExitWindow() override { REC("BringBackExitWindow"); }
    bool CreateWindowManagerTask() override
    {
        REC("CreateWindowManagerTask");
        return true;
    }
    void ScreenModeFailed() override { REC("ScreenModeFailed"); }
    void ScreenModeApplied() override { REC("ScreenModeApplied"); }
};

class FakeGame : public GameServicesBase {
public:
    explicit FakeGame(CallJournal* j)
        : journal(j)
    {
    }
    CallJournal* journal;
    // Returned by LoadAndValidateArea; nonzero sends StartArea down its failure path.
    int32_t validateResult = 0;
    bool areaMainTask = false, areaRunning = false, slotInUse = false;
    // Flags and counts returned by the game queries, which tests set to choose a branch.
    bool viewer = false, viewerAccepts = false, managerReady = true, allowsSocketStop = true;
    int32_t clients = 0, requestState = 0;
    uint8_t viewerSlotState = 0;

    // Formats all six target values the way Args does, as "1,2,3,4,5,6".
    static std::string T(const ViewerTarget& t)
    {
        return Args(t.values[0], t.values[1], t.values[2], t.values[3], t.values[4], t.values[5]);
    }

    int32_t LoadAndValidateArea(int32_t slot) override
    {
        REC("LoadAndValidateArea", slot);
        return validateResult;
    }
    void StampAreaDigests() override { REC("StampAreaDigests"); }
    void CreateAreaMainTask() override { REC("CreateAreaMainTask"); }
    void BeginAreaStop() override { REC("BeginAreaStop"); }
    bool HasAreaMainTask() override { return areaMainTask; }
    bool IsAreaRunning() override { return areaRunning; }
    void SetAreaPassword(const char* t) override { REC("SetAreaPassword", t); }
    void ClearTradeSessions() override { REC("ClearTradeSessions"); }
    bool AnyClientSlotInUse() override { return slotInUse; }
    void SetAreaStatusLocation(const ViewerTarget& t) override
    {
        // Added directly because ViewerTarget has no Arg overload; T supplies its values.
        journal->Add("SetAreaStatusLocation(" + T(t) + ")");
    }
    bool HasViewer() override { return viewer; }
    bool ViewerAcceptsCommands() override { return viewerAccepts; }
    bool IsClientManagerReady() override { return managerReady; }
    int32_t ConnectedClientCount() override { return clients; }
    uint8_t GetViewerSlotState() override { return viewerSlotState; }
    int32_t GetViewerRequestState() override { return requestState; }
    void SetViewerRequestState(int32_t s) override
    {
        // Stored as well as recorded, so a later GetViewerRequestState returns the new state.
        requestState = s;
        REC("SetViewerRequestState", s);
    }
    bool ViewerAllowsSocketStop() override { return allowsSocketStop; }
    void ViewerReturn() override { REC("ViewerReturn"); }
    void ViewerEnter(const ViewerTarget& t) override { journal->Add("ViewerEnter(" + T(t) + ")"); }
    void ViewerMove(const ViewerTarget& t) override { journal->Add("ViewerMove(" + T(t) + ")"); }
    void ViewerJump(const ViewerTarget& t) override { journal->Add("ViewerJump(" + T(t) + ")"); }
    void ResendViewerState() override { REC("ResendViewerState"); }
    bool CreatePendingTimeoutTask() override
    {
        REC("CreatePendingTimeoutTask");
        return true;
    }
};

class FakeNet : public NetServicesBase {
public:
    explicit FakeNet(CallJournal* j)
        : journal(j)
    {
    }
    CallJournal* journal;
    bool socketTask = true, messageHub = true;

    bool HasServerSocketTask() override { return socketTask; }
    bool HasMessageHub() override { return messageHub; }
    void CreateServerSocketTask() override
    {
        // Marked as existing, so that a second start post sees the task and does nothing.
        socketTask = true;
        REC("CreateServerSocketTask");
    }
    bool ListenForClients(uint16_t port) override
    {
        REC("ListenForClients", port);
        return true;
    }
    void CloseClient(uint16_t id) override { REC("CloseClient", id); }
    // The target is cast to int so the uint8_t prints as a number, here before the text.
    void SendChat(uint8_t target, const char* text) override { REC("SendChat", int(target), text); }
    void PingClients() override { REC("PingClients"); }
    void RetryLobbyLogin() override { REC("RetryLobbyLogin"); }
    void CancelLobbyLogin() override { REC("CancelLobbyLogin"); }
};

class FakeEditor : public EditorServicesBase {
public:
    explicit FakeEditor(CallJournal* j)
        : journal(j)
    {
    }
    CallJournal* journal;
    // IsEditorOpen and IsViewerDialogFree return these fields.
    bool open = false, dialogFree = true;

    bool AllocEditorScratch() override
    {
        REC("AllocEditorScratch");
        return true;
    }
    void FreeEditorScratch() override { REC("FreeEditorScratch"); }
    bool IsEditorOpen() override { return open; }
    bool IsViewerDialogFree() override { return dialogFree; }
    void CloseViewerDialog() override { REC("CloseViewerDialog"); }
    void ClearViewerRequestMark() override { REC("ClearViewerRequestMark"); }
};

// Installs all four fakes for the lifetime of a test.
struct InstalledFakes {
    // Declared first: members are built in declaration order, so the journal exists before the
    // fakes take its address, and it is destroyed after them.
    CallJournal journal;
    FakeUi ui { &journal };
    FakeGame game { &journal };
    FakeNet net { &journal };
    FakeEditor editor { &journal };
    InstalledFakes()
    {
        g_pUiServices = &ui;
        g_pGameServices = &game;
        g_pNetServices = &net;
        g_pEditorServices = &editor;
    }
    // Resets every service pointer to null before the fakes they point at are destroyed.
    ~InstalledFakes()
    {
        g_pUiServices = nullptr;
        g_pGameServices = nullptr;
        g_pNetServices = nullptr;
        g_pEditorServices = nullptr;
    }
};
