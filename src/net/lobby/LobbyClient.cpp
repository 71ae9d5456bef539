// The lobby client's link events, its connect and disconnect, the reply dispatcher and the
// lobby's clock.
#include "net/lobby/LobbyClient.h"

#include <cstring>

#include "area/VisitorLog.h"
#include "net/link/NetHub.h"
#include "net/lobby/LobbyArea.h"
#include "net/lobby/LobbyLog.h"
#include "platform/ByteOrder.h"
#include "platform/Time.h"

CLobbyClient* g_pLobbyClient = nullptr;

namespace {

// Visits are stamped with the lobby's clock, as the dated events are, once the lobby has told its
// time; before that its clock would stand in 1970, so the machine's answers.
ServerDateTime LobbyVisitClock()
{
    // Read through the global, so the clock follows whichever lobby client is current.
    const CLobbyClient* client = g_pLobbyClient;
    if (client == nullptr || !client->HasServerTime())
        return LocalDateTimeNow();
    return ToServerDateTime(client->GetServerTime());
}

} // namespace

CLobbyClient::CLobbyClient(ILobbyArea& area, CNetHub* hub)
    : m_area(area)
    , m_hub(hub)
{
    // Registers itself as the current lobby client and server clock and installs the visit clock,
    // so a second client replaces the first one's registrations.
    failureCount = 0;
    g_pLobbyClient = this;
    g_pServerClock = this;
    SetServerClock(&LobbyVisitClock);
}

CLobbyClient::~CLobbyClient()
{
    // The visit clock is removed only when this is still the current lobby client.
    if (g_pLobbyClient == this) {
        g_pLobbyClient = nullptr;
        SetServerClock(nullptr);
    }
    if (g_pServerClock == this)
        g_pServerClock = nullptr;
}

CNetHub* CLobbyClient::Hub() const
{
    return m_hub ? m_hub : g_netHub;
}

void CLobbyClient::ResetState()
{
    // Clears every reply and refusal flag but keeps lobbyId, resultCode, failureCount and the
    // lobby's time.
    replyFlags = 0;
    connectFailed = helloRefused = registerRefused = addressRefused = 0;
    spare = joinRefused = versionRefused = lobbyIdRefused = 0;
}

void CLobbyClient::OnClosed()
{
    replyFlags = 0;
    LobbyLogText("Connection with the Lobby Server has ended");
}

bool CLobbyClient::OnSendBlocked(uint32_t, mtFrameView*, uint32_t attempt)
{
    // One more socket step may empty the ring; after that the frame is dropped.
    if (attempt != 1)
        return false;
    if (CNetHub* hub = Hub())
        hub->RunLobbyIo();
    return true;
}

bool CLobbyClient::Connect(const char* hostName, uint16_t port)
{
    // replyFlags survive the reset so an open link refuses a second connect: with flags 0x1,
    // Connect returns false without touching the hub.
    uint32_t flags = replyFlags;
    ResetState();
    replyFlags = flags;
    resultCode = 0;
    if (replyFlags & kConnected)
        return false;
    CNetHub* hub = Hub();
    return hub && hub->ConnectLobby(hostName, port);
}

bool CLobbyClient::LobbyWasReached() const
{
    CNetHub* hub = Hub();
    return hub != nullptr && hub->LobbyWasReached();
}

bool CLobbyClient::HostNameUnresolved() const
{
    CNetHub* hub = Hub();
    return hub != nullptr && hub->LobbyNameUnresolved();
}

void CLobbyClient::Disconnect()
{
    // Sends family 0x7019 with an empty body, polls the hub once before closing the lobby link,
    // and clears every reply flag including kConnected.
    std::string none;
    SendBody(0x7019, none);
    if (CNetHub* hub = Hub()) {
        hub->Poll();
        hub->CloseLobby();
    }
    replyFlags = 0;
}

void CLobbyClient::OnPacket(CPacket& packet)
{
    HandleReply(packet.m_family, packet.Body(), packet.BodyLength());
}

void CLobbyClient::HandleReply(uint16_t family, const uint8_t* body, uint32_t length)
{
    // Two-byte values are read big-endian. A shorter or missing body makes hasU16 false and u16 0.
    bool hasU16 = body && length >= 2;
    uint16_t u16 = hasU16 ? plat::LoadBe16(body) : 0;
    switch (family) {
    case 0x40: {
        // A ping without its value is answered with 0.
        std::string reply;
        LobbyPutU16(reply, u16);
        SendBody(0x41, reply);
        break;
    }
    case 0x7001:
        replyFlags |= kHelloAccepted;
        break;
    case 0x7002:
        helloRefused = 1;
        break;
    case 0x7014:
        replyFlags |= kAddressAccepted;
        // The address counts as accepted even without a lobby id, and lobbyId then keeps its old
        // value.
        if (hasU16)
            lobbyId = u16;
        break;
    case 0x7015:
        addressRefused = 1;
        if (hasU16)
            resultCode = u16;
        break;
    case 0x7017:
        replyFlags |= kJoined;
        break;
    case 0x7018:
        if (hasU16)
            resultCode = u16;
        joinRefused = 1;
        break;
    case 0x785C:
        replyFlags |= kRegistered;
        break;
    case 0x785D:
        registerRefused = 1;
        if (hasU16)
            resultCode = u16;
        break;
    case 0x78A8:
        // The time needs four bytes, so a shorter 0x78A8 changes nothing.
        if (body && length >= 4) {
            serverSeconds = plat::LoadBe32(body);
            serverStamp = plat::timeGetTime();
            serverTimeKnown = true;
        }
        break;
    case 0x78AC:
        replyFlags |= kVersionAccepted;
        break;
    case 0x78AD:
        // A 0x78AD without a value is ignored and does not count as a refusal.
        if (hasU16) {
            versionRefused = 1;
            resultCode = u16;
        }
        break;
    case 0x78AF:
        replyFlags |= kLobbyIdAccepted;
        break;
    case 0x78B0:
        lobbyIdRefused = 1;
        // No value is read here, and resultCode takes the family itself.
        resultCode = 0x78B0;
        break;
    default:
        break;
    }
}

std::tm CLobbyClient::GetServerTime() const
{
    uint32_t now = plat::timeGetTime();
    // Elapsed milliseconds since the last 0x78A8. With stamp 0xFFFFFF00 and now 0x100 the clock
    // has wrapped: the unsigned difference is 512 and this branch gives 511.
    uint32_t elapsed = now >= serverStamp ? now - serverStamp : now - serverStamp - 1;
    // Only whole seconds are added: 90500 ms elapsed adds 90 to serverSeconds.
    std::time_t seconds = static_cast<std::time_t>(serverSeconds + elapsed / 1000u);
    std::tm local {};
    localtime_r(&seconds, &local);
    return local;
}
