#pragma once
// The lobby tasks: the login that walks the lobby through its steps, the keep-alive that pings it
// and notices a lost link, and the client wait of the control window.
#include <cstdint>
#include <string>

#include "app/Task.h"

// What the lobby tasks ask of the program: where the lobby is, the client port, the start-up
// digest scan, the area main task's announced flag, the join/leave queue and the viewer.
class ILobbyTaskHost {
public:
    virtual ~ILobbyTaskHost() = default;
    virtual std::string LobbyHost() = 0;
    virtual uint16_t LobbyPort() = 0;
    // PORT of the profile settings.
    virtual uint16_t ClientPort() = 0;
    // A saved area file failed its digest at start-up.
    virtual bool SaveDigestFailed() = 0;
    virtual void SetAreaPublished() = 0;
    // Per-client entries of the join/leave queue.
    virtual int32_t QueuedClientCount() = 0;
    // A viewer whose slot state byte is not 0 goes to state 1.
    virtual void SettleViewer() = 0;
};

// Installed by the program (or a test) before the login task is made.
inline ILobbyTaskHost* g_pLobbyTaskHost = nullptr;

class CTaskLobbyLogin : public CTask {
public:
    static constexpr uint16_t kTaskId = 10005;
    static constexpr int32_t kStepFrames = 1800;
    static constexpr int32_t kRestartLimit = 3;

    CTaskLobbyLogin();
    ~CTaskLobbyLogin() override;
    void OnCreate() override;
    void OnDelete() override;

    void Restart();
    void BeginClose();

    enum Step : int32_t {
        kConnect = 1, kConnectWait, kVersion, kVersionWait, kHello, kHelloWait, kRegister, kRegisterWait,
        kAddress, kAddressWait, kLobbyId, kLobbyIdWait, kAnnounce, kJoin, kJoinWait, kDone,
        kIdle, kFail, kAbort, kReport, kRestart, kClose,
    };

    uint8_t restartFlag = 0;
    int32_t stepFrames = 0;
    int32_t failureKind = 0;
    int32_t step = kConnect;
};

class CTaskLobbyKeepAlive : public CTask {
public:
    static constexpr uint16_t kTaskId = 10006;
    static constexpr int32_t kPingFrames = 1 << 24;
    static constexpr int32_t kLossFrames = 30;

    CTaskLobbyKeepAlive();
    ~CTaskLobbyKeepAlive() override;

    int32_t lossCounter = 0;
    int32_t pingCounter = kPingFrames;
    bool lost = false;
};

class CTaskClientWait : public CTask {
public:
    static constexpr uint16_t kTaskId = 10002;
    static constexpr uint32_t kWaitMs = 5000;

    CTaskClientWait();
    ~CTaskClientWait() override;
    void OnCreate() override;

    uint32_t startTime = 0;
};

extern CTaskLobbyLogin* g_pLobbyLoginTask;
extern CTaskLobbyKeepAlive* g_pLobbyKeepAliveTask;
extern CTaskClientWait* g_pClientWaitTask;

CTaskLobbyLogin* CreateLobbyLoginTask();
CTaskLobbyKeepAlive* CreateLobbyKeepAliveTask();
CTaskClientWait* CreateClientWaitTask();
void LobbyLoginStep(CTask* task);
void LobbyKeepAliveStep(CTask* task);
void ClientWaitStep(CTask* task);

// The operator's retry: restarts the login, or makes it when none exists.
void RetryLobbyLogin();
// The operator's cancel: the login closes.
void CancelLobbyLogin();

// Text 548 with the client port: formatted only when it holds exactly one integer conversion.
std::string FormatPortText(const char* text, uint16_t port);
