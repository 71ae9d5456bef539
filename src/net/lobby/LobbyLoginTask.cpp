// The lobby login task: one step per game frame from the connect to the listing, the failure
// report that chooses the text, the restart and the operator's close.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/TaskList.h"
#include "app/UiCalls.h"
#include "area/AreaStore.h"
#include "data/TextTable.h"
#include "net/lobby/LobbyClient.h"
#include "net/lobby/LobbyLog.h"
#include "net/lobby/LobbyTasks.h"
#include "net/socket/Connection.h"

CTaskLobbyLogin* g_pLobbyLoginTask = nullptr;

namespace {

enum : uint8_t { kOpen = 0, kLoginRunning = 1, kClosed = 2 };
constexpr int32_t kNameText = 40;

void SetOpenState(uint8_t state)
{
    if (CAreaStore* store = GetAreaStore())
        store->mode = state;
}

// Progress goes to the wait box at the first login, to the publication notice after a restart.
void ShowProgress(const CTaskLobbyLogin& task, int32_t text)
{
    LobbyLogEntry(text);
    if (task.restartFlag)
        PostShowPublishStatus(GetText(text));
    else
        PostShowWaitBox(GetText(text));
}

void CloseProgress(const CTaskLobbyLogin& task)
{
    if (task.restartFlag)
        PostClosePublishStatus();
    else
        PostCloseWaitBox();
}

// The step wait of every state from the version on: false when the state's work is skipped.
bool StepWait(CTaskLobbyLogin& task, CLobbyClient& client)
{
    if (!client.IsConnected()) {
        task.step = CTaskLobbyLogin::kReport;
        return false;
    }
    if (task.stepFrames >= CTaskLobbyLogin::kStepFrames) {
        task.failureKind = 1;
        task.stepFrames = 0;
        task.step = CTaskLobbyLogin::kReport;
        return false;
    }
    ++task.stepFrames;
    return true;
}

void Fail(CTaskLobbyLogin& task, int32_t text, int32_t next = CTaskLobbyLogin::kFail)
{
    LobbyLogEntry(text);
    task.step = next;
}

std::string LobbyHostName()
{
    ILobbyTaskHost* host = g_pLobbyTaskHost;
    return host ? host->LobbyHost() : std::string("127.0.0.1");
}

uint16_t LobbyPortNumber()
{
    ILobbyTaskHost* host = g_pLobbyTaskHost;
    return host ? host->LobbyPort() : 49000;
}

std::string LobbyPlace()
{
    return "host " + LobbyHostName() + ", port " + std::to_string(LobbyPortNumber());
}

// The console's log window shows only the start of a line: the first line of a failure says its
// cause and the settings to change, and the detail, then the host and port (whose length has no
// bound), follow on lines of their own. Settings are named, never shown: the link key's value stays
// out of the log.
void LogFailure(const char* causeAndSettings, const char* detail = "")
{
    LobbyLogMessage({ causeAndSettings, "(profile.ini, section [VELDRAN])", detail, LobbyPlace() });
}

// Text 41 says that the lobby cannot be reached but not why nor where it was looked for: the lines
// after it tell a host name that gave no address, or an IPv6 address (the link speaks IPv4 only),
// from an address nobody answers at.
void FailUnreachable(CTaskLobbyLogin& task, const CLobbyClient& client)
{
    Fail(task, 41);
    if (!client.HostNameUnresolved())
        LogFailure("Nobody answered: check LOBBY_HOST, LOBBY_PORT");
    else if (mtIsIPv6Address(LobbyHostName().c_str()))
        LogFailure("Not an IPv4 address: check LOBBY_HOST", "The lobby link speaks IPv4 only.");
    else
        LogFailure("Host name not found: check LOBBY_HOST");
}

// A lobby that took the connection and then closed it did so in the link's handshake: its
// address is right, and the link key is what the operator can change. Silence tells less: a
// lobby with another key and a server that is no lobby at all (a wrong port) both say nothing, so
// both settings are named.
void FailHandshake(CTaskLobbyLogin& task, bool closed)
{
    Fail(task, closed ? 52 : 43);
    if (closed)
        LogFailure("Lobby refused the link: check LINK_KEY", "LINK_KEY must be the lobby's link key.");
    else
        LogFailure("No reply: check LOBBY_HOST/LOBBY_PORT/LINK_KEY",
            "The server that took the connection may not be the lobby server, or LINK_KEY not the"
            " lobby's link key.");
}

void FailConnect(CTaskLobbyLogin& task, const CLobbyClient& client, bool closed)
{
    if (client.LobbyWasReached())
        FailHandshake(task, closed);
    else
        FailUnreachable(task, client);
}

void Connect(CTaskLobbyLogin& task, CLobbyClient& client)
{
    client.ResetState();
    task.failureKind = 0;
    if (!client.Connect(LobbyHostName().c_str(), LobbyPortNumber())) {
        FailUnreachable(task, client);
        return;
    }
    task.stepFrames = 0;
    ShowProgress(task, 42);
    task.step = CTaskLobbyLogin::kConnectWait;
}

void ConnectWait(CTaskLobbyLogin& task, CLobbyClient& client)
{
    if (client.connectFailed) {
        FailConnect(task, client, true);
    } else if (client.IsConnected()) {
        task.step = CTaskLobbyLogin::kVersion;
    } else if (task.stepFrames >= CTaskLobbyLogin::kStepFrames) {
        task.stepFrames = 0;
        task.failureKind = 1;
        FailConnect(task, client, false);
    } else {
        ++task.stepFrames;
    }
}

// A request step: sent moves on with the counter at 0, else the failure.
void Request(CTaskLobbyLogin& task, bool sent, int32_t next, int32_t failText, int32_t failStep, int32_t text = 0)
{
    if (!sent) {
        Fail(task, failText, failStep);
        return;
    }
    task.stepFrames = 0;
    if (text)
        ShowProgress(task, text);
    task.step = next;
}

// A wait step: the refusal fails, the reply flag moves on.
void Await(CTaskLobbyLogin& task, bool refused, bool replied, int32_t next, int32_t failText, int32_t failStep,
    bool resetCounter = false)
{
    if (refused) {
        Fail(task, failText, failStep);
    } else if (replied) {
        if (resetCounter)
            task.stepFrames = 0;
        task.step = next;
    }
}

void Done(CTaskLobbyLogin& task, CLobbyClient& client)
{
    SetOpenState(kOpen);
    ILobbyTaskHost* host = g_pLobbyTaskHost;
    if (host)
        host->SetAreaPublished();
    task.step = CTaskLobbyLogin::kIdle;
    CloseProgress(task);
    task.restartFlag = 0;
    if (host && host->SaveDigestFailed())
        client.SendServerName();
    client.SendBestRecords();
    client.SendStatusPair();
    CreateLobbyKeepAliveTask();
    client.failureCount = 0;
}

int32_t ChooseFailureText(const CTaskLobbyLogin& task, const CLobbyClient& client)
{
    if (client.registerRefused)
        return client.resultCode == 0x789B ? 55 : 56;
    if (client.versionRefused)
        return client.resultCode == 0x78B3 ? 546 : client.resultCode == 0x78B4 ? 547 : 56;
    if (client.lobbyIdRefused)
        return client.resultCode == 0x78B0 ? 548 : 56;
    return task.failureKind == 1 ? 543 : 57;
}

void Report(CTaskLobbyLogin& task, CLobbyClient& client)
{
    SetOpenState(kClosed);
    int32_t text = ChooseFailureText(task, client);
    std::string message = GetText(text);
    if (text == 548)
        message = FormatPortText(message.c_str(), g_pLobbyTaskHost ? g_pLobbyTaskHost->ClientPort() : 20000);
    if (client.failureCount == 0 && task.restartFlag == 0) {
        task.state = TASK_KILL;
        PostEndAreaSession(0);
        PostCloseWaitBoxWithMessage(message.c_str());
    } else if (client.failureCount < CTaskLobbyLogin::kRestartLimit) {
        task.Restart();
        ++client.failureCount;
    } else {
        CloseProgress(task);
        PostShowLobbyFailureInfo();
        task.step = CTaskLobbyLogin::kIdle;
        client.failureCount = 0;
    }
}

void Close(CTaskLobbyLogin& task)
{
    task.state = TASK_KILL;
    CloseProgress(task);
    ILobbyTaskHost* host = g_pLobbyTaskHost;
    if (host && host->QueuedClientCount() > 0)
        return;
    PostEndAreaSession(0);
    if (host)
        host->SettleViewer();
}

// The steps that send a request or wait for its reply.
void RunLinkStep(CTaskLobbyLogin& task, CLobbyClient& client)
{
    using T = CTaskLobbyLogin;
    switch (task.step) {
    case T::kVersion:
        Request(task, client.SendVersion(), T::kVersionWait, 43, T::kAbort);
        break;
    case T::kVersionWait:
        Await(task, client.versionRefused != 0, client.replyFlags & CLobbyClient::kVersionAccepted, T::kHello, 52,
            T::kAbort, true);
        break;
    case T::kHello:
        Request(task, client.SendHello(), T::kHelloWait, 43, T::kFail, 44);
        break;
    case T::kHelloWait:
        Await(task, client.helloRefused != 0, client.replyFlags & CLobbyClient::kHelloAccepted, T::kRegister, 43, T::kFail);
        break;
    case T::kRegister:
        Request(task, client.Register(), T::kRegisterWait, 45, T::kFail, 46);
        break;
    case T::kRegisterWait:
        Await(task, client.registerRefused != 0, client.replyFlags & CLobbyClient::kRegistered, T::kAddress, 45, T::kFail);
        break;
    case T::kAddress:
        client.SendAddress();
        Request(task, true, T::kAddressWait, 0, 0, 47);
        break;
    case T::kAddressWait:
        Await(task, client.addressRefused != 0, client.replyFlags & CLobbyClient::kAddressAccepted, T::kLobbyId, 48, T::kFail);
        break;
    case T::kLobbyId:
        Request(task, client.SendLobbyId(), T::kLobbyIdWait, 43, T::kAbort);
        break;
    case T::kLobbyIdWait:
        Await(task, client.lobbyIdRefused != 0, client.replyFlags & CLobbyClient::kLobbyIdAccepted, T::kAnnounce, 52,
            T::kAbort, true);
        break;
    case T::kAnnounce:
        if (client.AnnounceArea())
            ShowProgress(task, 50);
        else
            LobbyLogEntry(49);
        task.step = T::kJoin;
        break;
    case T::kJoin:
        client.SendJoin();
        Request(task, true, T::kJoinWait, 0, 0, 51);
        break;
    case T::kJoinWait:
        if (client.joinRefused) {
            Fail(task, 52, T::kAbort);
        } else if (client.replyFlags & CLobbyClient::kJoined) {
            task.stepFrames = 0;
            ShowProgress(task, 53);
            task.step = T::kDone;
        }
        break;
    case T::kDone:
        Done(task, client);
        break;
    default:
        break;
    }
}

} // namespace

