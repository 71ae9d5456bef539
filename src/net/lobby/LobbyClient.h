#pragma once
// The program's end of the lobby link: it sends the login, listing and keep-alive messages through
// the network hub and turns the lobby's replies into the reply and refusal flags that the lobby
// login task polls.
#include <cstdint>
#include <ctime>
#include <string>

#include "game/events/EventHooks.h"
#include "net/link/ServerSocketTask.h"

class CNetHub;
class ILobbyArea;

// While it exists it is the server clock of the event groups and of the visitor logs.
class CLobbyClient : public IServerLobbyClient, public IServerClock {
public:
    enum : uint32_t {
        kConnected = 0x1,
        kHelloAccepted = 0x2,
        kRegistered = 0x4,
        kAddressAccepted = 0x8,
        kJoined = 0x10,
        kVersionAccepted = 0x20,
        kLobbyIdAccepted = 0x40,
    };
    static constexpr uint16_t kProtocol = 0x7431;
    static constexpr size_t kServerNameSize = 64;

    // `hub` none: the process-wide hub.
    explicit CLobbyClient(ILobbyArea& area, CNetHub* hub = nullptr);
    ~CLobbyClient() override;
    CLobbyClient(const CLobbyClient&) = delete;
    CLobbyClient& operator=(const CLobbyClient&) = delete;

    // IServerLobbyClient: the events of the lobby link.
    void ResetState() override;
    void OnPacket(CPacket& packet) override;
    void OnConnected() override { replyFlags |= kConnected; }
    void OnConnectFailed() override { connectFailed = 1; }
    void OnClosed() override;
    bool OnSendBlocked(uint32_t user, mtFrameView* view, uint32_t attempt) override;

    // Handles one reply by its family and body.
    void HandleReply(uint16_t family, const uint8_t* body, uint32_t length);

    bool Connect(const char* hostName, uint16_t port);
    void Disconnect();
    bool IsConnected() const { return (replyFlags & kConnected) != 0; }
    // The last connect reached the lobby: a failure after it happened in the link's handshake.
    bool LobbyWasReached() const;
    // The last connect failed because the lobby's host name gave no address.
    bool HostNameUnresolved() const;

    bool SendVersion();
    bool SendHello();
    bool Register();
    bool SendAddress();
    bool SendLobbyId();
    bool AnnounceArea();
    bool SendJoin();
    bool SendServerName();
    bool SendBestRecords();
    bool SendStatusPair();
    bool SendAreaStatus();
    bool Ping();

    // The lobby's clock now, in local time: the seconds of its last 0x78A8 plus the program clock's
    // time since; before any 0x78A8 the epoch plus the program clock's reading (still in 1970).
    std::tm GetServerTime() const override;
    bool HasServerTime() const override { return serverTimeKnown; }

    uint32_t replyFlags = 0;
    int32_t connectFailed = 0;
    int32_t helloRefused = 0;
    int32_t registerRefused = 0;
    int32_t addressRefused = 0;
    int32_t spare = 0;
    int32_t joinRefused = 0;
    int32_t versionRefused = 0;
    int32_t lobbyIdRefused = 0;
    uint16_t lobbyId = 0;
    uint16_t resultCode = 0;
    int32_t failureCount = 0;
    uint32_t serverSeconds = 0;
    uint32_t serverStamp = 0;
    // Set by the first 0x78A8.
    bool serverTimeKnown = false;

private:
    CNetHub* Hub() const;
    // The server name up to its NUL, never past its field.
    std::string ServerName();
    std::string MaskedAreaName(const char* name);
    int8_t AreaFlags(const struct LobbyAreaInfo& info) const;
    bool SendBody(uint16_t family, const std::string& body);
    void SendBestRecord(int category);

    ILobbyArea& m_area;
    CNetHub* m_hub;
};

// The current lobby client, set by its constructor and cleared by its destructor.
extern CLobbyClient* g_pLobbyClient;

// The integer fields of lobby messages, big-endian, appended to a body.
void LobbyPutU16(std::string& body, uint16_t value);
void LobbyPutU32(std::string& body, uint32_t value);
// The text and its NUL.
void LobbyPutString(std::string& body, const std::string& text);