std::string FormatPortText(const char* text, uint16_t port)
{
    // The text comes from the data set: it is used as a format only with exactly one integer
    // conversion and nothing else that would read an argument.
    int conversions = 0;
    bool integer = false;
    for (const char* p = text; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && std::strchr("-+ #0123456789", *p))
            ++p;
        ++conversions;
        integer = *p == 'd' || *p == 'i' || *p == 'u';
        if (!*p)
            break;
    }
    if (conversions != 1 || !integer)
        return text;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, text, static_cast<int>(port));
    return buffer;
}

CTaskLobbyLogin::CTaskLobbyLogin()
{
    g_pLobbyLoginTask = this;
}

CTaskLobbyLogin::~CTaskLobbyLogin()
{
    if (g_pLobbyLoginTask == this)
        g_pLobbyLoginTask = nullptr;
}

void CTaskLobbyLogin::OnCreate()
{
    name = GetText(kNameText);
    SetFps(0);
    SetOpenState(kLoginRunning);
}

void CTaskLobbyLogin::OnDelete()
{
    if (g_pLobbyClient)
        g_pLobbyClient->Disconnect();
}

void CTaskLobbyLogin::Restart()
{
    restartFlag = 1;
    step = kRestart;
}

void CTaskLobbyLogin::BeginClose()
{
    step = kClose;
}

void LobbyLoginStep(CTask* base)
{
    auto& task = *static_cast<CTaskLobbyLogin*>(base);
    CLobbyClient* client = g_pLobbyClient;
    if (!client)
        return;
    switch (task.step) {
    case CTaskLobbyLogin::kConnect:
        Connect(task, *client);
        return;
    case CTaskLobbyLogin::kConnectWait:
        ConnectWait(task, *client);
        return;
    case CTaskLobbyLogin::kIdle:
        return;
    case CTaskLobbyLogin::kFail:
        task.step = CTaskLobbyLogin::kReport;
        return;
    case CTaskLobbyLogin::kAbort:
        Fail(task, 54, CTaskLobbyLogin::kReport);
        return;
    case CTaskLobbyLogin::kReport:
        Report(task, *client);
        return;
    case CTaskLobbyLogin::kRestart:
        SetOpenState(kLoginRunning);
        task.state = TASK_RUN;
        // A link left open by a refusal or a time-out would make the lobby refuse the new login.
        client->Disconnect();
        task.step = CTaskLobbyLogin::kConnect;
        return;
    case CTaskLobbyLogin::kClose:
        Close(task);
        return;
    default:
        if (StepWait(task, *client))
            RunLinkStep(task, *client);
        return;
    }
}

CTaskLobbyLogin* CreateLobbyLoginTask()
{
    if (!g_pGameTaskList)
        return nullptr;
    auto* task = new CTaskLobbyLogin();
    task->id = CTaskLobbyLogin::kTaskId;
    task->order = CTaskLobbyLogin::kTaskId;
    task->stateFunction = LobbyLoginStep;
    task->state = TASK_RUN;
    g_pGameTaskList->AddTask(task);
    return task;
}

void RetryLobbyLogin()
{
    if (g_pLobbyLoginTask)
        g_pLobbyLoginTask->Restart();
    else
        CreateLobbyLoginTask();
}

void CancelLobbyLogin()
{
    if (g_pLobbyLoginTask)
        g_pLobbyLoginTask->BeginClose();
}
